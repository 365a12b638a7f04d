// The word tables of the named-entity recognizer, compiled into the module
// from data/ner_words.json: boundary words, titles, trigger nouns, prefixes
// and connectors. The definitions are generated at build time by
// tools/embed_resource.py; the predicates look words up in them through an
// index built on first use (see ner/ner_resources.hpp).
#pragma once

#include "resources/embedded.hpp"

namespace qalamor::embedded {

extern const StringList ner_boundary_words;
extern const StringList ner_title_words;
extern const StringList ner_place_trigger_words;
extern const StringList ner_building_words;
extern const StringList ner_org_trigger_words;
extern const StringList ner_institution_words;
extern const StringList ner_facility_words;
extern const StringList ner_event_words;
extern const StringList ner_name_clitics;
extern const StringList ner_norp_prefixes;
extern const StringList ner_place_prefixes;
extern const StringList ner_org_modifier_words;
extern const StringList ner_name_connectors;
extern const StringList ner_location_prepositions;

}  // namespace qalamor::embedded
