/*
 * Finds the picture for a control or a controller in steps that narrow down: the player or the
 * device layout gives a kind string, the kind selects an entry of `Bindings`, and the control path
 * selects a sprite within it. The paths and the sprite members meet in one constant table, which
 * both the lookup and the reflection code walk. Nothing is cached, so each request repeats the
 * search. The lookups change no member, and their results depend on the order of `Bindings`.
 */
#include "ui/input/gamepad_icon_config.h"

#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/input/input_device.h"
#include "engine/input/player_input.h"
#include "engine/reflect/type_builder.h"
#include "ui/input/player_controller.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Velmoran {

namespace {

using Member = std::shared_ptr<engine::Sprite> GamepadIcons::*;

// The paths are not simply the member names: "start" leads to `startButton` and "dpad/up" to
// `dpadUp`. `GamepadIcons::Describe` takes its members from here by index, so this order is tied
// to `fieldNames`.
constexpr std::array<std::pair<std::string_view, Member>, 19> iconPaths{{
    {"buttonSouth", &GamepadIcons::buttonSouth},
    {"buttonNorth", &GamepadIcons::buttonNorth},
    {"buttonEast", &GamepadIcons::buttonEast},
    {"buttonWest", &GamepadIcons::buttonWest},
    {"start", &GamepadIcons::startButton},
    {"select", &GamepadIcons::selectButton},
    {"leftTrigger", &GamepadIcons::leftTrigger},
    {"rightTrigger", &GamepadIcons::rightTrigger},
    {"leftShoulder", &GamepadIcons::leftShoulder},
    {"rightShoulder", &GamepadIcons::rightShoulder},
    {"dpad", &GamepadIcons::dpad},
    {"dpad/up", &GamepadIcons::dpadUp},
    {"dpad/down", &GamepadIcons::dpadDown},
    {"dpad/left", &GamepadIcons::dpadLeft},
    {"dpad/right", &GamepadIcons::dpadRight},
    {"leftStick", &GamepadIcons::leftStick},
    {"rightStick", &GamepadIcons::rightStick},
    {"leftStickPress", &GamepadIcons::leftStickPress},
    {"rightStickPress", &GamepadIcons::rightStickPress},
}};

// Entry i names the member in entry i of `iconPaths`; index 11, for example, is "dpadUp" here and
// "dpad/up" there. Reordering one table alone would describe sprites under the wrong names. A new
// glyph needs an entry and a higher count in both, since an array with too few initializers still
// compiles and ends in empty entries.
constexpr std::array<std::string_view, 19> fieldNames{
    "buttonSouth",  "buttonNorth",  "buttonEast",    "buttonWest",     "startButton",    "selectButton", "leftTrigger",
    "rightTrigger", "leftShoulder", "rightShoulder", "dpad",           "dpadUp",         "dpadDown",     "dpadLeft",
    "dpadRight",    "leftStick",    "rightStick",    "leftStickPress", "rightStickPress"};

} // namespace

// The table holds pointers to members, so the same scan serves any set, main or alternative. Null
// can also mean that the path is known but its sprite is unset; callers cannot tell the two apart.
std::shared_ptr<engine::Sprite> GamepadIcons::GetSprite(std::string_view controlPath) const {
    for (const auto& [path, member] : iconPaths)
        if (path == controlPath)
            return this->*member;
    return nullptr;
}

void GamepadIcons::Describe(engine::TypeBuilder<GamepadIcons>& type) {
    for (std::size_t i = 0; i < iconPaths.size(); ++i)
        type.Field(fieldNames[i], iconPaths[i].second);
}

// `alt` is overwritten on every call, with null when the alternative set lacks the path, so a main
// glyph can come back without an alternative.
std::shared_ptr<engine::Sprite> GamepadIconsBinding::GetSprite(std::string_view controlPath,
                                                               std::shared_ptr<engine::Sprite>& alt) const {
    alt = Alts.GetSprite(controlPath);
    return Icons.GetSprite(controlPath);
}

void GamepadIconsBinding::Describe(engine::TypeBuilder<GamepadIconsBinding>& type) {
    type.Field("DeviceIDs", &GamepadIconsBinding::DeviceIDs);
    type.Field("Icons", &GamepadIconsBinding::Icons);
    type.Field("Alts", &GamepadIconsBinding::Alts);
    type.Field("ControllerIcon", &GamepadIconsBinding::ControllerIcon);
}

// Xbox is the fallback for a player who reports neither of the other two kinds, so the result is
// never empty.
std::string_view GamepadIconConfig::ControllerToDeviceID(const PlayerController& player) {
    if (player.IsSwitchGamepad())
        return Switch;
    return player.IsPlaystationGamepad() ? Playstation : Xbox;
}

std::string_view GamepadIconConfig::LayoutNameToDeviceID(std::string_view layout) {
    if (engine::InputDevice::IsLayoutBasedOn(layout, "SwitchProControllerHID"))
        return Switch;
    return engine::InputDevice::IsLayoutBasedOn(layout, "DualShockGamepad") ? Playstation : Xbox;
}

// The first entry that lists the kind wins, even if its glyphs are incomplete; later entries with
// the same kind are not consulted. The pointer leads into `Bindings` and holds only until that
// vector changes.
const GamepadIconsBinding* GamepadIconConfig::Serving(std::string_view kind) const {
    for (const GamepadIconsBinding& binding : Bindings)
        if (std::find(binding.DeviceIDs.begin(), binding.DeviceIDs.end(), kind) != binding.DeviceIDs.end())
            return &binding;
    return nullptr;
}

std::shared_ptr<engine::Sprite> GamepadIconConfig::GetSprite(std::string_view deviceLayout,
                                                             std::string_view controlPath, engine::PlayerInput& input,
                                                             PlayerInputs playerInput, const PlayerController* player,
                                                             std::shared_ptr<engine::Sprite>& alt,
                                                             bool useGamepadForTouch) const {
    std::string_view scheme = input.CurrentControlScheme();
    if (useGamepadForTouch && scheme == PlayerController::TouchSchemeID)
        scheme = PlayerController::GamepadSchemeID;
    std::string path(controlPath);
    std::string_view kind;
    // On keyboard and mouse the caller's path is dropped, and the path of the action's gamepad
    // binding is looked up instead. An action bound to "buttonSouth" on the pad thus shows the
    // "buttonSouth" glyph of the keyboard set. When the action or its gamepad binding is missing,
    // the path stays empty, matches no table entry and gives a null sprite.
    if (scheme == PlayerController::KeyboardMouseSchemeID) {
        kind = PlayerController::KeyboardMouseSchemeID;
        path.clear();
        if (const engine::InputAction* action = input.FindAction(NameOf(playerInput))) {
            const int index = action->BindingIndex(PlayerController::GamepadSchemeID);
            if (index >= 0)
                path = action->bindings[static_cast<std::size_t>(index)].ControlPath();
        }
    } else {
        // `deviceLayout` counts only when there is no player; otherwise the player's own answer
        // decides.
        kind = player ? ControllerToDeviceID(*player) : LayoutNameToDeviceID(deviceLayout);
    }
    // From here on a missing glyph returns null silently; the error below is for a kind that no
    // entry serves.
    if (const GamepadIconsBinding* binding = Serving(kind))
        return binding->GetSprite(path, alt);
    engine::LogError("Couldnt Get {} for device: {}", path, kind);
    // Cleared so that the caller is not left with an alternative from an earlier lookup.
    alt = nullptr;
    return nullptr;
}

// Unlike `Serving`, this passes over entries without a `ControllerIcon`. If two entries list
// "Xbox" and only the second has a picture, the second one's is returned, while glyphs still come
// from the first.
std::shared_ptr<engine::Sprite> GamepadIconConfig::GetControllerSprite(std::string_view, std::string_view deviceLayout,
                                                                       const PlayerController* player) const {
    const std::string_view kind = player ? ControllerToDeviceID(*player) : LayoutNameToDeviceID(deviceLayout);
    for (const GamepadIconsBinding& binding : Bindings)
        if (binding.ControllerIcon &&
            std::find(binding.DeviceIDs.begin(), binding.DeviceIDs.end(), kind) != binding.DeviceIDs.end()) {
            engine::LogError("Custom Controller Icon for: {}", kind);
            return binding.ControllerIcon;
        }
    return GamepadIcon;
}

void GamepadIconConfig::Describe(engine::TypeBuilder<GamepadIconConfig>& type) {
    type.Base<engine::Asset>();
    type.Field("KeyboardIcon", &GamepadIconConfig::KeyboardIcon);
    type.Field("GamepadIcon", &GamepadIconConfig::GamepadIcon);
    type.Field("TouchIcon", &GamepadIconConfig::TouchIcon);
    type.Field("DisconnectedIcon", &GamepadIconConfig::DisconnectedIcon);
    type.Field("Bindings", &GamepadIconConfig::Bindings);
}

} // namespace Velmoran
