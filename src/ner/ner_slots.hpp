// The recognizer's per-token working record and entity numbering. Every rule pass
// decides on slots only: labelling sets label, confidence and group together,
// clearing resets all three, and a pass that accepts an entity advances the shared
// group counter (a pass that gives one up leaves the counter as it was).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qalamor {

// The nineteen entity types. Labels held in slots and results always view one of
// these constants, so they cost no allocation and stay valid for the process.
namespace ner_label {

// Copied from the semantic tags of the token analysis.
inline constexpr std::string_view kTime = "TIME";
inline constexpr std::string_view kDate = "DATE";
inline constexpr std::string_view kMoney = "MONEY";
inline constexpr std::string_view kPhone = "PHONE";
inline constexpr std::string_view kEmail = "EMAIL";
inline constexpr std::string_view kMeasure = "MEASURE";
inline constexpr std::string_view kDecimal = "DECIMAL";
inline constexpr std::string_view kOrdinal = "ORDINAL";
inline constexpr std::string_view kPercent = "PERCENT";
inline constexpr std::string_view kAddress = "ADDRESS";
inline constexpr std::string_view kCardinal = "CARDINAL";
inline constexpr std::string_view kFraction = "FRACTION";
inline constexpr std::string_view kUrl = "URL";
// Given by the rule passes.
inline constexpr std::string_view kPerson = "PERSON";
inline constexpr std::string_view kLoc = "LOC";
inline constexpr std::string_view kOrg = "ORG";
inline constexpr std::string_view kFacility = "FACILITY";
inline constexpr std::string_view kEvent = "EVENT";
inline constexpr std::string_view kMisc = "MISC";

// The semantic tags that become one-token entities; any other tag ("PUNCT") is ignored.
inline constexpr std::array<std::string_view, 13> copied_semantic = {
    kTime,    kDate,    kMoney,   kPhone,    kEmail,    kMeasure, kDecimal,
    kOrdinal, kPercent, kAddress, kCardinal, kFraction, kUrl};

inline constexpr std::array<std::string_view, 19> all = {
    kTime,    kDate,    kMoney,    kPhone,    kEmail,    kMeasure, kDecimal,
    kOrdinal, kPercent, kAddress,  kCardinal, kFraction, kUrl,     kPerson,
    kLoc,     kOrg,     kFacility, kEvent,    kMisc};

}  // namespace ner_label

struct NerSlot {
    std::optional<std::string_view> label;  // one of ner_label::all, absent when unlabelled
    double confidence = 0.0;
    std::int32_t group = -1;
};

inline bool is_unlabelled(const NerSlot& slot) noexcept {
    return !slot.label.has_value();
}

// Byte-wise comparison of the slot's label; false for an unlabelled slot.
inline bool has_label(const NerSlot& slot, std::string_view label) noexcept {
    return slot.label && *slot.label == label;
}

inline void label_slot(NerSlot& slot, std::string_view label, double confidence,
                       std::int32_t group) noexcept {
    slot.label = label;
    slot.confidence = confidence;
    slot.group = group;
}

inline void clear_slot(NerSlot& slot) noexcept {
    slot = NerSlot{};
}

}  // namespace qalamor
