#pragma once

#include "framework/util/smart_property.h"

#include <memory>

namespace holdvane {

/// The game's haptic feedback, switched as a whole by the player's setting "VibrationsEnabled".
class Vibrations {
public:
    /// The stored switch, in the local container, on by default; null before the data service runs.
    static std::shared_ptr<Velmoran::SmartProperty<bool>> EnabledSetting();
    static bool Enabled();
    static void SetEnabled(bool enabled);
    /// The soft tick of a pressed control, while vibrations are on.
    static void Soft();
};

} // namespace holdvane
