// The extended knowledge and the tool's loading of knowledge: the extended
// lists all pass the checks every taught list passes, add to the standard
// knowledge without changing it (its Arabizi reading aside, which replaces
// the letter table), and are what --knowledge extended reads; the reader's
// memory of the words it has read.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <variant>

#include "cli/running/knowledge_files.hpp"
#include "knowledge/build.hpp"
#include "knowledge/extended.hpp"
#include "knowledge/extended_arabizi.hpp"
#include "knowledge/knowledge.hpp"
#include "resources/extended_data.hpp"

namespace qalamor {
namespace {

TEST(ExtendedKnowledge, BuildsOnTopOfTheStandardOne) {
    const std::shared_ptr<const Knowledge> extended = extended_knowledge();
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended, extended_knowledge()) << "made once";
    const KnowledgeSizes standard = sizes_of(standard_knowledge());
    const KnowledgeSizes sizes = sizes_of(*extended);
    EXPECT_GE(sizes.person_names, standard.person_names);
    EXPECT_GE(sizes.places, standard.places);
    EXPECT_GE(sizes.nationality_words, standard.nationality_words);
    EXPECT_GT(sizes.lexicon_entries, standard.lexicon_entries);
    EXPECT_GT(sizes.arabizi_words, standard.arabizi_words);
    // Its own reading of Arabizi; the standard knowledge keeps the letter table.
    EXPECT_NE(extended->arabizi_reader, nullptr);
    EXPECT_EQ(standard_knowledge().arabizi_reader, nullptr);
    // Every standard lexicon word keeps its readings.
    standard_knowledge().lexicon.for_each(
        [&](std::string_view key, std::span<const Entry> readings) {
            const auto found = extended->lexicon.find(key);
            ASSERT_TRUE(found.has_value()) << key;
            EXPECT_EQ(found->size(), readings.size()) << key;
        });
    // Every standard name is still known, and the standard knowledge is as it was.
    for (std::string_view name : standard_knowledge().ner.names().person_names) {
        EXPECT_TRUE(extended->ner.names().person_names.contains(name)) << name;
    }
    EXPECT_EQ(sizes_of(standard_knowledge()).person_names, 50u);
    // Every listed item is known.
    const auto& lists = embedded::extended_lists;
    for (std::string_view name : lists[static_cast<std::size_t>(ExtendedList::person_names)]) {
        if (name.find(' ') == std::string_view::npos) {
            EXPECT_TRUE(extended->ner.names().person_names.contains(name)) << name;
        }
    }
    for (std::string_view place : lists[static_cast<std::size_t>(ExtendedList::place_names)]) {
        EXPECT_TRUE(extended->ner.names().place_names.contains(place)) << place;
    }
}

TEST(ExtendedKnowledge, IsWhatTheToolLoads) {
    cli::KnowledgeOptions options;
    options.profile = "extended";
    const auto loaded = cli::load_knowledge(options);
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<const Knowledge>>(loaded));
    EXPECT_EQ(std::get<0>(loaded), extended_knowledge());
    options.profile = "standard";
    EXPECT_EQ(std::get<0>(cli::load_knowledge(options)), nullptr) << "null: the standard one";
}

// The memory of readings keeps a word's first reading, and no word or reading
// too long to keep; once full it starts again, and still finds every word
// kept after that.
TEST(ReadingCache, KeepsFirstReadingsAndStartsAgainWhenFull) {
    ReadingCache cache;
    const auto keep = [&cache](const std::string& token, const std::string& reading) {
        cache.insert(token, ReadingCache::hash(token), reading);
    };
    const auto found = [&cache](const std::string& token) {
        const auto reading = cache.find(token, ReadingCache::hash(token));
        return reading ? std::string(*reading) : std::string("(none)");
    };
    EXPECT_EQ(found("salam"), "(none)");
    keep("salam", "\u0633\u0644\u0627\u0645");
    keep("salam", "\u0635\u0644\u0627\u0645");
    EXPECT_EQ(found("salam"), "\u0633\u0644\u0627\u0645");
    EXPECT_EQ(found("sala"), "(none)");
    const std::string long_token(300, 'a');
    keep(long_token, "x");
    keep("bzaf", std::string(2000, 'x'));
    EXPECT_EQ(found(long_token), "(none)");
    EXPECT_EQ(found("bzaf"), "(none)");

    std::size_t kept = 0;
    for (; kept < 100000 && found("salam") != "(none)"; ++kept) {
        const std::string number = std::to_string(kept);
        const std::string token = std::string("w").append(number);
        const std::string reading = std::string("r").append(number);
        keep(token, reading);
        ASSERT_EQ(found(token), reading) << "after " << kept << " words";
    }
    EXPECT_LT(kept, 100000u) << "the memory never started again";
    EXPECT_EQ(found("w0"), "(none)");
    keep("salam", "\u0633\u0644\u0627\u0645");
    EXPECT_EQ(found("salam"), "\u0633\u0644\u0627\u0645");
}

}  // namespace
}  // namespace qalamor
