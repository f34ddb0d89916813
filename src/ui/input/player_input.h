#pragma once

#include "engine/core/event.h"
#include "engine/core/ordered_map.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "framework/util/smart_property.h"

#include <any>
#include <string>
#include <vector>

namespace holdvane {
class GameManager;
struct VehicleSteeringSettings;
} // namespace holdvane

namespace Velmoran {

class InputControll;

/// Announced driving actions, as opposed to the axes that are read.
enum class InputActions : std::int32_t { GearUp = 0, GearDown = 1, Handbrake = 2, Engine = 3 };

/// Where the player's car reads its driving: steering, throttle, brakes and hand brake, each from the control that
/// last registered under the axis's name, or from values that game code writes. It also keeps the driver's stored
/// steering sensitivity and camera inversion, and applies the car's steering settings when a match loads it.
class PlayerInput : public engine::Tracked {
public:
    static constexpr std::string_view SteerName = "Steer";
    static constexpr std::string_view ThrottleName = "Throttle";
    static constexpr std::string_view BrakesName = "Brakes";
    static constexpr std::string_view HandBrakeName = "HandBrake";
    static constexpr std::string_view TailRotorName = "TailRotor";
    static constexpr std::string_view CyclicUpDownName = "CyclicUpDown";
    static constexpr std::string_view CyclicLeftRightName = "CyclicLeftRight";

    /// Made on first use, and kept for the whole run.
    static PlayerInput& Instance();

    // The axes. Reading gives the resolved control's value, or the remote value while `UseRemote` and nothing is
    // resolved, else the control registered under the axis's name, else 0. Writing sets the remote value only.
    float Steer();
    float Throttle();
    float Brakes();
    float HandBrake();
    /// These three give the remote value while `UseRemote`, whatever is resolved.
    float TailRotor();
    float CyclicUpDown();
    float CyclicLeftRight();
    void SetSteer(float value) { remoteSteer = value; }
    void SetThrottle(float value) { remoteThrottle = value; }
    void SetBrakes(float value) { remoteBrakes = value; }
    void SetHandBrake(float value) { remoteHandBrake = value; }
    void SetTailRotor(float value) { remoteTailRotor = value; }
    void SetCyclicUpDown(float value) { remoteCyclicUpDown = value; }
    void SetCyclicLeftRight(float value) { remoteCyclicLeftRight = value; }

    /// The control that feeds an axis, looked up by name when none is resolved; null when there is none.
    engine::Ref<InputControll> SteerControll() { return Resolve(steer, SteerName); }
    engine::Ref<InputControll> ThrottleControll() { return Resolve(throttle, ThrottleName); }
    engine::Ref<InputControll> BrakesControll() { return Resolve(brakes, BrakesName); }
    engine::Ref<InputControll> HandBrakeControll() { return Resolve(handBrake, HandBrakeName); }
    engine::Ref<InputControll> TailRotorControll() { return Resolve(tailRotor, TailRotorName); }
    engine::Ref<InputControll> CyclicUpDownControll() { return Resolve(cyclicUpDown, CyclicUpDownName); }
    engine::Ref<InputControll> CyclicLeftRightControll() { return Resolve(cyclicLeftRight, CyclicLeftRightName); }
    /// The resolved control's value, or 0.
    float GetDeviceSteerInput() { return ValueOf(SteerControll()); }
    float GetDeviceThrottleInput() { return ValueOf(ThrottleControll()); }
    float GetDeviceBrakesInput() { return ValueOf(BrakesControll()); }
    float GetDeviceHandBrakeInput() { return ValueOf(HandBrakeControll()); }
    float GetDeviceTailRotorInput() { return ValueOf(TailRotorControll()); }
    float GetDeviceCyclicUpDownInput() { return ValueOf(CyclicUpDownControll()); }
    float GetDeviceCyclicLeftRightInput() { return ValueOf(CyclicLeftRightControll()); }

    /// Makes the control the one of its name, unless it already is; then every axis looks its control up again.
    void RegisterControll(InputControll& controll);
    void ResetDefinedControls();

    void GearUp() { OnActionInputRegistered(InputActions::GearUp, {}); }
    void GearDown() { OnActionInputRegistered(InputActions::GearDown, {}); }
    void OnActionInputRegistered(InputActions action, const std::vector<std::any>& arguments) {
        ActionInputRegistered.Raise(action, arguments);
    }
    void OnSteerInputRegistered(float value) { SteerInputRegistered.Raise(value); }
    void OnInputSettingsLoaded() { InputSettingsLoaded.Raise(); }

    /// The manual-reverse switch of the running match's car; false without one.
    bool ManualReverse() const;
    void SetManualReverse(bool value);
    /// Applies a car's steering settings to the running match's car and to the sensitivity span.
    void ApplySteeringSettings(holdvane::VehicleSteeringSettings& settings);
    /// Gives the running match's car this steering sensitivity; nothing outside a match.
    void OnSteeringSensitivityChange(float value);

    bool UseRemote = false;
    /// False for `inputTimeout` seconds of frame time after each level load.
    bool IsEnabled() const { return isEnabled; }
    /// The stored "invertCamera": the free camera mirrors its horizontal drag with it.
    SmartProperty<bool>& ReverseSteering() { return *reverseSteering; }
    /// The stored "carSensitivitySteering".
    SmartProperty<float>& SteeringSensitivity() { return *steeringSensitivity; }

    engine::Event<InputActions, const std::vector<std::any>&> ActionInputRegistered;
    engine::Event<float> SteerInputRegistered;
    engine::Event<> InputSettingsLoaded;

    float inputTimeout = 1.5f; ///< s

    /// The span of steering sensitivity of the current car.
    static inline float minSteerSensitivity = 0.35f;
    static inline float maxSteerSensitivity = 1.25f;

    /// Forgets the mapper, for a process that starts the game again from nothing.
    static void Reset();

private:
    PlayerInput();
    void Initialize();
    void OnGameManagerSetUp(holdvane::GameManager& manager);
    void OnLevelLoaded();
    void OnVehicleLoaded();
    engine::Ref<InputControll> Resolve(engine::Ref<InputControll>& resolved, std::string_view axisName);
    float FullRule(engine::Ref<InputControll>& resolved, std::string_view axisName, float remote);
    float RemoteFirstRule(engine::Ref<InputControll>& resolved, std::string_view axisName, float remote);
    static float ValueOf(const engine::Ref<InputControll>& controll);
    static engine::Routine EnableAfterTimeout(float timeout);

    engine::OrderedMap<std::string, engine::Ref<InputControll>> controlls;
    engine::Ref<InputControll> throttle, brakes, handBrake, steer, tailRotor, cyclicUpDown, cyclicLeftRight;
    float remoteSteer = 0, remoteThrottle = 0, remoteBrakes = 0, remoteHandBrake = 0, remoteCyclicUpDown = 0,
          remoteCyclicLeftRight = 0, remoteTailRotor = 0;
    bool isEnabled = false;
    std::shared_ptr<SmartProperty<bool>> reverseSteering;
    std::shared_ptr<SmartProperty<float>> steeringSensitivity;
    engine::Routine timeoutRoutine;

    static inline std::unique_ptr<PlayerInput> instance;
};

} // namespace Velmoran
