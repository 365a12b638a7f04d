// The HTML view's pieces that the tool's end-to-end tests cannot reach: the
// escaping of every special byte, results that do not fit their line (a
// broken invariant of the core), which must leave the page untouched, the
// colours of every label, and the language and direction of each block.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/output/html_view.hpp"
#include "errors/internal_error.hpp"

namespace {

using qalamor::CodeSwitchResult;
using qalamor::CodeSwitchSpan;
using qalamor::CodeSwitchToken;
using qalamor::EntitySpan;
using qalamor::EntityType;
using qalamor::InternalError;
using qalamor::kEntityTypeCount;
using qalamor::kLanguageCount;
using qalamor::Language;
using qalamor::NerResult;
using qalamor::cli::append_html_text;
using qalamor::cli::html_colours;
using qalamor::cli::html_format;
using qalamor::cli::HtmlColours;
using qalamor::cli::HtmlSettings;
using qalamor::cli::HtmlView;
using qalamor::cli::kHtmlTextColour;

// One input and the exact text that append_html_text must add after whatever the string already
// holds.
struct EscapeCase {
    std::string_view text;
    std::string_view html;
};

class Escape : public testing::TestWithParam<EscapeCase> {};

TEST_P(Escape, Text) {
    // Starting from "x" makes each case also check that the escape appends rather than overwrites,
    // so the empty case expects just "x".
    std::string out = "x";
    append_html_text(out, GetParam().text);
    EXPECT_EQ(out, "x" + std::string(GetParam().html));
}

// The five HTML specials become entities, while multibyte UTF-8 and tab and newline pass through
// untouched. Lone control bytes, carriage return and DEL among them, each become a numeric
// reference. The last case is a two-byte sequence whose second byte would be a control byte on its
// own, and it is kept whole, so only single-byte controls are replaced.
INSTANTIATE_TEST_SUITE_P(Cases, Escape,
                         testing::Values(EscapeCase{"", ""}, EscapeCase{"plain", "plain"},
                                         EscapeCase{"<script>a&b</script>",
                                                    "&lt;script&gt;a&amp;b&lt;/script&gt;"},
                                         EscapeCase{"\"'", "&quot;&#39;"},
                                         EscapeCase{"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7",
                                                    "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"},
                                         EscapeCase{"tab\tline\nend", "tab\tline\nend"},
                                         EscapeCase{std::string_view("\0\x01\r\x1f\x7f", 5),
                                                    "&#x2400;&#x2401;&#x240D;&#x241F;&#x2421;"},
                                         EscapeCase{"\xc2\x85", "\xc2\x85"}));

// A result holding one LOC entity over [start, end). The offsets count characters, not bytes:
// "\xd9\x85 Rabat" is seven characters, so (2, 7) is "Rabat" and (0, 8) runs one past the end.
NerResult one_entity(std::uint64_t start, std::uint64_t end) {
    NerResult result;
    EntitySpan entity;
    entity.entity_type = EntityType::LOC;
    entity.start = start;
    entity.end = end;
    result.entities.push_back(entity);
    return result;
}

TEST(HtmlView, EntityOutsideItsLineLeavesNothing) {
    const auto page = html_format(HtmlSettings{});
    // Each pair breaks the span rule in its own way: it ends past the seven characters, is empty,
    // is reversed, or starts inside and runs out. Each must throw before writing anything, so
    // "before" is left as it was.
    for (const auto& [start, end] : {std::pair{0, 8}, {3, 3}, {5, 4}, {7, 9}}) {
        std::string out = "before";
        EXPECT_THROW(page->result(out, 0, "\xd9\x85 Rabat", one_entity(start, end)), InternalError);
        EXPECT_EQ(out, "before");
    }
    // The one well-formed span: the first character and the space stay as plain text before the
    // mark, which carries the type's class, data-type and title.
    std::string out;
    page->result(out, 0, "\xd9\x85 Rabat", one_entity(2, 7));
    EXPECT_NE(out.find(">\xd9\x85 <mark class=\"entity c-loc\" data-type=\"LOC\" "
                       "title=\"LOC\">Rabat</mark></p>"),
              std::string::npos)
        << out;
}

// A page set to the languages view gets a NER result, which does not match its view; it must throw
// and append nothing.
TEST(HtmlView, ResultOfAnotherViewIsRefused) {
    HtmlSettings settings;
    settings.view = HtmlView::languages;
    const auto page = html_format(settings);
    std::string out;
    EXPECT_THROW(page->result(out, 0, "Rabat", one_entity(0, 5)), InternalError);
    EXPECT_EQ(out, "");
}

TEST(HtmlView, LinesPastTheLimitAreNotDrawn) {
    HtmlSettings settings;
    settings.max_lines = 2;
    const auto page = html_format(settings);
    std::string out;
    page->result(out, 2, "Rabat", one_entity(0, 5));
    page->fault(out, 3, "bad line");
    EXPECT_EQ(out, "");
    page->fault(out, 1, "bad <line>");
    EXPECT_EQ(out,
              "<div class=\"line fault\" lang=\"en\" dir=\"ltr\" id=\"l2\" data-n=\"2\"><p "
              "class=\"text\">bad &lt;line&gt;</p></div>\n");
}

// The relative luminance of "#rgb" or "#rrggbb", as contrast ratios use it.
double luminance(std::string_view colour) {
    // A short form has one hex digit per channel and a long form two, so the digit count sets both
    // the slice width and the scale.
    EXPECT_TRUE(colour.size() == 4 || colour.size() == 7) << colour;
    const std::size_t digits = colour.size() == 4 ? 1 : 2;
    std::array<double, 3> linear{};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string hex(colour.substr(1 + i * digits, digits));
        // Scaling by the channel's largest value puts each channel in 0 to 1, so "#f" and "#ff"
        // both give 1.0.
        double value = std::stoi(hex, nullptr, 16) / (digits == 1 ? 15.0 : 255.0);
        // The sRGB transfer curve turns the stored value into linear light: values up to 0.04045
        // are divided by 12.92, and higher ones follow the 2.4 power curve.
        value = value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        linear[i] = value;
    }
    // Weighting green most and blue least gives luminance from 0 for black to 1 for white.
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
}

// The lighter luminance goes over the darker, each plus 0.05, so the argument order does not
// matter and the ratio runs from 1 to 21. For example, white on black gives 1.05 / 0.05 = 21.
double contrast(std::string_view a, std::string_view b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string upper(std::string_view colour) {
    std::string text(colour);
    // Going through unsigned char keeps bytes above 127 from reaching toupper as negative values.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Readable: the label's text on its colour and the line's text on the tint
// reach 4.5:1, the line under a mark stands out from the tint at 3:1.
void expect_readable(const HtmlColours& c) {
    EXPECT_GE(contrast(c.ink, c.colour), 4.5) << c.name;
    EXPECT_GE(contrast(kHtmlTextColour, c.tint), 4.5) << c.name;
    EXPECT_GE(contrast(c.line, c.tint), 3.0) << c.name;
    // The mark's border must be one of these four CSS line styles.
    const std::set<std::string_view> styles = {"solid", "dashed", "dotted", "double"};
    EXPECT_TRUE(styles.contains(c.border)) << c.name;
}

// No two labels of a view share a class, a colour or a tint.
void expect_distinct(const std::vector<HtmlColours>& all) {
    // Colours and tints are compared upper-cased, so "#abc" and "#ABC" count as the same colour. A
    // false second from insert means a duplicate, and the failure names the label.
    std::set<std::string_view> names;
    std::set<std::string> colours;
    std::set<std::string> tints;
    for (const HtmlColours& c : all) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        EXPECT_TRUE(colours.insert(upper(c.colour)).second) << c.name << " " << c.colour;
        EXPECT_TRUE(tints.insert(upper(c.tint)).second) << c.name << " " << c.tint;
    }
}

TEST(HtmlColours, EveryEntityTypeHasItsOwn) {
    std::vector<HtmlColours> all;
    // Each index below the count is cast to the enum, so this relies on the enumerators running
    // from zero without gaps.
    for (std::size_t i = 0; i < kEntityTypeCount; ++i) {
        all.push_back(html_colours(static_cast<EntityType>(i)));
        expect_readable(all.back());
    }
    expect_distinct(all);
}

TEST(HtmlColours, EveryLanguageHasItsOwn) {
    std::vector<HtmlColours> all;
    for (std::size_t i = 0; i < kLanguageCount; ++i) {
        all.push_back(html_colours(static_cast<Language>(i)));
        expect_readable(all.back());
    }
    expect_distinct(all);
}

TEST(HtmlColours, ContrastIsMeasuredRight) {
    EXPECT_NEAR(contrast("#fff", "#000000"), 21.0, 1e-9);
    // 0x77 / 255 = 0.467 becomes about 0.184 in linear light; a grey's luminance equals that, and
    // 1.05 / 0.234 gives about 4.48.
    EXPECT_NEAR(contrast("#777", "#fff"), 4.48, 0.01);  // just short of 4.5
}

struct DirectionCase {
    std::string_view line;
    // The expected text comes right after class="line" and ends before the id, which for line
    // index 0 is "l1".
    std::string_view opening;  // the block's attributes after its class
};

class LineDirection : public testing::TestWithParam<DirectionCase> {};

TEST_P(LineDirection, FollowsTheScript) {
    // Both views get an empty result, so only the line's own text can decide the block's language
    // and direction.
    for (const HtmlView view : {HtmlView::entities, HtmlView::languages}) {
        HtmlSettings settings;
        settings.view = view;
        const auto page = html_format(settings);
        std::string out;
        if (view == HtmlView::entities) {
            page->result(out, 0, GetParam().line, NerResult{});
        } else {
            page->result(out, 0, GetParam().line, CodeSwitchResult{});
        }
        EXPECT_TRUE(
            out.starts_with("<div class=\"line\"" + std::string(GetParam().opening) + " id=\"l1\""))
            << out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineDirection,
    testing::Values(DirectionCase{"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 3",
                                  " lang=\"ary-Arab\" dir=\"rtl\""},
                    DirectionCase{"salam 3likom", " lang=\"ary-Latn\" dir=\"ltr\""},
                    DirectionCase{"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 salam",
                                  " lang=\"ary\" dir=\"auto\""},
                    DirectionCase{"12 / 05", " lang=\"ary\" dir=\"auto\""},
                    DirectionCase{"", " lang=\"ary\" dir=\"auto\""},
                    // Accented letters alone are not Latin letters for the script.
                    DirectionCase{"\xc3\xa9\xc3\xa9", " lang=\"ary\" dir=\"auto\""}));

CodeSwitchToken token(std::string text, Language language) {
    CodeSwitchToken t;
    t.token = std::move(text);
    t.lang = language;
    return t;
}

// An Arabizi line read through its transliteration: the tokens in Arabic
// script go right to left, the line as written beneath them keeps the
// block's language and direction, the shares are the tool's words.
TEST(HtmlView, TransliteratedLineHasEachPartInItsScript) {
    // Two Arabic-script Darija tokens as the transliteration of a Latin line, with a single Darija
    // span and a Darija share of 100.
    CodeSwitchResult result;
    result.tokens = {token("\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85", Language::darija),
                     token("\xd8\xb9\xd9\x84\xd9\x8a\xd9\x83\xd9\x85", Language::darija)};
    CodeSwitchSpan span;
    span.lang = Language::darija;
    span.start = 0;
    span.end = 9;
    result.spans = {span};
    result.stats.darija = 100.0;
    HtmlSettings settings;
    settings.view = HtmlView::languages;
    const auto page = html_format(settings);
    std::string out;
    page->result(out, 0, "salam 3likom", result);
    // The block takes the Latin line's language and direction. Only the token paragraph switches
    // to Arabic script right to left, and the line as written sits in bdi so its direction stays
    // apart from the tokens' own.
    EXPECT_TRUE(out.starts_with("<div class=\"line\" lang=\"ary-Latn\" dir=\"ltr\"")) << out;
    EXPECT_NE(out.find("<p class=\"text\" lang=\"ary-Arab\" dir=\"rtl\"><span class=\"token "
                       "c-darija\""),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("<p class=\"source\"><bdi>salam 3likom</bdi></p>"), std::string::npos)
        << out;
    EXPECT_NE(out.find("<div class=\"bar\" lang=\"en\" dir=\"ltr\">"), std::string::npos) << out;
    EXPECT_NE(out.find("<p class=\"shares\" lang=\"en\" dir=\"ltr\">darija 100%</p>"),
              std::string::npos)
        << out;
}

}  // namespace
