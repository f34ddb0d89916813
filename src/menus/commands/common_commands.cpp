/*
 * Gives menu objects their ready-made actions: static commands that write the next match's
 * settings, and small components that play effects and sounds or switch objects and sprites.
 * Components that listen to a button, window or effect subscribe under their own address when they
 * are created or started, and remove themselves by the same key on destruction. The others wait
 * for their commands to be invoked or for the engine's enable and disable hooks. Each Describe
 * registers the names under which the type, its fields and its commands are known.
 */
#include "menus/commands/common_commands.h"

#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "framework/states/state_commands.h"
#include "garage/cars/track_last_unlocked_car_and_scenery.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicle_param.h"
#include "garage/cars/vehicles_info.h"
#include "garage/screens/car_sequence_ui.h"
#include "garage/screens/car_upgrade_ui.h"
#include "match/game_rules_commands.h"
#include "match/gameplay_settings.h"
#include "match/level_group_param.h"
#include "multiplayer/multiplayer_commands.h"
#include "presentation/audio/core_audio_source.h"
#include "presentation/audio/vibrations.h"
#include "progression/records/experience_module.h"
#include "services/remoteconfig/remote_parameters.h"
#include "ui/controls/controls.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

namespace holdvane {

using Velmoran::Core;

void DifficultyParam::Describe(engine::TypeBuilder<DifficultyParam>& type) {
    type.Name("Holdvane.DifficultyParam");
    type.Base<Velmoran::Events::EventParameterComponent>();
    type.Field("difficulty", &DifficultyParam::difficulty);
}

// A missing parameter leaves the difficulty chosen before in place; SetVehicle and SetLevelGroup
// treat theirs the same way.
void CommonCommands::SetDifficulty(engine::Ref<DifficultyParam> param) {
    if (param)
        GameplaySettings::Difficulty.SetValue(param->difficulty);
}

void CommonCommands::SetSingeplayerGameplay() {
    GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
}

void CommonCommands::SetMutliplayerGameplay() {
    GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
}

void CommonCommands::SetVehicle(engine::Ref<VehicleParam> param) {
    if (!param)
        return;
    // The setting is written even when the configuration does not know the car. Only the tracker
    // below needs the configuration entry, because it records the car's store item key and not its
    // id.
    GameplaySettings::VehicleType.SetValue(param->vehicle);
    const VehiclesInfoConfigNode* cars = VehiclesInfo::Config();
    const VehicleInfo* info = cars ? cars->Find(param->vehicle) : nullptr;
    if (TrackLastUnlockedCarAndScenery* tracker = TrackLastUnlockedCarAndScenery::Instance(); tracker && info)
        tracker->SetLastCar(info->vehicleStoreItemKey);
}

void CommonCommands::SetLevelGroup(engine::Ref<LevelGroupParam> param) {
    if (param)
        GameplaySettings::LevelGroup.SetValue(param->levelGroup);
}

void CommonCommands::SetSceneryName(std::string name) {
    GameplaySettings::SceneryName.SetValue(std::move(name));
}

void CommonCommands::AddExperience(float value) {
    // Without an experience module the amount is dropped, not kept for later.
    if (ExperienceModule* experience = ExperienceModule::Instance)
        experience->AddExperienceAnimated(value);
}

void CommonCommands::QuitGame() {
    engine::Engine::Quit();
}

void CommonCommands::DebugBackToMainMenu() {
    // No step's outcome is checked, so the menu state is requested whether or not there was a
    // session to leave.
    Core::RequestBack();
    MultiplayerCommands::Disconnect();
    Velmoran::States::StateCommands::SwitchState("menu");
}

void CommonCommands::Describe(engine::TypeBuilder<CommonCommands>& type) {
    type.Name("Holdvane.CommonCommands");
    // Callers by name depend on these exact strings, spelling included. A method can be renamed
    // freely as long as its string stays.
    type.Command("SetDifficulty", &CommonCommands::SetDifficulty)
        .Command("SetSingeplayerGameplay", &CommonCommands::SetSingeplayerGameplay)
        .Command("SetMutliplayerGameplay", &CommonCommands::SetMutliplayerGameplay)
        .Command("SetVehicle", &CommonCommands::SetVehicle)
        .Command("SetLevelGroup", &CommonCommands::SetLevelGroup)
        .Command("AddExperience", &CommonCommands::AddExperience)
        .Command("SetSceneryName", &CommonCommands::SetSceneryName)
        .Command("DownloadContent", &CommonCommands::DownloadContent)
        .Command("QuitGame", &CommonCommands::QuitGame)
        .Command("DebugBackToMainMenu", &CommonCommands::DebugBackToMainMenu)
        .Command("DebugLaunchDM", &CommonCommands::DebugLaunchDM);
}

void CommonCommands::DebugLaunchDM() {
    // Type and mode are set before the window is shown, so the lobby finds both in place when it
    // opens.
    SetMutliplayerGameplay();
    GameRulesCommands::SetGameModeTypeToMultiDeathMatch();
    Velmoran::UI::UICommands::ShowWindow("AutomatedLobby");
}

namespace {

// A missing button counts as usable, so a component on an object without one still works when its
// command is invoked. A button that is present must be both interactable and enabled.
bool Usable(const engine::Ref<Velmoran::UI::Button>& button) {
    return !button || (button->Interactable() && button->Enabled());
}

} // namespace

// Effects on a click.

void PlayEffectOnClick::OnCreate() {
    // Without a button nothing is subscribed, and the effect then plays only through the Click
    // command.
    button = GetComponent<Velmoran::UI::Button>();
    if (button)
        button->Click.Add(this, [this](Velmoran::UI::Button&) { Click(); });
}

void PlayEffectOnClick::OnDestroy() {
    if (button)
        button->Click.RemoveAll(this);
}

void PlayEffectOnClick::Click() {
    // The button is tested here and not in the subscription, so a Click invoked as a command is
    // also ignored while the button is off.
    if (Usable(button) && effect)
        effect->Play();
}

void PlayEffectOnClick::Describe(engine::TypeBuilder<PlayEffectOnClick>& type) {
    type.Name("Holdvane.UI.PlayEffectOnClick");
    type.Base<engine::Component>();
    type.Field("effect", &PlayEffectOnClick::effect);
    type.Command("Click", &PlayEffectOnClick::Click);
}

void PlayEffectOnWindowShown::OnStart() {
    // Inactive parents are searched too, as the window may still be hidden when this starts.
    window = GetComponentInParent<Velmoran::UI::Window>(engine::Inactive::Include);
    if (!window)
        return;
    // Each handler tests the effect when its event arrives, so an effect assigned after the start
    // is picked up. Nothing plays at the start itself: the first play waits for the window's next
    // Enabled event.
    window->WillHide.Add(this, [this] {
        if (effect)
            effect->Stop();
    });
    window->Hidden.Add(this, [this] {
        if (effect)
            effect->ResetEffect();
    });
    window->Disabled.Add(this, [this] {
        if (effect)
            effect->Pause();
    });
    window->Enabled.Add(this, [this] {
        if (effect)
            effect->Play();
    });
}

void PlayEffectOnWindowShown::OnDestroy() {
    if (window) {
        window->WillHide.RemoveAll(this);
        window->Hidden.RemoveAll(this);
        window->Disabled.RemoveAll(this);
        window->Enabled.RemoveAll(this);
    }
}

void PlayEffectOnWindowShown::Describe(engine::TypeBuilder<PlayEffectOnWindowShown>& type) {
    type.Name("Holdvane.UI.PlayEffectOnWindowShown");
    type.Base<engine::Component>();
    type.Field("effect", &PlayEffectOnWindowShown::effect);
}

// Sounds on a click.

void PlaySoundOnClick::OnCreate() {
    // The button's click covers the pointer and a submit from keys or a pad alike.
    button = GetComponent<Velmoran::UI::Button>();
    if (button)
        button->Click.Add(this, [this](Velmoran::UI::Button&) {
            // The button's state is tested only on this path. PlaySound invoked as a command is
            // heard even when the button is off.
            if (Usable(button))
                PlaySound();
        });
}

void PlaySoundOnClick::OnDestroy() {
    if (button)
        button->Click.RemoveAll(this);
}

void PlaySoundOnClick::PlaySound() {
    // A button of the pause menu is heard while the game and its listener are paused.
    if (Core::Audio)
        if (const auto sound = Core::Audio->Play(soundKey))
            sound->SetIgnoreListenerPause(true);
    // Stands outside the audio checks, so the tick is requested even when there is no audio or the
    // key yields no sound.
    Vibrations::Soft();
}

void PlaySoundOnClick::Describe(engine::TypeBuilder<PlaySoundOnClick>& type) {
    type.Name("Holdvane.UI.PlaySoundOnClick");
    type.Base<engine::Component>();
    type.Field("soundKey", &PlaySoundOnClick::soundKey);
    type.Command("PlaySound", &PlaySoundOnClick::PlaySound);
}

// Objects switched on a click.

void ObjectsToSetActive::Describe(engine::TypeBuilder<ObjectsToSetActive>& type) {
    type.Name("Holdvane.UI.ObjectsToSetActive");
    type.Field("gameobject", &ObjectsToSetActive::gameobject).Field("state", &ObjectsToSetActive::state);
}

// Nothing in this class subscribes to a click; the list is applied when Invoke is called. Entries
// without an object are skipped.
void SetActiveOnClick::Invoke() {
    for (const ObjectsToSetActive& entry : objects)
        if (entry.gameobject)
            entry.gameobject->SetActive(entry.state);
}

void SetActiveOnClick::Describe(engine::TypeBuilder<SetActiveOnClick>& type) {
    type.Name("Holdvane.UI.SetActiveOnClick");
    type.Base<engine::Component>();
    type.Field("objects", &SetActiveOnClick::objects);
    type.Command("Invoke", &SetActiveOnClick::Invoke);
}

// Effects of the garage's views.

void PlayEffect::Describe(engine::TypeBuilder<PlayEffect>& type) {
    type.Name("Holdvane.UI.PlayEffect");
    type.Field("effect", &PlayEffect::effect).Field("reverse", &PlayEffect::reverse).Field("view", &PlayEffect::view);
}

void PlayEffectsOnClick::OnCreate() {
    // The button is kept only so that Invoke can test its state; no click is subscribed.
    button = GetComponent<Velmoran::UI::Button>();
}

void PlayEffectsOnClick::Invoke() {
    if (!Usable(button))
        return;
    const CarUpgradeUI::View current = CarUpgradeUI::CurrentView(), previous = CarUpgradeUI::PreviousView();
    const CarSequenceSlot* slot = CarSequenceUI::Current();
    // Equal views mean that nothing changed, and without a car in the slot there is nothing to
    // show, so neither case plays an effect.
    if (current == previous || !slot || slot->Empty())
        return;
    for (const PlayEffect& entry : effects) {
        // Entries for the view left and for the view entered both pass. Their direction comes from
        // their own reverse flag, not from which of the two they match: an entry for CarView plays
        // the same way on leaving that view as on returning to it. A view that needs both
        // directions has to be handled by its entries.
        if (!entry.effect || (entry.view != current && entry.view != previous))
            continue;
        if (entry.reverse)
            entry.effect->PlayReverse();
        else
            entry.effect->Play();
    }
}

void PlayEffectsOnClick::Describe(engine::TypeBuilder<PlayEffectsOnClick>& type) {
    type.Name("Holdvane.UI.PlayEffectsOnClick");
    type.Base<engine::Component>();
    type.Field("effects", &PlayEffectsOnClick::effects);
    type.Command("Invoke", &PlayEffectsOnClick::Invoke);
}

// Sprite cycling.

void SwitchSpriteButton::OnCreate() {
    image = GetComponent<engine::Image>();
    // The click goes through the virtual OnClick, so a derived class's override is the one that
    // runs.
    if (const engine::Ref<Velmoran::UI::Button> button = GetComponent<Velmoran::UI::Button>())
        button->Click.Add(this, [this](Velmoran::UI::Button&) { OnClick(); });
}

void SwitchSpriteButton::OnDestroy() {
    if (const engine::Ref<Velmoran::UI::Button> button = GetComponent<Velmoran::UI::Button>())
        button->Click.RemoveAll(this);
}

// Moves the index only; the picture stays until SetSprite is called. With three sprites it runs 0,
// 1, 2, 0, and with an empty list it falls back to 0 each time.
void SwitchSpriteButton::OnClick() {
    ++currentSprite;
    if (currentSprite >= static_cast<int>(sprites.size()))
        currentSprite = 0;
}

void SwitchSpriteButton::SetSprite() {
    // The index is not checked against the list here. OnClick keeps it in range for the list as it
    // was at the last click, so code that shortens sprites has to bring the index back into range
    // first.
    if (!sprites.empty() && image)
        image->SetSprite(sprites[static_cast<std::size_t>(currentSprite)]);
}

void SwitchSpriteButton::Describe(engine::TypeBuilder<SwitchSpriteButton>& type) {
    type.Name("Holdvane.UI.SwitchSpriteButton");
    type.Base<engine::Component>();
    type.Field("sprites", &SwitchSpriteButton::sprites);
    type.Command("SetSprite", &SwitchSpriteButton::SetSprite);
    type.Command("CurrentSprite", &SwitchSpriteButton::CurrentSprite);
}

// Commands on enable.

void EventOnEnabled::OnEnable() {
    // The commands run from the engine's hooks and not from Enable and Disable, which only set the
    // enabled flag. A switch that reaches the hooks by another way therefore runs them too.
    engine::InvokeAll(OnEnabled);
}

void EventOnEnabled::OnDisable() {
    engine::InvokeAll(OnDisabled);
}

void EventOnEnabled::Describe(engine::TypeBuilder<EventOnEnabled>& type) {
    type.Name("Holdvane.UI.EventOnEnabled");
    type.Base<engine::Component>();
    type.Field("OnEnabled", &EventOnEnabled::OnEnabled).Field("OnDisabled", &EventOnEnabled::OnDisabled);
    type.Command("Enable", &EventOnEnabled::Enable).Command("Disable", &EventOnEnabled::Disable);
}

// Deactivation at an effect's end.

void DeactivateOnEffectFinished::OnCreate() {
    effect = GetComponent<Velmoran::Effects::Effect>();
    if (!effect)
        return;
    auto deactivate = [this] { Object().SetActive(false); };
    // The flag is read once, at creation; changing it later does not move the subscription to the
    // other event.
    if (deactivateOnPlayReversed)
        effect->PlayReverseFinished.Add(this, deactivate);
    else
        effect->PlayFinished.Add(this, deactivate);
}

void DeactivateOnEffectFinished::OnDestroy() {
    if (effect) {
        // Both events are cleared, so it does not matter which one was chosen at creation or
        // whether the flag has changed since.
        effect->PlayReverseFinished.RemoveAll(this);
        effect->PlayFinished.RemoveAll(this);
    }
}

void DeactivateOnEffectFinished::Describe(engine::TypeBuilder<DeactivateOnEffectFinished>& type) {
    type.Name("Holdvane.UI.DeactivateOnEffectFinished");
    type.Base<engine::Component>();
    type.Field("deactivateOnPlayReversed", &DeactivateOnEffectFinished::deactivateOnPlayReversed);
}

// Enable logging.

void EnabledDebug::OnEnable() {
    // Marks a change of state, not a failure, despite the error level. The object goes along with
    // the message so that the entry can be tied to it.
    Velmoran::Log::Error("ON ENABLED " + Object().Name(), &Object());
}

void EnabledDebug::OnDisable() {
    Velmoran::Log::Error("ON DISABLED " + Object().Name(), &Object());
}

void EnabledDebug::Describe(engine::TypeBuilder<EnabledDebug>& type) {
    type.Name("Holdvane.UI.EnabledDebug");
    type.Base<engine::Component>();
}

// Debug elements.

void MarkAsDebugElement::OnCreate() {
    parentWindow = GetComponentInParent<Velmoran::UI::Window>(engine::Inactive::Include);
    // Listening to the window matters because RefreshState may switch this very object off, and
    // the window's event is then what can bring it back. Without a window there is just the check
    // below and any later call of the command.
    if (parentWindow)
        parentWindow->WillShow.Add(this, &MarkAsDebugElement::RefreshState);
    RefreshState();
}

void MarkAsDebugElement::OnDestroy() {
    if (parentWindow)
        parentWindow->WillShow.RemoveAll(this);
}

void MarkAsDebugElement::RefreshState() {
    // Sets the state in both directions, so an element hidden earlier returns once the parameter
    // allows it.
    Object().SetActive(RemoteParametersUtility::DebugButtons());
}

void MarkAsDebugElement::Describe(engine::TypeBuilder<MarkAsDebugElement>& type) {
    type.Name("Holdvane.UI.MarkAsDebugElement");
    type.Base<engine::Component>();
    type.Command("RefreshState", &MarkAsDebugElement::RefreshState);
}

} // namespace holdvane
