/*
 * Turns raw device readings into the values, presses and triggers of named actions, and checks the
 * content that binds them. In each update an action goes through its bindings that fit the scheme,
 * reads each control path on the devices it fits, and keeps the strongest result. Changes are
 * stamped with the update's number, and the questions about "this frame" compare that stamp with
 * `Input::UpdateCount()`, so `Update` has to be given that same count. The hooks after reading
 * throw `ContentError`, which lets the reading code take known composites and well-formed paths
 * for granted.
 */
#include "engine/input/input_actions.h"

#include "engine/input/input.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/content_reader.h"

#include <fmt/format.h>

namespace engine {

namespace {

/// "<Gamepad>/leftStick/x" gives "Gamepad" and "leftStick/x"; a path without brackets has no layout.
std::pair<std::string_view, std::string_view> SplitPath(std::string_view path) {
    // In "<Gamepad>/leftStick/x" the closing bracket is at 8, so the layout is the 7 characters
    // from 1 on. An unclosed bracket gives two empty parts, which `CheckPath` rejects.
    if (!path.starts_with('<'))
        return {{}, path};
    const auto close = path.find('>');
    if (close == std::string_view::npos)
        return {{}, {}};
    std::string_view control = path.substr(close + 1);
    if (control.starts_with('/'))
        control.remove_prefix(1);
    return {path.substr(1, close - 1), control};
}

// "Pointer" is answered here by the kind of device, so one binding serves both mouse and
// touchscreen; other names are left to the device's own layouts.
bool LayoutFits(const InputDevice& device, std::string_view layout) {
    if (layout == "Pointer")
        return device.Kind() == DeviceKind::Mouse || device.Kind() == DeviceKind::Touchscreen;
    return device.IsLayoutBasedOn(layout);
}

/// What a control gives across devices: the strongest, and the device it came from.
struct Reading {
    Vector2 value;
    const InputDevice* device = nullptr;
};

// Strength is the squared length, so the sign does not count: of two pads at -0.9 and 0.5 the
// first wins, 0.81 to 0.25, and -0.9 is returned. On a tie the earlier device stays.
Reading ReadStrongest(std::span<const InputDevice* const> devices, std::string_view path) {
    Reading best;
    float bestStrength = -1;
    for (const InputDevice* device : devices) {
        if (!device->Connected())
            continue;
        const auto value = ReadControlPath(*device, path);
        if (!value)
            continue;
        const float strength = SquaredLength(*value);
        if (strength > bestStrength) {
            bestStrength = strength;
            // A control at rest still gives its value but names no device, so an untouched pad is
            // not taken for the one in use.
            best = {*value, strength > 0 ? device : nullptr};
        }
    }
    return best;
}

// Gives one part of a composite, of which only x counts. `from` is written only when a device is
// off rest, so a resting part does not wipe out the device that another part has found.
float PartLevel(std::span<const InputDevice* const> devices, std::string_view path, const InputDevice*& from) {
    if (path.empty())
        return 0;
    const Reading reading = ReadStrongest(devices, path);
    if (reading.device)
        from = reading.device;
    return reading.value.x;
}

std::string DisplayOfPath(std::string_view path, const InputDevice* device) {
    const auto [layout, control] = SplitPath(path);
    if (device && LayoutFits(*device, layout))
        return device->DisplayName(control);
    for (const Ref<InputDevice>& known : Input::Devices())
        if (known->Connected() && LayoutFits(*known, layout))
            return known->DisplayName(control);
    if (layout == "Keyboard")
        return Input::Keyboard().DisplayName(control);
    if (layout == "Mouse")
        return Input::Mouse().DisplayName(control);
    // Made once and never connected to anything: it lends its names to gamepad paths while no pad
    // is there.
    static const Gamepad standard(0, "Gamepad", "Gamepad", PadFamily::Xbox, true);
    if (layout.find("Gamepad") != std::string_view::npos || layout.find("Controller") != std::string_view::npos)
        return standard.DisplayName(control);
    // The qualified call passes over the gamepad's own naming, which would not suit a control of
    // some other layout.
    return standard.InputDevice::DisplayName(control);
}

void CheckPath(std::string_view path) {
    // Unused parts of a binding are empty, so an empty path passes. "leftStick/x" fails for want
    // of a layout, "<Gamepad>" for want of a control.
    if (path.empty())
        return;
    const auto [layout, control] = SplitPath(path);
    if (layout.empty() || control.empty())
        throw ContentError(fmt::format("the control path \"{}\" is not of the form <Layout>/control", path));
}

} // namespace

// A device of another layout gives nothing instead of zero, so `ReadStrongest` can tell "not this
// device" from "at rest".
std::optional<Vector2> ReadControlPath(const InputDevice& device, std::string_view path) {
    const auto [layout, control] = SplitPath(path);
    if (layout.empty() || !LayoutFits(device, layout))
        return std::nullopt;
    return device.ReadControl(control);
}

// Compares the layout alone; whether the device has the named control is not looked at.
bool PathFitsDevice(const InputDevice& device, std::string_view path) {
    const auto [layout, control] = SplitPath(path);
    return !layout.empty() && LayoutFits(device, layout);
}

// An empty scheme takes every binding, and a binding without groups belongs to every scheme.
// Otherwise a whole name between semicolons must match: in "Touch;Pad" the scheme "Pad" is found
// on the second round, while "Pa" is not found.
bool InputBinding::InGroup(std::string_view scheme) const {
    if (scheme.empty() || groups.empty())
        return true;
    std::string_view rest = groups;
    while (!rest.empty()) {
        const auto split = rest.find(';');
        if (rest.substr(0, split) == scheme)
            return true;
        if (split == std::string_view::npos)
            break;
        rest.remove_prefix(split + 1);
    }
    return false;
}

std::string InputBinding::DeviceLayout() const {
    for (const std::string* part : {&path, &up, &negative, &positive, &left})
        if (!part->empty())
            return std::string(SplitPath(*part).first);
    return {};
}

std::string InputBinding::ControlPath() const {
    return std::string(SplitPath(path).second);
}

std::string InputBinding::DisplayString(const InputDevice* device) const {
    if (composite == "2DVector") {
        std::string shown;
        // Up, left, down, right is the order in which the keys W, A, S and D are usually named;
        // parts left empty add no slash.
        for (const std::string* part : {&up, &left, &down, &right})
            if (!part->empty())
                shown += (shown.empty() ? "" : "/") + DisplayOfPath(*part, device);
        return shown;
    }
    if (composite == "1DAxis")
        return DisplayOfPath(negative, device) + "/" + DisplayOfPath(positive, device);
    return DisplayOfPath(path, device);
}

void InputBinding::Describe(TypeBuilder<InputBinding>& type) {
    type.Field("path", &InputBinding::path);
    type.Field("groups", &InputBinding::groups);
    type.Field("composite", &InputBinding::composite);
    type.Field("up", &InputBinding::up);
    type.Field("down", &InputBinding::down);
    type.Field("left", &InputBinding::left);
    type.Field("right", &InputBinding::right);
    type.Field("negative", &InputBinding::negative);
    type.Field("positive", &InputBinding::positive);
    type.Field("scale", &InputBinding::scale);
    type.AfterRead([](InputBinding& binding) {
        // `Update` treats an unknown composite as a plain path, so a misspelt name has to be
        // stopped here.
        if (!binding.composite.empty() && binding.composite != "2DVector" && binding.composite != "1DAxis")
            throw ContentError(fmt::format("the composite \"{}\" is none of 2DVector and 1DAxis", binding.composite));
        if (binding.composite.empty() && binding.path.empty())
            throw ContentError("a binding needs a path or a composite");
        for (const std::string* part : {&binding.path, &binding.up, &binding.down, &binding.left, &binding.right,
                                        &binding.negative, &binding.positive})
            CheckPath(*part);
    });
}

float InputAction::ReadFloat() const {
    // A vector gives its length and so loses its direction: (0.6, 0.8) reads as 1. The other kinds
    // keep the sign of x.
    return valueKind == InputValueKind::Vector2 ? Length(value) : value.x;
}

bool InputAction::Triggered() const {
    // Zero means "not since the start or the last `Reset`", and is ruled out first because the
    // count itself may still be zero.
    return triggeredAt != 0 && triggeredAt == Input::UpdateCount();
}
bool InputAction::WasPressedThisFrame() const {
    return pressedAt != 0 && pressedAt == Input::UpdateCount();
}
bool InputAction::WasReleasedThisFrame() const {
    return releasedAt != 0 && releasedAt == Input::UpdateCount();
}

// The first fitting binding wins, so the order in the content decides which one is shown to the
// player. Gives -1 when none fits.
int InputAction::BindingIndex(std::string_view scheme) const {
    for (std::size_t i = 0; i < bindings.size(); ++i)
        if (bindings[i].InGroup(scheme))
            return static_cast<int>(i);
    return -1;
}

std::string InputAction::BindingDisplayString(std::string_view scheme, const InputDevice* device) const {
    const int index = BindingIndex(scheme);
    return index < 0 ? std::string() : bindings[static_cast<std::size_t>(index)].DisplayString(device);
}

// Computes the action's state afresh from the devices given, then compares it with the state of
// the previous call to find presses, releases and triggers. A skipped call therefore merges the
// changes in between.
void InputAction::Update(std::span<const InputDevice* const> devices, std::string_view scheme, std::uint64_t update) {
    Vector2 strongest;
    const InputDevice* from = nullptr;
    for (const InputBinding& binding : bindings) {
        if (!binding.InGroup(scheme))
            continue;
        Vector2 level;
        const InputDevice* source = nullptr;
        if (binding.composite == "2DVector") {
            level = {PartLevel(devices, binding.right, source) - PartLevel(devices, binding.left, source),
                     PartLevel(devices, binding.up, source) - PartLevel(devices, binding.down, source)};
            // Opposite parts cancel out, and a diagonal is cut to length 1: right and up together
            // give (1, 1), which becomes about (0.71, 0.71), so diagonals are no stronger than
            // straight directions.
            level = ClampLength(level, 1);
        } else if (binding.composite == "1DAxis") {
            level = {PartLevel(devices, binding.positive, source) - PartLevel(devices, binding.negative, source), 0};
        } else {
            const Reading reading = ReadStrongest(devices, binding.path);
            level = reading.value;
            source = reading.device;
        }
        // Scaling comes after the clamp, so a scale of 2 can give a length of 2; a negative scale
        // turns the direction round.
        level *= binding.scale;
        // Dropped before the comparison, so that a stick's sideways y cannot make a binding win on
        // an axis that ignores it.
        if (valueKind == InputValueKind::Axis)
            level.y = 0;
        // Strictly greater: on a tie the earlier binding stays, and while everything is at rest no
        // device is named.
        if (SquaredLength(level) > SquaredLength(strongest)) {
            strongest = level;
            from = source;
        }
    }

    const Vector2 previous = value;
    value = strongest;
    activeDevice = from;
    lastUpdate = update;
    // Measured by length, so an axis at -0.6 counts as pressed with a press point of 0.5.
    const bool nowPressed = Length(value) >= pressPoint;
    if (nowPressed != pressed) {
        pressed = nowPressed;
        (pressed ? pressedAt : releasedAt) = update;
    }
    // For the values 0, 1, 1, 0 in four updates, starting at rest, `Value` triggers in the second
    // and fourth, and `PassThrough` in the second, third and fourth. `Button` triggers on the
    // release as well as on the press.
    switch (type) {
    case InputActionType::Button:
        if (pressedAt == update || releasedAt == update)
            triggeredAt = update;
        break;
    case InputActionType::Value:
        if (value != previous)
            triggeredAt = update;
        break;
    case InputActionType::PassThrough:
        if (value != previous || value != Vector2())
            triggeredAt = update;
        break;
    }
}

// No release is stamped, so `WasReleasedThisFrame` stays false. A control still held at the next
// `Update` counts as a new press.
void InputAction::Reset() {
    value = {};
    pressed = false;
    activeDevice = nullptr;
    triggeredAt = pressedAt = releasedAt = 0;
}

void InputAction::Describe(TypeBuilder<InputAction>& type) {
    type.Field("name", &InputAction::name);
    type.Field("type", &InputAction::type);
    type.Field("valueKind", &InputAction::valueKind);
    type.Field("bindings", &InputAction::bindings);
    type.Field("pressPoint", &InputAction::pressPoint);
    type.Command("ReadFloat", &InputAction::ReadFloat);
    type.Command("IsPressed", &InputAction::IsPressed);
    type.Command("Triggered", &InputAction::Triggered);
    type.AfterRead([](InputAction& action) {
        if (action.name.empty())
            throw ContentError("an action needs a name");
        // At 0 an action at rest would count as pressed. Written as a negation so that a NaN is
        // refused too.
        if (!(action.pressPoint > 0 && action.pressPoint <= 1))
            throw ContentError("pressPoint lies above 0 and at most 1");
        // Overrules the kind given in the content: as an axis, the action would lose the
        // composite's up and down.
        for (const InputBinding& binding : action.bindings)
            if (binding.composite == "2DVector")
                action.valueKind = InputValueKind::Vector2;
    });
}

// The pointer leads into `actions` itself, so it holds only as long as that list keeps its
// elements in place. Null when no name matches exactly.
InputAction* InputActionMap::Find(std::string_view actionName) {
    for (InputAction& action : actions)
        if (action.name == actionName)
            return &action;
    return nullptr;
}

const InputAction* InputActionMap::Find(std::string_view actionName) const {
    // The other overload only reads, so nothing const is written through the cast.
    return const_cast<InputActionMap*>(this)->Find(actionName);
}

void InputActionMap::Describe(TypeBuilder<InputActionMap>& type) {
    type.Field("name", &InputActionMap::name);
    type.Field("actions", &InputActionMap::actions);
    type.AfterRead([](InputActionMap& map) {
        // `Find` stops at the first match, so a second action of the same name could never be
        // reached by it.
        for (std::size_t i = 0; i < map.actions.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (map.actions[i].name == map.actions[j].name)
                    throw ContentError(
                        fmt::format("the map \"{}\" has two actions \"{}\"", map.name, map.actions[i].name));
    });
}

void ControlScheme::Describe(TypeBuilder<ControlScheme>& type) {
    type.Field("name", &ControlScheme::name);
    type.Field("devices", &ControlScheme::devices);
}

const InputActionMap* InputActionAsset::FindMap(std::string_view name) const {
    for (const InputActionMap& map : maps)
        if (map.name == name)
            return &map;
    return nullptr;
}

const ControlScheme* InputActionAsset::FindScheme(std::string_view name) const {
    for (const ControlScheme& scheme : controlSchemes)
        if (scheme.name == name)
            return &scheme;
    return nullptr;
}

void InputActionAsset::Validate() {
    // Has to come before the check below, which looks the bindings' groups up among these schemes.
    if (controlSchemes.empty())
        controlSchemes = {{std::string(ControlSchemes::keyboardMouse), {"Keyboard", "Mouse"}},
                          {std::string(ControlSchemes::touch), {"Touchscreen"}},
                          {std::string(ControlSchemes::gamepad), {"Gamepad"}}};
    for (const InputActionMap& map : maps)
        for (const InputAction& action : map.actions)
            for (const InputBinding& binding : action.bindings) {
                std::string_view rest = binding.groups;
                while (!rest.empty()) {
                    const auto split = rest.find(';');
                    const std::string_view group = rest.substr(0, split);
                    // A misspelt scheme would leave the binding silently dead under every real
                    // one. Empty pieces, as in "Touch;;Pad", are let through.
                    if (!group.empty() && !FindScheme(group))
                        throw ContentError(fmt::format("the action \"{}\" names the scheme \"{}\", which is not there",
                                                       action.name, group));
                    if (split == std::string_view::npos)
                        break;
                    rest.remove_prefix(split + 1);
                }
            }
}

void InputActionAsset::Describe(TypeBuilder<InputActionAsset>& type) {
    type.Base<Asset>();
    type.Field("maps", &InputActionAsset::maps);
    type.Field("controlSchemes", &InputActionAsset::controlSchemes);
    type.AfterRead(&InputActionAsset::Validate);
}

} // namespace engine
