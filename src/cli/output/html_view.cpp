// The HTML view: page frame, legends, and one block per input line.
#include "cli/output/html_view.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>

#include "cli/input/utf8_check.hpp"
#include "errors/internal_error.hpp"
#include "ner/entity_type.hpp"
#include "router/language.hpp"

namespace qalamor::cli {
namespace {

// The colours of the Okabe-Ito palette, and a hatched "none".
enum class Swatch : std::uint8_t {
    vermillion,
    blue,
    green,
    sky,
    purple,
    orange,
    yellow,
    black,
    grey,
    none,
};

// One colour: the full colour (borders, labels, bars), a light tint of it
// behind marked text, the text colour that reads on the full colour, and the
// border style (a second cue besides the hue).
struct SwatchStyle {
    Swatch swatch;
    std::string_view name;  // the CSS class is "c-" + name
    std::string_view colour;
    std::string_view tint;
    std::string_view ink;
    std::string_view border;
};

constexpr SwatchStyle kSwatches[] = {
    {Swatch::vermillion, "vermillion", "#D55E00", "#F6DCC7", "#fff", "solid"},
    {Swatch::blue, "blue", "#0072B2", "#C7E0EE", "#fff", "solid"},
    {Swatch::green, "green", "#009E73", "#C7EAE0", "#fff", "solid"},
    {Swatch::sky, "sky", "#56B4E9", "#DAEEFA", "#000", "solid"},
    {Swatch::purple, "purple", "#CC79A7", "#F4E2EC", "#000", "solid"},
    {Swatch::orange, "orange", "#E69F00", "#FAEAC7", "#000", "solid"},
    {Swatch::yellow, "yellow", "#F0E442", "#F8F2A1", "#000", "solid"},
    {Swatch::black, "black", "#000000", "#D9D9D9", "#fff", "dashed"},
    {Swatch::grey, "grey", "#999999", "#E9E9E9", "#000", "dotted"},
    {Swatch::none, "none", "#555555", "#FFFFFF", "#fff", "dashed"},
};
static_assert(std::size(kSwatches) == static_cast<std::size_t>(Swatch::none) + 1 &&
              std::ranges::all_of(kSwatches, [](const SwatchStyle& style) {
                  return &style - kSwatches == static_cast<std::ptrdiff_t>(style.swatch);
              }));

constexpr std::string_view swatch_name(Swatch swatch) {
    return kSwatches[static_cast<std::size_t>(swatch)].name;
}

// A label of one view (an entity type, a language), its colour and what it
// stands for in the legend. The keys of a view are listed in legend order,
// every label of the view once.
template <class Label>
struct Key {
    Label label;
    Swatch swatch;
    std::string_view meaning;
};

constexpr Key<EntityType> kEntityKeys[] = {
    {EntityType::PERSON, Swatch::vermillion, "person"},
    {EntityType::LOC, Swatch::blue, "place"},
    {EntityType::ORG, Swatch::green, "organisation"},
    {EntityType::FACILITY, Swatch::sky, "facility"},
    {EntityType::EVENT, Swatch::purple, "event"},
    {EntityType::MISC, Swatch::orange, "nationality, language, religion"},
    {EntityType::CARDINAL, Swatch::yellow, "number"},
    {EntityType::DECIMAL, Swatch::yellow, "decimal"},
    {EntityType::ORDINAL, Swatch::yellow, "ordinal"},
    {EntityType::FRACTION, Swatch::yellow, "fraction"},
    {EntityType::PERCENT, Swatch::yellow, "percentage"},
    {EntityType::MONEY, Swatch::yellow, "money"},
    {EntityType::MEASURE, Swatch::yellow, "measure"},
    {EntityType::DATE, Swatch::black, "date"},
    {EntityType::TIME, Swatch::black, "time"},
    {EntityType::ADDRESS, Swatch::grey, "address"},
    {EntityType::PHONE, Swatch::grey, "telephone"},
    {EntityType::EMAIL, Swatch::grey, "e-mail"},
    {EntityType::URL, Swatch::grey, "web address"},
};

// The eight named languages; a language outside them (an entry's own) is
// drawn in kUnlistedLanguageSwatch.
constexpr Key<Language> kLanguageKeys[] = {
    {Language::darija, Swatch::blue, "Darija"},
    {Language::fr, Swatch::vermillion, "French"},
    {Language::en, Swatch::green, "English"},
    {Language::es, Swatch::purple, "Spanish"},
    {Language::num, Swatch::yellow, "number"},
    {Language::punct, Swatch::grey, "punctuation"},
    {Language::other, Swatch::sky, "web address, e-mail, telephone"},
    {Language::unknown, Swatch::none, "not recognised"},
};
constexpr Swatch kUnlistedLanguageSwatch = Swatch::orange;

// The swatch of every label, indexed by its value; the build stops unless
// the keys list every one of the `count` labels exactly once.
template <class Label, std::size_t N, std::size_t Count>
consteval std::array<Swatch, Count> swatches_by_label(const Key<Label> (&keys)[N]) {
    static_assert(N == Count, "a label of the view has no colour");
    std::array<Swatch, Count> swatches{};
    std::array<bool, Count> seen{};
    for (const Key<Label>& key : keys) {
        const auto i = static_cast<std::size_t>(key.label);
        if (i >= Count || seen[i]) throw "a label of the view is listed twice or is not one";
        seen[i] = true;
        swatches[i] = key.swatch;
    }
    return swatches;
}

constexpr auto kEntitySwatches =
    swatches_by_label<EntityType, std::size(kEntityKeys), kEntityTypeCount>(kEntityKeys);
constexpr auto kLanguageSwatches =
    swatches_by_label<Language, std::size(kLanguageKeys), kNamedLanguages.size()>(kLanguageKeys);

Swatch swatch_of(EntityType type) {
    return kEntitySwatches[static_cast<std::size_t>(type)];
}

Swatch swatch_of(const LanguageLabel& label) {
    const auto i = static_cast<std::size_t>(label.language);
    return i < kLanguageSwatches.size() ? kLanguageSwatches[i] : kUnlistedLanguageSwatch;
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
background:var(--c);color:var(--f);font-weight:600;font-size:.72rem;
border:1px var(--b) var(--c)}
main{padding:.3rem 1rem 1rem}
.line{display:grid;grid-template-columns:3.2em minmax(0,1fr);column-gap:.6em;
padding:.35rem 0;border-bottom:1px solid #eee}
.line::before{content:attr(data-n);grid-row:1/span 4;color:#888;font-size:.72rem;
text-align:end;padding-top:.35em;font-variant-numeric:tabular-nums;user-select:none}
.line>*{grid-column:2;margin:0}
.text{white-space:pre-wrap;overflow-wrap:anywhere;line-height:2.1;font-size:1.05rem}
.fault .text{color:#8a1c00;font-style:italic;font-size:.9rem}
.entity{background:var(--t);color:inherit;border-bottom:2px var(--b) var(--c);
border-radius:3px;padding:.1em .15em;unicode-bidi:isolate}
.entity::after{content:attr(data-type);display:inline-block;margin-inline-start:.3em;
padding:0 .3em;border-radius:3px;background:var(--c);color:var(--f);font-size:.6rem;
font-weight:700;line-height:1.5;vertical-align:.35em;unicode-bidi:isolate;
direction:ltr;user-select:none}
.token{background:var(--t);border-bottom:3px var(--b) var(--c);border-radius:2px;
padding:.1em .05em}
.c-none.token,.bar .c-none,.swatch.c-none{background:repeating-linear-gradient(135deg,
#fff 0 3px,#ccc 3px 5px);color:#000}
.source{color:#555;font-size:.85rem;white-space:pre-wrap;overflow-wrap:anywhere}
.source bdi::before{content:"read as Arabizi, written: ";font-style:italic;user-select:none}
.bar{display:flex;height:.7rem;margin:.15rem 0 .1rem;border-radius:3px;overflow:hidden;
background:#eee;max-width:40rem}
.bar>span{display:block;min-width:2px;background:var(--c)}
.shares{font-size:.75rem;color:#444}
footer{padding:.6rem 1rem 1.2rem;border-top:1px solid #ccc;color:#333;font-size:.9rem}
)";

void append_swatch_rules(std::string& out) {
    for (const SwatchStyle& swatch : kSwatches) {
        out.append(".c-").append(swatch.name).append("{--c:").append(swatch.colour);
        out.append(";--t:").append(swatch.tint).append(";--f:").append(swatch.ink);
        out.append(";--b:").append(swatch.border).append("}\n");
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

// `<TAG class="KIND c-SWATCH" data-ATTRIBUTE="LABEL" title="LABEL">`: the
// opening of an element around one labelled piece of a line (an entity, a
// token's language), coloured by its label's swatch and naming the label.
struct LabelledElement {
    std::string_view tag;
    std::string_view kind;
    std::string_view attribute;
};

void open_labelled(std::string& out, const LabelledElement& element, Swatch swatch,
                   std::string_view label) {
    out.append("<").append(element.tag).append(" class=\"").append(element.kind);
    out.append(" c-")
        .append(swatch_name(swatch))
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
    void open_line(std::string& out, std::uint64_t line, std::string_view extra_class) const;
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
    append_swatch_rules(out);
    out.append("</style>\n</head>\n<body>\n<header>\n<h1>");
    append_html_text(out, title);
    out.append("</h1>\n<p class=\"about\">");
    const bool entity_view = settings_.view == HtmlView::entities;
    out.append(entity_view ? "Named entities: each is marked over its words, with its type as a "
                             "small label."
                           : "Languages: each token is coloured by its language (its label shows "
                             "on hovering); the bar gives the line's shares.");
    out.append("</p>\n<ul class=\"legend\">\n");
    const auto legend_item = [&](const auto& key) {
        out.append("<li><span class=\"swatch c-").append(swatch_name(key.swatch)).append("\">");
        out.append(to_text(key.label)).append("</span>").append(key.meaning).append("</li>\n");
    };
    if (entity_view) {
        for (const Key<EntityType>& key : kEntityKeys) {
            bool kept = true;
            if (settings_.labels) {
                kept = false;
                for (const std::string& label : *settings_.labels)
                    kept = kept || label == to_text(key.label);
            }
            if (kept) legend_item(key);
        }
    } else {
        for (const Key<Language>& key : kLanguageKeys) legend_item(key);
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

void HtmlPage::open_line(std::string& out, std::uint64_t line, std::string_view extra_class) const {
    out.append("<div class=\"line");
    if (!extra_class.empty()) out.append(" ").append(extra_class);
    out.append("\" dir=\"auto\" id=\"l");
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
        open_line(out, line, "");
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
    open_line(out, line, "fault");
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
        open_labelled(out, {"mark", "entity", "type"}, swatch_of(entity.entity_type),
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
        open_labelled(out, {"span", "token", "lang"}, swatch_of(token.lang), to_text(token.lang));
        append_html_text(out, token.token);
        out.append("</span>");
    };
    out.append("<p class=\"text\">");
    if (places) {
        std::size_t done = 0;
        for (std::size_t i = 0; i < result.tokens.size(); ++i) {
            append_html_text(out, text.substr(done, (*places)[i].first - done));
            append_token(result.tokens[i]);
            done = (*places)[i].second;
        }
        append_html_text(out, text.substr(done));
    } else {
        for (std::size_t i = 0; i < result.tokens.size(); ++i) {
            if (i != 0) out.push_back(' ');
            append_token(result.tokens[i]);
        }
    }
    out.append("</p>");
    if (!places) {
        // Aligned like the line, read in its own direction.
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
    out.append("<div class=\"bar\">");
    for (const auto& [language, share] : shares) {
        if (!(share > 0.0)) continue;
        out.append("<span class=\"c-").append(swatch_name(swatch_of(language)));
        out.append("\" style=\"flex-grow:");
        append_share(out, share);
        out.append("\" title=\"").append(to_text(language)).append(" ");
        append_share(out, share);
        out.append("%\"></span>");
    }
    out.append("</div><p class=\"shares\">");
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
