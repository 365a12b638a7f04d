// Fuzz target: the combined normalization and script detection. For any
// text the script is the one detect_script gives, the method is the one that
// script selects, the result is valid UTF-8, and text without letters of
// either script comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "normalize/combined.hpp"
#include "normalize/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qalamor;
    std::string storage;
    const std::string_view text = fuzz::text_input(data, size, storage);

    const NormalizeResult result = normalize(text);
    FUZZ_CHECK(fuzz::valid_utf8(result.normalized));
    FUZZ_CHECK(result.script == detect_script(text));
    if (result.script == "arabic") {
        FUZZ_CHECK(result.method == "normalize_arabic");
    } else if (result.script == "latin") {
        FUZZ_CHECK(result.method == "arabizi_to_arabic");
    } else if (result.script == "mixed") {
        FUZZ_CHECK(result.method == "mixed");
    } else {
        FUZZ_CHECK(result.script == "unknown");
        FUZZ_CHECK(result.method == "none");
        FUZZ_CHECK(result.normalized == text);
    }
    return 0;
}
