#pragma once

#include "engine/core/event.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// The countdown at the start of a match.
class StartLights {
public:
    /// The lights came up: the cars take their own abilities now.
    static inline engine::Event<> Appeared;
    /// The first light came on.
    static inline engine::Event<> OnFirstLight;
    /// The lights went green: the match is on.
    static inline engine::Event<> OnGreenLights;

    /// Raises `Appeared`.
    static void Appear() { Appeared.Raise(); }

    static void Describe(engine::TypeBuilder<StartLights>& type);
};

} // namespace holdvane
