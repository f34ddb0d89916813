#pragma once

#include "engine/scene/component.h"

#include <cstdint>

namespace holdvane {

/// Where around a car a camera stands or looks; flags, so that a sensor can serve several.
enum class RelativeCameraPosition : std::int32_t {
    Back = 1,
    Front = 2,
    Right = 4,
    Left = 8,
    Center = 16,
    Free = 32,
    Bonnet = 64,
};

/// A marker on a car that cameras aim at or stand by; the `Center` one is what the match camera follows.
class CarProximitySensor : public engine::Component {
public:
    RelativeCameraPosition relativePosition = RelativeCameraPosition::Center;

    static void Describe(engine::TypeBuilder<CarProximitySensor>& type);
};

} // namespace holdvane
