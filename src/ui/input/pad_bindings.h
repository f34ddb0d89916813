#pragma once

#include "engine/core/event.h"
#include "engine/math/vector.h"
#include "engine/scene/command_binding.h"
#include "engine/scene/component.h"
#include "ui/input/player_inputs.h"

namespace engine {
class Image;
class Selectable;
} // namespace engine

namespace Velmoran {

class PlayerController;

/// Lets a pad or keyboard input click a UI button, and shows the glyph of that input's control beside it. All
/// bindings share one gate, so that together they click at most once in `clickInterval`.
class PadButtonBinding : public engine::Component {
public:
    static constexpr float clickInterval = 0.2f; ///< s of unscaled time

    /// Shows the glyph of the input for that player; hides the icon without one.
    void OnInputChanged(PlayerController* player);
    void OnInput(PlayerController& player, PlayerInputs which);
    /// Hides the icon while the mouse was used last.
    void OnMouseWasLast(bool mouse);

    /// The button to click; the selectable beside this when empty.
    engine::Ref<engine::Selectable> button;
    engine::Ref<engine::Image> icon;
    PlayerInputs input = PlayerInputs::Submit;
    /// Ignores the input while a navigable window is current.
    bool OnlyGameplayActive = true;
    bool ChangeSprite = true;
    bool HideSpriteOnInit = true;
    /// A touch player sees pad glyphs.
    bool TouchAsGamepad = false;
    /// Listens to this player only; to every player and the one used last when empty.
    engine::Ref<PlayerController> Controller;

    /// No pad click is taken before this unscaled time.
    static inline float canClick = 0;

    static void Describe(engine::TypeBuilder<PadButtonBinding>& type);

private:
    void OnEnable() override;
    void OnDisable() override;
    void OnLastControllerChanged(PlayerController* player) { OnInputChanged(player); }
    void OnAnyInput(PlayerController& player, PlayerInputs which);
};

/// Turns a held pad or keyboard input into a press and a release, as a touch control would see them, while no
/// navigable window is open. It is on only while the player used last holds a pad or a keyboard.
class PadInputs : public engine::Component {
public:
    PlayerInputs input = PlayerInputs::Submit;
    bool Pressed() const { return pressed; }

    engine::Event<> InputDown, InputUp;
    std::vector<engine::CommandBinding> onInputDown, onInputUp;

    static void Describe(engine::TypeBuilder<PadInputs>& type);

private:
    void OnCreate() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Release();
    void OnLastControllerChanged(PlayerController* player);

    bool pressed = false;
};

/// Passes the players' moves on while no navigable window is open; on under the same rule as `PadInputs`.
class PadMoveInputs : public engine::Component {
public:
    engine::Event<engine::Vector2> MoveInput;
    std::vector<engine::CommandBinding> onMoveInput;

    static void Describe(engine::TypeBuilder<PadMoveInputs>& type);

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnMove(engine::Vector2 value);
    void OnLastControllerChanged(PlayerController* player);
};

} // namespace Velmoran
