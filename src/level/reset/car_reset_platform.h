#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace engine {
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// The platform shown under a car when it is put back at a spawn point. Hidden until a reset, and again a while
/// after it.
class CarResetPlatform : public engine::Component {
public:
    /// Moves the platform to the spawn point, scales its visual to `carSize` and shows it for `showTime`.
    void SetForReset(const engine::Transform& spawnPoint, const engine::Vector3& carSize);

    /// The owning car's view id; -1 until assigned.
    int viewID = -1;
    engine::Ref<engine::Transform> myCar;
    /// The part scaled to the car; the object itself when not set.
    engine::Ref<engine::Transform> platformVisual;
    float showTime = 1.5f; ///< s

    static void Describe(engine::TypeBuilder<CarResetPlatform>& type);

protected:
    void OnStart() override;

private:
    engine::Routine HideAfterDelay();

    engine::Routine hide;
};

} // namespace holdvane
