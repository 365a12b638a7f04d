// The word lists of the semantic tagger, compiled into the module from
// data/semantic_words.json: the thirteen word tables and the fixed lists the
// tagging rules compare against. The definitions are generated at build time
// by tools/embed_resource.py; the vocabulary builds its word index from them
// on first use (see semantics/vocabulary.hpp).
#pragma once

#include "resources/embedded.hpp"

namespace qalamor::embedded {

extern const StringList semantic_currency_words;
extern const StringList semantic_unit_words;
extern const StringList semantic_duration_words;
extern const StringList semantic_day_part_words;
extern const StringList semantic_day_part_phrases;
extern const StringList semantic_clock_hour_words;
extern const StringList semantic_date_words;
extern const StringList semantic_period_words;
extern const StringList semantic_weekday_words;
extern const StringList semantic_cardinal_words;
extern const StringList semantic_ordinal_words;
extern const StringList semantic_fraction_words;
extern const StringList semantic_address_words;
extern const StringList semantic_genitive_connectors;
extern const StringList semantic_hour_nouns;
extern const StringList semantic_middle_word;
extern const StringList semantic_night_day_nouns;
extern const StringList semantic_time_prepositions;
extern const StringList semantic_and_fraction_words;
extern const StringList semantic_percent_words;

extern const char semantic_index_text[];
extern const WordBits semantic_index_words[];
extern const std::size_t semantic_index_words_size;
extern const std::uint64_t semantic_index_hashes[];
extern const std::uint32_t semantic_index_slots[];
extern const std::size_t semantic_index_slots_size;

}  // namespace qalamor::embedded
