/*
 * Moves a crate model on and off the opening stage in two coroutines that yield between frames.
 * OpeningSequence slides it in and opens the lid; ClosingSequence starts from wherever the crate
 * then stands, shuts it, sends it away and destroys the object, so it has to run last. Progress
 * grows by frame time times the controller's display speed, read anew each frame, so a tap or skip
 * takes effect in mid-motion. Both sequences also set the shared switch for collision sounds.
 */
#include "progression/loot/loot_crate_visual.h"

#include "engine/animation/animator.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "level/props/voxel_collision_effect.h"
#include "menus/widgets/auto.h"
#include "progression/loot/loot_crate_controller.h"
#include "progression/loot/loot_crate_item.h"

namespace holdvane {

namespace {

void PlayCrateSound(std::string_view id) {
    if (Velmoran::Core::Audio)
        Velmoran::Core::Audio->Play(id);
}

const engine::Quaternion NoRotation(1, 0, 0, 0);

} // namespace

// The interface is not itself a component, so a component lookup by its type is not used; each
// component is cast across to it and the first match wins. The pointer owns nothing and dies with
// the object.
ILootCrateVisual* ILootCrateVisual::Find(const engine::SceneObject& object) {
    for (const auto& component : object.GetComponents<engine::Component>())
        if (auto* visual = dynamic_cast<ILootCrateVisual*>(component.Get()))
            return visual;
    return nullptr;
}

// Animator, controller and state name are all needed; if one is missing, both sequences turn the
// lid by hand.
bool LootCrateVisual::HasClip() const {
    return animation && animation->controller && !animationName.empty();
}

void LootCrateVisual::SetLights(bool on) {
    for (const auto& light : lights)
        if (light)
            light->SetActive(on);
}

void LootCrateVisual::MoveBody(const engine::Vector3& position, const engine::Quaternion& rotation) {
    if (!crate)
        return;
    if (const auto body = crate->Object().GetComponent<engine::Rigidbody>()) {
        body->MovePosition(position);
        body->MoveRotation(rotation);
        return;
    }
    crate->SetPosition(position);
    crate->SetRotation(rotation);
}

void LootCrateVisual::SetLid(float degrees) {
    if (crateTop)
        crateTop->SetLocalRotation(engine::FromEuler(degrees, 0, 0));
}

// The controller is taken by value so that the coroutine's own copy keeps it alive between frames.
engine::Routine LootCrateVisual::OpeningSequence(std::shared_ptr<LootCrateController> controller,
                                                 engine::Ref<engine::Transform> targetPosition) {
    const bool clip = HasClip();
    if (clip) {
        // Speed 0 at time 0 holds the lid at the start of its clip while the crate slides in.
        animation->speed = 0;
        animation->Play(animationName, 0, 0.f);
    }
    SetLights(false);
    const engine::Vector3 target = targetPosition ? targetPosition->Position() : GetTransform().Position();
    const engine::Quaternion targetRotation = targetPosition ? targetPosition->Rotation() : NoRotation;
    const engine::Vector3 start = target + engine::Vector3(SlideDistance, 0, 0);
    Object().SetActive(true);
    MoveBody(start, NoRotation);
    PlayCrateSound("chest_slide");

    // The crate slides in from the side and overshoots a little before it settles.
    for (float p = 0; p < 1;) {
        // At a display speed of 2.5 the slide lasts 0.4 s, at 20 only 0.05 s. The clamp to 1 below
        // keeps a long last frame from running past the end of the curve.
        p += LootCrateItem::TimeDelta() * controller->displaySpeed;
        const float eased = AutoEase::BackOut(std::min(p, 1.f));
        MoveBody(engine::LerpUnclamped(start, target, eased), engine::Lerp(NoRotation, targetRotation, eased));
        co_yield 0.f;
    }

    PlayAudioOnCollision::Enabled = true;
    MoveBody(target, targetRotation);
    PlayCrateSound("chest_open");
    SetLights(true);

    if (clip) {
        animation->speed = 1;
        animation->Play(animationName, 0, 0.f);
        // The lid's own animation sets the pace, whatever the display speed.
        for (float waited = LootCrateItem::TimeDelta(); waited < ClipOpenTime; waited += LootCrateItem::TimeDelta())
            co_yield 0.f;
        co_return;
    }
    // The lid swings open with an elastic overshoot.
    for (float p = 0;;) {
        p += LootCrateItem::TimeDelta() * controller->displaySpeed;
        SetLid(AutoEase::ElasticOut(p) * LidAngle);
        co_yield 0.f;
        if (p >= 1)
            break;
    }
    // The last step can carry p beyond 1, so the exact open angle is set once more.
    SetLid(LidAngle);
}

engine::Routine LootCrateVisual::ClosingSequence(std::shared_ptr<LootCrateController> controller) {
    SetLights(false);
    PlayAudioOnCollision::Enabled = false;

    if (HasClip()) {
        // Speed -1 from normalized time 1 plays the opening clip backwards; the lid is shut when
        // the time reaches 0.
        animation->speed = -1;
        animation->Play(animationName, 0, 1.f);
        while (animation && animation->GetCurrentAnimatorStateInfo().normalizedTime > 0)
            co_yield 0.f;
    } else {
        for (float p = 0; p < 1;) {
            p += LootCrateItem::TimeDelta() * controller->displaySpeed;
            // The opening curve is run backwards: p = 0 gives the full 70 degrees and p = 1 gives
            // 0.
            SetLid(AutoEase::BackOut(1 - std::min(p, 1.f)) * LidAngle);
            co_yield 0.f;
        }
        SetLid(0);
    }

    // Off to the side, turning away as it goes.
    const engine::Vector3 start = crate ? crate->Position() : GetTransform().Position();
    const engine::Quaternion startRotation = crate ? crate->Rotation() : NoRotation;
    const engine::Vector3 target = start + engine::Vector3(ExitDistance, 0, 0);
    const engine::Quaternion targetRotation = engine::FromEuler(0, ExitTurn, 0);
    for (float p = 0;;) {
        p += LootCrateItem::TimeDelta() * controller->displaySpeed;
        // BackIn dips below 0 first, so the crate draws back a little before it leaves.
        const float eased = AutoEase::BackIn(std::min(p, 1.f));
        MoveBody(engine::LerpUnclamped(start, target, eased), engine::Lerp(startRotation, targetRotation, eased));
        co_yield 0.f;
        if (p >= 1)
            break;
    }
    MoveBody(target, targetRotation);
    Object().SetActive(false);
    // This destroys the object that carries this component, so it must stay the last step.
    ResetCrate();
}

void LootCrateVisual::ResetCrate() {
    engine::Destroy(engine::Ref<engine::SceneObject>(Object()));
}

void LootCrateVisual::Describe(engine::TypeBuilder<LootCrateVisual>& type) {
    type.Base<engine::Component>();
    type.Field("crate", &LootCrateVisual::crate);
    type.Field("crateTop", &LootCrateVisual::crateTop);
    type.Field("animation", &LootCrateVisual::animation);
    type.Field("animationName", &LootCrateVisual::animationName);
    type.Field("lights", &LootCrateVisual::lights);
}

} // namespace holdvane
