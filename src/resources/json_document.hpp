// A JSON document read into a tree, for the knowledge documents given at run
// time: strict JSON (RFC 8259) in UTF-8 without a byte-order mark, every
// value with the byte offset where it starts, object members in document
// order (a name given twice is an error), no lone surrogate escape.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qalamor {

struct JsonMember;

struct JsonNode {
    enum class Kind { null, boolean, number, string, array, object };

    Kind kind = Kind::null;
    std::size_t offset = 0;  // of the value's first byte in the document
    bool boolean = false;
    double number = 0.0;
    std::string string;
    std::vector<JsonNode> items;      // an array's
    std::vector<JsonMember> members;  // an object's, in order
};

// One member of an object: its name and its value.
struct JsonMember {
    std::string name;
    JsonNode value;
};

// "object", "array", "string", "number", "bool" or "null".
std::string_view kind_name(JsonNode::Kind kind) noexcept;

// A fault of a document: what is wrong and the byte offset where it is.
class JsonError : public std::runtime_error {
  public:
    JsonError(std::size_t offset, const std::string& message)
        : std::runtime_error(message), offset_(offset) {}
    std::size_t offset() const noexcept { return offset_; }

  private:
    std::size_t offset_;
};

// Reads a whole document; throws JsonError.
JsonNode read_json_document(std::string_view text);

// Line and column (both from 1, the column in characters) of a byte offset.
std::pair<std::size_t, std::size_t> line_and_column(std::string_view text, std::size_t offset);

}  // namespace qalamor
