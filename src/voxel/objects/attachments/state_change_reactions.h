#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "match/rules/collection_object.h"
#include "voxel/objects/attachments/attachment_data.h"

#include <string>
#include <vector>

namespace engine {
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class ICustomAnimation;

/// Plays animations when its voxels are destroyed or restored: the enable list when they stand, the disable list
/// when they are gone (each turned round with `inverseState`). Without animations for a state it shows or hides
/// its own object instead.
class StateChangeAnimation : public engine::Component, public IStateAndProgress {
public:
    void StateChanged(bool value) override;
    void OnProgress(float) override {}

    bool inverseState = false;
    /// Components that play animations; those that do not are left out.
    std::vector<engine::Ref<engine::Component>> enableAnimations, disableAnimations;

    static void Describe(engine::TypeBuilder<StateChangeAnimation>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    std::vector<ICustomAnimation*> enableList, disableList;
};

/// Credits the local player's car in the match's ledger when its voxels are destroyed or restored: a reward for
/// blowing a target apart, or for mending it.
class StateChangeCollectionReward : public engine::Component, public IStateAndProgress {
public:
    void StateChanged(bool value) override;
    void OnProgress(float) override {}

    bool inverseState = false;
    std::vector<CollectionReward> enableRewards, disableRewards;

    static void Describe(engine::TypeBuilder<StateChangeCollectionReward>& type);

protected:
    void OnDestroy() override;
};

/// Points the HUD's target pointer at the object while its voxels stand (or, turned round, while they are gone).
class StateChangeTargetPointer : public engine::Component, public IStateAndProgress {
public:
    void StateChanged(bool value) override;
    void OnProgress(float) override {}
    /// Shows the pointer when asked and the state calls for it; hides it otherwise.
    void SetPointer(bool enable);
    /// The pointer's name on the HUD.
    std::string PointerId() const;

    bool inverseState = false;
    /// What the pointer aims at; the own object when not set.
    engine::Ref<engine::Transform> overrideTransform;
    bool state = false;

    static void Describe(engine::TypeBuilder<StateChangeTargetPointer>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

/// Remembers where its object sits under its parent, so that an object carried off with a loose piece of voxels
/// goes back to its place when the voxels are restored. `Transfered` tells who listens which way it went.
class TransfarableAttachment : public engine::Component, public ITransferCallback {
public:
    void OnTransfered() override;
    void OnTransferedBack() override;

    engine::Event<bool> Transfered;

    static void Describe(engine::TypeBuilder<TransfarableAttachment>& type);

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Transform> originalParent;
    engine::Vector3 originalPosition{0};
    engine::Quaternion originalRotation;
    engine::Vector3 originalScale{1};
};

} // namespace holdvane
