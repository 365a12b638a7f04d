// The recognizer's per-token working record and entity numbering. Every rule pass
// decides on slots only: labelling sets label, confidence and group together,
// clearing resets all three, and a pass that accepts an entity advances the shared
// group counter (a pass that gives one up leaves the counter as it was).
#pragma once

#include <cstdint>
#include <optional>

#include "ner/entity_type.hpp"

namespace qalamor {

struct NerSlot {
    std::optional<EntityType> label;  // absent when unlabelled
    double confidence = 0.0;
    std::int32_t group = -1;
};

inline bool is_unlabelled(const NerSlot& slot) noexcept {
    return !slot.label.has_value();
}

// False for an unlabelled slot.
inline bool has_label(const NerSlot& slot, EntityType label) noexcept {
    return slot.label && *slot.label == label;
}

inline void label_slot(NerSlot& slot, EntityType label, double confidence,
                       std::int32_t group) noexcept {
    slot.label = label;
    slot.confidence = confidence;
    slot.group = group;
}

inline void clear_slot(NerSlot& slot) noexcept {
    slot = NerSlot{};
}

}  // namespace qalamor
