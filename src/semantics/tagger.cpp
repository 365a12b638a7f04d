#include "semantics/tagger.hpp"

#include <algorithm>
#include <utility>

#include "semantics/shape.hpp"
#include "semantics/vocabulary.hpp"

namespace qalamor {

namespace {

// What the word rules see at position `i` of the left-to-right pass: the
// word classes of every token of the phrase, the labels given so far, and the
// word classes of token i.
struct Position {
    std::span<const WordClasses> classes;
    SemanticLabels& labels;
    std::size_t i;
    WordClasses word;

    bool has_prev() const { return i > 0; }
    bool has_next() const { return i + 1 < classes.size(); }
    WordClasses prev_word() const { return classes[i - 1]; }
    WordClasses next_word() const { return classes[i + 1]; }

    // Whether the neighbour's current label is one of `wanted`.
    template <typename... Labels>
    bool prev_is(Labels... wanted) const {
        return has_prev() && labels[i - 1] && ((*labels[i - 1] == wanted) || ...);
    }
    template <typename... Labels>
    bool next_is(Labels... wanted) const {
        return has_next() && labels[i + 1] && ((*labels[i + 1] == wanted) || ...);
    }
    bool prev_numeric() const { return prev_is(SemanticLabel::DECIMAL, SemanticLabel::CARDINAL); }

    // Labels position i and, when `with_prev`, position i - 1 too.
    void set(SemanticLabel label, bool with_prev) {
        labels[i] = label;
        if (with_prev) labels[i - 1] = label;
    }
    // Labels positions i and i + 1.
    void set_with_next(SemanticLabel label) {
        labels[i] = label;
        labels[i + 1] = label;
    }
};

// Each rule returns whether its trigger held: the first rule that returns
// true ends the work at the position, even when it set nothing.

// R1: "2 ساعات", "نص ساعة".
bool duration_rule(Position& p) {
    if (!p.word.has(SemanticList::duration_words)) return false;
    p.set(SemanticLabel::TIME,
          p.prev_is(SemanticLabel::DECIMAL, SemanticLabel::CARDINAL, SemanticLabel::FRACTION));
    return true;
}

// R2: "10 د الصباح". The only rule that lets the next ones try when its
// conditions fail.
bool connector_day_part_rule(Position& p) {
    if (!p.word.has(SemanticList::genitive_connectors) || !p.has_prev() || !p.has_next()) {
        return false;
    }
    if (!p.prev_numeric() || !p.next_word().has(SemanticList::day_part_words)) return false;
    p.set(SemanticLabel::TIME, true);
    p.labels[p.i + 1] = SemanticLabel::TIME;
    return true;
}

// The word of `Table` takes `Label`, and so does a number right before it.
template <SemanticList Table, SemanticLabel Label>
bool word_with_number_rule(Position& p) {
    if (!p.word.has(Table)) return false;
    p.set(Label, p.prev_numeric());
    return true;
}

// The word of `Table` and a number right before it take `Label`; without the
// number the word stays unlabelled.
template <SemanticList Table, SemanticLabel Label>
bool number_and_word_rule(Position& p) {
    if (!p.word.has(Table)) return false;
    if (p.prev_numeric()) p.set(Label, true);
    return true;
}

// R3: "8 دالصباح".
constexpr auto day_part_phrase_rule =
    word_with_number_rule<SemanticList::day_part_phrases, SemanticLabel::TIME>;

// R4: "10 الصباح".
constexpr auto day_part_rule =
    number_and_word_rule<SemanticList::day_part_words, SemanticLabel::TIME>;

// R5: "الساعة 5".
bool hour_noun_rule(Position& p) {
    if (!p.word.has(SemanticList::hour_nouns)) return false;
    if (p.next_is(SemanticLabel::DECIMAL, SemanticLabel::CARDINAL)) {
        p.set_with_next(SemanticLabel::TIME);
    }
    return true;
}

// R6: "منتصف الليل".
bool midnight_rule(Position& p) {
    if (!p.word.has(SemanticList::middle_word) || !p.has_next()) return false;
    if (p.next_word().has(SemanticList::night_day_nouns)) p.set_with_next(SemanticLabel::TIME);
    return true;
}

// R7: "مع الخمسة", "الخمسة ونص": a clock hour only when introduced by a
// preposition (or first in the phrase) or followed by a connector, a day part
// or "and a half".
bool clock_hour_rule(Position& p) {
    if (!p.word.has(SemanticList::clock_hour_words)) return false;
    const bool introduced = !p.has_prev() || p.prev_word().has(SemanticList::time_prepositions);
    bool followed = false;
    if (!introduced && p.has_next()) {
        const WordClasses after = p.next_word();
        followed = after.has(SemanticList::genitive_connectors) ||
                   after.has(SemanticList::day_part_words) ||
                   after.has(SemanticList::and_fraction_words) ||
                   after.has(SemanticList::day_part_phrases);
    }
    if (introduced || followed) p.labels[p.i] = SemanticLabel::TIME;
    return true;
}

// R8: "3 ونص", "الخمسة ونص".
bool and_fraction_rule(Position& p) {
    if (!p.word.has(SemanticList::and_fraction_words) ||
        !p.prev_is(SemanticLabel::TIME, SemanticLabel::CARDINAL, SemanticLabel::DECIMAL)) {
        return false;
    }
    p.set(SemanticLabel::TIME, true);
    return true;
}

// R9: "5 دراهم".
constexpr auto currency_rule =
    word_with_number_rule<SemanticList::currency_words, SemanticLabel::MONEY>;

// R10: "3.5 كيلو".
constexpr auto unit_rule = word_with_number_rule<SemanticList::unit_words, SemanticLabel::MEASURE>;

// R11: "5 سنين".
constexpr auto period_rule = number_and_word_rule<SemanticList::period_words, SemanticLabel::DATE>;

// R12: "3 يناير" (a whole number only).
bool date_rule(Position& p) {
    if (!p.word.has(SemanticList::date_words)) return false;
    p.set(SemanticLabel::DATE, p.prev_is(SemanticLabel::CARDINAL));
    return true;
}

// R13 to R17: a word of one table labelled alone.
template <SemanticList Table, SemanticLabel Label>
bool single_word_rule(Position& p) {
    if (!p.word.has(Table)) return false;
    p.labels[p.i] = Label;
    return true;
}

constexpr auto weekday_rule = single_word_rule<SemanticList::weekday_words, SemanticLabel::DATE>;
constexpr auto address_rule = single_word_rule<SemanticList::address_words, SemanticLabel::ADDRESS>;
constexpr auto ordinal_rule = single_word_rule<SemanticList::ordinal_words, SemanticLabel::ORDINAL>;
constexpr auto fraction_rule =
    single_word_rule<SemanticList::fraction_words, SemanticLabel::FRACTION>;
constexpr auto cardinal_rule =
    single_word_rule<SemanticList::cardinal_words, SemanticLabel::CARDINAL>;

// The seventeen rules in their fixed order; false when no trigger held.
bool apply_word_rules(Position& p) {
    return duration_rule(p) || connector_day_part_rule(p) || day_part_phrase_rule(p) ||
           day_part_rule(p) || hour_noun_rule(p) || midnight_rule(p) || clock_hour_rule(p) ||
           and_fraction_rule(p) || currency_rule(p) || unit_rule(p) || period_rule(p) ||
           date_rule(p) || weekday_rule(p) || address_rule(p) || ordinal_rule(p) ||
           fraction_rule(p) || cardinal_rule(p);
}

}  // namespace

SemanticLabels tag_semantics(std::span<const std::string_view> tokens,
                             const SemanticVocabulary& vocab) {
    const std::size_t n = tokens.size();
    if (n == 0) return {};
    SemanticLabels shapes;
    shapes.reserve(n);
    std::vector<WordClasses> classes;
    classes.reserve(n);
    for (std::string_view token : tokens) {
        shapes.push_back(classify_shape(token, vocab));
        classes.push_back(vocab.classes(token));
    }
    return tag_semantics(std::move(shapes), classes);
}

SemanticLabels tag_semantics(SemanticLabels shapes, std::span<const WordClasses> classes) {
    const std::size_t n = std::min(shapes.size(), classes.size());
    // Stage 1, the shape of each token alone, is `shapes`.
    SemanticLabels labels = std::move(shapes);
    labels.resize(n);

    // Stage 2: the word rules, left to right, on every token still unlabelled
    // that belongs to some word table.
    for (std::size_t i = 0; i < n; ++i) {
        if (labels[i]) continue;
        const WordClasses word = classes[i];
        if (word.empty()) continue;
        Position position{classes.first(n), labels, i, word};
        apply_word_rules(position);
    }
    return labels;
}

}  // namespace qalamor
