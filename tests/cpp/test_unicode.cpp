// UTF-8 decoding and encoding, and the generated Unicode property tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "unicode/properties.hpp"
#include "unicode/utf8.hpp"

namespace qalamor::unicode {
namespace {

// A whole text read the way the module reads it: one decode_next at a time.
std::u32string decode(std::string_view text) {
    std::u32string out;
    std::size_t pos = 0;
    while (pos < text.size()) out.push_back(decode_next(text, pos));
    return out;
}

TEST(Utf8, DecodesEveryLength) {
    const std::string text = "a\u00E9\u0628\u20AC\U0001F600z";
    EXPECT_EQ(decode(text), std::u32string(U"a\u00E9\u0628\u20AC\U0001F600z"));
    EXPECT_EQ(code_point_count(text), 6u);
    EXPECT_EQ(encode(decode(text)), text);
    EXPECT_TRUE(decode("").empty());
    EXPECT_EQ(code_point_count(""), 0u);
}

TEST(Utf8, EncodesBoundaries) {
    struct Case {
        char32_t cp;
        const char* bytes;
    };
    const Case cases[] = {
        {0x00, "\0"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        // Not encodable: written as U+FFFD.
        {0xD800, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        const std::string expected(c.bytes, c.cp == 0 ? 1 : std::strlen(c.bytes));
        std::string out = "x";
        append_utf8(out, c.cp);
        EXPECT_EQ(out, "x" + expected) << std::hex << static_cast<std::uint32_t>(c.cp);
        EXPECT_EQ(encode(std::u32string(1, c.cp)), expected);
        if (c.cp <= 0x10FFFF && !(c.cp >= 0xD800 && c.cp <= 0xDFFF)) {
            std::size_t pos = 0;
            EXPECT_EQ(decode_next(expected, pos), c.cp);
            EXPECT_EQ(pos, expected.size());
        }
    }
}

TEST(Utf8, MalformedBytesDecodeAsReplacementOneByteAtATime) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    const std::vector<Case> cases = {
        {"stray continuation",
         "\x80"
         "a",
         U"\uFFFDa"},
        {"truncated at the end", "a\xC3", U"a\uFFFD"},
        {"bad continuation", "\xC3(", U"\uFFFD("},
        {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead byte", "\xFF", U"\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.expected) << c.name;

    std::size_t pos = 1;
    EXPECT_EQ(decode_next("a", pos), U'\uFFFD') << "reading past the end";
    EXPECT_EQ(pos, 1u);
}

struct PropertyCase {
    char32_t cp;
    bool alphabetic;
    bool numeric;
    bool white_space;
};

TEST(Properties, SelectedCodePoints) {
    const PropertyCase cases[] = {
        {U'A', true, false, false},
        {U'z', true, false, false},
        {U'0', false, true, false},
        {U'@', false, false, false},
        {U' ', false, false, true},
        {0x00AA, true, false, false},   // feminine ordinal, first letter past ASCII
        {0x00B2, false, true, false},   // superscript two, No
        {0x00BD, false, true, false},   // one half, No
        {0x00D7, false, false, false},  // multiplication sign
        {0x00E9, true, false, false},
        {0x0100, true, false, false},   // first code point past the flag table
        {0x0628, true, false, false},   // beh
        {0x0640, true, false, false},   // tatweel (Lm)
        {0x0651, true, false, false},   // shadda (Other_Alphabetic)
        {0x0660, false, true, false},   // Arabic-Indic zero, Nd
        {0x06F9, false, true, false},   // Extended Arabic-Indic nine, Nd
        {0x060C, false, false, false},  // Arabic comma
        {0x2160, true, true, false},    // Roman numeral one, Nl (also Alphabetic)
        {0x3007, true, true, false},    // ideographic zero, Nl
        {0x3400, true, false, false},   // first of a First/Last block (CJK Ext. A)
        {0x4DBF, true, false, false},   // last of that block
        {0x9FFF, true, false, false},
        {0xAC00, true, false, false},  // Hangul syllables block
        {0xD7A3, true, false, false},
        {0xD800, false, false, false},   // surrogate
        {0x1D7CE, false, true, false},   // mathematical bold digit zero, Nd
        {0x1F100, false, true, false},   // digit zero full stop, No
        {0x1F600, false, false, false},  // emoji
        {0x20000, true, false, false},   // CJK Ext. B, First/Last block
        {0x10FFFF, false, false, false},
        {0x110000, false, false, false},
        {0xFFFFFFFF, false, false, false},
    };
    for (const PropertyCase& c : cases) {
        EXPECT_EQ(is_alphabetic(c.cp), c.alphabetic)
            << std::hex << static_cast<std::uint32_t>(c.cp);
        EXPECT_EQ(is_numeric_category(c.cp), c.numeric)
            << std::hex << static_cast<std::uint32_t>(c.cp);
        EXPECT_EQ(is_white_space(c.cp), c.white_space)
            << std::hex << static_cast<std::uint32_t>(c.cp);
    }
}

// White_Space is small and stable: check it over the whole code space, which
// exercises both the flag table and the range search at every boundary.
TEST(Properties, WhiteSpaceIsExactlyTheListedSet) {
    auto listed = [](char32_t cp) {
        return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 ||
               cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
               cp == 0x202F || cp == 0x205F || cp == 0x3000;
    };
    std::size_t mismatches = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (is_white_space(cp) != listed(cp)) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(cp);
            if (++mismatches == 10) break;
        }
    }
}

TEST(Properties, VersionIsNamed) {
    const std::string version = unicode_version();
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
}

}  // namespace
}  // namespace qalamor::unicode
