// The HTML view: page frame, legends, and one block per input line.
#include "cli/output/html_view.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>

#include "errors/internal_error.hpp"
#include "ner/entity_type.hpp"
#include "normalize/script.hpp"
#include "router/language.hpp"
#include "unicode/utf8_check.hpp"

namespace qalamor::cli {

using unicode::with_replacement_characters;
namespace {

// How each entity type is drawn, in the order of the enumeration. The four
// families differ in the style of the line under a mark as well as in hue:
// names solid, numbers dashed, dates and times double, addresses dotted; the
// names' labels are dark with white text, the numbers' light with black text.
// Every colour is told apart from the others by its label as text too.
struct EntityStyle {
    EntityType type;
    std::string_view meaning;  // in the legend
    HtmlColours colours;
};

constexpr EntityStyle kEntityStyles[] = {
    {EntityType::TIME, "time", {"time", "#2B2B7A", "#D5D5E4", "#fff", "#2B2B7A", "double"}},
    {EntityType::DATE, "date", {"date", "#6A3FA0", "#E1D9EC", "#fff", "#6A3FA0", "double"}},
    {EntityType::MONEY, "money", {"money", "#C2E06A", "#F3F9E1", "#000", "#809446", "dashed"}},
    {EntityType::PHONE, "telephone", {"phone", "#B8B8B8", "#F1F1F1", "#000", "#888888", "dotted"}},
    {EntityType::EMAIL, "e-mail", {"email", "#7A6450", "#E4E0DC", "#fff", "#7A6450", "dotted"}},
    {EntityType::MEASURE,
     "measure",
     {"measure", "#C4B0F2", "#F3EFFC", "#000", "#9182B3", "dashed"}},
    {EntityType::DECIMAL,
     "decimal",
     {"decimal", "#F5A623", "#FDEDD3", "#000", "#B57B1A", "dashed"}},
    {EntityType::ORDINAL,
     "ordinal",
     {"ordinal", "#86C8F0", "#E7F4FC", "#000", "#6090AD", "dashed"}},
    {EntityType::PERCENT,
     "percentage",
     {"percent", "#F4A3C8", "#FDEDF4", "#000", "#B57994", "dashed"}},
    {EntityType::ADDRESS,
     "address",
     {"address", "#5C5C5C", "#DEDEDE", "#fff", "#5C5C5C", "dotted"}},
    {EntityType::CARDINAL,
     "number",
     {"cardinal", "#F0E442", "#FCFAD9", "#000", "#9A922A", "dashed"}},
    {EntityType::FRACTION,
     "fraction",
     {"fraction", "#7ED6A8", "#E5F7EE", "#000", "#589676", "dashed"}},
    {EntityType::URL, "web address", {"url", "#D9CBB5", "#F7F5F0", "#000", "#948A7B", "dotted"}},
    {EntityType::PERSON, "person", {"person", "#B33C00", "#F0D8CC", "#fff", "#B33C00", "solid"}},
    {EntityType::LOC, "place", {"loc", "#0060A8", "#CCDFEE", "#fff", "#0060A8", "solid"}},
    {EntityType::ORG, "organisation", {"org", "#00734D", "#CCE3DB", "#fff", "#00734D", "solid"}},
    {EntityType::FACILITY,
     "facility",
     {"facility", "#006F80", "#CCE2E6", "#fff", "#006F80", "solid"}},
    {EntityType::EVENT, "event", {"event", "#A3266E", "#EDD4E2", "#fff", "#A3266E", "solid"}},
    {EntityType::MISC,
     "nationality, language, religion",
     {"misc", "#6E4C00", "#E2DBCC", "#fff", "#6E4C00", "solid"}},
};
static_assert(std::size(kEntityStyles) == kEntityTypeCount, "an entity type has no colour");
static_assert(std::ranges::all_of(kEntityStyles, [](const EntityStyle& style) {
    return &style - kEntityStyles == static_cast<std::ptrdiff_t>(style.type);
}));

// The legend lists the names first, then numbers, dates and times, and
// addresses.
constexpr EntityType kEntityLegend[] = {
    EntityType::PERSON,  EntityType::LOC,      EntityType::ORG,      EntityType::FACILITY,
    EntityType::EVENT,   EntityType::MISC,     EntityType::CARDINAL, EntityType::DECIMAL,
    EntityType::ORDINAL, EntityType::FRACTION, EntityType::PERCENT,  EntityType::MONEY,
    EntityType::MEASURE, EntityType::DATE,     EntityType::TIME,     EntityType::ADDRESS,
    EntityType::PHONE,   EntityType::EMAIL,    EntityType::URL,
};

// How each language is drawn, in the order of the enumeration; an unlisted
// language (an entry's own) has one style for all. "unknown" is hatched as
// well (see kStyle).
struct LanguageStyle {
    Language language;
    std::string_view meaning;
    HtmlColours colours;
};

constexpr LanguageStyle kLanguageStyles[] = {
    {Language::darija, "Darija", {"darija", "#0060A8", "#CCDFEE", "#fff", "#0060A8", "solid"}},
    {Language::fr, "French", {"fr", "#B33C00", "#F0D8CC", "#fff", "#B33C00", "solid"}},
    {Language::en, "English", {"en", "#00734D", "#CCE3DB", "#fff", "#00734D", "solid"}},
    {Language::es, "Spanish", {"es", "#A3266E", "#EDD4E2", "#fff", "#A3266E", "solid"}},
    {Language::num, "number", {"num", "#F0E442", "#FCFAD9", "#000", "#9A922A", "solid"}},
    {Language::punct, "punctuation", {"punct", "#B8B8B8", "#F1F1F1", "#000", "#888888", "dotted"}},
    {Language::other,
     "web address, e-mail, telephone",
     {"other", "#86C8F0", "#E7F4FC", "#000", "#6090AD", "solid"}},
    {Language::unknown,
     "not recognised",
     {"unknown", "#555555", "#FFFFFF", "#fff", "#555555", "dashed"}},
    {Language::unlisted,
     "another language",
     {"unlisted", "#F5A623", "#FDEDD3", "#000", "#B57B1A", "solid"}},
};
static_assert(std::size(kLanguageStyles) == kLanguageCount, "a language has no colour");
static_assert(std::ranges::all_of(kLanguageStyles, [](const LanguageStyle& style) {
    return &style - kLanguageStyles == static_cast<std::ptrdiff_t>(style.language);
}));

// The build stops unless `order` lists each of the `Count` labels once.
template <class Label, std::size_t N>
consteval bool lists_each_once(const Label (&order)[N], std::size_t count) {
    if (N != count) return false;
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (order[i] == order[j]) return false;
        }
    }
    return true;
}
static_assert(lists_each_once(kEntityLegend, kEntityTypeCount));

const HtmlColours& colours_of(const LanguageLabel& label) {
    return kLanguageStyles[static_cast<std::size_t>(label.language)].colours;
}

// The language and direction of a stretch of text, from its script.
struct TextDirection {
    std::string_view lang;
    std::string_view dir;
};

struct ScriptDirection {
    Script script;
    TextDirection direction;
};

// Arabic script reads right to left, Arabizi left to right; a mixed line (or
// one without letters) is left to the browser, which follows its first
// letter.
constexpr ScriptDirection kScriptDirections[] = {
    {Script::arabic, {"ary-Arab", "rtl"}},
    {Script::latin, {"ary-Latn", "ltr"}},
    {Script::mixed, {"ary", "auto"}},
    {Script::unknown, {"ary", "auto"}},
};
static_assert(std::size(kScriptDirections) == kScriptCount);
static_assert(std::ranges::all_of(kScriptDirections, [](const ScriptDirection& row) {
    return &row - kScriptDirections == static_cast<std::ptrdiff_t>(row.script);
}));

// The parts of a block written by the tool itself (the shares, a message).
constexpr TextDirection kPageDirection{"en", "ltr"};

TextDirection direction_of(std::string_view text) {
    return kScriptDirections[static_cast<std::size_t>(detect_script(text))].direction;
}

// ` lang="..." dir="..."`
void append_direction(std::string& out, TextDirection direction) {
    out.append(" lang=\"").append(direction.lang).append("\" dir=\"");
    out.append(direction.dir).append("\"");
}

constexpr std::string_view kStyle = R"(
:root{color-scheme:light}
*{box-sizing:border-box}
body{margin:0;background:#fff;color:#1b1b1b;
font:16px/1.6 system-ui,"Noto Sans","Noto Naskh Arabic","DejaVu Sans",sans-serif}
header{position:sticky;top:0;z-index:1;background:#fafafa;border-bottom:1px solid #ccc;
padding:.6rem 1rem .5rem}
h1{font-size:1.05rem;margin:0 0 .2rem;overflow-wrap:anywhere}
.about{margin:0 0 .4rem;color:#444;font-size:.85rem}
.legend{display:flex;flex-wrap:wrap;gap:.25rem .9rem;margin:0;padding:0;list-style:none;
font-size:.8rem;color:#333}
.legend li{white-space:nowrap}
.swatch{display:inline-block;padding:0 .35em;margin-inline-end:.3em;border-radius:3px;
background:var(--c);color:var(--f);font-weight:600;font-size:.72rem}
.sample{background:var(--t);border-bottom:3px var(--b) var(--u);border-radius:2px;
padding:0 .15em}
main{padding:.3rem 1rem 1rem}
.line{display:grid;grid-template-columns:3.2em minmax(0,1fr);column-gap:.6em;
padding:.35rem 0;border-bottom:1px solid #eee}
.line::before{content:attr(data-n);grid-row:1/span 4;color:#888;font-size:.72rem;
text-align:end;padding-top:.35em;font-variant-numeric:tabular-nums;user-select:none}
.line>*{grid-column:2;margin:0}
.text{white-space:pre-wrap;overflow-wrap:anywhere;line-height:2.1;font-size:1.05rem}
.fault .text{color:#8a1c00;font-style:italic;font-size:.9rem}
.entity{background:var(--t);color:inherit;border-bottom:3px var(--b) var(--u);
border-radius:3px;padding:.1em .15em;unicode-bidi:isolate}
.entity::after{content:attr(data-type);display:inline-block;margin-inline-start:.3em;
padding:0 .3em;border-radius:3px;background:var(--c);color:var(--f);font-size:.6rem;
font-weight:700;line-height:1.5;vertical-align:.35em;unicode-bidi:isolate;
direction:ltr;user-select:none}
.token{background:var(--t);border-bottom:3px var(--b) var(--u);border-radius:2px;
padding:.1em .05em}
.c-unknown.token,.bar .c-unknown,.swatch.c-unknown,.sample.c-unknown{background:repeating-linear-gradient(135deg,
#fff 0 3px,#ccc 3px 5px);color:#000}
.source{color:#555;font-size:.85rem;white-space:pre-wrap;overflow-wrap:anywhere}
.source bdi::before{content:"read as Arabizi, written: ";font-style:italic;user-select:none}
.bar{display:flex;height:.7rem;margin:.15rem 0 .1rem;border-radius:3px;overflow:hidden;
background:#eee;max-width:40rem}
.line>.bar{width:100%;margin-inline-end:auto}
.bar>span{display:block;min-width:2px;background:var(--c)}
.shares{font-size:.75rem;color:#444}
footer{padding:.6rem 1rem 1.2rem;border-top:1px solid #ccc;color:#333;font-size:.9rem}
)";

// The lines are written in kHtmlTextColour, which every tint carries.
static_assert(kStyle.find(kHtmlTextColour) != std::string_view::npos);

// `.c-NAME{--c:colour;--t:tint;--f:ink;--u:line;--b:style}` for each style.
template <class Style, std::size_t N>
void append_colour_rules(std::string& out, const Style (&styles)[N]) {
    for (const Style& style : styles) {
        const HtmlColours& c = style.colours;
        out.append(".c-").append(c.name).append("{--c:").append(c.colour);
        out.append(";--t:").append(c.tint).append(";--f:").append(c.ink);
        out.append(";--u:").append(c.line).append(";--b:").append(c.border).append("}\n");
    }
}

void append_number(std::string& out, std::uint64_t n) {
    std::array<char, 24> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), n);
    out.append(buffer.data(), result.ptr);
}

// A share as written in the page: the shortest form of the double ("66.67",
// "100").
void append_share(std::string& out, double share) {
    std::array<char, 32> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), share);
    out.append(buffer.data(), result.ptr);
}

// `<TAG class="KIND c-NAME" data-ATTRIBUTE="LABEL" title="LABEL">`: the
// opening of an element around one labelled piece of a line (an entity, a
// token's language), in its label's colours and naming the label.
struct LabelledElement {
    std::string_view tag;
    std::string_view kind;
    std::string_view attribute;
};

void open_labelled(std::string& out, const LabelledElement& element, const HtmlColours& colours,
                   std::string_view label) {
    out.append("<").append(element.tag).append(" class=\"").append(element.kind);
    out.append(" c-")
        .append(colours.name)
        .append("\" data-")
        .append(element.attribute)
        .append("=\"");
    append_html_text(out, label);
    out.append("\" title=\"");
    append_html_text(out, label);
    out.append("\">");
}

// "1 line", "2 lines".
std::string count_of(std::uint64_t n, std::string_view thing) {
    std::string text = std::to_string(n);
    text.push_back(' ');
    text.append(thing);
    if (n != 1) text.push_back('s');
    return text;
}

// Byte positions for code-point offsets of a valid UTF-8 text, found by
// walking forward; offsets must come in ascending order.
class CodePointCursor {
  public:
    explicit CodePointCursor(std::string_view text) : text_(text) {}

    // The byte where code point `offset` starts (the text's size at its end);
    // nothing when the text is shorter or the offset lies behind the cursor.
    std::optional<std::size_t> byte_at(std::uint64_t offset) {
        if (offset < code_point_) return std::nullopt;
        while (code_point_ < offset) {
            if (byte_ >= text_.size()) return std::nullopt;
            ++byte_;
            while (byte_ < text_.size() &&
                   (static_cast<unsigned char>(text_[byte_]) & 0xC0) == 0x80) {
                ++byte_;
            }
            ++code_point_;
        }
        return byte_;
    }

  private:
    std::string_view text_;
    std::size_t byte_ = 0;
    std::uint64_t code_point_ = 0;
};

std::uint64_t code_points(std::string_view text) {
    std::uint64_t n = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

class HtmlPage final : public OutputFormat {
  public:
    explicit HtmlPage(HtmlSettings settings) : settings_(std::move(settings)) {}

    void begin(std::string& out) const override;
    void end(std::string& out, std::uint64_t lines) const override;
    void result(std::string& out, std::uint64_t line, std::string_view text,
                const Outcome& outcome) const override;
    void fault(std::string& out, std::uint64_t line, std::string_view message) const override;

  private:
    bool drawn(std::uint64_t line) const { return line < settings_.max_lines; }
    void open_line(std::string& out, std::uint64_t line, std::string_view extra_class,
                   TextDirection direction) const;
    void entities(std::string& out, std::string_view text, const NerResult& result) const;
    void languages(std::string& out, std::string_view text, const CodeSwitchResult& result) const;

    HtmlSettings settings_;
};

void HtmlPage::begin(std::string& out) const {
    out.append(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        // Nothing may be fetched or run, even if some text were not escaped.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
    // File names in the title and in the messages may be any bytes; the page
    // is UTF-8 all through, with U+FFFD for the others as in JSON records.
    const std::string title = with_replacement_characters(settings_.title);
    append_html_text(out, title);
    out.append("</title>\n<style>");
    out.append(kStyle);
    if (settings_.view == HtmlView::entities) {
        append_colour_rules(out, kEntityStyles);
    } else {
        append_colour_rules(out, kLanguageStyles);
    }
    out.append("</style>\n</head>\n<body>\n<header>\n<h1>");
    append_html_text(out, title);
    out.append("</h1>\n<p class=\"about\">");
    const bool entity_view = settings_.view == HtmlView::entities;
    out.append(entity_view ? "Named entities: each is marked over its words, with its type as a "
                             "small label."
                           : "Languages: each token is coloured by its language (its label shows "
                             "on hovering); the bar gives the line's shares.");
    out.append("</p>\n<ul class=\"legend\">\n");
    // The label in its colours, then its meaning drawn the way the label's
    // pieces of the lines are.
    const auto legend_item = [&](std::string_view label, const auto& style) {
        out.append("<li><span class=\"swatch c-").append(style.colours.name).append("\">");
        out.append(label).append("</span><span class=\"sample c-").append(style.colours.name);
        out.append("\">").append(style.meaning).append("</span></li>\n");
    };
    if (entity_view) {
        for (const EntityType type : kEntityLegend) {
            bool kept = true;
            if (settings_.labels) {
                kept = false;
                for (const std::string& label : *settings_.labels)
                    kept = kept || entity_type_named(label) == type;
            }
            if (kept) legend_item(to_text(type), kEntityStyles[static_cast<std::size_t>(type)]);
        }
    } else {
        for (const Language language : kNamedLanguages) {
            legend_item(to_text(language), kLanguageStyles[static_cast<std::size_t>(language)]);
        }
    }
    out.append("</ul>\n</header>\n<main>\n");
}

void HtmlPage::end(std::string& out, std::uint64_t lines) const {
    out.append("</main>\n<footer>\n<p class=\"note\">");
    if (lines == 0) {
        out.append("No input lines.");
    } else if (lines <= settings_.max_lines) {
        out.append(lines == 1 ? "The input line is shown."
                              : "All " + count_of(lines, "line") + " are shown.");
    } else {
        const std::uint64_t left_out = lines - settings_.max_lines;
        out.append("The first " + count_of(settings_.max_lines, "line") + " of " +
                   std::to_string(lines) + " are shown; " + count_of(left_out, "line") +
                   (left_out == 1 ? " was" : " were") + " left out (--max-lines " +
                   std::to_string(settings_.max_lines) + ").");
    }
    out.append("</p>\n</footer>\n</body>\n</html>\n");
}

void HtmlPage::open_line(std::string& out, std::uint64_t line, std::string_view extra_class,
                         TextDirection direction) const {
    out.append("<div class=\"line");
    if (!extra_class.empty()) out.append(" ").append(extra_class);
    out.append("\"");
    append_direction(out, direction);
    out.append(" id=\"l");
    append_number(out, line + 1);
    out.append("\" data-n=\"");
    append_number(out, line + 1);
    out.append("\">");
}

void HtmlPage::result(std::string& out, std::uint64_t line, std::string_view text,
                      const Outcome& outcome) const {
    if (!drawn(line)) return;
    const NerResult* ner = std::get_if<NerResult>(&outcome);
    const CodeSwitchResult* codeswitch = std::get_if<CodeSwitchResult>(&outcome);
    if (const auto* analyzed = std::get_if<AnalyzeResult>(&outcome)) {
        ner = std::get_if<NerResult>(analyzed);
        codeswitch = std::get_if<CodeSwitchResult>(analyzed);
    }
    // A line that cannot be drawn leaves nothing behind: the caller writes a
    // fault block for it instead.
    const std::size_t before = out.size();
    try {
        open_line(out, line, "", direction_of(text));
        if (settings_.view == HtmlView::entities && ner != nullptr) {
            entities(out, text, *ner);
        } else if (settings_.view == HtmlView::languages && codeswitch != nullptr) {
            languages(out, text, *codeswitch);
        } else {
            throw InternalError("the HTML view got a result it does not show");
        }
        out.append("</div>\n");
    } catch (...) {
        out.resize(before);
        throw;
    }
}

void HtmlPage::fault(std::string& out, std::uint64_t line, std::string_view message) const {
    if (!drawn(line)) return;
    // The line could not be read: the block holds the tool's message.
    open_line(out, line, "fault", kPageDirection);
    out.append("<p class=\"text\">");
    append_html_text(out, with_replacement_characters(message));
    out.append("</p></div>\n");
}

void HtmlPage::entities(std::string& out, std::string_view text, const NerResult& result) const {
    out.append("<p class=\"text\">");
    CodePointCursor cursor(text);
    std::size_t done = 0;
    for (const EntitySpan& entity : result.entities) {
        const auto start = cursor.byte_at(entity.start);
        const auto end = start ? cursor.byte_at(entity.end) : std::nullopt;
        if (!end || *start < done || *end <= *start) {
            throw InternalError("an entity's offsets lie outside its line");
        }
        append_html_text(out, text.substr(done, *start - done));
        open_labelled(out, {"mark", "entity", "type"}, html_colours(entity.entity_type),
                      to_text(entity.entity_type));
        append_html_text(out, text.substr(*start, *end - *start));
        out.append("</mark>");
        done = *end;
    }
    append_html_text(out, text.substr(done));
    out.append("</p>");
}

// Where each token of a code-switching result lies in the line, when the
// line itself was analysed: every token found in order, and every span
// starting and ending where its first and last token do. Nothing when the
// tokens come from the line's transliteration.
std::optional<std::vector<std::pair<std::size_t, std::size_t>>> token_places(
    std::string_view text, const CodeSwitchResult& result) {
    std::vector<std::pair<std::size_t, std::size_t>> places;       // byte ranges
    std::vector<std::pair<std::uint64_t, std::uint64_t>> offsets;  // code-point ranges
    places.reserve(result.tokens.size());
    offsets.reserve(result.tokens.size());
    std::size_t byte = 0;
    std::uint64_t code_point = 0;
    for (const CodeSwitchToken& token : result.tokens) {
        if (token.token.empty()) return std::nullopt;
        const std::size_t at = text.find(token.token, byte);
        if (at == std::string_view::npos) return std::nullopt;
        const std::uint64_t start = code_point + code_points(text.substr(byte, at - byte));
        const std::uint64_t end = start + code_points(token.token);
        places.emplace_back(at, at + token.token.size());
        offsets.emplace_back(start, end);
        byte = at + token.token.size();
        code_point = end;
    }
    // The spans are the runs of tokens with one language.
    std::size_t first = 0;
    for (const CodeSwitchSpan& span : result.spans) {
        if (first >= result.tokens.size()) return std::nullopt;
        std::size_t last = first;
        while (last + 1 < result.tokens.size() &&
               result.tokens[last + 1].lang == result.tokens[first].lang) {
            ++last;
        }
        if (offsets[first].first != span.start || offsets[last].second != span.end) {
            return std::nullopt;
        }
        first = last + 1;
    }
    if (first != result.tokens.size()) return std::nullopt;
    return places;
}

void HtmlPage::languages(std::string& out, std::string_view text,
                         const CodeSwitchResult& result) const {
    const auto places = token_places(text, result);
    const auto append_token = [&](const CodeSwitchToken& token) {
        open_labelled(out, {"span", "token", "lang"}, colours_of(token.lang), to_text(token.lang));
        append_html_text(out, token.token);
        out.append("</span>");
    };
    if (places) {
        out.append("<p class=\"text\">");
        std::size_t done = 0;
        for (std::size_t i = 0; i < result.tokens.size(); ++i) {
            append_html_text(out, text.substr(done, (*places)[i].first - done));
            append_token(result.tokens[i]);
            done = (*places)[i].second;
        }
        append_html_text(out, text.substr(done));
    } else {
        // The tokens of the line's transliteration, in their own script (an
        // Arabizi line read in Arabic script goes right to left), above the
        // line as written, which keeps the block's language and direction.
        std::string shown;
        for (std::size_t i = 0; i < result.tokens.size(); ++i) {
            if (i != 0) shown.push_back(' ');
            shown.append(result.tokens[i].token);
        }
        out.append("<p class=\"text\"");
        append_direction(out, direction_of(shown));
        out.append(">");
        for (std::size_t i = 0; i < result.tokens.size(); ++i) {
            if (i != 0) out.push_back(' ');
            append_token(result.tokens[i]);
        }
    }
    out.append("</p>");
    if (!places) {
        out.append("<p class=\"source\"><bdi>");
        append_html_text(out, text);
        out.append("</bdi></p>");
    }

    const CodeSwitchStats& stats = result.stats;
    const std::pair<Language, double> shares[] = {
        {Language::darija, stats.darija}, {Language::fr, stats.fr},
        {Language::en, stats.en},         {Language::es, stats.es},
        {Language::num, stats.num},       {Language::punct, stats.punct},
        {Language::other, stats.other},   {Language::unknown, stats.unknown},
    };
    // The shares are the tool's words, left to right on every line.
    out.append("<div class=\"bar\"");
    append_direction(out, kPageDirection);
    out.append(">");
    for (const auto& [language, share] : shares) {
        if (!(share > 0.0)) continue;
        out.append("<span class=\"c-").append(colours_of(language).name);
        out.append("\" style=\"flex-grow:");
        append_share(out, share);
        out.append("\" title=\"").append(to_text(language)).append(" ");
        append_share(out, share);
        out.append("%\"></span>");
    }
    out.append("</div><p class=\"shares\"");
    append_direction(out, kPageDirection);
    out.append(">");
    bool any = false;
    for (const auto& [language, share] : shares) {
        if (!(share > 0.0)) continue;
        if (any) out.append(" \xC2\xB7 ");
        any = true;
        out.append(to_text(language)).append(" ");
        append_share(out, share);
        out.append("%");
    }
    if (!any) out.append("no tokens");
    out.append("</p>");
}

}  // namespace

const HtmlColours& html_colours(EntityType type) noexcept {
    return kEntityStyles[static_cast<std::size_t>(type)].colours;
}

const HtmlColours& html_colours(Language language) noexcept {
    return kLanguageStyles[static_cast<std::size_t>(language)].colours;
}

void append_html_text(std::string& out, std::string_view text) {
    std::size_t plain = 0;  // start of the stretch not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::string_view replacement;
        char picture[10];
        switch (c) {
            case '&':
                replacement = "&amp;";
                break;
            case '<':
                replacement = "&lt;";
                break;
            case '>':
                replacement = "&gt;";
                break;
            case '"':
                replacement = "&quot;";
                break;
            case '\'':
                replacement = "&#39;";
                break;
            default:
                if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
                    // U+2400 + c, or U+2421 for DEL, as a character reference.
                    const unsigned code = c == 0x7F ? 0x2421 : 0x2400 + c;
                    static constexpr char kHex[] = "0123456789ABCDEF";
                    picture[0] = '&';
                    picture[1] = '#';
                    picture[2] = 'x';
                    picture[3] = kHex[(code >> 12) & 0xF];
                    picture[4] = kHex[(code >> 8) & 0xF];
                    picture[5] = kHex[(code >> 4) & 0xF];
                    picture[6] = kHex[code & 0xF];
                    picture[7] = ';';
                    replacement = std::string_view(picture, 8);
                    break;
                }
                continue;
        }
        out.append(text.substr(plain, i - plain));
        out.append(replacement);
        plain = i + 1;
    }
    out.append(text.substr(plain));
}

std::unique_ptr<OutputFormat> html_format(HtmlSettings settings) {
    return std::make_unique<HtmlPage>(std::move(settings));
}

}  // namespace qalamor::cli
