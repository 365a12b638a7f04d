#include "semantics/vocabulary.hpp"

#include "resources/semantic_words_data.hpp"

namespace qalamor {

namespace {

// Some lists repeat a word ("هكتار" in the units, "تالتة" in the ordinals, two
// day-part phrases); entries with tanween, with a space, and the odd
// spellings ("التسعود", "ساعدين") are stored exactly as they stand.
struct WordSource {
    std::uint32_t bit;
    const embedded::StringList& words;
};

const WordSource word_sources[] = {
    {WordClasses::bit(SemanticTable::currency_words), embedded::semantic_currency_words},
    {WordClasses::bit(SemanticTable::unit_words), embedded::semantic_unit_words},
    {WordClasses::bit(SemanticTable::duration_words), embedded::semantic_duration_words},
    {WordClasses::bit(SemanticTable::day_part_words), embedded::semantic_day_part_words},
    {WordClasses::bit(SemanticTable::day_part_phrases), embedded::semantic_day_part_phrases},
    {WordClasses::bit(SemanticTable::clock_hour_words), embedded::semantic_clock_hour_words},
    {WordClasses::bit(SemanticTable::date_words), embedded::semantic_date_words},
    {WordClasses::bit(SemanticTable::period_words), embedded::semantic_period_words},
    {WordClasses::bit(SemanticTable::weekday_words), embedded::semantic_weekday_words},
    {WordClasses::bit(SemanticTable::cardinal_words), embedded::semantic_cardinal_words},
    {WordClasses::bit(SemanticTable::ordinal_words), embedded::semantic_ordinal_words},
    {WordClasses::bit(SemanticTable::fraction_words), embedded::semantic_fraction_words},
    {WordClasses::bit(SemanticTable::address_words), embedded::semantic_address_words},
    {WordClasses::bit(FixedWordList::genitive_connectors), embedded::semantic_genitive_connectors},
    {WordClasses::bit(FixedWordList::hour_nouns), embedded::semantic_hour_nouns},
    {WordClasses::bit(FixedWordList::middle_word), embedded::semantic_middle_word},
    {WordClasses::bit(FixedWordList::night_day_nouns), embedded::semantic_night_day_nouns},
    {WordClasses::bit(FixedWordList::time_prepositions), embedded::semantic_time_prepositions},
    {WordClasses::bit(FixedWordList::and_fraction_words), embedded::semantic_and_fraction_words},
    {WordClasses::bit(FixedWordList::percent_words), embedded::semantic_percent_words},
};

}  // namespace

SemanticVocabulary::SemanticVocabulary() {
    std::size_t rows = 0;
    for (const WordSource& source : word_sources) rows += source.words.size;
    classes_.reserve(rows);
    for (const WordSource& source : word_sources) {
        for (std::string_view word : source.words) classes_[word].add(source.bit);
    }
}

const SemanticVocabulary& vocabulary() {
    static const SemanticVocabulary instance;
    return instance;
}

}  // namespace qalamor
