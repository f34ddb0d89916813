#pragma once

#include "engine/resources/asset.h"
#include "ui/input/player_inputs.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class PlayerInput;
class Sprite;
template <class T>
class TypeBuilder;
} // namespace engine

namespace Velmoran {

class PlayerController;

/// The glyph of each pad control, by the control path that bindings name ("buttonSouth", "dpad/up").
struct GamepadIcons {
    std::shared_ptr<engine::Sprite> buttonSouth, buttonNorth, buttonEast, buttonWest, startButton, selectButton,
        leftTrigger, rightTrigger, leftShoulder, rightShoulder, dpad, dpadUp, dpadDown, dpadLeft, dpadRight, leftStick,
        rightStick, leftStickPress, rightStickPress;

    /// Null for a path that names no glyph; paths compare exactly.
    std::shared_ptr<engine::Sprite> GetSprite(std::string_view controlPath) const;

    static void Describe(engine::TypeBuilder<GamepadIcons>& type);
};

/// The glyph sets of some device kinds ("Xbox", "Playstation", "Switch", "Keyboard&Mouse").
struct GamepadIconsBinding {
    std::vector<std::string> DeviceIDs;
    GamepadIcons Icons;
    GamepadIcons Alts;
    /// A picture of the controller itself, when the kind has its own.
    std::shared_ptr<engine::Sprite> ControllerIcon;

    /// The main glyph of the path, with the alternative in `alt`.
    std::shared_ptr<engine::Sprite> GetSprite(std::string_view controlPath, std::shared_ptr<engine::Sprite>& alt) const;

    static void Describe(engine::TypeBuilder<GamepadIconsBinding>& type);
};

/// Which glyph a control shows on each kind of device, and the pictures of the devices. Keyboard glyph sets are
/// indexed by the pad control paths of the same actions, so that one set of paths serves every kind.
class GamepadIconConfig : public engine::Asset {
public:
    static constexpr std::string_view Xbox = "Xbox";
    static constexpr std::string_view Playstation = "Playstation";
    static constexpr std::string_view Switch = "Switch";

    /// The glyph of `controlPath` for the player's kind of device; null, with an error, when no set serves it.
    std::shared_ptr<engine::Sprite> GetSprite(std::string_view deviceLayout, std::string_view controlPath,
                                              engine::PlayerInput& input, PlayerInputs playerInput,
                                              const PlayerController* player, std::shared_ptr<engine::Sprite>& alt,
                                              bool useGamepadForTouch) const;
    std::shared_ptr<engine::Sprite> GetControllerSprite(std::string_view) const { return GamepadIcon; }
    /// The kind's own controller picture, else `GamepadIcon`.
    std::shared_ptr<engine::Sprite> GetControllerSprite(std::string_view scheme, std::string_view deviceLayout,
                                                        const PlayerController* player) const;

    static std::string_view ControllerToDeviceID(const PlayerController& player);
    static std::string_view LayoutNameToDeviceID(std::string_view layout);

    std::shared_ptr<engine::Sprite> KeyboardIcon;
    std::shared_ptr<engine::Sprite> GamepadIcon;
    std::shared_ptr<engine::Sprite> TouchIcon;
    std::shared_ptr<engine::Sprite> DisconnectedIcon;
    std::vector<GamepadIconsBinding> Bindings;

    static void Describe(engine::TypeBuilder<GamepadIconConfig>& type);

private:
    const GamepadIconsBinding* Serving(std::string_view kind) const;
};

} // namespace Velmoran
