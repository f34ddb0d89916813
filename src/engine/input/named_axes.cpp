/*
 * Turns control paths such as "<Keyboard>/d" into axes and buttons that are asked for by name.
 * UpdateNamedAxes evaluates the whole list once per update and stores each value with the numbers
 * of the updates that last pressed and released it. The Input getters only look a name up in that
 * shared state, so asking twice within one update gives the same answer. Whichever call comes
 * first loads the list.
 */
#include "engine/input/named_axes.h"

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/input_actions.h"
#include "engine/input/player_input.h"
#include "engine/resources/resources.h"

#include <unordered_map>

namespace engine {

namespace {

struct AxisState {
    InputAxis axis;
    float value = 0;
    bool held = false;
    // Update numbers of the last press and release; 0 stands for never.
    std::uint64_t pressedAt = 0, releasedAt = 0;
};

struct NamedAxesState {
    std::vector<AxisState> axes;
    // Names already logged as unknown, so that a lookup repeated each frame logs one error.
    std::vector<std::string> reportedMissing;
    bool loaded = false;
};

NamedAxesState& State() {
    static NamedAxesState state;
    return state;
}

std::vector<InputAxis> BuiltInAxes() {
    return {
        {"Horizontal",
         {"<Keyboard>/d", "<Keyboard>/rightArrow", "<Gamepad>/leftStick/right", "<Gamepad>/dpad/right"},
         {"<Keyboard>/a", "<Keyboard>/leftArrow", "<Gamepad>/leftStick/left", "<Gamepad>/dpad/left"}},
        {"Vertical",
         {"<Keyboard>/w", "<Keyboard>/upArrow", "<Gamepad>/leftStick/up", "<Gamepad>/dpad/up"},
         {"<Keyboard>/s", "<Keyboard>/downArrow", "<Gamepad>/leftStick/down", "<Gamepad>/dpad/down"}},
        {"Submit", {"<Keyboard>/enter", "<Keyboard>/space", "<Gamepad>/buttonSouth"}, {}},
        {"Cancel", {"<Keyboard>/escape", "<Keyboard>/back", "<Gamepad>/buttonEast"}, {}},
        {"Mouse X", {"<Mouse>/delta/x"}, {}},
        {"Mouse Y", {"<Mouse>/delta/y"}, {}},
        {"Mouse ScrollWheel", {"<Mouse>/scroll/y"}, {}},
    };
}

// An authored axis replaces the built-in one of its name instead of adding controls to it. The
// flag is set before loading, so absent settings are not looked for again until the state is
// reset.
void Load(NamedAxesState& state) {
    if (state.loaded)
        return;
    state.loaded = true;
    std::vector<InputAxis> axes;
    if (Engine::Exists())
        if (const auto authored = Resources::Load<InputAxes>("Settings/InputAxes"))
            axes = authored->axes;
    for (InputAxis& builtIn : BuiltInAxes())
        if (std::none_of(axes.begin(), axes.end(), [&](const InputAxis& axis) { return axis.name == builtIn.name; }))
            axes.push_back(std::move(builtIn));
    for (InputAxis& axis : axes)
        state.axes.push_back({std::move(axis)});
}

// Compares by size but keeps the sign: of 0.4 and -0.7 the result is -0.7.
float Strongest(const std::vector<std::string>& paths, std::span<const InputDevice* const> devices) {
    float strongest = 0;
    for (const std::string& path : paths)
        for (const InputDevice* device : devices)
            if (device->Connected())
                if (const auto value = ReadControlPath(*device, path))
                    if (std::abs(value->x) > std::abs(strongest))
                        strongest = value->x;
    return strongest;
}

const AxisState* Find(std::string_view name) {
    NamedAxesState& state = State();
    Load(state);
    for (const AxisState& axis : state.axes)
        if (axis.axis.name == name)
            return &axis;
    if (std::find(state.reportedMissing.begin(), state.reportedMissing.end(), name) == state.reportedMissing.end()) {
        state.reportedMissing.emplace_back(name);
        LogError("Input: there is no axis or button \"{}\"", name);
    }
    return nullptr;
}

} // namespace

void detail::UpdateNamedAxes(std::uint64_t update) {
    NamedAxesState& state = State();
    // A count that starts again at 1 drops the old state, whose press numbers could otherwise
    // match new updates, and has the settings loaded afresh.
    if (update == 1)
        state = {};
    Load(state);
    std::vector<const InputDevice*> devices;
    for (const Ref<InputDevice>& device : Input::Devices())
        devices.push_back(device.Get());
    for (AxisState& axis : state.axes) {
        // Positive 1 and negative 0.25 give 0.75; both sides at 1 cancel out to 0; a mouse delta
        // of 12 is cut to 1.
        axis.value = Clamp(Strongest(axis.axis.positive, devices) - Strongest(axis.axis.negative, devices), -1, 1);
        const bool held = std::abs(axis.value) >= 0.5f;
        // Only a change of held is stamped. A jump from 1 to -1 between two updates stays held and
        // counts as no new press.
        if (held != axis.held)
            (held ? axis.pressedAt : axis.releasedAt) = update;
        axis.held = held;
    }
}

float Input::GetAxis(std::string_view name) {
    const AxisState* axis = Find(name);
    return axis ? axis->value : 0;
}

bool Input::GetButton(std::string_view name) {
    const AxisState* axis = Find(name);
    return axis && axis->held;
}

// 0 is ruled out so that an axis never pressed does not match a count that is still 0.
bool Input::GetButtonDown(std::string_view name) {
    const AxisState* axis = Find(name);
    return axis && axis->pressedAt != 0 && axis->pressedAt == UpdateCount();
}

bool Input::GetButtonUp(std::string_view name) {
    const AxisState* axis = Find(name);
    return axis && axis->releasedAt != 0 && axis->releasedAt == UpdateCount();
}

void InputAxis::Describe(TypeBuilder<InputAxis>& type) {
    type.Field("name", &InputAxis::name);
    type.Field("positive", &InputAxis::positive);
    type.Field("negative", &InputAxis::negative);
}

void InputAxes::Describe(TypeBuilder<InputAxes>& type) {
    type.Base<Asset>();
    type.Field("axes", &InputAxes::axes);
}

} // namespace engine
