// The HTML view of the command-line tool: one self-contained page (inline
// CSS, no script, nothing fetched) that shows the named entities or the
// languages of every input line, for a person checking a corpus by eye.
//
// Each input line is one block with dir="auto", so that Arabic-script lines
// read right to left and Arabizi lines left to right:
//   <div class="line" dir="auto" id="l1" data-n="1"><p class="text">...</p>...</div>
// Entities: each entity is a <mark class="entity" data-type="LOC"
// title="LOC"> over exactly its stretch of the line (its code-point offsets),
// the type drawn as a small label after it. Languages: each token is a
// <span class="token" data-lang="fr" title="fr">; the line's shares follow as
// one stacked bar and as text. A line read through its Arabizi
// transliteration shows the analysed tokens joined by spaces and the line as
// written beneath them. A line that could not be read shows its message.
//
// Every piece of input text is escaped; control characters, which HTML
// cannot carry as text, are shown as their Unicode control pictures
// (U+2400 + the code, U+2421 for DEL). Line breaks inside a text (from
// --json-input) are kept. The colours follow the Okabe-Ito palette, which
// stays distinct for colour-blind readers, and every colour comes with its
// label as text. At most `max_lines` lines are drawn; the note at the end
// says how many were left out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output/output_format.hpp"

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

// Appends `text` escaped for HTML text and attribute values.
void append_html_text(std::string& out, std::string_view text);

}  // namespace qalamor::cli
