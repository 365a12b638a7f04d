// Fuzz target: the command-line tool's input decoding, over raw bytes as they
// come from a file. A plain line is accepted exactly when it is valid UTF-8
// and is then passed on unchanged; a fault points inside the line. A JSON
// line that decodes gives valid UTF-8 text, which the tool's JSON writer
// writes back as a literal that decodes to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/input/line_decode.hpp"
#include "cli/output/json_text.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qalamor;
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const bool valid = fuzz::valid_utf8(raw);

    std::string scratch;
    const cli::DecodedLine plain = cli::decode_line(raw, false, scratch);
    FUZZ_CHECK(plain.fault.has_value() != valid);
    if (plain.fault) {
        FUZZ_CHECK(plain.fault->offset < raw.size());
        FUZZ_CHECK(!plain.fault->what.empty());
    } else {
        FUZZ_CHECK(plain.text == raw);
    }

    const cli::DecodedLine json = cli::decode_line(raw, true, scratch);
    if (!valid) FUZZ_CHECK(json.fault.has_value());
    if (json.fault) {
        FUZZ_CHECK(json.fault->offset <= raw.size());
        FUZZ_CHECK(!json.fault->what.empty());
        return 0;
    }
    const std::string text(json.text);
    FUZZ_CHECK(fuzz::valid_utf8(text));
    std::string literal;
    cli::append_json_string(literal, text);
    std::string again;
    FUZZ_CHECK(!cli::decode_json_string(literal, again).has_value());
    FUZZ_CHECK(again == text);
    return 0;
}
