#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "voxel/objects/attachments/attachment_data.h"

namespace engine {
class Rigidbody;
class SceneObject;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// A prop that breaks off physically when its voxels are destroyed: a loose copy of its look falls and tumbles in
/// the world while the prop itself hides. When the voxels are restored the copy flies back into place within a
/// second and the prop shows again.
class RigidbodyAttachment : public engine::Component, public IStateAndProgress {
public:
    void StateChanged(bool value) override { SetVisual(!value); }
    void OnProgress(float) override {}

    /// Detached: the loose copy is let go in the world. Attached: it flies back when it was out, else the prop shows.
    void SetVisual(bool detached);
    void StartAnimatedReturn();

    /// The look the loose copy is made of.
    engine::Ref<engine::SceneObject> visual;
    engine::Ref<engine::SceneObject> DetachedVisual() const { return detachedVisual; }

    static void Describe(engine::TypeBuilder<RigidbodyAttachment>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Routine AnimatedReturn();

    engine::Ref<engine::SceneObject> detachedVisual;
    engine::Ref<engine::Rigidbody> detachedRigid;
    engine::Routine animatedReturnInstance;
};

} // namespace holdvane
