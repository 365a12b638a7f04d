// Script detection, Arabic normalization, Arabizi transliteration and the
// combined normalization.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/knowledge.hpp"
#include "normalize/arabic.hpp"
#include "normalize/arabizi.hpp"
#include "normalize/combined.hpp"
#include "normalize/script.hpp"
#include "resources/arabizi_dictionary_data.hpp"
#include "unicode/char_classes.hpp"
#include "unicode/utf8.hpp"

namespace qalamor {
namespace {

// Exercises script detection, Arabic normalization, repeat collapsing, the shipped Arabizi
// dictionary, Arabizi transliteration and the combined normalize entry point. Each test holds a
// table of cases and runs it in a loop, attaching the case name or value to any failure. The
// script cases check block boundaries and the Latin-share thresholds between the latin, mixed and
// arabic labels, and repeat builds the long inputs those thresholds need. Dictionary and
// transliteration tests read the table through standard_knowledge().arabizi, and one loop also
// walks the embedded array so every generated key is looked up.
std::string repeat(std::string_view s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

// ---------------------------------------------------------------- script

TEST(Script, ArabicCodePointRanges) {
    struct Case {
        char32_t cp;
        bool arabic;
    };
    // Each range is probed just outside and at its first and last code points, e.g. 0x05FF false,
    // 0x0600 and 0x06FF true, 0x0700 false; 0x1EE00 shows that code points beyond the listed
    // ranges are not counted.
    const Case cases[] = {
        {0x05FF, false}, {0x0600, true},   {0x06FF, true},  {0x0700, false}, {0x074F, false},
        {0x0750, true},  {0x077F, true},   {0x0780, false}, {0x089F, false}, {0x08A0, true},
        {0x08FF, true},  {0x0900, false},  {0xFB4F, false}, {0xFB50, true},  {0xFDFF, true},
        {0xFE00, false}, {0xFE6F, false},  {0xFE70, true},  {0xFEFF, true},  {0xFF00, false},
        {U'a', false},   {0x1EE00, false},
    };
    for (const Case& c : cases) {
        // The code point is printed in hex so a failing entry can be matched to the table.
        EXPECT_EQ(is_arabic_code_point(c.cp), c.arabic)
            << std::hex << static_cast<std::uint32_t>(c.cp);
    }
}

TEST(Script, Labels) {
    struct Case {
        const char* name;
        std::string text;
        std::string_view label;
    };
    const std::string b = "ب";
    // Labels follow the Latin share among counted characters, with strict bounds: 1 Latin and 6
    // Arabic is 1/7 ≈ 0.143, under 0.15, so arabic; 1 and 5 is 1/6 ≈ 0.167, so mixed; 6 and 1 is
    // 6/7 ≈ 0.857, over 0.85, so latin; 3/20 and 17/20 land exactly on the bounds and stay mixed.
    // ASCII digits, spaces and accented letters are not counted, while Arabic-Indic digits and the
    // Arabic comma count as Arabic.
    const std::vector<Case> cases = {
        {"empty", "", "unknown"},
        {"ASCII digits", "12345", "unknown"},
        {"punctuation", "!?.,", "unknown"},
        {"spaces", "   ", "unknown"},
        {"Cyrillic", "Привет", "unknown"},
        {"Greek", "Καλημέρα", "unknown"},
        {"Hebrew", "שלום", "unknown"},
        {"Chinese", "你好", "unknown"},
        {"accented letters only", "éàç", "unknown"},
        {"accent ignored", "café", "latin"},
        {"Arabizi digits ignored", "3lach", "latin"},
        {"Arabic-Indic digits", "٣٤٥", "arabic"},
        {"Arabic comma", "،", "arabic"},
        {"presentation forms", "\uFE8D\uFEFB", "arabic"},
        {"Arabic word", "مرحبا", "arabic"},
        {"1 Latin, 6 Arabic", "a" + repeat(b, 6), "arabic"},
        {"1 Latin, 5 Arabic", "a" + repeat(b, 5), "mixed"},
        {"6 Latin, 1 Arabic", repeat("a", 6) + b, "latin"},
        {"5 Latin, 1 Arabic", repeat("a", 5) + b, "mixed"},
        {"share exactly 0.15", repeat("a", 3) + repeat(b, 17), "mixed"},
        {"share exactly 0.85", repeat("a", 17) + repeat(b, 3), "mixed"},
        {"uncounted characters do not dilute", "a 1 2 3 é " + repeat(b, 5), "mixed"},
    };
    for (const Case& c : cases) EXPECT_EQ(to_text(detect_script(c.text)), c.label) << c.name;
}

TEST(Script, TextNeedNotBeTerminated) {
    const std::string text = "abcمرحبا";
    // The view covers only "abc"; if detection read past its size into the Arabic bytes, the label
    // would become mixed.
    EXPECT_EQ(detect_script(std::string_view(text).substr(0, 3)), Script::latin);
}

// ---------------------------------------------------------------- Arabic

struct TextCase {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(ArabicNormalization, Cases) {
    // Tatweel, shadda and hamza are removed or mapped before repeats collapse, so "بـب" and "أا"
    // collapse to one letter. Every doubled letter collapses, which is why "اللي" becomes "الي".
    // Arabic-Indic digits and ASCII punctuation keep their runs, while Extended Arabic-Indic
    // digits and Arabic punctuation collapse.
    const std::vector<TextCase> cases = {
        {"empty", "", ""},
        {"spaces only", "    ", ""},
        {"ends trimmed", "\t\n\u00A0 مرحبا \u3000\n", "مرحبا"},
        {"interior tabs and newlines kept", "ا\tب\nج", "ا\tب\nج"},
        {"interior spaces collapsed", "ا   ب  ج", "ا ب ج"},
        {"marks only", "\u064E\u0650\u0640\u0640\u0670", ""},
        {"diacritics removed", "مَرْحَبًا", "مرحبا"},
        {"elongation", "بزااااف", "بزاف"},
        {"alefs", "ااااا", "ا"},
        {"hamza above", "أنا", "انا"},
        {"hamza below", "إن", "ان"},
        {"madda", "آش", "اش"},
        {"Farsi yeh", "ی", "ي"},
        {"teh marbuta and alef maksura kept", "مدرسة على", "مدرسة على"},
        {"other letters kept", "ءؤئٱڤکڭگݣ", "ءؤئٱڤکڭگݣ"},
        {"Arabic-Indic digits not collapsed", "٣٣", "٣٣"},
        {"Extended Arabic-Indic digits collapsed", "۳۳", "۳"},
        {"ASCII digits not converted", "12", "12"},
        {"Arabic punctuation collapsed", "واش؟؟؟", "واش؟"},
        {"ASCII punctuation kept", "!!!", "!!!"},
        {"Latin kept with its case", "HeLLooo", "HeLLooo"},
        {"repeats across a space kept", "ب ب", "ب ب"},
        {"letter shadda letter", "بّب", "ب"},
        {"hamza alef then alef", "أا", "ا"},
        {"letters separated by tatweel", "بـب", "ب"},
        {"ordinary doubled letters", "اللي الله", "الي اله"},
        {"presentation forms collapse", "\uFEFB\uFEFB", "\uFEFB"},
        // Malformed bytes become U+FFFD, three bytes for one, in any number.
        {"malformed byte", "\xFF", "\uFFFD"},
        {"lone lead byte of the Arabic block", "\xD8", "\uFFFD"},
        {"malformed bytes between spaces", "\xD8 \xD8", "\uFFFD \uFFFD"},
        {"malformed bytes then text", "\xFF\xFF\xFF \xFF\xFFمرحبا  بيك",
         "\uFFFD\uFFFD\uFFFD \uFFFD\uFFFDمرحبا بيك"},
        {"malformed byte after a letter", "\xD8\xA7\xFF\xD8\xA7", "ا\uFFFDا"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(normalize_arabic(c.input), c.expected) << c.name;
        // The code-point form gives the same text.
        std::vector<char32_t> out(c.input.size());
        const std::size_t count = normalize_arabic(c.input, out.data());
        ASSERT_LE(count, out.size()) << c.name;
        // Re-encoding the code-point output must equal the string form, so the two overloads
        // cannot drift apart.
        EXPECT_EQ(unicode::encode(std::u32string_view(out.data(), count)), c.expected) << c.name;
    }
}

// Called directly (as the transliteration does), nothing is mapped first.
TEST(CollapseRepeats, WithoutMapping) {
    struct Case {
        const char* name;
        std::u32string input;
        std::string expected;
    };
    // With no mapping step, runs of tatweel, diacritics and superscript alef stay, and only letter
    // and space runs collapse. White space other than spaces is trimmed only at the ends, so an
    // interior no-break space pair survives.
    const std::vector<Case> cases = {
        {"empty", U"", ""},
        {"tatweel runs stay", U"\u0640\u0640", "\u0640\u0640"},
        {"diacritic runs stay", U"\u064E\u064E", "\u064E\u064E"},
        {"superscript alef runs stay", U"\u0670\u0670", "\u0670\u0670"},
        {"letter runs collapse", U"\u0645\u0645\u0645", "\u0645"},
        {"space runs collapse, ends trimmed", U"  a   b  ", "a b"},
        {"other white space trimmed at the ends only", U"\u2028a\u00A0\u00A0b\u0085",
         "a\u00A0\u00A0b"},
        {"white space only", U"\t \u3000", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(collapse_repeats(c.input), c.expected) << c.name;
}

// ---------------------------------------------------------------- Arabizi

TEST(ArabiziDictionary, ShippedContent) {
    const ArabiziDictionary& d = standard_knowledge().arabizi;
    // 427 is the size of the shipped table; any change to the data must update this count.
    EXPECT_EQ(d.size(), 427u);
    const std::vector<std::pair<std::string_view, std::string_view>> rows = {
        {"3achra", "عشرة"},   {"3la", "على"},          {"labas", "لاباس"}, {"7a99", "حقّ"},
        {"y9ollik", "يقولّك"}, {"3la7ssab", "علىحساب"}, {"zwina", "زوينة"},
    };
    for (const auto& [key, value] : rows) {
        const auto found = d.find(key);
        ASSERT_TRUE(found.has_value()) << key;
        EXPECT_EQ(*found, value) << key;
    }
    // Every key reads back its own value through the generated hash table.
    for (std::size_t i = 0; i < embedded::arabizi_dictionary_size; ++i) {
        const embedded::StringPair& pair = embedded::arabizi_dictionary[i];
        EXPECT_EQ(d.find(pair.key), std::optional<std::string_view>(pair.value)) << pair.key;
    }
    EXPECT_FALSE(d.find("").has_value());
    // Lookup compares bytes exactly, so "Labas" misses while "labas" hits; the Text cases "Ana"
    // and "LABAS" show lower-casing happens before the lookup.
    EXPECT_FALSE(d.find("Labas").has_value()) << "byte-exact";
}

TEST(Arabizi, TransliterateWord) {
    // Order of rules: a doubled letter is tried first and consumes two characters, adding a
    // shadda, so "mmm" is "مّ" then "م" and "ssh" is "سّ" then "ه"; then digraphs, so "shh" is "ش"
    // then "ه"; then single letters. x writes two letters and is never doubled, and 2 (hamza) is
    // not doubled either. Arabic output is collapsed, so "baaad" gives "ا" from aa and "ا" from a,
    // merged into one.
    const std::vector<TextCase> cases = {
        {"digraph ou", "bonjour", "بونجور"},
        {"doubled c gets a shadda", "account", "اكّونت"},
        {"doubled rule takes the first two", "mmm", "مّم"},
        {"x writes two letters", "taxi", "تاكسي"},
        {"x alone", "x", "كس"},
        {"xx is not doubled", "xx", "كسكس"},
        {"doubled before digraph", "ssh", "سّه"},
        {"digraph before single", "shh", "شه"},
        {"digraphs", "kh gh th dh ch", "خ غ ث ذ ش"},
        {"vowel digraphs", "aa ii ee uu oo ou", "ا ي ي و و و"},
        {"aa then a collapses", "baaad", "باد"},
        {"hamza is not doubled", "22", "ء"},
        {"digits 3 to 9 double", "33 77 99", "عّ حّ قّ"},
        {"w and y double", "ww yy", "وّ يّ"},
        {"digits 0 and 1 and p copied", "p01", "p01"},
        {"letters without an entry copied", "é_ü", "é_ü"},
        {"upper case has no entry", "A", "A"},
        {"Arabic collapses", "سلاااام", "سلام"},
        {"white space only", "\u00A0", ""},
        {"8 and 9 are both qaf", "2345 6789", "ءعضخ طحق"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(transliterate_word(c.input), c.expected) << c.name;
    }
}

TEST(Arabizi, Text) {
    const std::vector<TextCase> cases = {
        {"empty", "", ""},
        {"separators only", " \t\n ", ""},
        {"dictionary word", "labas", "لاباس"},
        {"question mark attached", "labas?", "لاباس؟"},
        {"comma attached, then a space", "labas,wach", "لاباس، واش"},
        {"semicolon", "wach;labas", "واش؛ لاباس"},
        {"other punctuation copied and attached", "wach ! labas.", "واش! لاباس."},
        {"dictionary with digits", "3la 7ta", "على حتى"},
        {"lone digit kept", "3", "3"},
        {"capitalised key", "Ana", "أنا"},
        {"upper-case key", "LABAS", "لاباس"},
        {"transliterated word", "Bonjour", "بونجور"},
        {"web address kept in lower case", "Shof WWW.Example.ORG", "شوف www.example.org"},
        {"https address", "https://A.ma/X", "https://a.ma/x"},
        {"e-mail kept in lower case", "User@Example.com", "user@example.com"},
        {"short e-mail is transliterated", "a@b.c", "ا@ب.ك"},
        {"digits kept", "0612345678", "0612345678"},
        {"spaced telephone transliterated", "06 12 34 56 78", "0ط 1ء عض خط حق"},
        {"clock transliterated", "9:30", "ق:ع0"},
        {"decimal kept", "3.5", "3.5"},
        {"Arabic-Indic decimal transliterated as is", "٣.٥", "٣.٥"},
        {"three-part number transliterated", "3.14.15", "ع.1ض.1خ"},
        {"opening bracket attached to the word before", "wach (labas)", "واش( لاباس)"},
        {"leading punctuation has no space before", "? labas", "؟ لاباس"},
        {"empty piece still adds its space", "wach \u00A0 labas", "واش  لاباس"},
        {"Arabic passes through collapsed", "سلاااام labas", "سلام لاباس"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(arabizi_to_arabic(c.input, standard_knowledge().arabizi), c.expected) << c.name;
}

// ---------------------------------------------------------------- combined

TEST(Normalize, ChoosesTheMethodByScript) {
    struct Case {
        const char* name;
        std::string input;
        std::string normalized;
        std::string_view script;
        std::string_view method;
    };
    // Unknown script returns the input unchanged, not even trimmed. Mixed text is transliterated
    // and then normalized, so "ana" first gives "أنا" and its hamza is then removed. "x مزيانة"
    // has 1 Latin letter among 6 Arabic, 1/7 under 0.15, so it is labelled arabic and the x is
    // left as is.
    const std::vector<Case> cases = {
        {"empty", "", "", "unknown", "none"},
        {"no letters: unchanged, not trimmed", " 12  ?! ", " 12  ?! ", "unknown", "none"},
        {"Arabic", " مَرْحَبًا  بيك ", "مرحبا بيك", "arabic", "normalize_arabic"},
        {"Latin", "labas 3lik", "لاباس عليك", "latin", "arabizi_to_arabic"},
        {"mixed: transliterated then normalized", "ana مزيان", "انا مزيان", "mixed", "mixed"},
        {"one Latin letter among six Arabic stays Latin", "x مزيانة", "x مزيانة", "arabic",
         "normalize_arabic"},
    };
    for (const Case& c : cases) {
        const NormalizeResult r = normalize(c.input, standard_knowledge().arabizi);
        EXPECT_EQ(r.normalized, c.normalized) << c.name;
        // The original field always echoes the input, whichever method ran.
        EXPECT_EQ(r.original, c.input) << c.name;
        EXPECT_EQ(to_text(r.script), c.script) << c.name;
        EXPECT_EQ(to_text(r.method), c.method) << c.name;
    }
}

}  // namespace
}  // namespace qalamor
