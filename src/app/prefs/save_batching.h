#pragma once

#include "engine/scene/component.h"

#include <string_view>

namespace holdvane {

/// An immediate save of the local container for buttons, at most once every 5 s of game time counted from the
/// start, so that a burst of presses writes once.
class SaveBatching : public engine::Component {
public:
    static constexpr std::string_view Container = "Local";
    static constexpr float MinimumInterval = 5; ///< s of game time

    void SaveAllImmediately();

    static void Describe(engine::TypeBuilder<SaveBatching>& type);

private:
    float lastSave = 0; ///< s of game time since the start
};

} // namespace holdvane
