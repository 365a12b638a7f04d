#include "knowledge/extended.hpp"

#include <array>
#include <string>
#include <vector>

#include "knowledge/build.hpp"
#include "resources/extended_data.hpp"

namespace qalamor {

namespace {

std::vector<std::string> items(ExtendedList list) {
    const embedded::StringList& source = embedded::extended_lists[static_cast<std::size_t>(list)];
    return std::vector<std::string>(source.begin(), source.end());
}

// The refined recognizer's lists follow the gazetteer's in the document, in the
// order of RefinedList.
constexpr std::size_t kFirstRefined = static_cast<std::size_t>(ExtendedList::events);
constexpr bool refined_lists_in_order() {
    if (extended_list_count != kFirstRefined + kRefinedListCount) return false;
    for (std::size_t l = 0; l < kRefinedListCount; ++l) {
        if (extended_list_names[kFirstRefined + l] != kRefinedListNames[l]) return false;
    }
    return true;
}
static_assert(refined_lists_in_order(), "data/extended.json's lists differ from RefinedList");

std::shared_ptr<const Knowledge> make_extended() {
    KnowledgeSources sources;
    for (ExtendedList list : {ExtendedList::person_names, ExtendedList::person_names_latin}) {
        for (std::string& name : items(list)) sources.person_names.push_back(std::move(name));
    }
    for (ExtendedList list : {ExtendedList::place_names, ExtendedList::places_latin}) {
        for (std::string& place : items(list)) sources.places.push_back(std::move(place));
    }
    for (ExtendedList list : {ExtendedList::organisations, ExtendedList::organisations_latin}) {
        for (std::string& name : items(list)) sources.organisations.push_back(std::move(name));
    }
    sources.nationality_words = items(ExtendedList::nationality_words);
    std::array<std::vector<std::string>, kRefinedListCount> refined;
    for (std::size_t l = 0; l < kRefinedListCount; ++l) {
        refined[l] = items(static_cast<ExtendedList>(kFirstRefined + l));
    }
    sources.refined_lists = std::move(refined);
    return build_knowledge(sources);
}

}  // namespace

std::shared_ptr<const Knowledge> extended_knowledge() {
    static const std::shared_ptr<const Knowledge> knowledge = make_extended();
    return knowledge;
}

}  // namespace qalamor
