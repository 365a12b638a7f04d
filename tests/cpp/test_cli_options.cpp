// The tool's command line against the table of functions: the help names
// what the table names, and every switch of run_ner's configuration reaches
// its own field.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/functions.hpp"
#include "cli/running/options.hpp"
#include "results/fields.hpp"

namespace {

using namespace qalamor;

// Any parse failure is reported as a test failure. std::get then throws on the error alternative,
// so a failed parse never yields made-up options.
cli::Options parsed(std::vector<std::string_view> args) {
    auto result = cli::parse_options(args);
    EXPECT_TRUE(std::holds_alternative<cli::Options>(result));
    return std::get<cli::Options>(result);
}

TEST(CommandHelp, NamesEverySwitchAndEverySelectableKey) {
    // Every switch name must appear in run_ner's help, and every token field name in analyze's
    // help, so a switch or field added to the tables without help text fails here.
    const std::string ner = cli::command_help(api::Function::run_ner, 2);
    for (const api::NerSwitch& item : api::kNerSwitches) {
        EXPECT_NE(ner.find(item.name), std::string::npos) << item.name;
    }
    const std::string analyze = cli::command_help(api::Function::analyze, 2);
    for (const auto& field : kTokenFieldNames) {
        EXPECT_NE(analyze.find(field.name), std::string::npos) << field.name;
    }
}

TEST(CommandLine, EachSwitchSetsItsOwnField) {
    for (const api::NerSwitch& item : api::kNerSwitches) {
        // Only this switch is set to true in the JSON; every switch's field is then read through
        // its member pointer. A field shared by two switches, or one that stays true when not set,
        // fails here and names both switches.
        const std::string json = "{\"" + std::string(item.name) + "\": true}";
        const cli::Options options = parsed({"run_ner", "--config", json});
        for (const api::NerSwitch& other : api::kNerSwitches) {
            EXPECT_EQ(options.settings.config.*other.field, other.name == item.name)
                << item.name << " set " << other.name;
        }
    }
}

TEST(CommandLine, FunctionOptionsOnlyForTheFunctionsThatTakeThem) {
    // Each function is paired with each parameter that has a command-line option. Parsing must
    // succeed exactly when the function takes that parameter, so a foreign option is refused and
    // an owned one is accepted.
    for (const api::FunctionInfo& function : api::kFunctions) {
        for (const api::ParameterInfo& parameter : api::kParameters) {
            if (parameter.option.empty()) continue;
            // A valid value of each: misspelt ones are refused by every command.
            const std::string value = parameter.parameter == api::Parameter::config   ? "{}"
                                      : parameter.parameter == api::Parameter::mode   ? "ner"
                                      : parameter.parameter == api::Parameter::fields ? "token"
                                                                                      : "PERSON";
            auto result = cli::parse_options(
                std::vector<std::string_view>{function.name, parameter.option, value});
            // The value is valid for its parameter, so a refusal here can come only from the
            // function not taking the option.
            EXPECT_EQ(std::holds_alternative<cli::Options>(result),
                      function.takes(parameter.parameter))
                << function.name << " " << parameter.option;
        }
    }
}

}  // namespace
