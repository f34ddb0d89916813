#pragma once

#include "engine/engine.h"
#include "engine/input/input_device.h"

#include <memory>

namespace engine {

/// The engine's part in input. At the start of each frame it takes in the window's events (with a window) and the
/// injected ones, and updates the devices; then it updates the players' actions and raises their events. The window's
/// close button quits, minimising pauses, and focus and size reach the engine and the window.
///
/// A press and a release of one control that arrive in one frame are spread over two, so that no tap is lost. Keys and
/// buttons held when the window loses focus are released.
class InputSystem final : public EngineSystem {
public:
    InputSystem();
    ~InputSystem() override;

    void BeginFrame() override;
    void DispatchInput() override;

    Keyboard& GetKeyboard();
    Mouse& GetMouse();
    Touchscreen& GetTouchscreen();
    Accelerometer& GetAccelerometer();
    Gyroscope& GetGyroscope();
    void EnableGyroscope(bool on);
    std::vector<Ref<InputDevice>> Devices() const;
    std::vector<Ref<Gamepad>> Gamepads() const;
    Ref<InputDevice> FindDevice(int id) const;
    std::uint64_t UpdateCount() const;
    Ref<InputDevice> LastUsedDevice() const;

    /// For `Gamepad::Rumble`.
    void Rumble(Gamepad& pad, float low, float high, float seconds);

    struct State;
    State& Internal() { return *state; }

private:
    void TakeSystemEvents();
    void ApplyQueue();

    std::unique_ptr<State> state;
};

} // namespace engine
