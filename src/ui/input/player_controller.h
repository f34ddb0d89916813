#pragma once

#include "engine/core/event.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "ui/input/player_inputs.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {
class AudioMixerGroup;
class EventSystem;
class InputAction;
class InputDevice;
struct InputActionMap;
class PlayerInput;
class SceneObject;
class Sprite;
} // namespace engine

namespace Velmoran {

class GamepadIconConfig;
class PlayerController;

/// An input that can be polled as a button, and whether it is live in play and in menus.
struct InputReference {
    PlayerInputs Input = PlayerInputs::Submit;
    /// The name of the action in the action asset.
    std::string Reference;
    bool EnabledInGame = true;
    bool EnabledInUI = true;
    /// The player's own copy of the action; null until the player is made, or when the asset lacks it.
    engine::InputAction* Action = nullptr;

    /// Switches the input on when it is live in menus (`ui`) or in play, off otherwise; an input switched off
    /// reads as released.
    void SetUI(bool ui) { Active = ui ? EnabledInUI : EnabledInGame; }
    bool Active = true;

    static void Describe(engine::TypeBuilder<InputReference>& type);
};

/// One person at this device, beside the engine's `PlayerInput` on a persistent object. It turns the player's actions
/// into `PlayerInputs` with per-player and game-wide events, tracks the player and the kind of device used last,
/// decides whether the player works the menus or plays, gives pad and keyboard navigation a selection, plays the
/// navigation click, and tells which kind of pad the player holds.
class PlayerController : public engine::Component {
public:
    static constexpr std::string_view KeyboardMouseSchemeID = "Keyboard&Mouse";
    static constexpr std::string_view TouchSchemeID = "Touch";
    static constexpr std::string_view GamepadSchemeID = "Gamepad";
    /// A navigate value must be longer than this to count.
    static constexpr float navigationThreshold = 0.02f;

    // The players, in the order they came.

    static std::span<PlayerController* const> All() { return allBuffer; }
    static PlayerController* FirstOrDefault() { return controllers.empty() ? nullptr : controllers.front(); }
    static int ControllersCount() { return static_cast<int>(controllers.size()); }
    static PlayerController* LastControllerUsed() { return lastControllerUsed.Get(); }
    static bool LastInputWasMouse() { return lastInputWasMouse; }
    static bool IsExclusiveMode() { return isExclusiveMode; }
    /// Whether any player holds, pressed or released the input in this frame.
    static bool GetButtonGlobal(PlayerInputs input);
    static bool GetButtonDownGlobal(PlayerInputs input);
    static bool GetButtonUpGlobal(PlayerInputs input);
    /// Lets people join with a free device.
    static void EnableJoining();
    static void ExcludeAll();
    static void ClearExclusive();
    static void PauseAll() {}
    /// Destroys the players whose pad is gone.
    static void RemoveDisconnectedControllers();

    static inline engine::Event<> ControllersChanged;
    static inline engine::Event<PlayerController&, PlayerInputs> OnInputGlobal;
    static inline engine::Event<engine::Vector2> MoveGlobal;
    static inline engine::Event<PlayerController*> LastInputControllerChanged;
    /// The player used last switched to another scheme or device: what shows glyphs or follows the kind of device
    /// looks again.
    static inline engine::Event<PlayerController*> LastControllerDeviceChanged;
    static inline engine::Event<bool> LastInputWasMouseChanged;
    /// Off while a tutorial holds the menus.
    static inline bool IsUIEnabled = true;

    // One player.

    bool GetButton(PlayerInputs input);
    bool GetButtonDown(PlayerInputs input);
    bool GetButtonUp(PlayerInputs input);
    /// The last entry for that input; null, with an error, when there is none.
    InputReference* GetInputReference(PlayerInputs input);

    void SetExclusiveControl();
    void SetExcluded(bool excluded) { isExcluded = excluded; }
    bool IsExcluded() const { return isExcluded; }

    /// Its own, else the players' shared one.
    engine::Ref<engine::EventSystem> EventSystem() const;
    /// Keeps navigation and pointers inside `root` and selects `selected` (none clears the selection).
    void SetUIRoot(engine::Ref<engine::SceneObject> root, engine::Ref<engine::SceneObject> selected);
    /// The same with the whole UI as the root.
    void SetUIRootToCoreUI(engine::Ref<engine::SceneObject> selected);
    void Select(engine::Ref<engine::SceneObject> object);
    /// Gives the player a selection when it has none that is usable: the tutorial's, else the control nearest the
    /// centre of the view.
    void SelectAny();

    /// The player works the menus rather than the game.
    bool IsUsingUI() const;
    /// Whether the players drive rather than work the menus: a match under way and not paused, the tutorial done.
    static bool InPlay();
    bool IsGamepad() const { return isPlaystationGamepad || isXboxGamepad || isSwitchGamepad; }
    bool IsKeyboardAndMouse() const { return isKeyboardAndMouse; }
    bool IsTouchScreen() const { return isTouchScreen; }
    bool IsPlaystationGamepad() const { return isPlaystationGamepad; }
    bool IsXboxGamepad() const { return isXboxGamepad; }
    bool IsSwitchGamepad() const { return isSwitchGamepad; }
    bool IsDeviceLost() const { return lost; }
    bool IsPointer() const { return isPointer; }
    const std::string& DeviceID() const { return deviceID; }
    const std::string& LayoutID() const { return layoutID; }

    int ID() const;
    /// "Player1" for the first.
    std::string Name() const;
    /// "P0" for the first.
    std::string NameShort() const;
    std::string ControlScheme() const;
    engine::Color Color() const { return {1, 1, 1, 1}; }
    bool GameplayActive() const { return true; }
    engine::PlayerInput* Input() const { return input.Get(); }
    void ClearFlags() { leftTrigger = rightTrigger = false; }
    bool LeftTriggerFlag() const { return leftTrigger; }
    bool RightTriggerFlag() const { return rightTrigger; }
    void Destroy();

    // Glyphs of the player's device.

    /// The glyph of the control that triggers the input in the player's scheme; null for touch unless
    /// `useGamepadForTouch`. `alt` gets the alternative glyph.
    std::shared_ptr<engine::Sprite> GetPlayerInputsSprite(PlayerInputs input, std::shared_ptr<engine::Sprite>& alt,
                                                          bool useGamepadForTouch = false);
    /// The picture of the player's controller, worked out once.
    std::shared_ptr<engine::Sprite> GetControllerSprite();
    /// What the player reads on the first binding of the input; empty, with an error, when there is no such action.
    std::string GetPlayerInputsDisplayName(PlayerInputs input);
    /// The same, but none for touch, a missing action or a missing binding.
    std::optional<std::string> GetPlayerInputsDisplayString(PlayerInputs input);
    void PrintPressed(PlayerInputs input);

    std::vector<InputReference> References;
    /// Its own event system; without one the shared one of `PlayerEntities` serves.
    engine::Ref<engine::EventSystem> MyEventSystem;

    engine::Event<PlayerController&, PlayerInputs> OnInput;
    engine::Event<engine::Vector2> Move, Navigate, Look, CursorPosition;
    engine::Event<> CoursorClick;
    engine::Event<float> Attack1, Attack2, Attack3, Attack4, Utility1, Utility2, Utility3, Utility4, LeftShoulder,
        LeftTrigger, RightShoulder, RightTrigger;
    engine::Event<> DeviceLost, DeviceRegained;

    bool IsMuted = false;
    /// How often the navigation click has sounded, for tools and tests.
    int NavigationClicks() const { return navigationClicks; }

    static void Describe(engine::TypeBuilder<PlayerController>& type);

    /// Forgets the game-wide state, for a process that starts the game again from nothing.
    static void ResetAll();

private:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

    void OnAction(engine::InputAction& action);
    void OnInputCall(PlayerInputs input);
    void HandleNavigate(engine::Vector2 value);
    void OnDeviceLost();
    void OnDeviceRegained();
    /// Reads the scheme, the devices and the pad's kind again.
    void ReadDevice();
    bool Muted() const { return IsMuted; }
    const engine::InputDevice* PairedDevice() const;
    static void SetLastControllerUsed(PlayerController* controller);
    static void SetLastInputWasMouse(bool value);

    engine::Ref<engine::PlayerInput> input;
    bool isKeyboardAndMouse = false, isTouchScreen = false;
    bool isPlaystationGamepad = false, isXboxGamepad = false, isSwitchGamepad = false;
    std::string deviceID = "N/A";
    std::string layoutID = "Unknown";
    bool isPointer = false;
    bool isExcluded = false;
    bool destroyed = false;
    bool lost = false, lostDirty = false;
    engine::Ref<engine::SceneObject> lastSelected;
    std::shared_ptr<engine::Sprite> cachedSprite;
    bool leftTrigger = false, rightTrigger = false;
    int navigationClicks = 0;

    static inline std::vector<PlayerController*> controllers;
    static inline std::vector<PlayerController*> allBuffer;
    static inline engine::Ref<PlayerController> lastControllerUsed;
    static inline bool lastInputWasMouse = false;
    static inline bool isExclusiveMode = false;
};

} // namespace Velmoran
