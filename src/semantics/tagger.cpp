#include "semantics/tagger.hpp"

#include "semantics/shape.hpp"
#include "semantics/vocabulary.hpp"

namespace qalamor {

namespace {

// Both overloads share this body; `Texts` is a span of std::string or of
// std::string_view, read as views.
template <typename Texts>
SemanticLabels tag(const Texts& tokens) {
    const SemanticVocabulary& vocab = vocabulary();
    const std::size_t n = tokens.size();
    SemanticLabels labels;
    if (n == 0) return labels;
    labels.reserve(n);

    // Stage 1: the shape of each token alone.
    for (std::size_t i = 0; i < n; ++i) labels.push_back(classify_shape(tokens[i]));

    auto classes_at = [&](std::size_t k) { return vocab.classes(std::string_view(tokens[k])); };

    // Stage 2: word tables, left to right. The first rule whose trigger holds
    // ends the work at position i, even when its conditions set nothing; only
    // a connector that does not join a number and a day part goes on.
    for (std::size_t i = 0; i < n; ++i) {
        if (labels[i]) continue;
        const WordClasses word = classes_at(i);
        if (word.empty()) continue;

        const bool has_prev = i > 0;
        const bool has_next = i + 1 < n;
        // Whether the neighbour's current label is one of `wanted`.
        auto prev_is = [&](auto... wanted) {
            return has_prev && labels[i - 1] && ((*labels[i - 1] == wanted) || ...);
        };
        auto next_is = [&](auto... wanted) {
            return has_next && labels[i + 1] && ((*labels[i + 1] == wanted) || ...);
        };
        auto prev_numeric = [&] {
            return prev_is(SemanticLabel::DECIMAL, SemanticLabel::CARDINAL);
        };

        // Sets position i and, when `with_prev`, position i - 1 too.
        auto set = [&](SemanticLabel label, bool with_prev) {
            labels[i] = label;
            if (with_prev) labels[i - 1] = label;
        };

        // R1: "2 ساعات", "نص ساعة".
        if (word.has(SemanticTable::duration_words)) {
            set(SemanticLabel::TIME,
                prev_is(SemanticLabel::DECIMAL, SemanticLabel::CARDINAL, SemanticLabel::FRACTION));
            continue;
        }
        // R2: "10 د الصباح".
        if (word.has(FixedWordList::genitive_connectors) && has_prev && has_next) {
            if (prev_numeric() && classes_at(i + 1).has(SemanticTable::day_part_words)) {
                set(SemanticLabel::TIME, true);
                labels[i + 1] = SemanticLabel::TIME;
                continue;
            }
        }
        // R3: "8 دالصباح".
        if (word.has(SemanticTable::day_part_phrases)) {
            set(SemanticLabel::TIME, prev_numeric());
            continue;
        }
        // R4: "10 الصباح".
        if (word.has(SemanticTable::day_part_words)) {
            if (prev_numeric()) set(SemanticLabel::TIME, true);
            continue;
        }
        // R5: "الساعة 5".
        if (word.has(FixedWordList::hour_nouns)) {
            if (next_is(SemanticLabel::DECIMAL, SemanticLabel::CARDINAL)) {
                labels[i] = SemanticLabel::TIME;
                labels[i + 1] = SemanticLabel::TIME;
            }
            continue;
        }
        // R6: "منتصف الليل".
        if (word.has(FixedWordList::middle_word) && has_next) {
            if (classes_at(i + 1).has(FixedWordList::night_day_nouns)) {
                labels[i] = SemanticLabel::TIME;
                labels[i + 1] = SemanticLabel::TIME;
            }
            continue;
        }
        // R7: "مع الخمسة", "الخمسة ونص": a clock hour only when introduced
        // by a preposition (or first in the phrase) or followed by a
        // connector, a day part or "and a half".
        if (word.has(SemanticTable::clock_hour_words)) {
            const bool introduced =
                !has_prev || classes_at(i - 1).has(FixedWordList::time_prepositions);
            bool followed = false;
            if (!introduced && has_next) {
                const WordClasses after = classes_at(i + 1);
                followed = after.has(FixedWordList::genitive_connectors) ||
                           after.has(SemanticTable::day_part_words) ||
                           after.has(FixedWordList::and_fraction_words) ||
                           after.has(SemanticTable::day_part_phrases);
            }
            if (introduced || followed) labels[i] = SemanticLabel::TIME;
            continue;
        }
        // R8: "3 ونص", "الخمسة ونص".
        if (word.has(FixedWordList::and_fraction_words) &&
            prev_is(SemanticLabel::TIME, SemanticLabel::CARDINAL, SemanticLabel::DECIMAL)) {
            set(SemanticLabel::TIME, true);
            continue;
        }
        // R9 ("5 دراهم") and R10 ("3.5 كيلو").
        if (word.has(SemanticTable::currency_words)) {
            set(SemanticLabel::MONEY, prev_numeric());
            continue;
        }
        if (word.has(SemanticTable::unit_words)) {
            set(SemanticLabel::MEASURE, prev_numeric());
            continue;
        }
        // R11: "5 سنين".
        if (word.has(SemanticTable::period_words)) {
            if (prev_numeric()) set(SemanticLabel::DATE, true);
            continue;
        }
        // R12: "3 يناير" (a whole number only), then R13.
        if (word.has(SemanticTable::date_words)) {
            set(SemanticLabel::DATE, prev_is(SemanticLabel::CARDINAL));
            continue;
        }
        if (word.has(SemanticTable::weekday_words)) {
            labels[i] = SemanticLabel::DATE;
            continue;
        }
        // R14 to R17: single words.
        if (word.has(SemanticTable::address_words)) {
            labels[i] = SemanticLabel::ADDRESS;
        } else if (word.has(SemanticTable::ordinal_words)) {
            labels[i] = SemanticLabel::ORDINAL;
        } else if (word.has(SemanticTable::fraction_words)) {
            labels[i] = SemanticLabel::FRACTION;
        } else if (word.has(SemanticTable::cardinal_words)) {
            labels[i] = SemanticLabel::CARDINAL;
        }
    }
    return labels;
}

}  // namespace

SemanticLabels tag_semantics(std::span<const std::string_view> tokens) {
    return tag(tokens);
}

SemanticLabels tag_semantics(std::span<const std::string> tokens) {
    return tag(tokens);
}

}  // namespace qalamor
