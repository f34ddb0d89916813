#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/event.h"
#include "ui/input/input_controll.h"

#include <memory>

namespace holdvane {
class CameraFreeMove;
class GearStick;
} // namespace holdvane

namespace Velmoran {

class IInputDevice;

/// Steering from the active controller: its left stick, or its pad while the stick rests exactly at the centre.
/// With no active device it keeps its last value.
class ControllerSteer : public InputControll {
public:
    float input = 0;

    static void Describe(engine::TypeBuilder<ControllerSteer>& type);

private:
    void OnFrame() override;
};

/// Throttle from the active controller: its right trigger, or full while the first action button or the right bumper
/// is held and the trigger rests.
class ControllerThrottle : public InputControll {
public:
    float input = 0;

    static void Describe(engine::TypeBuilder<ControllerThrottle>& type);

private:
    void OnFrame() override;
};

/// Brakes from the active controller: its left trigger, or full while the fourth action button or the left bumper
/// is held and the trigger rests.
class ControllerBrake : public InputControll {
public:
    float input = 0;

    static void Describe(engine::TypeBuilder<ControllerBrake>& type);

private:
    void OnFrame() override;
};

/// Steering by tilting the phone: a fourth-power curve of the sideways acceleration that keeps the tilt's sign,
/// scaled a little by the driver's steering sensitivity, clamped to -1..1.
class SteeringAccelerometer : public InputControll {
public:
    /// The output for a sideways reading in g with the given stored sensitivity.
    static float Curve(float reading, float sensitivity);

    float input = 0;       ///< g, the latest sideways reading
    float targetValue = 0; ///< the latest output

    static void Describe(engine::TypeBuilder<SteeringAccelerometer>& type);

private:
    void OnFrame() override;
};

/// The base of components that act on controller buttons: on while exactly one controller is connected after a
/// connection, off once none is left.
class ControllerButtonWrapper : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ControllerButtonWrapper>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnDeviceConnected(const std::shared_ptr<IInputDevice>& device);
    void OnDeviceDisconnected(const std::shared_ptr<IInputDevice>& device);
};

/// The controller's menu button opens the pause window during a match, or goes back while a window is open.
class ControllerMenuButtonWrapper : public ControllerButtonWrapper {
public:
    /// The key of the window to open.
    std::string menuName = "PauseMenu";

    static void Describe(engine::TypeBuilder<ControllerMenuButtonWrapper>& type);

private:
    void OnFrame() override;
};

/// The controller's fourth action button shifts the HUD's gear stick, as releasing the lever does.
class ControllerGearShiftWrapper : public ControllerButtonWrapper {
public:
    /// The lever to shift; when the scene leaves it empty, the match HUD's own is found on the first press.
    engine::Ref<holdvane::GearStick> gearStick;

    static void Describe(engine::TypeBuilder<ControllerGearShiftWrapper>& type);

private:
    void OnFrame() override;
};

/// The controller's right stick turns the match camera, as a finger dragged across the screen does.
class ControllerFreeMoveCamWrapper : public ControllerButtonWrapper {
public:
    engine::Ref<holdvane::CameraFreeMove> cameraFreeMove;
    /// Pixels of drag per frame at full deflection.
    float camSpeedMultiplier = 0.5f;

    static void Describe(engine::TypeBuilder<ControllerFreeMoveCamWrapper>& type);

private:
    void OnCreate() override;
    void OnFrame() override;

    /// The one drag that the stick plays, under a pointer id that no finger or mouse takes.
    engine::PointerEventData touch;
    engine::Vector2 input{0};
    bool isMoving = false;
};

/// Turns a HUD image by the current steering.
class SteeringIndicator : public engine::Component {
public:
    float maxRotation = 30; ///< degrees at full lock
    float currentRotation = 0;

    static void Describe(engine::TypeBuilder<SteeringIndicator>& type);

private:
    void OnFrame() override;
};

/// A marker component of the device layer, with no behaviour.
class DeviceLayerDebug : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DeviceLayerDebug>& type);
};

/// Keeps one object of the device layer alive from the first `Init` on.
class DeviceLayerInitializer : public engine::Component {
public:
    static void Init();
    static engine::Ref<DeviceLayerInitializer> Instance() { return instance; }

    static void Describe(engine::TypeBuilder<DeviceLayerInitializer>& type);

private:
    static inline engine::Ref<DeviceLayerInitializer> instance;
};

} // namespace Velmoran
