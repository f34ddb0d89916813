/*
 * Holds components that react when an attachment's voxels go or come back. Three of them answer
 * StateChanged, each with its own `inverseState`: one plays animations or toggles its object, one
 * credits rewards, one adds or removes a HUD target. The fourth records its place under its parent
 * when enabled and returns there when transferred back. Each raises its destroy event from
 * OnDestroy.
 */
#include "voxel/objects/attachments/state_change_reactions.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/panels/target_pointer.h"
#include "match/collections_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/effects/custom_animation.h"

#include <fmt/format.h>

#include <cstdint>

namespace holdvane {

namespace {

// Keeps the order of the input and drops empty references and components that are not animations.
// The pointers returned own nothing.
std::vector<ICustomAnimation*> Animations(const std::vector<engine::Ref<engine::Component>>& components) {
    std::vector<ICustomAnimation*> found;
    for (const auto& component : components)
        if (auto* animation = component ? dynamic_cast<ICustomAnimation*>(component.Get()) : nullptr)
            found.push_back(animation);
    return found;
}

} // namespace

// Animations.

void StateChangeAnimation::OnCreate() {
    // Resolved once, so later edits to the component lists do not reach the lists that are played.
    enableList = Animations(enableAnimations);
    disableList = Animations(disableAnimations);
}

void StateChangeAnimation::StateChanged(bool value) {
    // With `inverseState` set, a value of false becomes true: the disable list stops and the
    // enable list plays.
    const bool effective = inverseState ? !value : value;
    const std::vector<ICustomAnimation*>& stopping = effective ? disableList : enableList;
    const std::vector<ICustomAnimation*>& playing = effective ? enableList : disableList;
    for (ICustomAnimation* animation : stopping)
        animation->Stop();
    // Tested on the filtered list, so a list holding only components that cannot animate counts as
    // empty too.
    if (playing.empty()) {
        Object().SetActive(effective);
        return;
    }
    for (ICustomAnimation* animation : playing)
        animation->Play();
}

void StateChangeAnimation::OnDestroy() {
    OnDestroyCallback.Raise(*this);
}

void StateChangeAnimation::Describe(engine::TypeBuilder<StateChangeAnimation>& type) {
    type.Base<engine::Component>();
    type.Field("inverseState", &StateChangeAnimation::inverseState);
    type.Field("enableAnimations", &StateChangeAnimation::enableAnimations);
    type.Field("disableAnimations", &StateChangeAnimation::disableAnimations);
}

// Rewards.

void StateChangeCollectionReward::StateChanged(bool value) {
    const bool effective = inverseState ? !value : value;
    const engine::Ref<CollectionsManager> ledger = CollectionsManager::Instance();
    // Without a ledger the reward is dropped, not kept for later.
    if (!ledger)
        return;
    // Nothing remembers what was credited before: each call credits the whole chosen list, at this
    // object's position.
    for (const CollectionReward& reward : effective ? enableRewards : disableRewards)
        ledger->NewCollect(MultiplayerInitVoxel::GetLocalCarViewID(), GetTransform().Position(), reward.collectionID,
                           static_cast<float>(reward.collectionAmount), true, false);
}

void StateChangeCollectionReward::OnDestroy() {
    OnDestroyCallback.Raise(*this);
}

void StateChangeCollectionReward::Describe(engine::TypeBuilder<StateChangeCollectionReward>& type) {
    type.Base<engine::Component>();
    type.Field("inverseState", &StateChangeCollectionReward::inverseState);
    type.Field("enableRewards", &StateChangeCollectionReward::enableRewards);
    type.Field("disableRewards", &StateChangeCollectionReward::disableRewards);
}

// Target pointer.

std::string StateChangeTargetPointer::PointerId() const {
    // The object's address gives a name that no other live pointer component shares and that stays
    // the same between calls, so a removal names the very target that was added.
    return fmt::format("SCTP{}", reinterpret_cast<std::uintptr_t>(this));
}

// The state is stored even while the component is disabled; OnEnable then shows the pointer from
// it.
void StateChangeTargetPointer::StateChanged(bool value) {
    state = value;
    SetPointer(Enabled());
}

void StateChangeTargetPointer::SetPointer(bool enable) {
    const engine::Ref<TargetPointer> pointer = TargetPointer::Instance();
    if (!pointer)
        return;
    // The inequality acts as an exclusive or. Standing voxels (true) with `inverseState` false
    // show the pointer, as do destroyed voxels (false) with it true; equal values remove it.
    if (enable && inverseState != state)
        pointer->NewDynamicTarget(PointerId(), overrideTransform, engine::Color(0, 0, 0, 0), false);
    else
        pointer->RemoveDynamicTarget(PointerId());
}

void StateChangeTargetPointer::OnEnable() {
    // Must be filled before SetPointer, which hands it on as the target to aim at.
    if (!overrideTransform)
        overrideTransform = engine::Ref<engine::Transform>(&GetTransform());
    SetPointer(true);
}

void StateChangeTargetPointer::OnDisable() {
    SetPointer(false);
}

void StateChangeTargetPointer::OnDestroy() {
    OnDestroyCallback.Raise(*this);
}

void StateChangeTargetPointer::Describe(engine::TypeBuilder<StateChangeTargetPointer>& type) {
    type.Base<engine::Component>();
    type.Field("inverseState", &StateChangeTargetPointer::inverseState);
    type.Field("overrideTransform", &StateChangeTargetPointer::overrideTransform);
    type.Field("state", &StateChangeTargetPointer::state);
}

// Carried away and back.

void TransfarableAttachment::OnEnable() {
    // Once a parent is recorded, later enables leave the stored place alone, so enabling the
    // object while it is carried elsewhere does not overwrite its home. An object without a parent
    // is recorded again at each enable.
    if (originalParent)
        return;
    engine::Transform& own = GetTransform();
    originalParent = own.Parent();
    originalPosition = own.LocalPosition();
    originalRotation = own.LocalRotation();
    originalScale = own.LocalScale();
}

void TransfarableAttachment::OnTransfered() {
    Transfered.Raise(true);
}

void TransfarableAttachment::OnTransferedBack() {
    engine::Transform& own = GetTransform();
    // The stored position, rotation and scale are relative to the original parent, so they are
    // applied once it is back in place. The event comes last, so listeners find the object already
    // home.
    own.SetParent(originalParent, engine::Keep::LocalPose);
    own.SetLocalPosition(originalPosition);
    own.SetLocalRotation(originalRotation);
    own.SetLocalScale(originalScale);
    Transfered.Raise(false);
}

void TransfarableAttachment::OnDestroy() {
    OnDestroyCallback2.Raise(*this);
}

void TransfarableAttachment::Describe(engine::TypeBuilder<TransfarableAttachment>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
