// Tokenizer: word splitting, punctuation, decimals and clock times, and the
// special tokens (e-mail, web, telephone), with code-point offsets.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tokenizer/tokenizer.hpp"
#include "unicode/char_classes.hpp"

namespace qalamor {
namespace {

// One expected token; `punct` defaults to false so word tokens in the case tables give only text
// and offset.
struct Expected {
    std::string text;
    // Counted in code points, not bytes: in "سلام labas" the four Arabic letters take eight bytes,
    // but "labas" is expected at offset 5.
    std::uint64_t offset;
    bool punct = false;
};

// One line per token, e.g. `"Salam"@0` or `","@5 punct`, so that a failure
// shows the whole sequence side by side.
std::string describe(const std::vector<Token>& tokens) {
    std::string out;
    for (const Token& t : tokens) {
        // The " punct" suffix appears only when the flag is set, so a token with the right text
        // but the wrong flag still shows up as a differing line.
        out += '"' + t.text + "\"@" + std::to_string(t.char_offset) + (t.is_punct ? " punct" : "");
        out += '\n';
    }
    return out;
}

// Runs the expected side through the same formatter as the real tokens, so the two strings
// compared in run_cases differ exactly where the sequences differ.
std::string describe(const std::vector<Expected>& tokens) {
    std::vector<Token> as_tokens;
    // Builds each Token from text, offset and punct flag, the same field order used for copied-out
    // TokenViews in visited.
    for (const Expected& e : tokens) as_tokens.push_back(Token{e.text, e.offset, e.punct});
    return describe(as_tokens);
}

// `name` appears only in failure messages, to tell cases apart within one table.
struct Case {
    const char* name;
    std::string input;
    std::vector<Expected> expected;
};

// The tokens for_each_token hands over, copied out as they arrive.
std::vector<Token> visited(std::string_view text) {
    std::vector<Token> tokens;
    // The callback may run several times, and the tokens are appended in arrival order, so the
    // result must match tokenize token for token.
    for_each_token(text, [&tokens](std::span<const TokenView> batch) {
        // These checks hold inside every batch, so the "empty" and "separators only" cases pass
        // only if no empty batch is ever delivered.
        EXPECT_FALSE(batch.empty());
        EXPECT_LE(batch.size(), kTokenBatch);
        for (const TokenView& t : batch) {
            // The viewed text is copied into an owning std::string, so the result does not depend
            // on how long the viewed bytes stay valid.
            tokens.push_back(Token{std::string(t.text), t.char_offset, t.is_punct});
        }
    });
    return tokens;
}

// Each case is checked through both forms of the tokenizer.
void run_cases(const std::vector<Case>& cases) {
    // Both forms are compared with the same expected list, which also keeps tokenize and
    // for_each_token in agreement with each other.
    for (const Case& c : cases) {
        EXPECT_EQ(describe(tokenize(c.input)), describe(c.expected))
            << c.name << ": input \"" << c.input << '"';
        EXPECT_EQ(describe(visited(c.input)), describe(c.expected))
            << c.name << " (for_each_token): input \"" << c.input << '"';
    }
}

// Only space, tab, newline and carriage return separate tokens; other white space such as U+00A0,
// U+3000 or form feed stays inside a word. In "Salam, labas?" the comma sits at 5, the space at 6
// is dropped, "labas" starts at 7 and "?" at 12.
TEST(Tokenizer, WordsSeparatorsAndPunctuation) {
    run_cases({
        {"empty", "", {}},
        {"separators only", " \t\n\r ", {}},
        {"comma and question mark",
         "Salam, labas?",
         {{"Salam", 0}, {",", 5, true}, {"labas", 7}, {"?", 12, true}}},
        {"apostrophe splits", "l'ecole", {{"l", 0}, {"'", 1, true}, {"ecole", 2}}},
        {"hyphen splits", "Sidi-Moumen", {{"Sidi", 0}, {"-", 4, true}, {"Moumen", 5}}},
        {"symbols stay in words",
         "@user #tag a+b=c_d",
         {{"@user", 0}, {"#tag", 6}, {"a+b=c_d", 11}}},
        {"guillemets and Arabic marks",
         "«واش»؟، نعم؛",
         {{"«", 0, true},
          {"واش", 1},
          {"»", 4, true},
          {"؟", 5, true},
          {"،", 6, true},
          {"نعم", 8},
          {"؛", 11, true}}},
        {"no-break space is a word character", "a\u00A0b", {{"a\u00A0b", 0}}},
        {"ideographic space is a word character", "a\u3000b", {{"a\u3000b", 0}}},
        {"form feed is a word character", "a\fb", {{"a\fb", 0}}},
        {"mixed-script word stays whole", "3lach", {{"3lach", 0}}},
        {"tatweel is a letter", "بـــزاف", {{"بـــزاف", 0}}},
        {"offsets count code points", "سلام labas", {{"سلام", 0}, {"labas", 5}}},
        {"astral code point counts once", "😀 a", {{"😀", 0}, {"a", 2}}},
    });
}

// A point joins a number only with a digit on both sides, and any number of points may chain.
// Arabic-Indic digits (U+0660 block) count as digits and mix with ASCII ones, while Extended
// Arabic-Indic digits do not, so "۲.۵" splits into three tokens.
TEST(Tokenizer, Decimals) {
    run_cases({
        {"decimal", "3.5 dh", {{"3.5", 0}, {"dh", 4}}},
        {"several points", "3.14.15", {{"3.14.15", 0}}},
        {"comma is not decimal", "1,000", {{"1", 0}, {",", 1, true}, {"000", 2}}},
        {"final point", "end.", {{"end", 0}, {".", 3, true}}},
        {"leading point", ".5", {{".", 0, true}, {"5", 1}}},
        {"point at the end after a digit", "5.", {{"5", 0}, {".", 1, true}}},
        {"Arabic-Indic digits", "٢.٥", {{"٢.٥", 0}}},
        {"mixed digits", "2.٥", {{"2.٥", 0}}},
        {"extended Arabic-Indic digits are not digits",
         "۲.۵",
         {{"۲", 0}, {".", 1, true}, {"۵", 2}}},
        {"neighbours need not be in the word", "a2.5", {{"a2.5", 0}}},
    });
}

// Only the shape is checked: one or two digits on each side of every colon, so "99:99" passes
// while "123:45" and "10:300" split. A letter or a numeric character such as "²" just before the
// hour, or a letter right after the minutes, blocks the match, while "#" before the hour does not.
TEST(Tokenizer, ClockTimes) {
    run_cases({
        {"short hour", "9:30", {{"9:30", 0}}},
        {"two colons", "10:30:45", {{"10:30:45", 0}}},
        {"three-digit hour", "123:45", {{"123", 0}, {":", 3, true}, {"45", 4}}},
        {"three-digit minutes", "10:300", {{"10", 0}, {":", 2, true}, {"300", 3}}},
        {"letter before the hour", "h10:30", {{"h10", 0}, {":", 3, true}, {"30", 4}}},
        {"letter after the minutes", "9:30h", {{"9", 0}, {":", 1, true}, {"30h", 2}}},
        {"only the shape is checked", "99:99", {{"99:99", 0}}},
        {"colon after a letter", "ra:9:30", {{"ra", 0}, {":", 2, true}, {"9:30", 3}}},
        {"Arabic-Indic clock", "٩:٣٠", {{"٩:٣٠", 0}}},
        {"number sign before the hour is fine", "#9:30", {{"#9:30", 0}}},
        {"superscript digit counts as a number", "²9:30", {{"²9", 0}, {":", 2, true}, {"30", 3}}},
    });
}

TEST(Tokenizer, EmailAddresses) {
    run_cases({
        {"plain address", "user@example.com", {{"user@example.com", 0}}},
        {"hyphen in the domain ends the scan",
         "user@my-site.com",
         {{"user@my", 0}, {"-", 7, true}, {"site", 8}, {".", 12, true}, {"com", 13}}},
        {"final point stays out", "ab@example.org.", {{"ab@example.org", 0}, {".", 14, true}}},
        {"two at signs", "a@b@example.org", {{"a@b@example", 0}, {".", 11, true}, {"org", 12}}},
        {"empty name between @ and point", "x@.org", {{"x@.org", 0}}},
        {"point before @ splits",
         "ab.cd@example.org",
         {{"ab", 0}, {".", 2, true}, {"cd@example.org", 3}}},
        {"several domain labels",
         "me@mail.example.org ok",
         {{"me@mail.example.org", 0}, {"ok", 20}}},
        {"digit after the point", "x@y.1c", {{"x@y", 0}, {".", 3, true}, {"1c", 4}}},
        {"underscore ends the domain", "a@b.c_d", {{"a@b.c", 0}, {"_d", 5}}},
        {"address after a bracket", "(a@b.ma)", {{"(", 0, true}, {"a@b.ma", 1}, {")", 7, true}}},
        {"at sign first", "@b.com", {{"@b", 0}, {".", 2, true}, {"com", 3}}},
        {"not tried inside a word",
         "x\u00A0a@b.com",
         {{"x\u00A0a@b", 0}, {".", 5, true}, {"com", 6}}},
        {"at sign at the very end", "user@", {{"user@", 0}}},
    });
}

TEST(Tokenizer, WebAddresses) {
    run_cases({
        {"trailing comma dropped",
         "https://example.org/e?f=1,",
         {{"https://example.org/e?f=1", 0}, {",", 25, true}}},
        {"upper case scheme is not an address",
         "HTTP://example.org",
         {{"HTTP", 0},
          {":", 4, true},
          {"/", 5, true},
          {"/", 6, true},
          {"example", 7},
          {".", 14, true},
          {"org", 15}}},
        {"www with two points", "www.example.org", {{"www.example.org", 0}}},
        {"www with one point", "www.example", {{"www", 0}, {".", 3, true}, {"example", 4}}},
        {"closing bracket is kept",
         "(http://example.org/e)",
         {{"(", 0, true}, {"http://example.org/e)", 1}}},
        {"several trailers dropped",
         "http://a.ma/x?!. next",
         {{"http://a.ma/x", 0}, {"?", 13, true}, {"!", 14, true}, {".", 15, true}, {"next", 17}}},
        {"ends at other white space", "http://a.ma\u00A0x", {{"http://a.ma", 0}, {"\u00A0x", 11}}},
        {"www needs its second point before punctuation",
         "www.a-b.c",
         {{"www", 0},
          {".", 3, true},
          {"a", 4},
          {"-", 5, true},
          {"b", 6},
          {".", 7, true},
          {"c", 8}}},
    });
}

// From these cases: "+212" and 0 followed by 5 or 6 open a number while "08" and "+33" do not. Ten
// or thirteen ASCII digits are accepted, six or fourteen are not. Inner spaces, hyphens and ")"
// stay in the token, and a trailing hyphen or space is left out.
TEST(Tokenizer, TelephoneNumbers) {
    run_cases({
        {"one run", "0612345678", {{"0612345678", 0}}},
        {"international", "+212 6 12 34 56 78", {{"+212 6 12 34 56 78", 0}}},
        {"hyphens", "06-12-34-56-78", {{"06-12-34-56-78", 0}}},
        {"brackets", "(05) 22 33 44 55", {{"(", 0, true}, {"05) 22 33 44 55", 1}}},
        {"final point", "0612345678.", {{"0612345678", 0}, {".", 10, true}}},
        {"trailing hyphen and space trimmed",
         "0612345678- x",
         {{"0612345678", 0}, {"-", 10, true}, {"x", 12}}},
        {"too few digits", "06 12 34", {{"06", 0}, {"12", 3}, {"34", 6}}},
        {"wrong prefix",
         "08 12 34 56 78",
         {{"08", 0}, {"12", 3}, {"34", 6}, {"56", 9}, {"78", 12}}},
        {"ten digits starting 05", "0 5 10 15 20 25", {{"0 5 10 15 20 25", 0}}},
        {"thirteen digits", "06 12 34 56 78 90 1", {{"06 12 34 56 78 90 1", 0}}},
        {"fourteen digits",
         "06 12 34 56 78 90 12",
         {{"06", 0}, {"12", 3}, {"34", 6}, {"56", 9}, {"78", 12}, {"90", 15}, {"12", 18}}},
        {"foreign prefix",
         "+33 6 12 34 56",
         {{"+33", 0}, {"6", 4}, {"12", 6}, {"34", 9}, {"56", 12}}},
        {"after a punctuation token",
         "tel:0612345678",
         {{"tel", 0}, {":", 3, true}, {"0612345678", 4}}},
        {"not inside a word", "a0612345678 x", {{"a0612345678", 0}, {"x", 12}}},
        {"directly followed by a web address",
         "0612345678https://a.ma",
         {{"0612345678", 0}, {"https://a.ma", 10}}},
        {"Arabic-Indic digits are a plain word", "٠٦١٢٣٤٥٦٧٨ ٠٦", {{"٠٦١٢٣٤٥٦٧٨", 0}, {"٠٦", 11}}},
        {"in a sentence",
         "3ayet l 0612345678 daba",
         {{"3ayet", 0}, {"l", 6}, {"0612345678", 8}, {"daba", 19}}},
    });
}

TEST(Tokenizer, PunctuationClass) {
    // A UTF-32 literal, so each loop step is one whole code point, including the guillemets and
    // the Arabic comma, semicolon and question mark.
    for (char32_t cp : std::u32string(U"!\"'(),-./:;?[\\]`{}\u00AB\u00BB\u060C\u061B\u061F")) {
        EXPECT_TRUE(is_punctuation(cp)) << "U+" << std::hex << static_cast<std::uint32_t>(cp);
    }
    // The symbols that the word cases keep inside words, plus the Arabic full stop U+06D4 and the
    // right single quotation mark U+2019, must not count as punctuation.
    for (char32_t cp : std::u32string(U"@#$%&*+<=>^_|~ a0\u06D4\u2019")) {
        EXPECT_FALSE(is_punctuation(cp)) << "U+" << std::hex << static_cast<std::uint32_t>(cp);
    }
}

// Our callers always pass valid UTF-8; a malformed byte still must not shift
// the offsets or cut a token out of the wrong bytes. Stray continuation bytes
// each become one character more than the text was counted to hold, and runs
// of letters after them are still read eight bytes at a time.
TEST(Tokenizer, MalformedBytesBecomeReplacementCharacters) {
    // Ten Arabic letters of two bytes each, twenty bytes in all, so a run is longer than one
    // eight-byte read.
    const std::string letters = "\u0627\u0628\u062A\u062B\u062C\u062D\u062E\u062F\u0630\u0631";
    std::string replaced;
    // One U+FFFD per stray byte: ten bytes become ten characters, so the space sits at 10, the
    // letters start at 11 and end at 20, and "abcdefghij" starts at 22.
    for (int i = 0; i < 10; ++i) replaced += "\uFFFD";
    run_cases({
        {"invalid byte inside a word",
         "a\xFF"
         "b c",
         {{"a\uFFFDb", 0}, {"c", 4}}},
        {"stray continuation bytes before letters",
         std::string(10, '\x80') + " " + letters + " abcdefghij",
         {{replaced, 0}, {letters, 11}, {"abcdefghij", 22}}},
        {"stray continuation byte inside letters",
         letters.substr(0, 6) + "\x80" + letters.substr(6) + " x",
         {{letters.substr(0, 6) + "\uFFFD" + letters.substr(6), 0}, {"x", 12}}},
        {"overlong lead byte inside letters",
         letters.substr(0, 4) + "\xC0\xAF" + letters.substr(4),
         {{letters.substr(0, 4) + "\uFFFD\uFFFD" + letters.substr(4), 0}}},
    });
}

// A text of more tokens than one batch holds comes in several batches, with
// nothing lost or repeated at their borders.
TEST(Tokenizer, LongTextComesInBatches) {
    std::string text;
    // Each step adds a word and a comma, two tokens. With batch size k that gives 4k + 6 tokens:
    // four full batches and one batch of six, so five batches whenever kTokenBatch is at least 6.
    for (std::size_t i = 0; i < 2 * kTokenBatch + 3; ++i) text += "w" + std::to_string(i) + ",";
    // Batch borders are checked by comparing with tokenize rather than with a hand-written list.
    EXPECT_EQ(describe(visited(text)), describe(tokenize(text)));
    std::size_t batches = 0;
    for_each_token(text, [&batches](std::span<const TokenView>) { ++batches; });
    EXPECT_EQ(batches, 5u);  // 2 * (2 * kTokenBatch + 3) tokens
}

// A callback that throws ends the scan at that batch; the exception reaches
// the caller of for_each_token.
TEST(Tokenizer, ExceptionFromTheCallbackEndsTheScan) {
    struct Stop {};
    std::string text;
    // 3k words are enough for three batches, so a single callback call shows that no further batch
    // followed the throw.
    for (std::size_t i = 0; i < 3 * kTokenBatch; ++i) text += "a ";
    std::size_t batches = 0;
    EXPECT_THROW(for_each_token(text,
                                [&batches](std::span<const TokenView>) {
                                    ++batches;
                                    throw Stop{};
                                }),
                 Stop);
    EXPECT_EQ(batches, 1u);
}

// Every character except the separators ends up in exactly one token, in order.
TEST(Tokenizer, TokensCoverTheTextInOrder) {
    // One text touching every special token kind together with non-breaking and ideographic
    // spaces.
    const std::string text =
        "Salam, 3.5dh @9:30 -> a@b.ma www.x.ma/p?q=1! «06 12 34 56 78» l'ecole\u00A0\u3000x";
    std::string joined;
    for (const Token& t : tokenize(text)) joined += t.text;
    std::string expected;
    // Only the four ASCII separators are removed. Byte-wise removal cannot split a multibyte
    // character, because every byte of such a character is 0x80 or above.
    for (char ch : text) {
        if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') expected += ch;
    }
    // The telephone number keeps its inner spaces.
    const std::string phone_spaces = "06 12 34 56 78";
    // After separators are removed, the telephone digits stand as one ten-digit run, but the token
    // keeps its spaces, so the run is put back in its spaced form.
    expected.replace(expected.find("0612345678"), 10, phone_spaces);
    EXPECT_EQ(joined, expected);
}

}  // namespace
}  // namespace qalamor
