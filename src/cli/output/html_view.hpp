// The HTML view of the command-line tool: one self-contained page (inline
// CSS, no script, nothing fetched) that shows the named entities or the
// languages of every input line, for a person checking a corpus by eye.
//
// Each input line is one block whose language and direction follow its
// script: lang="ary-Arab" dir="rtl" for Arabic script, lang="ary-Latn"
// dir="ltr" for Arabizi, lang="ary" dir="auto" for a mix or no letters:
//   <div class="line" lang="ary-Arab" dir="rtl" id="l1" data-n="1"><p class="text">...</p>...</div>
// Entities: each entity is a <mark class="entity" data-type="LOC"
// title="LOC"> over exactly its stretch of the line (its code-point offsets),
// the type drawn as a small label after it. Languages: each token is a
// <span class="token" data-lang="fr" title="fr">; the line's shares follow as
// one stacked bar and as text (lang="en" dir="ltr", the tool's own words). A
// line read through its Arabizi transliteration shows the analysed tokens
// joined by spaces, with the language and direction of their own script, and
// the line as written beneath them. A line that could not be read shows its
// message, lang="en" dir="ltr".
//
// Every piece of input text is escaped; control characters, which HTML
// cannot carry as text, are shown as their Unicode control pictures
// (U+2400 + the code, U+2421 for DEL). Line breaks inside a text (from
// --json-input) are kept. Every entity type has colours of its own, and every
// colour comes with its label as text; the families of types differ in the
// style of the line under a mark too (names solid, numbers dashed, dates and
// times double, addresses dotted), for readers who cannot tell the hues
// apart. At most `max_lines` lines are drawn; the note at the end says how
// many were left out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output/output_format.hpp"
#include "ner/entity_type.hpp"
#include "router/language.hpp"

namespace qalamor::cli {

inline constexpr std::uint64_t kDefaultMaxHtmlLines = 10000;

enum class HtmlView : std::uint8_t {
    entities,   // run_ner, analyze --mode ner
    languages,  // run_codeswitch, analyze --mode codeswitch
};

struct HtmlSettings {
    HtmlView view = HtmlView::entities;
    std::string title;  // the page's title and heading (escaped when written)
    std::uint64_t max_lines = kDefaultMaxHtmlLines;
    // The entity types kept by --labels: the legend lists only these.
    std::optional<std::vector<std::string>> labels;
};

std::unique_ptr<OutputFormat> html_format(HtmlSettings settings);

// The colours a label is drawn in, all "#RRGGBB" or "#rgb": the label's own
// colour (its small label, its share of the bar), the ink of the label's text
// on it, the tint behind the marked text, and the line under the marked text
// (the colour, or a darker one where the colour is light) in `border` style.
struct HtmlColours {
    std::string_view name;  // the CSS class is "c-" + name
    std::string_view colour;
    std::string_view tint;
    std::string_view ink;
    std::string_view line;
    std::string_view border;  // solid, dashed, dotted, double
};

// The colour of the text of the lines, which the tints must carry.
inline constexpr std::string_view kHtmlTextColour = "#1b1b1b";

const HtmlColours& html_colours(EntityType type) noexcept;
// Language::unlisted stands for every language that is none of the eight.
const HtmlColours& html_colours(Language language) noexcept;

// Appends `text` escaped for HTML text and attribute values.
void append_html_text(std::string& out, std::string_view text);

}  // namespace qalamor::cli
