/*
 * Runs the steps of the match tutorial as components: enabling one starts it, disabling it cleans
 * up. The base step shows its message through TutorialV2, and Finish releases the player. The spin
 * step finishes by watching the car turn, the healing step at the end of a routine. The HUD marker
 * is separate and follows a named element of the current layout each frame.
 */
#include "tutorial/tutorial_v2_steps.h"

#include "combat/bots/remote_car_ai.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/frame/hud_controller.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/performance/device_info.h"
#include "progression/items/player_gameplay_properties.h"
#include "tutorial/tutorial_v2.h"

#include <cmath>

namespace holdvane {

// Steps with a message ----------------------------------------------------------------------------------------

const std::string& TutorialV2Step::Message() const {
    return HUDController::CurrentLayoutIsKeyboard() ? keyboardMessage : otherMessage;
}

void TutorialV2Step::OnEnable() {
    done = false;
    // A desktop has a keyboard for certain, so its legend is what the messages talk about.
    if (!DeviceInfo::IsMobile)
        if (auto* hud = HUDController::Instance())
            hud->SetToKeyboard();
    // The message is chosen only after the switch to the keyboard, since Message goes by the
    // current layout. Without a TutorialV2 the text still appears, but nothing holds the player.
    if (TutorialV2::Instance)
        TutorialV2::Instance->ShowMessage(Message(), confirm, timeOut);
    else
        TutorialV2::SetMessageMain(Message());
}

void TutorialV2Step::OnDisable() {
    // Clears only this step's own text, so a message that another step has already put up stays.
    // Both variants are compared because the layout may have changed since the message was shown.
    if (TutorialV2::MessageMain() == keyboardMessage || TutorialV2::MessageMain() == otherMessage)
        TutorialV2::SetMessageMain({});
}

void TutorialV2Step::Finish() {
    done = true;
    if (TutorialV2::Instance)
        TutorialV2::Instance->Confirm();
}

void TutorialV2Step::Describe(engine::TypeBuilder<TutorialV2Step>& type) {
    type.Base<engine::Component>();
    type.Field("keyboardMessage", &TutorialV2Step::keyboardMessage);
    type.Field("otherMessage", &TutorialV2Step::otherMessage);
    type.Field("confirm", &TutorialV2Step::confirm);
    type.Field("timeOut", &TutorialV2Step::timeOut);
}

void TutorialV2StepStart::Describe(engine::TypeBuilder<TutorialV2StepStart>& type) {
    type.Base<TutorialV2Step>();
}

// Spin ---------------------------------------------------------------------------------------------------------

void TutorialV2StepSpin::OnEnable() {
    TutorialV2Step::OnEnable();
    turned = 0;
    // The first frame with a car then only records its yaw, and no turn is counted from an earlier
    // run.
    hasYaw = false;
}

void TutorialV2StepSpin::OnFrame() {
    if (Done())
        return;
    const auto car = MultiplayerInitVoxel::GetLocalCar();
    if (!car) {
        // A car that comes back may face another way; with the old yaw forgotten, that jump is not
        // counted as turning. The sum so far is kept.
        hasYaw = false;
        return;
    }
    const float yaw = engine::ToEuler(car->GetTransform().Rotation()).y;
    // The difference is taken the short way round, so going from 350 to 10 degrees adds 20, not
    // -340. It is signed: 200 one way and 200 back leave 0.
    if (hasYaw)
        turned += engine::DeltaAngle(lastYaw, yaw);
    lastYaw = yaw;
    hasYaw = true;
    // Turning back undoes turning forth: only a whole circle one way counts.
    if (std::abs(turned) >= spinDegrees)
        Finish();
}

void TutorialV2StepSpin::Describe(engine::TypeBuilder<TutorialV2StepSpin>& type) {
    type.Base<TutorialV2Step>();
    type.Field("spinDegrees", &TutorialV2StepSpin::spinDegrees);
}

// Healing ------------------------------------------------------------------------------------------------------

void TutorialV2StepHealing::OnEnable() {
    TutorialV2Step::OnEnable();
    // The flag pairs each increment with one decrement, even if enabling or disabling is called
    // twice.
    if (!counted) {
        counted = true;
        ++running;
    }
    StartRoutine(Run());
}

void TutorialV2StepHealing::OnDisable() {
    // The routine stops first, so that it cannot boost a car or raise the throttle after the
    // clean-up.
    StopAllRoutines();
    TakeBonusBack();
    // The throttle is shared by the bots, so it is set to 0 only if this step raised it and has
    // not lowered it yet.
    if (throttleSet) {
        RemoteCarAI::Throttle = 0;
        throttleSet = false;
    }
    if (counted) {
        counted = false;
        --running;
    }
    TutorialV2Step::OnDisable();
}

void TutorialV2StepHealing::TakeBonusBack() {
    // Cars are remembered by id and looked up again, so one that has gone meanwhile is simply
    // skipped.
    for (const int id : boostedCars)
        if (PlayerGameplayProperties* properties = MultiplayerInitVoxel::GetCarProperties(id))
            properties->Damage.RemoveModifier(DamageModifierId, PropertyModifierApproach::Additive);
    boostedCars.clear();
}

// Strengthens the bots, drives them at full throttle for RamSeconds, then resets the player's car
// and gives control back. The damage bonus is not taken back here but when the step is disabled.
engine::Routine TutorialV2StepHealing::Run() {
    for (const auto& bot : RemoteCarAI::Remotes) {
        if (!bot)
            continue;
        const auto car = bot->GetComponent<MultiplayerCarControllerVoxel>();
        if (!car)
            continue;
        if (PlayerGameplayProperties* properties = MultiplayerInitVoxel::GetCarProperties(car->myID)) {
            properties->Damage.ApplyModifier(DamageModifierId, PropertyModifierApproach::Additive, BotDamageBonus);
            // Noted only when the modifier was really applied, so that TakeBonusBack removes
            // exactly what was given.
            boostedCars.push_back(car->myID);
        }
    }
    RemoteCarAI::Throttle = 1;
    // Set before the wait, so that disabling the step in the middle of the ramming still lowers
    // the throttle.
    throttleSet = true;
    co_await engine::Seconds(RamSeconds);
    RemoteCarAI::Throttle = 0;
    throttleSet = false;

    // Fetched after the wait, because the car may have changed or gone while the bots were
    // ramming. Without one there is nothing to reset, and the step ends.
    const auto car = MultiplayerInitVoxel::GetLocalCar();
    if (!car) {
        Finish();
        co_return;
    }
    car->ResetToSpawnPoint(true, false, true, {}, {}, true, false);
    // One frame passes before the reset is asked about, so that one which only begins on the next
    // frame is not taken for finished.
    co_await engine::NextFrame();
    // A car that disappears also ends the wait, which would otherwise never finish; hence the test
    // before control is given back.
    co_await engine::Until([car] { return !car || !car->ResetRunning(); });
    if (car)
        car->EnablePlayerControl();
    Finish();
}

void TutorialV2StepHealing::Describe(engine::TypeBuilder<TutorialV2StepHealing>& type) {
    type.Base<TutorialV2Step>();
}

// HUD marker ---------------------------------------------------------------------------------------------------

engine::Ref<engine::Component> TutorialHUDElement::Target() const {
    auto* hud = HUDController::Instance();
    if (!hud || elementName.empty())
        return {};
    // Layout elements of other types are passed over, and the first one with the wanted id is
    // taken.
    for (const auto& element : hud->CurrentLayoutElements())
        if (const auto* placed = dynamic_cast<const HUDElement*>(element.Get()); placed && placed->id == elementName)
            return element;
    return {};
}

void TutorialHUDElement::OnFrame() {
    const auto target = Target();
    const bool show = target && (!keyboardOnly || HUDController::CurrentLayoutIsKeyboard());
    // Moved before the children are switched on, so that the marker does not appear at its old
    // place first.
    if (show)
        GetTransform().SetPosition(target->GetTransform().Position());
    if (show == shown)
        return;
    shown = show;
    // Only the children are switched. The marker's own object stays active, so that OnFrame keeps
    // running and can show them again when the target returns.
    for (const auto& child : GetTransform().Children())
        if (child)
            child->Object().SetActive(show);
}

void TutorialHUDElement::Describe(engine::TypeBuilder<TutorialHUDElement>& type) {
    type.Base<engine::Component>();
    type.Field("elementName", &TutorialHUDElement::elementName);
    type.Field("keyboardOnly", &TutorialHUDElement::keyboardOnly);
}

} // namespace holdvane
