/*
 * Feeds the car's driving axes from on-screen controls that register themselves by name, or from
 * remote values that game code sets. A control registers when it is created and again when it is
 * enabled; a new registration clears the cached axis references, and the next read looks them up
 * again. The single instance also listens for each new game manager, so that a level load can hold
 * input back for a while and a vehicle load can pass the steering settings and the stored
 * sensitivity to the car.
 */
#include "ui/input/player_input.h"

#include "data/service/data_service_interface.h"
#include "data/service/stored_property.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "match/game_manager.h"
#include "match/vehicle_settings_manager.h"
#include "ui/input/input_controll.h"
#include "vehicle/vehicle.h"

namespace Velmoran {

// Switching off also calls InputUp, so a press in progress ends with it. Switching on starts no
// press.
void InputControll::SetInputEnabled(bool enabled) {
    inputEnabled = enabled;
    if (!enabled)
        InputUp();
}

void InputControll::OnCreate() {
    // The name has to be settled before registration, because it becomes the key under which axes
    // find the control.
    if (name.empty())
        name = Object().Name();
    PlayerInput::Instance().RegisterControll(*this);
}

// Of several controls that share a name, the one enabled last takes the axis over. For a control
// that already holds its name this call changes nothing.
void InputControll::OnEnable() {
    PlayerInput::Instance().RegisterControll(*this);
}

void InputControll::Describe(engine::TypeBuilder<InputControll>& type) {
    type.Base<engine::Component>();
    type.Field("name", &InputControll::name);
    type.Field("inputEnabled", &InputControll::inputEnabled);
    type.Command("SetInputEnabled", &InputControll::SetInputEnabled);
    type.Command("InputDown", &InputControll::InputDown);
    type.Command("InputUp", &InputControll::InputUp);
    type.Command("InputVector", &InputControll::InputVector);
}

PlayerInput& PlayerInput::Instance() {
    if (!instance) {
        // The instance is stored before Initialize runs, so a nested call to Instance() finds it
        // instead of making another. The subscription covers managers set up later, and Initialize
        // covers one that already exists.
        instance.reset(new PlayerInput());
        holdvane::GameManager::InstanceInit.Add(instance.get(), &PlayerInput::OnGameManagerSetUp);
        instance->Initialize();
    }
    return *instance;
}

PlayerInput::PlayerInput()
    : reverseSteering(std::make_shared<SmartProperty<bool>>(false)),
      steeringSensitivity(std::make_shared<SmartProperty<float>>(0.8f)) {}

// The subscription holds a plain pointer to the instance, so it is removed before the instance is
// destroyed. The next call to Instance() builds a fresh one.
void PlayerInput::Reset() {
    if (instance)
        holdvane::GameManager::InstanceInit.RemoveAll(instance.get());
    instance.reset();
}

// Runs at creation and again for each game manager that is set up, so it has to be repeatable. A
// stored property that comes back null leaves the present one in place, which keeps both property
// pointers valid for the accessors that dereference them.
void PlayerInput::Initialize() {
    // Multi-touch is always on in the engine's touch screen, so there is nothing to switch here.
    if (auto stored = CloudProperty<bool>("invertCamera", false))
        reverseSteering = std::move(stored);
    if (auto stored = CloudProperty<float>("carSensitivitySteering", 0.8f))
        steeringSensitivity = std::move(stored);
    const engine::Ref<holdvane::GameManager> match = holdvane::GameManager::Instance();
    if (!match)
        return;
    // Removing first keeps a single handler per event when the same manager is seen twice.
    match->LevelLoaded.RemoveAll(this);
    match->VehicleLoaded.RemoveAll(this);
    match->LevelLoaded.Add(this, &PlayerInput::OnLevelLoaded);
    match->VehicleLoaded.Add(this, &PlayerInput::OnVehicleLoaded);
}

// The argument is ignored and Initialize asks GameManager::Instance() instead, so that has to
// return the manager by the time this event is raised.
void PlayerInput::OnGameManagerSetUp(holdvane::GameManager&) {
    Initialize();
}

// Static, and it looks the instance up again after the wait, so a Reset during the countdown
// leaves it nothing to touch. With a timeout of 1.5 and frames of 0.5 s it goes 1.0, 0.5, 0 and
// enables after the third frame.
engine::Routine PlayerInput::EnableAfterTimeout(float timeout) {
    while (timeout > 0) {
        co_await engine::NextFrame();
        timeout -= engine::Time::Delta();
    }
    if (instance)
        instance->isEnabled = true;
}

void PlayerInput::OnLevelLoaded() {
    isEnabled = false;
    if (Core::EngineHost) {
        // A countdown left from an earlier load is stopped first; otherwise it would enable input
        // before the new level's full wait is over.
        Core::EngineHost->StopRoutine(timeoutRoutine);
        timeoutRoutine = Core::EngineHost->StartRoutine(EnableAfterTimeout(inputTimeout));
    }
}

void PlayerInput::OnVehicleLoaded() {
    ApplySteeringSettings(holdvane::VehicleSettingsManager::Instance().CurrentVehicleSettings.SteeringSettings);
}

// A deviation of 0 counts as unset and is replaced by 0.5 in the caller's own settings object. The
// span is taken from the car's sensitivity before the last call hands the car the driver's stored
// value, so that order matters.
void PlayerInput::ApplySteeringSettings(holdvane::VehicleSteeringSettings& settings) {
    if (settings.SteerTimeDeviation == 0)
        settings.SteerTimeDeviation = 0.5f;
    const engine::Ref<holdvane::GameManager> match = holdvane::GameManager::Instance();
    const engine::Ref<holdvane::Vehicle> vehicle = match ? match->Vehicle() : engine::Ref<holdvane::Vehicle>();
    if (vehicle) {
        const float sensitivity = vehicle->SteeringSensitivity();
        // A sensitivity of 0.8 with a deviation of 0.5 gives a span from 0.4 to 1.2. Without a car
        // the previous span stays.
        minSteerSensitivity = sensitivity * (1 - settings.SteerTimeDeviation);
        maxSteerSensitivity = sensitivity * (1 + settings.SteerTimeDeviation);
    }
    SetManualReverse(settings.ManualReverse);
    OnInputSettingsLoaded();
    OnSteeringSensitivityChange(steeringSensitivity->Value());
}

// Changes the car alone; the stored property is not written here.
void PlayerInput::OnSteeringSensitivityChange(float value) {
    const engine::Ref<holdvane::GameManager> match = holdvane::GameManager::Instance();
    if (match && match->Vehicle())
        match->Vehicle()->SetSteeringSensitivity(value);
}

bool PlayerInput::ManualReverse() const {
    const engine::Ref<holdvane::GameManager> match = holdvane::GameManager::Instance();
    return match && match->Vehicle() && match->Vehicle()->ManualReverse();
}

void PlayerInput::SetManualReverse(bool value) {
    const engine::Ref<holdvane::GameManager> match = holdvane::GameManager::Instance();
    if (match && match->Vehicle())
        match->Vehicle()->SetManualReverse(value);
}

// The early return matters because creation and enabling both come here: without it, each repeat
// would drop every cached axis. The key is the name at this moment, so renaming a control later
// leaves its old entry in the map.
void PlayerInput::RegisterControll(InputControll& controll) {
    const auto found = controlls.find(controll.name);
    if (found != controlls.end() && found->second.Get() == &controll)
        return;
    controlls.insert_or_assign(controll.name, engine::Ref<InputControll>(controll));
    ResetDefinedControls();
}

void PlayerInput::ResetDefinedControls() {
    throttle = brakes = handBrake = steer = tailRotor = cyclicUpDown = cyclicLeftRight = {};
}

// The first argument is the axis's own cache member, filled here. While nothing is found it stays
// empty, so the map is searched again on each call.
engine::Ref<InputControll> PlayerInput::Resolve(engine::Ref<InputControll>& resolved, std::string_view axisName) {
    if (!resolved) {
        // A destroyed control stays registered under its name and reads as absent.
        const auto found = controlls.find(std::string(axisName));
        resolved = found == controlls.end() ? engine::Ref<InputControll>() : found->second;
    }
    return resolved;
}

float PlayerInput::ValueOf(const engine::Ref<InputControll>& controll) {
    return controll ? controll->Value() : 0.f;
}

// A control that is already resolved wins over the remote value, but under UseRemote this method
// does not look one up. With remoteSteer at 0.7 and no control resolved, Steer() gives 0.7; once
// SteerControll() has resolved a control whose value is 0.2, it gives 0.2 until the next new
// registration clears the cache.
float PlayerInput::FullRule(engine::Ref<InputControll>& resolved, std::string_view axisName, float remote) {
    if (resolved)
        return resolved->Value();
    if (UseRemote)
        return remote;
    return ValueOf(Resolve(resolved, axisName));
}

// Here UseRemote is tested first, so a resolved control has no say while it is set.
float PlayerInput::RemoteFirstRule(engine::Ref<InputControll>& resolved, std::string_view axisName, float remote) {
    if (UseRemote)
        return remote;
    return ValueOf(Resolve(resolved, axisName));
}

float PlayerInput::Steer() {
    return FullRule(steer, SteerName, remoteSteer);
}
float PlayerInput::Throttle() {
    return FullRule(throttle, ThrottleName, remoteThrottle);
}
float PlayerInput::Brakes() {
    return FullRule(brakes, BrakesName, remoteBrakes);
}
float PlayerInput::HandBrake() {
    return FullRule(handBrake, HandBrakeName, remoteHandBrake);
}
float PlayerInput::TailRotor() {
    return RemoteFirstRule(tailRotor, TailRotorName, remoteTailRotor);
}
float PlayerInput::CyclicUpDown() {
    return RemoteFirstRule(cyclicUpDown, CyclicUpDownName, remoteCyclicUpDown);
}
float PlayerInput::CyclicLeftRight() {
    return RemoteFirstRule(cyclicLeftRight, CyclicLeftRightName, remoteCyclicLeftRight);
}

} // namespace Velmoran
