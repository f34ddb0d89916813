#pragma once

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "voxel/objects/attachments/attachment_data.h"

namespace engine {
class SceneObject;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class CarVoxelCollision;
class Wheel;

/// Binds a car's wheel to the voxels of its body around the hub: when they are shot away the wheel pops off and
/// bounces away as a loose wheel, and when the body piece holding it falls off the wheel stops driving until the
/// piece is restored. It takes the car's wheel nearest to it when it starts.
class WheelAttachment : public engine::Component, public IStateAndProgress, public ITransferCallback {
public:
    void StateChanged(bool value) override;
    void OnProgress(float) override {}
    void OnTransfered() override;
    void OnTransferedBack() override;

    int ClosestIndex() const { return closestIndex; }
    engine::Ref<Wheel> BoundWheel() const { return wheel; }

    static void Describe(engine::TypeBuilder<WheelAttachment>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void PopWheel();

    engine::Ref<CarVoxelCollision> carCollision;
    int closestIndex = -1;
    engine::Ref<Wheel> wheel;
    engine::Ref<engine::Transform> wheelTransform;
    engine::Ref<engine::Transform> originalParent;
    engine::Vector3 originalPosition{0};
    engine::Quaternion originalRotation;
    engine::Ref<engine::Transform> collider;
    engine::Ref<engine::SceneObject> detachedVisual;
};

} // namespace holdvane
