#pragma once

#include "engine/scene/component.h"

namespace holdvane {

/// Marks where on a display car the car's collected chunks are hung while it is not owned.
class GarageModelPosition : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<GarageModelPosition>& type);
};

} // namespace holdvane
