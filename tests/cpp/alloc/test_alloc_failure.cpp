// Allocation failure in the core. This binary replaces the global operator
// new so that the k-th allocation of a call fails; each stage is driven with
// every k up to the number of allocations its call makes. A failing call must
// end with std::bad_alloc (never a wrong result, a swallowed failure or
// std::terminate), and a call past the last allocation must give the normal
// result. The sanitizer build's leak check at exit shows that nothing a
// failed call owned was left behind.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codeswitch/codeswitch.hpp"
#include "knowledge/knowledge.hpp"
#include "ner/ner_driver.hpp"
#include "normalize/arabic.hpp"
#include "normalize/arabizi.hpp"
#include "normalize/combined.hpp"
#include "router/router.hpp"
#include "router/word_analysis.hpp"
#include "semantics/tagger.hpp"
#include "tokenizer/tokenizer.hpp"

// ------------------------------------------------------- failing allocator

namespace {

// Allocations counted since the last arm(); the one numbered fail_at fails.
// The tests are single-threaded.
std::size_t g_count = 0;
std::size_t g_fail_at = 0;  // 0: never fail
bool g_armed = false;

// Calls driven and allocations failed, reported at the end.
std::size_t g_stage_calls = 0;
std::size_t g_failures = 0;

bool should_fail() noexcept {
    if (!g_armed) return false;
    ++g_count;
    return g_count == g_fail_at;
}

void* allocate(std::size_t size) {
    if (should_fail()) throw std::bad_alloc();
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* allocate_aligned(std::size_t size, std::align_val_t align) {
    if (should_fail()) throw std::bad_alloc();
    const auto a = static_cast<std::size_t>(align);
    const std::size_t rounded = (size + a - 1) / a * a;
    void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return allocate_aligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return allocate_aligned(size, a);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

struct Armed {
    explicit Armed(std::size_t fail_at) {
        g_count = 0;
        g_fail_at = fail_at;
        g_armed = true;
    }
    ~Armed() { g_armed = false; }
    std::size_t count() const { return g_count; }
};

// Runs `call` once unarmed for its result and its allocation count, then
// once per k from 1 to that count with the k-th allocation failing.
// `call` returns a comparable summary of its result.
template <typename Call>
void fail_each_allocation(Call call) {
    const auto expected = call();  // builds any process-wide resource first
    std::size_t total = 0;
    {
        Armed counting(0);
        EXPECT_EQ(call(), expected);
        total = counting.count();
    }
    ++g_stage_calls;
    g_failures += total;
    for (std::size_t k = 1; k <= total; ++k) {
        bool threw = false;
        {
            Armed failing(k);
            try {
                (void)call();
            } catch (const std::bad_alloc&) {
                threw = true;
            }
        }
        EXPECT_TRUE(threw) << "allocation " << k << " of " << total << " failed without bad_alloc";
    }
    Armed past(total + 1);
    EXPECT_EQ(call(), expected);
}

const std::vector<std::string> kPhrases = {
    "",
    "salam, labas? 3lach ma jitich lbare7 m3a 9:30",
    "مشيت للدار البيضاء نهار 12 مارس مع السيد أحمد، وخلصت 50 درهم",
    "ana f casa, call me 0612345678 or mail a@b.ma https://example.org/x?y=1",
    "واش كاين شي حاجة ف الكوري 2.5 كيلو? ok merci bzaf",
    "ٱلْعَرَبِيَّة  ـــ  ١٢:٣٠  «نص» 10 % من 3/4",
};

std::string tokens_summary(const std::vector<qalamor::Token>& tokens) {
    std::string out;
    for (const auto& t : tokens) {
        out += t.text + '|' + std::to_string(t.char_offset) + (t.is_punct ? "p" : "w") + '\n';
    }
    return out;
}

std::string records_summary(const std::vector<qalamor::TokenAnalysis>& records) {
    std::string out;
    for (const auto& r : records) {
        out += r.token + '|' + std::to_string(r.entries.size()) + '|' +
               (r.stem ? r.stem->matched_stem : std::string("-")) + '|' +
               (r.semantic ? std::string(qalamor::to_text(*r.semantic)) : "-") + '|' +
               std::to_string(r.confidence) + '\n';
    }
    return out;
}

}  // namespace

// Runs first, while the standard knowledge does not exist yet: a failure while
// the lexicon, the Arabizi dictionary, the semantic vocabulary or the
// gazetteers are being built unwinds the partial build, and the next call
// builds them again from the start. The failing allocation moves forward geometrically.
TEST(AllocationFailure, ResourceBuild) {
    const auto all_stages = [] {
        const auto ner =
            qalamor::run_ner(kPhrases[2], qalamor::standard_knowledge(), {}, std::nullopt);
        const auto cs = qalamor::analyze_codeswitch(kPhrases[1], qalamor::standard_knowledge());
        return ner.tokens.size() + cs.tokens.size();
    };
    std::size_t failed = 0;
    bool built = false;
    for (std::size_t k = 1; !built; k += 1 + k / 8) {
        Armed failing(k);
        try {
            (void)all_stages();
            built = true;
        } catch (const std::bad_alloc&) {
            ++failed;
        }
    }
    EXPECT_GT(failed, 10u);
    EXPECT_EQ(
        all_stages(),
        qalamor::tokenize(kPhrases[2]).size() +
            qalamor::analyze_codeswitch(kPhrases[1], qalamor::standard_knowledge()).tokens.size());
    std::printf("resource build failed at %zu points before it completed\n", failed);
}

TEST(AllocationFailure, Tokenizer) {
    for (const auto& phrase : kPhrases) {
        fail_each_allocation([&] { return tokens_summary(qalamor::tokenize(phrase)); });
    }
}

TEST(AllocationFailure, Normalizers) {
    for (const auto& phrase : kPhrases) {
        fail_each_allocation([&] { return qalamor::normalize_arabic(phrase); });
        fail_each_allocation([&] {
            const auto result = qalamor::normalize(phrase, qalamor::standard_knowledge().arabizi);
            return result.normalized + '|' + std::string(qalamor::to_text(result.script)) + '|' +
                   std::string(qalamor::to_text(result.method));
        });
    }
}

TEST(AllocationFailure, Transliteration) {
    for (const auto& phrase : kPhrases) {
        fail_each_allocation([&] {
            return qalamor::arabizi_to_arabic(phrase, qalamor::standard_knowledge().arabizi);
        });
    }
}

TEST(AllocationFailure, WordAnalysis) {
    for (const std::string word : {"بزاف", "لية", "الدار", "كلية", "الكوري", "وب", "salam"}) {
        fail_each_allocation([&] {
            return records_summary(
                {qalamor::analyze_word(qalamor::standard_knowledge().lexicon, word, false, false)});
        });
    }
}

TEST(AllocationFailure, SemanticTagger) {
    for (const auto& phrase : kPhrases) {
        const auto tokens = qalamor::tokenize(phrase);
        std::vector<std::string_view> texts;
        for (const auto& token : tokens) texts.push_back(token.text);
        fail_each_allocation([&] {
            std::string out;
            for (const auto& label :
                 qalamor::tag_semantics(texts, qalamor::standard_knowledge().vocabulary)) {
                out += label ? std::string(qalamor::to_text(*label)) : "-";
                out += ' ';
            }
            return out;
        });
    }
}

TEST(AllocationFailure, Router) {
    for (const auto& phrase : kPhrases) {
        fail_each_allocation([&] {
            return records_summary(
                qalamor::route_phrase(phrase, qalamor::standard_knowledge().lexicon,
                                      qalamor::standard_knowledge().vocabulary, {}));
        });
    }
}

TEST(AllocationFailure, Recognizer) {
    const std::optional<std::vector<std::string>> labels(
        std::vector<std::string>{"PERSON", "DATE"});
    for (const auto& phrase : kPhrases) {
        for (const auto* filter : {&labels, static_cast<decltype(&labels)>(nullptr)}) {
            fail_each_allocation([&] {
                const auto result = qalamor::run_ner(phrase, qalamor::standard_knowledge(), {},
                                                     filter ? *filter : std::nullopt);
                std::string out;
                for (const auto& e : result.entities) {
                    out += e.text + '|' + std::string(qalamor::to_text(e.entity_type)) + '|' +
                           std::to_string(e.start) + '-' + std::to_string(e.end) + '\n';
                }
                for (const auto& t : result.tokens) {
                    out += t.token + '|' +
                           (t.label ? std::string(qalamor::to_text(*t.label)) : "-") + '\n';
                }
                return out;
            });
        }
    }
}

TEST(AllocationFailure, CodeSwitching) {
    for (const auto& phrase : kPhrases) {
        fail_each_allocation([&] {
            const auto result = qalamor::analyze_codeswitch(phrase, qalamor::standard_knowledge());
            std::string out;
            for (const auto& s : result.spans) {
                out += s.text + '|' + std::string(qalamor::to_text(s.lang)) + '|' +
                       std::to_string(s.start) + '-' + std::to_string(s.end) + '\n';
            }
            for (const auto& t : result.tokens) {
                out += t.token + '|' + std::string(qalamor::to_text(t.lang)) + '|' +
                       std::to_string(t.confidence) + '\n';
            }
            out += std::to_string(result.stats.darija) + ' ' + std::to_string(result.stats.unknown);
            return out;
        });
    }
}

TEST(AllocationFailure, AllocationsWereFailed) {
    // Runs last: the stages above made allocations, and each one was failed.
    EXPECT_GT(g_stage_calls, 0u);
    EXPECT_GT(g_failures, g_stage_calls);
    std::printf("%zu calls driven, %zu allocations failed one at a time\n", g_stage_calls,
                g_failures);
}
