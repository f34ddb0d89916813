#pragma once

#include "engine/core/ref.h"
#include "engine/scene/command_binding.h"
#include "engine/scene/component.h"
#include "framework/events/inspector_event.h"
#include "garage/screens/car_upgrade_ui.h"

#include <string>
#include <vector>

namespace engine {
class Image;
class Sprite;
} // namespace engine
namespace Velmoran::Effects {
class Effect;
}
namespace Velmoran::UI {
class Button;
class Window;
} // namespace Velmoran::UI

namespace holdvane {

class LevelGroupParam;
class VehicleParam;

/// The difficulty that `CommonCommands::SetDifficulty` chooses.
class DifficultyParam : public Velmoran::Events::EventParameterComponent {
public:
    std::string difficulty;
    static void Describe(engine::TypeBuilder<DifficultyParam>& type);
};

/// What the menus' buttons write into the settings of the next match, and two developer shortcuts.
class CommonCommands {
public:
    static void SetDifficulty(engine::Ref<DifficultyParam> param);
    static void SetSingeplayerGameplay();
    static void SetMutliplayerGameplay();
    static void SetVehicle(engine::Ref<VehicleParam> param);
    static void SetLevelGroup(engine::Ref<LevelGroupParam> param);
    static void SetSceneryName(std::string name);
    /// Adds experience and plays the rank bar up through every rank gained, half a second a rank.
    static void AddExperience(float value);
    /// Nothing: content comes with the game.
    static void DownloadContent() {}
    /// Ends the game, as the leave prompt's answer.
    static void QuitGame();
    /// Passes on a back request, leaves the session and returns to the menu state.
    static void DebugBackToMainMenu();
    /// A multiplayer deathmatch from the automated lobby, for testing online play.
    static void DebugLaunchDM();

    static void Describe(engine::TypeBuilder<CommonCommands>& type);
};

/// Plays `effect` forward on a click, unless the button on its object is switched off.
class PlayEffectOnClick : public engine::Component {
public:
    void Click();

    engine::Ref<Velmoran::Effects::Effect> effect;

    static void Describe(engine::TypeBuilder<PlayEffectOnClick>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Ref<Velmoran::UI::Button> button;
};

/// Plays `effect` with its window: forward when the window is enabled, paused while disabled, stopped on hiding
/// and reset once hidden.
class PlayEffectOnWindowShown : public engine::Component {
public:
    engine::Ref<Velmoran::Effects::Effect> effect;

    static void Describe(engine::TypeBuilder<PlayEffectOnWindowShown>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Ref<Velmoran::UI::Window> window;
};

/// Plays a sound of the audio configuration with the soft haptic tick on a click or a submit of its button.
class PlaySoundOnClick : public engine::Component {
public:
    void PlaySound();

    std::string soundKey;

    static void Describe(engine::TypeBuilder<PlaySoundOnClick>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Ref<Velmoran::UI::Button> button;
};

struct ObjectsToSetActive {
    engine::Ref<engine::SceneObject> gameobject;
    bool state = false;

    static void Describe(engine::TypeBuilder<ObjectsToSetActive>& type);
};

/// Sets each listed object's active state, in list order, so a later entry for the same object wins.
class SetActiveOnClick : public engine::Component {
public:
    void Invoke();

    std::vector<ObjectsToSetActive> objects;

    static void Describe(engine::TypeBuilder<SetActiveOnClick>& type);
};

/// One effect of the garage's view buttons: played forward, or in reverse, when the garage shows or leaves `view`.
struct PlayEffect {
    engine::Ref<Velmoran::Effects::Effect> effect;
    bool reverse = false;
    CarUpgradeUI::View view = CarUpgradeUI::View::CarView;

    static void Describe(engine::TypeBuilder<PlayEffect>& type);
};

/// Plays the effects of the garage view just left and of the one just shown, when the upgrade screen changes its view
/// with a car in the current slot; a click alone does not play them.
class PlayEffectsOnClick : public engine::Component {
public:
    void Invoke();

    std::vector<PlayEffect> effects;

    static void Describe(engine::TypeBuilder<PlayEffectsOnClick>& type);

protected:
    void OnCreate() override;

private:
    engine::Ref<Velmoran::UI::Button> button;
};

/// Steps through `sprites` on each click; `SetSprite` shows the current one.
class SwitchSpriteButton : public engine::Component {
public:
    virtual void OnClick();
    virtual void SetSprite();
    int CurrentSprite() const { return currentSprite; }

    std::vector<std::shared_ptr<engine::Sprite>> sprites;

    static void Describe(engine::TypeBuilder<SwitchSpriteButton>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

    int currentSprite = 0;
    engine::Ref<engine::Image> image;
};

/// Runs its commands when it is enabled and disabled.
class EventOnEnabled : public engine::Component {
public:
    void Enable() { SetEnabled(true); }
    void Disable() { SetEnabled(false); }

    std::vector<engine::CommandBinding> OnEnabled, OnDisabled;

    static void Describe(engine::TypeBuilder<EventOnEnabled>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// Deactivates its object when the effect beside it finishes playing in reverse (or forward, when
/// `deactivateOnPlayReversed` is off).
class DeactivateOnEffectFinished : public engine::Component {
public:
    bool deactivateOnPlayReversed = true;

    static void Describe(engine::TypeBuilder<DeactivateOnEffectFinished>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Ref<Velmoran::Effects::Effect> effect;
};

/// Writes to the error log when its object is enabled and disabled, so that a layout's switching shows in
/// release logs while it is being tuned.
class EnabledDebug : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<EnabledDebug>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// Shown only while the remote parameter "DEBUG_BUTTONS" is exactly "TRUE"; checked each time its window shows.
class MarkAsDebugElement : public engine::Component {
public:
    void RefreshState();

    static void Describe(engine::TypeBuilder<MarkAsDebugElement>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Ref<Velmoran::UI::Window> parentWindow;
};

} // namespace holdvane
