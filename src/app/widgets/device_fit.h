#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// Keeps its object for one size class of screen: active on HD screens exactly when `enabledInHD`.
class EnableObjectForDevice : public engine::Component {
public:
    bool enabledInHD = false;

    static void Describe(engine::TypeBuilder<EnableObjectForDevice>& type);

private:
    void OnStart() override;
};

/// Moves its object once, when created, on screens smaller than the big class.
class MoveObjectOnDevice : public engine::Component {
public:
    engine::Vector3 positionChangeVector{}; ///< world units

    static void Describe(engine::TypeBuilder<MoveObjectOnDevice>& type);

private:
    void OnCreate() override;
};

/// Enlarges its object once, when created, on screens smaller than the big class, so that touch targets keep their
/// size on a small phone. Depth is set to 1, not scaled.
class ScaleObjectToDevice : public engine::Component {
public:
    float newScale = 1.6f;
    /// The local scale at creation.
    engine::Vector3 originalScale{1, 1, 1};

    static void Describe(engine::TypeBuilder<ScaleObjectToDevice>& type);

private:
    void OnCreate() override;
};

} // namespace holdvane
