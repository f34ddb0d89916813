#pragma once

#include "engine/scene/component.h"

namespace holdvane {

/// Turns a car's steering feedback into the integer force of a steering wheel.
class ForceFeedback : public engine::Component {
public:
    int factor = 1000;
    float multiplier = 0.5f;
    float smoothingFactor = 0.5f;
    int clampValue = 20;
    bool invertForceFeedback = false;

    static void Describe(engine::TypeBuilder<ForceFeedback>& type);
};

} // namespace holdvane
