#pragma once

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/scene/component.h"

#include <cstdint>

namespace engine {
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// The model of one wheel of a car shown for another peer: it follows its source wheel and turns as the car's
/// steering and spin say.
class WheelVisual : public engine::Component {
public:
    /// Takes the source wheel's position, when there is one.
    void FollowSourceWheel();
    /// Follows the source, then turns a fifth of the way toward `frontRotation` (a front wheel) or `rearRotation`.
    void Render(const engine::Quaternion& frontRotation, const engine::Quaternion& rearRotation);
    /// Spins by `diff` thousandths of a degree about the axle and, for a front wheel, steers to `steer` degrees. A
    /// wheel whose right axis would point against the one it was made with is turned about its up axis.
    void Render(std::int16_t diff, std::int16_t steer);

    /// A front wheel steers.
    bool isFront = false;
    /// The local rotation the model was made with.
    engine::Quaternion origin{1, 0, 0, 0};
    engine::Ref<engine::Transform> sourceWheel;
    float wheelRadius = 0.35f; ///< m, for the editor's marker only
    bool useEulerRepresentation = true;

    static void Describe(engine::TypeBuilder<WheelVisual>& type);

protected:
    void OnCreate() override;
};

} // namespace holdvane
