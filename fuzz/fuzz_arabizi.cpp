// Fuzz target: the Arabizi transliteration, of a whole text and of a single
// word. For any input both results are valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "knowledge/knowledge.hpp"
#include "normalize/arabizi.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qalamor;
    std::string storage;
    const std::string_view text = fuzz::text_input(data, size, storage);

    FUZZ_CHECK(fuzz::valid_utf8(arabizi_to_arabic(text, standard_knowledge().arabizi)));
    FUZZ_CHECK(fuzz::valid_utf8(transliterate_word(text)));
    return 0;
}
