// Fuzz target: the Arabic normalization. For any text the result is valid
// UTF-8, has no white space at either end and no run of two spaces.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "normalize/arabic.hpp"
#include "unicode/properties.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qalamor;
    std::string storage;
    const std::string_view text = fuzz::text_input(data, size, storage);

    const std::string out = normalize_arabic(text);
    std::u32string cps;
    FUZZ_CHECK(fuzz::decode_strict(out, &cps));
    if (!cps.empty()) {
        FUZZ_CHECK(!unicode::is_white_space(cps.front()));
        FUZZ_CHECK(!unicode::is_white_space(cps.back()));
    }
    FUZZ_CHECK(out.find("  ") == std::string::npos);
    return 0;
}
