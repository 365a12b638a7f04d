/*
 * Parses a JSON text into a JsonNode tree and throws JsonError with the byte offset where parsing
 * stopped. The text is rejected for invalid UTF-8, a leading byte-order mark, a member name
 * repeated in one object, a lone surrogate escape, a number that does not fit a finite double, or
 * nesting deeper than kMaxDepth. Reader moves a single cursor, pos_, through the text: document
 * checks the whole text, then value looks at the next character and recurses for arrays and
 * objects, while string_literal, number and hex4 advance the cursor. line_and_column turns an
 * error offset into a position a person can read.
 */
#include "resources/json_document.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "unicode/utf8.hpp"
#include "unicode/utf8_check.hpp"

namespace qalamor {

std::string_view kind_name(JsonNode::Kind kind) noexcept {
    switch (kind) {
        case JsonNode::Kind::null:
            return "null";
        case JsonNode::Kind::boolean:
            return "bool";
        case JsonNode::Kind::number:
            return "number";
        case JsonNode::Kind::string:
            return "string";
        case JsonNode::Kind::array:
            return "array";
        case JsonNode::Kind::object:
            return "object";
    }
    // Reached only for a value outside the enumerators.
    return "value";
}

std::pair<std::size_t, std::size_t> line_and_column(std::string_view text, std::size_t offset) {
    if (offset > text.size()) offset = text.size();
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    // Characters: every byte that is not a continuation byte starts one.
    std::size_t column = 1;
    for (std::size_t i = line_start; i < offset; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    }
    return {line, column};
}

namespace {

// Bounds the recursion of value. The root is depth 0, so a value at depth 512 is accepted and one
// at 513 fails.
constexpr std::size_t kMaxDepth = 512;

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // The whole text is checked as UTF-8 before parsing, so string_literal can copy raw bytes
    // without checking them again. The byte-order mark is tested second because it is itself valid
    // UTF-8.
    JsonNode document() {
        if (const auto bad = unicode::find_utf8_error(text_)) {
            throw JsonError(bad->offset, "the document is not valid UTF-8");
        }
        if (text_.starts_with("\xEF\xBB\xBF")) {
            throw JsonError(0, "the document starts with a byte-order mark");
        }
        skip_space();
        JsonNode root = value(0);
        skip_space();
        if (pos_ != text_.size()) throw JsonError(pos_, "unexpected text after the JSON document");
        return root;
    }

  private:
    // Reports at the cursor. Callers that must point at an earlier byte (a member name, an escape,
    // a number's start) throw JsonError themselves.
    [[noreturn]] void fail(const std::string& message) const { throw JsonError(pos_, message); }

    // Only the four JSON whitespace bytes are skipped.
    void skip_space() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
    }

    void expect_char(char c, const char* message) {
        skip_space();
        if (pos_ >= text_.size() || text_[pos_] != c) fail(message);
        ++pos_;
    }

    JsonNode value(std::size_t depth) {
        if (depth > kMaxDepth) fail("the document nests too deeply");
        skip_space();
        if (pos_ >= text_.size()) fail("Expecting value");
        JsonNode node;
        // Every node records the offset of its first character.
        node.offset = pos_;
        const char c = text_[pos_];
        if (c == '{') {
            node.kind = JsonNode::Kind::object;
            ++pos_;
            skip_space();
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                return node;
            }
            while (true) {
                skip_space();
                if (pos_ >= text_.size() || text_[pos_] != '"') {
                    fail("Expecting property name enclosed in double quotes");
                }
                const std::size_t name_at = pos_;
                std::string name = string_literal();
                // A linear scan over the members already read, so an object of n members costs
                // O(n²) comparisons. The error points at the second occurrence.
                for (const auto& member : node.members) {
                    if (member.name == name) {
                        throw JsonError(name_at, "the member '" + name + "' occurs twice");
                    }
                }
                expect_char(':', "Expecting ':' delimiter");
                JsonNode member = value(depth + 1);
                // Members keep document order.
                node.members.push_back(JsonMember{std::move(name), std::move(member)});
                skip_space();
                // A trailing comma is rejected: after the comma the loop demands a quoted name,
                // and '}' fails there.
                if (pos_ < text_.size() && text_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                expect_char('}', "Expecting ',' delimiter");
                return node;
            }
        }
        if (c == '[') {
            node.kind = JsonNode::Kind::array;
            ++pos_;
            skip_space();
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                return node;
            }
            while (true) {
                node.items.push_back(value(depth + 1));
                skip_space();
                // After a comma, value must find an element, so "[1,]" fails with "Expecting
                // value".
                if (pos_ < text_.size() && text_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                expect_char(']', "Expecting ',' delimiter");
                return node;
            }
        }
        if (c == '"') {
            node.kind = JsonNode::Kind::string;
            node.string = string_literal();
            return node;
        }
        // Matches the exact bytes only. In "trux" nothing matches and "Expecting value" follows,
        // and in "truex" the caller later fails on the leftover "x".
        if (literal("true")) {
            node.kind = JsonNode::Kind::boolean;
            node.boolean = true;
            return node;
        }
        if (literal("false")) {
            node.kind = JsonNode::Kind::boolean;
            return node;
        }
        // Returns the node with its kind as JsonNode initialises it.
        if (literal("null")) return node;
        if (c == '-' || (c >= '0' && c <= '9')) {
            node.kind = JsonNode::Kind::number;
            node.number = number();
            return node;
        }
        fail("Expecting value");
    }

    bool literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    // Scans the JSON number grammar first: an optional minus, then either a lone 0 or digits, then
    // an optional fraction and exponent. In "012" only "0" is taken, and the caller fails on "12".
    double number() {
        const std::size_t start = pos_;
        const auto digit = [&](std::size_t i) {
            return i < text_.size() && text_[i] >= '0' && text_[i] <= '9';
        };
        // value has already seen '-' or a digit here, so indexing is in range.
        if (text_[pos_] == '-') ++pos_;
        if (!digit(pos_)) fail("Expecting value");
        if (text_[pos_] == '0') {
            ++pos_;
        } else {
            while (digit(pos_)) ++pos_;
        }
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            if (!digit(pos_)) fail("Expecting digits after the decimal point");
            while (digit(pos_)) ++pos_;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (!digit(pos_)) fail("Expecting digits in the exponent");
            while (digit(pos_)) ++pos_;
        }
        double out = 0.0;
        const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + pos_, out);
        // from_chars reports 1e400 as out of range. The isfinite test also catches any infinite
        // result returned without that error.
        if (error == std::errc::result_out_of_range || !std::isfinite(out)) {
            throw JsonError(start, "number out of range");
        }
        if (error != std::errc() || end != text_.data() + pos_) {
            throw JsonError(start, "invalid number");
        }
        return out;
    }

    // Reads exactly four hex digits of either case without skipping anything, so "00e9" gives 0xE9
    // and "00g9" fails at the escape's digits.
    unsigned hex4() {
        if (pos_ + 4 > text_.size()) fail("Invalid \\uXXXX escape");
        unsigned v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char h = text_[pos_ + k];
            v <<= 4;
            if (h >= '0' && h <= '9') {
                v |= static_cast<unsigned>(h - '0');
            } else if (h >= 'a' && h <= 'f') {
                v |= static_cast<unsigned>(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
                v |= static_cast<unsigned>(h - 'A' + 10);
            } else {
                fail("Invalid \\uXXXX escape");
            }
        }
        pos_ += 4;
        return v;
    }

    // Expects pos_ on the opening quote and leaves it just past the closing one. Escapes are
    // decoded to UTF-8.
    std::string string_literal() {
        ++pos_;  // the opening quote
        std::string out;
        while (true) {
            if (pos_ >= text_.size()) fail("Unterminated string");
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return out;
            }
            // Raw tab and newline are control characters too, and must be escaped inside a string.
            if (static_cast<unsigned char>(c) < 0x20) fail("Invalid control character in a string");
            if (c != '\\') {
                out.push_back(c);
                ++pos_;
                continue;
            }
            const std::size_t escape_at = pos_;
            ++pos_;
            if (pos_ >= text_.size()) fail("Unterminated string");
            const char e = text_[pos_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out.push_back(e);
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    char32_t cp = hex4();
                    if (cp >= 0xD800 && cp < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
                        const std::size_t save = pos_;
                        pos_ += 2;
                        const unsigned low = hex4();
                        if (low >= 0xDC00 && low < 0xE000) {
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                        } else {
                            // The second escape is not a low surrogate, so the cursor returns to
                            // it and the high surrogate stays unpaired for the check below.
                            pos_ = save;
                        }
                    }
                    // Catches a high surrogate left unpaired and any low surrogate that comes
                    // first.
                    if (cp >= 0xD800 && cp < 0xE000) {
                        throw JsonError(escape_at, "lone surrogate escape in a string");
                    }
                    unicode::append_utf8(out, cp);
                    break;
                }
                default:
                    throw JsonError(escape_at, "Invalid \\escape");
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

// Each call uses a fresh Reader, so no parse state carries over between documents.
JsonNode read_json_document(std::string_view text) {
    return Reader(text).document();
}

}  // namespace qalamor
