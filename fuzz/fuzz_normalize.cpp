// Fuzz target: the combined normalization and script detection. For any
// text the script is the one detect_script gives, the method is the one that
// script selects, the result is valid UTF-8, and text without letters of
// either script comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "knowledge/knowledge.hpp"
#include "normalize/combined.hpp"
#include "normalize/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qalamor;
    std::string storage;
    const std::string_view text = fuzz::text_input(data, size, storage);

    const NormalizeResult result = normalize(text, standard_knowledge().arabizi);
    FUZZ_CHECK(fuzz::valid_utf8(result.normalized));
    FUZZ_CHECK(result.original == text);
    FUZZ_CHECK(result.script == detect_script(text));
    switch (result.script) {
        case Script::arabic:
            FUZZ_CHECK(result.method == NormalizeMethod::normalize_arabic);
            break;
        case Script::latin:
            FUZZ_CHECK(result.method == NormalizeMethod::arabizi_to_arabic);
            break;
        case Script::mixed:
            FUZZ_CHECK(result.method == NormalizeMethod::mixed);
            break;
        case Script::unknown:
            FUZZ_CHECK(result.method == NormalizeMethod::none);
            FUZZ_CHECK(result.normalized == text);
            break;
    }
    return 0;
}
