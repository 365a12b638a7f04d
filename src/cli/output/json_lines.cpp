// The JSON Lines output format.
#include "cli/output/json_value.hpp"
#include "cli/output/output_format.hpp"

namespace qalamor::cli {
namespace {

class JsonLines final : public OutputFormat {
  public:
    // Ignores the line number and the text. The outcome's JSON form is closed with a newline, so
    // each input line gives exactly one output line.
    void result(std::string& out, std::uint64_t, std::string_view,
                const Outcome& outcome) const override {
        JsonOut json(out);
        append_json(json, outcome);
        json.push_back('\n');
    }

    // The message goes through the string escaper, so a quote or a control character in it still
    // gives one JSON object on one line.
    void fault(std::string& out, std::uint64_t, std::string_view message) const override {
        JsonOut json(out);
        json.append("{\"error\": ");
        append_json_string(json, message);
        json.append("}\n");
    }
};

}  // namespace

std::unique_ptr<OutputFormat> json_lines_format() {
    return std::make_unique<JsonLines>();
}

}  // namespace qalamor::cli
