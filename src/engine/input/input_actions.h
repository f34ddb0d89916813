#pragma once

#include "engine/core/event.h"
#include "engine/input/input_device.h"
#include "engine/resources/asset.h"

#include <optional>
#include <span>

namespace engine {

template <class T>
class TypeBuilder;

/// The three schemes that the game's players use.
namespace ControlSchemes {
inline constexpr std::string_view keyboardMouse = "Keyboard&Mouse";
inline constexpr std::string_view touch = "Touch";
inline constexpr std::string_view gamepad = "Gamepad";
} // namespace ControlSchemes

/// One way to drive an action: a control path, or a composite of several.
///
///     {"path": "<Gamepad>/buttonSouth", "groups": "Gamepad"}
///     {"composite": "2DVector", "groups": "Keyboard&Mouse",
///      "up": "<Keyboard>/w", "down": "<Keyboard>/s", "left": "<Keyboard>/a", "right": "<Keyboard>/d"}
///     {"composite": "1DAxis", "negative": "<Keyboard>/leftArrow", "positive": "<Keyboard>/rightArrow"}
///
/// A path is "<Layout>/control": Keyboard, Mouse, Pointer (mouse or first touch), Touchscreen, Gamepad and
/// Accelerometer, or a pad's more specific layout such as "<DualShockGamepad>", which every PlayStation pad is.
struct InputBinding {
    std::string path;
    /// The control schemes it belongs to, separated by ";". Empty: all of them.
    std::string groups;
    /// "2DVector", "1DAxis" or empty.
    std::string composite;
    std::string up, down, left, right; ///< Parts of a 2DVector.
    std::string negative, positive;    ///< Parts of a 1DAxis.
    /// Multiplies the value: "invert" is -1.
    float scale = 1;

    bool InGroup(std::string_view scheme) const;
    /// The layout named by the path ("Gamepad" for "<Gamepad>/buttonSouth"), or by the composite's first part.
    std::string DeviceLayout() const;
    /// The control below the layout: "buttonSouth".
    std::string ControlPath() const;
    /// What a player reads: "Space", "W/A/S/D", "A" on an Xbox pad and "Cross" on a PlayStation pad.
    std::string DisplayString(const InputDevice* device = nullptr) const;

    static void Describe(TypeBuilder<InputBinding>& type);
};

enum class InputActionType : std::uint8_t {
    Button,      ///< 0 or 1 (analog triggers pass their level); triggered on press and on release.
    Value,       ///< A level or a vector; triggered whenever it changes.
    PassThrough, ///< As Value, but also triggered on every update in which it is not at rest.
};

enum class InputValueKind : std::uint8_t { Axis, Vector2 };

/// Something a player does, such as "Move" or "Submit", and what it reads in this frame.
class InputAction {
public:
    std::string name;
    InputActionType type = InputActionType::Button;
    InputValueKind valueKind = InputValueKind::Axis;
    std::vector<InputBinding> bindings;
    /// A button counts as pressed from this level on.
    float pressPoint = 0.5f;

    /// The level of an axis or button; the length of a vector.
    float ReadFloat() const;
    Vector2 ReadVector() const { return value; }
    bool IsPressed() const { return pressed; }
    /// It changed in this frame as its type says: see `InputActionType`.
    bool Triggered() const;
    bool WasPressedThisFrame() const;
    bool WasReleasedThisFrame() const;

    /// The first binding in that scheme; -1 when there is none.
    int BindingIndex(std::string_view scheme) const;
    /// The display string of that binding; empty when there is none.
    std::string BindingDisplayString(std::string_view scheme, const InputDevice* device = nullptr) const;

    /// Reads the bindings of `scheme` (all of them when empty) on `devices`; the strongest wins.
    void Update(std::span<const InputDevice* const> devices, std::string_view scheme, std::uint64_t update);
    /// Back to rest, without triggering.
    void Reset();
    /// The device whose control gave the value in the last update; null at rest.
    const InputDevice* ActiveDevice() const { return activeDevice; }

    static void Describe(TypeBuilder<InputAction>& type);

private:
    Vector2 value;
    bool pressed = false;
    std::uint64_t triggeredAt = 0, pressedAt = 0, releasedAt = 0, lastUpdate = 0;
    const InputDevice* activeDevice = nullptr;
};

struct InputActionMap {
    std::string name;
    std::vector<InputAction> actions;

    InputAction* Find(std::string_view actionName);
    const InputAction* Find(std::string_view actionName) const;

    static void Describe(TypeBuilder<InputActionMap>& type);
};

/// Which devices a scheme needs: a player of the scheme is paired with one of each.
struct ControlScheme {
    std::string name;
    std::vector<std::string> devices; ///< Layouts: "Keyboard", "Mouse", "Gamepad", "Touchscreen".

    static void Describe(TypeBuilder<ControlScheme>& type);
};

/// The action maps and control schemes of the game, authored as an asset:
///
///     {"$type": "InputActionAsset",
///      "controlSchemes": [{"name": "Gamepad", "devices": ["Gamepad"]}],
///      "maps": [{"name": "Player", "actions": [{"name": "Submit", "bindings": [...]}]}]}
///
/// Without schemes it has the three of `ControlSchemes`.
class InputActionAsset : public Asset {
public:
    std::vector<InputActionMap> maps;
    std::vector<ControlScheme> controlSchemes;

    const InputActionMap* FindMap(std::string_view name) const;
    const ControlScheme* FindScheme(std::string_view name) const;

    static void Describe(TypeBuilder<InputActionAsset>& type);

private:
    void Validate();
};

/// Reads one control path on a device: the value, or none when the device does not have it or its layout does
/// not fit. "<Pointer>" reads the mouse or the touch screen.
std::optional<Vector2> ReadControlPath(const InputDevice& device, std::string_view path);
/// Whether the path names a layout that the device is or derives from.
bool PathFitsDevice(const InputDevice& device, std::string_view path);

} // namespace engine
