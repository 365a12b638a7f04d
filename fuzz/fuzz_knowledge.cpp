// Fuzz target: knowledge made at run time from documents. The first byte
// picks the kind of document and whether it replaces the standard one or is
// added on top of it; the rest is the document. For any input the knowledge
// is either refused with a KnowledgeError or made, and then the functions
// that read it give valid UTF-8 on a few phrases and on the document's own
// first line. A plain-text list is read too: its items are what
// list_item_problem accepts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codeswitch/codeswitch.hpp"
#include "fuzz_support.hpp"
#include "knowledge/build.hpp"
#include "knowledge/knowledge.hpp"
#include "ner/ner_driver.hpp"
#include "normalize/arabizi.hpp"

namespace {

using namespace qalamor;

constexpr DocumentKind kKinds[] = {
    DocumentKind::lexicon,        DocumentKind::arabizi_dictionary, DocumentKind::person_names,
    DocumentKind::place_names,    DocumentKind::ner_groups,         DocumentKind::ner_words,
    DocumentKind::semantic_words,
};

void use(const Knowledge& knowledge, std::string_view phrase) {
    const NerResult ner = run_ner(phrase, knowledge, NerConfig{}, std::nullopt);
    for (const EntitySpan& span : ner.entities) FUZZ_CHECK(fuzz::valid_utf8(span.text));
    const CodeSwitchResult switched = analyze_codeswitch(phrase, knowledge);
    for (const CodeSwitchToken& token : switched.tokens) FUZZ_CHECK(fuzz::valid_utf8(token.token));
    FUZZ_CHECK(fuzz::valid_utf8(
        arabizi_to_arabic(phrase, knowledge.arabizi, knowledge.arabizi_reader.get())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t pick = data[0];
    const DocumentKind kind = kKinds[pick % std::size(kKinds)];
    const bool added = (pick & 0x80) != 0;
    KnowledgeDocument document{"fuzz.json",
                               std::string(reinterpret_cast<const char*>(data + 1), size - 1)};

    try {
        for (const std::string& item : read_text_list(document)) {
            FUZZ_CHECK(fuzz::valid_utf8(item));
            FUZZ_CHECK(!list_item_problem(item));
        }
    } catch (const KnowledgeError&) {
    }

    const std::string first_line = document.text.substr(0, document.text.find('\n'));
    KnowledgeSources sources;
    if (added) {
        sources.added_documents.emplace_back(kind, std::move(document));
    } else {
        sources.documents.emplace_back(kind, std::move(document));
    }
    std::shared_ptr<const Knowledge> knowledge;
    try {
        knowledge = build_knowledge(sources);
    } catch (const KnowledgeError&) {
        return 0;
    }
    FUZZ_CHECK(knowledge != nullptr);
    use(*knowledge, "مشيت للرباط مع محمد الفاسي نهار الجمعة");
    use(*knowledge, "Ghita tla3t l Casablanca lbareh m3a Brahim");
    std::string storage;
    const std::string_view line = fuzz::text_input(
        reinterpret_cast<const std::uint8_t*>(first_line.data()), first_line.size(), storage);
    use(*knowledge, line);
    return 0;
}
