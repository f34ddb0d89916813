#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Animator;
class SceneObject;
class Transform;
} // namespace engine

namespace holdvane {

class LootCrateController;

/// What a crate's model does on the opening stage: slide in and open, close and leave. The sequences yield once per
/// frame and are stepped by the stage.
class ILootCrateVisual {
public:
    virtual ~ILootCrateVisual() = default;
    /// Slides the crate from the side onto `targetPosition` and opens its lid.
    virtual engine::Routine OpeningSequence(std::shared_ptr<LootCrateController> controller,
                                            engine::Ref<engine::Transform> targetPosition) = 0;
    /// Closes the lid, sends the crate off to the side and disposes of it.
    virtual engine::Routine ClosingSequence(std::shared_ptr<LootCrateController> controller) = 0;
    /// Disposes of the crate's model.
    virtual void ResetCrate() = 0;

    /// The crate visual among the object's components; null when it has none.
    static ILootCrateVisual* Find(const engine::SceneObject& object);
};

/// A crate model with a moving body and a lid. The lid opens by an animator state when one is set, and is turned by
/// hand otherwise; the lights come on while the crate stands open.
class LootCrateVisual : public engine::Component, public ILootCrateVisual {
public:
    static constexpr float LidAngle = 70;       ///< degrees about the right axis, fully open
    static constexpr float SlideDistance = 8;   ///< m to the right of its place, where the crate comes from
    static constexpr float ExitDistance = 20;   ///< m to the right, where the crate leaves to
    static constexpr float ExitTurn = 80;       ///< degrees about the vertical axis as it leaves
    static constexpr float ClipOpenTime = 0.5f; ///< s the stage waits on an animated lid

    engine::Routine OpeningSequence(std::shared_ptr<LootCrateController> controller,
                                    engine::Ref<engine::Transform> targetPosition) override;
    engine::Routine ClosingSequence(std::shared_ptr<LootCrateController> controller) override;
    void ResetCrate() override;

    /// The body that moves; its rigid body, when it has one, is moved through physics.
    engine::Ref<engine::Transform> crate;
    /// The lid, turned about its right axis when there is no animation.
    engine::Ref<engine::Transform> crateTop;
    engine::Ref<engine::Animator> animation;
    std::string animationName;
    std::vector<engine::Ref<engine::SceneObject>> lights;

    static void Describe(engine::TypeBuilder<LootCrateVisual>& type);

private:
    bool HasClip() const;
    void SetLights(bool on);
    void MoveBody(const engine::Vector3& position, const engine::Quaternion& rotation);
    void SetLid(float degrees);
};

} // namespace holdvane
