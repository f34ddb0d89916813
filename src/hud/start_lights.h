#pragma once

#include "engine/core/event.h"

namespace holdvane {

/// The countdown at the start of a match.
class StartLights {
public:
    /// The first light came on.
    static inline engine::Event<> OnFirstLight;
    /// The lights went green: the match is on.
    static inline engine::Event<> OnGreenLights;
};

} // namespace holdvane
