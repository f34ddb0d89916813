#pragma once

#include "engine/core/event.h"

namespace holdvane {

/// The settings screen. Its sound players follow the effects volume through `SFXChanged`.
class SettingsWindow {
public:
    /// After the player changed the effects volume or toggled the effects mute.
    static inline engine::Event<> SFXChanged;
};

} // namespace holdvane
