// The HTML view's pieces that the tool's end-to-end tests cannot reach: the
// escaping of every special byte, and results that do not fit their line
// (a broken invariant of the core), which must leave the page untouched.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "cli/output/html_view.hpp"
#include "errors/internal_error.hpp"

namespace {

using qalamor::EntitySpan;
using qalamor::EntityType;
using qalamor::InternalError;
using qalamor::NerResult;
using qalamor::cli::append_html_text;
using qalamor::cli::html_format;
using qalamor::cli::HtmlSettings;
using qalamor::cli::HtmlView;

struct EscapeCase {
    std::string_view text;
    std::string_view html;
};

class Escape : public testing::TestWithParam<EscapeCase> {};

TEST_P(Escape, Text) {
    std::string out = "x";
    append_html_text(out, GetParam().text);
    EXPECT_EQ(out, "x" + std::string(GetParam().html));
}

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
    for (const auto& [start, end] : {std::pair{0, 8}, {3, 3}, {5, 4}, {7, 9}}) {
        std::string out = "before";
        EXPECT_THROW(page->result(out, 0, "\xd9\x85 Rabat", one_entity(start, end)), InternalError);
        EXPECT_EQ(out, "before");
    }
    std::string out;
    page->result(out, 0, "\xd9\x85 Rabat", one_entity(2, 7));
    EXPECT_NE(out.find(">\xd9\x85 <mark class=\"entity c-blue\" data-type=\"LOC\" "
                       "title=\"LOC\">Rabat</mark></p>"),
              std::string::npos)
        << out;
}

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
              "<div class=\"line fault\" dir=\"auto\" id=\"l2\" data-n=\"2\"><p "
              "class=\"text\">bad &lt;line&gt;</p></div>\n");
}

}  // namespace
