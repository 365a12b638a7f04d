// The Gazetteer name lists compiled into the module from data/person_names.json,
// data/place_names.json and data/ner_groups.json. The definitions are generated at
// build time by tools/embed_resource.py; the recognizer builds its hash sets from
// them on first use (see ner_resources.hpp).
#pragma once

#include "resources/embedded.hpp"

namespace qalamor::embedded {

extern const StringList person_names;
extern const StringList place_names;
extern const StringList ner_nationalities;
extern const StringList ner_languages;
extern const StringList ner_religions;

}  // namespace qalamor::embedded
