/*
 * Runs the settings screen, the settings modal of the first start, the sliding menu page that
 * borrows the screen's content, and the language buttons. Choices live in the audio service, in
 * stored properties or behind Vibrations and KillMultiplierUI; commands write there, and the
 * refresh methods read the state back into the switches. One `content` tree moves between
 * SettingsWindow and the page, and UpdateContent has to run after a move because it looks at the
 * current parent. Event listeners are added with `this` and removed in OnDestroy.
 */
#include "menus/settings/settings_window.h"

#include "app/widgets/speed_unit_settings.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/rect_transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/localization/localization_config_node.h"
#include "framework/localization/localization_service.h"
#include "framework/states/state.h"
#include "framework/states/state_service.h"
#include "hud/panels/kill_multiplier.h"
#include "hud/powerups/power_up_gui_panel.h"
#include "match/gameplay_settings.h"
#include "match/level_loader.h"
#include "match/rules/gameplay_monitor.h"
#include "presentation/audio/audio_config_node.h"
#include "presentation/audio/vibrations.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "ui/input/ui_scaling.h"
#include "ui/service/ui_service.h"
#include "worldmap/menu/sliding_window.h"

#include <algorithm>
#include <exception>

namespace holdvane {

using Velmoran::Core;
using Velmoran::Audio::SoundType;

namespace {

// Names the stored value, so it has to stay exactly as spelled: under another key the player's
// saved choice would not be found.
constexpr std::string_view KillAnnouncementsKey = "KILL_ANNOUCEMENTS_ENABLED";

void SetShown(const engine::Ref<engine::SceneObject>& object, bool show) {
    if (object)
        object->SetActive(show);
}

// Without the audio service nothing counts as muted, so the music and effect switches show as on.
bool Muted(SoundType type) {
    return Core::Audio && Core::Audio->IsMuted(type);
}

void ShowWindow(std::string_view key) {
    if (Core::UI)
        Core::UI->ShowWindow(key);
}

void HideWindow(std::string_view key) {
    if (Core::UI)
        Core::UI->HideWindow(key);
}

/// Sets a pair of exclusive toggles without their change commands, letting the group pass through "none on".
void SetPair(const engine::Ref<engine::Toggle>& first, const engine::Ref<engine::Toggle>& second, bool firstOn) {
    // The group is taken from `first` alone, so both toggles are expected to share it.
    engine::ToggleGroup* group = first && first->group ? first->group.Get() : nullptr;
    if (group)
        group->allowSwitchOff = true;
    // With `firstOn` false this leaves both toggles off until the next step, the state that the
    // group has to tolerate for a moment.
    if (first)
        first->SetIsOnWithoutNotify(firstOn);
    if (second)
        second->SetIsOnWithoutNotify(!firstOn);
    // Set to false whatever it was before, so from here on the group insists on one toggle being
    // on.
    if (group)
        group->allowSwitchOff = false;
}

} // namespace

void SettingsWindow::Initialize() {
    // A second call would add the listeners below again, and each event would then refresh the
    // screen twice.
    if (settingsInitialized)
        return;
    settingsInitialized = true;
    StandardWindow::Initialize();
    if (Core::Localization)
        Core::Localization->LanguageChanged.Add(
            this, [this](const Velmoran::Localization::ILanguage&) { UpdateLanguageName(); });
    if (Core::Data) {
        hand = Core::Data->GetProperty<bool>("carSteeringHand", false);
        // True stands for mph and false for km/h, as SelectMph and SelectKmh write it.
        unit = SpeedUnitSettings::Property();
        killAnnouncements =
            Core::Data->GetProperty<bool>(std::string(KillAnnouncementsKey), true,
                                          Velmoran::Data::ContainerKey(Core::Data->DefaultCloudContainerKey()));
    }
    // The music and effect switches are the player's stored choice: opening the screen leaves them as they are.
    SlidingWindows::SlidingWindowManager::Initialized.Add(this, [this] {
        // A standard exception from the refresh ends here and does not reach the code that raises
        // `Initialized`.
        try {
            UpdateContent();
        } catch (const std::exception&) {
        }
    });
    SetShown(graphicsButton, true);
}

void SettingsWindow::OnDestroy() {
    // The listeners capture `this`, so they have to be gone before the window is.
    if (Core::Localization)
        Core::Localization->LanguageChanged.RemoveAll(this);
    SlidingWindows::SlidingWindowManager::Initialized.RemoveAll(this);
    StandardWindow::OnDestroy();
}

void SettingsWindow::OnWillShow() {
    // Taking the content back comes first: UpdateContent shows the bottom bar only if the
    // content's parent is this window.
    ReparentContent();
    UpdateContent();
    StandardWindow::OnWillShow();
}

// Brings `content` home from the sliding menu page, which may have borrowed it.
// SettingsSlidingButton also calls this when it is destroyed.
void SettingsWindow::ReparentContent() {
    if (!content)
        return;
    content->SetParent(GetTransform(), engine::Keep::LocalPose);
    // The local pose kept above is the one from the former parent, so position and scale are reset
    // to fit this window.
    if (const engine::Ref<engine::RectTransform> rect = content->Object().GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition({0, 0});
    content->SetLocalScale({1, 1, 1});
    content->SetAsLastSibling();
}

void SettingsWindow::UpdateContent() {
    // While this is set, the volume and unit commands return at once. A control that reports its
    // new position during the refresh therefore neither stores it nor starts another refresh.
    refreshing = true;
    auto states = Core::GetService<Velmoran::States::StateService>();
    // Decided by the key of the active state; without the state service or an active state the
    // screen counts as outside a match.
    const bool inMatch = states && states->Active() && states->Active()->Key() == gameplayStateName;
    // Its close button belongs to the window: a page of the menu that borrows the content has its own way out.
    const bool inOwnWindow = !content || content->Parent().Get() == &GetTransform();
    // Shown in the window opened from the menu; hidden during a match and while the sliding page
    // holds the content.
    SetShown(bottomBar, !inMatch && inOwnWindow);
    SetShown(vibrationsToggle, Vibrations::SettingOn());
    SetShown(musicToggle, !Muted(SoundType::Music));
    // The volume is shown apart from the mute state, so a muted sound keeps its slider position.
    if (MusicSlider && Core::Audio)
        MusicSlider->SetValueWithoutNotify(Core::Audio->GetVolume(SoundType::Music));
    SetShown(sfxToggle, !Muted(SoundType::Sfx));
    if (SFXSlider && Core::Audio)
        SFXSlider->SetValueWithoutNotify(Core::Audio->GetVolume(SoundType::Sfx));
    // Announcements count as on when the property could not be fetched, the same as the default it
    // is requested with.
    const bool announcements = !killAnnouncements || killAnnouncements->Value();
    SetShown(wreckedToggle, announcements);
    SetShown(wreckedToggle2, announcements);
    UpdateLanguageName();
    // Without the unit property the pair falls back to mph.
    SetPair(mhp, kmh, !unit || unit->Value());
    // Each refresh hides this button again, whatever content or other code has set.
    SetShown(redeemButton, false);
    refreshing = false;
}

void SettingsWindow::UpdateLanguageName() {
    // With no active language the label keeps its last text.
    if (!currentLanguage || !Core::Localization)
        return;
    if (const Velmoran::Localization::ILanguage* language = Core::Localization->ActiveLanguage())
        currentLanguage->SetTextDirectly(language->TranslatedName());
}

void SettingsWindow::ToggleVibrations() {
    // The player's switch flips, also while the vibrations feature is off.
    Vibrations::SetEnabled(!Vibrations::SettingOn());
    // Reads the setting back instead of assuming the flip; only this switch depends on it, so no
    // full refresh is needed.
    SetShown(vibrationsToggle, Vibrations::SettingOn());
}

void SettingsWindow::ToggleMusic() {
    if (Core::Audio)
        Core::Audio->SetMute(!Muted(SoundType::Music), SoundType::Music);
    // The refresh shows the mute state that the service now reports, and without a service it
    // leaves the switch on.
    UpdateContent();
}

void SettingsWindow::SetMusicVolume(float volume) {
    // Also stops the loop in which a refresh moves the slider and the slider sets the volume
    // again.
    if (refreshing || !Core::Audio)
        return;
    Core::Audio->SetVolume(volume, SoundType::Music);
    // Refreshes the switch along with the slider, in case the service's mute state changed with
    // the volume.
    UpdateContent();
}

void SettingsWindow::ToggleSounds() {
    if (Core::Audio)
        Core::Audio->SetMute(!Muted(SoundType::Sfx), SoundType::Sfx);
    UpdateContent();
    // Raised last, when the new state is stored and shown, so listeners find both up to date.
    SFXChanged.Raise();
}

void SettingsWindow::SetSFXVolume(float volume) {
    // A slider moved by a refresh returns here, so `SFXChanged` is not raised for it.
    if (refreshing || !Core::Audio)
        return;
    Core::Audio->SetVolume(volume, SoundType::Sfx);
    UpdateContent();
    SFXChanged.Raise();
}

void SettingsWindow::ToggleWrecked() {
    // The write goes through KillMultiplierUI while UpdateContent reads `killAnnouncements`, so
    // both have to stay on the same stored value.
    KillMultiplierUI::SetKillAnnouncements(!KillMultiplierUI::KillAnnoucementsEnabled());
    UpdateContent();
}

void SettingsWindow::SelectMph(bool on) {
    // Switching between the units changes both toggles. The one going off arrives with `on` false
    // and is dropped, so the value is written once, by the one coming on.
    if (on && !refreshing && unit)
        unit->SetValue(true);
}

void SettingsWindow::SelectKmh(bool on) {
    if (on && !refreshing && unit)
        unit->SetValue(false);
}

// The controls layout editor.

void SettingsWindow::OpenUIElementsSettings() {
    // Outside a match a separate window does the editing. `uiElementsOpened` stays false on this
    // path, so the two hide methods below do nothing for it.
    if (!GameplayMonitor::Exists()) {
        ShowWindow("UIElementsDisplayMenu");
        return;
    }
    // In a match the backdrop gives way to the editor, so that the elements are laid out over the
    // game. HideUIElementsSettings brings it back.
    HideWindow("Background");
    ShowWindow("UIElementsDisplay");
    uiElementsOpened = true;
    ManageScalableColliders(true);
    ScalingUI = true;
}

void SettingsWindow::HideUIElementsSettings() {
    // Closing twice, or closing an editor that was not opened in a match, must not bring up
    // Background and Settings.
    if (!uiElementsOpened)
        return;
    uiElementsOpened = false;
    HideWindow("UIElementsDisplay");
    ShowWindow("Background");
    ShowWindow("Settings");
    ManageScalableColliders(false);
    DisablePreview();
}

// Closes the editor without going back to Settings: neither Background nor Settings is shown
// again. Describe does not register it, so it is reached from code, not as a command.
void SettingsWindow::HideUIElementsSettings2() {
    if (!uiElementsOpened)
        return;
    uiElementsOpened = false;
    HideWindow("UIElementsDisplay");
    DisablePreview();
}

// The shared end of both ways out of the editor. The layout is saved here and not while elements
// are being moved, so an exit that skips this would lose the changes.
void SettingsWindow::DisablePreview() {
    ScalingUI = false;
    // The panel is searched for in the loaded scenes and may not be there; the elements are saved
    // either way.
    if (const auto panel = engine::Scenes::FindComponent<PowerUpGUIPanel>())
        panel->RemoveSettingsSpawns();
    for (Velmoran::UIScalableObject* scalable : Velmoran::UIScalableObject::Scalables())
        scalable->SaveKey();
}

void SettingsWindow::ManageScalableColliders(bool on) {
    // Switches the scalable components themselves, for every element in the shared list and not
    // only those under this window.
    for (Velmoran::UIScalableObject* scalable : Velmoran::UIScalableObject::Scalables())
        scalable->SetEnabled(on);
}

void SettingsWindow::Describe(engine::TypeBuilder<SettingsWindow>& type) {
    type.Name("Holdvane.UI.SettingsWindow");
    type.Base<Velmoran::UI::StandardWindow>();
    type.Field("content", &SettingsWindow::content)
        .Field("bottomBar", &SettingsWindow::bottomBar)
        .Field("currentLanguage", &SettingsWindow::currentLanguage)
        .Field("MusicSlider", &SettingsWindow::MusicSlider)
        .Field("SFXSlider", &SettingsWindow::SFXSlider)
        .Field("vibrationsToggle", &SettingsWindow::vibrationsToggle)
        .Field("musicToggle", &SettingsWindow::musicToggle)
        .Field("sfxToggle", &SettingsWindow::sfxToggle)
        .Field("wreckedToggle", &SettingsWindow::wreckedToggle)
        .Field("wreckedToggle2", &SettingsWindow::wreckedToggle2)
        .Field("mhp", &SettingsWindow::mhp)
        .Field("kmh", &SettingsWindow::kmh)
        .Field("redeemButton", &SettingsWindow::redeemButton)
        .Field("graphicsButton", &SettingsWindow::graphicsButton)
        .Field("gameplayStateName", &SettingsWindow::gameplayStateName);
    type.Command("ToggleVibrations", &SettingsWindow::ToggleVibrations)
        .Command("ToggleMusic", &SettingsWindow::ToggleMusic)
        .Command("SetMusicVolume", &SettingsWindow::SetMusicVolume)
        .Command("ToggleSounds", &SettingsWindow::ToggleSounds)
        .Command("SetSFXVolume", &SettingsWindow::SetSFXVolume)
        .Command("ToggleWrecked", &SettingsWindow::ToggleWrecked)
        .Command("SelectMph", &SettingsWindow::SelectMph)
        .Command("SelectKmh", &SettingsWindow::SelectKmh)
        .Command("OpenUIElementsSettings", &SettingsWindow::OpenUIElementsSettings)
        .Command("HideUIElementsSettings", &SettingsWindow::HideUIElementsSettings);
}

} // namespace holdvane

namespace holdvane {

// The settings page of the sliding menu.

// The first start's settings.

void SettingsModal::Initialize() {
    // Keeps a repeated call from adding the language listener a second time.
    if (modalInitialized)
        return;
    modalInitialized = true;
    ModalWindow::Initialize();
    if (Core::Localization)
        Core::Localization->LanguageChanged.Add(
            this, [this](const Velmoran::Localization::ILanguage&) { UpdateLanguageName(); });
    if (Core::Data) {
        // The default of true makes a player with nothing stored count as new.
        isFirst = Core::Data->GetProperty<bool>("isFirstPlay", true,
                                                Velmoran::Data::ContainerKey(Core::Data->DefaultCloudContainerKey()));
        hand = Core::Data->GetProperty<bool>("carSteeringHand", false);
        unit = SpeedUnitSettings::Property();
    }
    // Fills the label now; the listener above only covers later changes of language.
    UpdateLanguageName();
}

void SettingsModal::Refresh() {
    SetShown(musicToggle, !Muted(SoundType::Music));
    SetShown(sfxToggle, !Muted(SoundType::Sfx));
    // A stored false means right-handed, which is also what shows when the property is missing.
    SetPair(rightHand, leftHand, !hand || !hand->Value());
    // SetPair does not touch this group, so it is told here to keep one of its toggles on.
    if (rightSide && rightSide->group)
        rightSide->group->allowSwitchOff = false;
    SetPair(mhp, kmh, !unit || unit->Value());
}

void SettingsModal::OnWillShow() {
    // Refreshed ahead of the base call, so the switches are already right when the window appears.
    Refresh();
    ModalWindow::OnWillShow();
}

void SettingsModal::OnDestroy() {
    if (Core::Localization)
        Core::Localization->LanguageChanged.RemoveAll(this);
    ModalWindow::OnDestroy();
}

void SettingsModal::UpdateLanguageName() {
    if (!currentLanguage || !Core::Localization)
        return;
    if (const Velmoran::Localization::ILanguage* language = Core::Localization->ActiveLanguage())
        currentLanguage->SetTextDirectly(language->TranslatedName());
}

void SettingsModal::ToggleMusic() {
    if (Core::Audio)
        Core::Audio->SetMute(!Muted(SoundType::Music), SoundType::Music);
    Refresh();
}

void SettingsModal::ToggleSounds() {
    if (Core::Audio)
        Core::Audio->SetMute(!Muted(SoundType::Sfx), SoundType::Sfx);
    Refresh();
}

bool SettingsModal::IsFirstPlay() const {
    // Without the data service each start counts as the first, since nothing can tell otherwise.
    return !isFirst || isFirst->Value();
}

void SettingsModal::FirstPlay() {
    // The choice of level is written before either path below reaches LoadLevel, which takes no
    // arguments.
    GameplaySettings::Difficulty.SetValue("Normal");
    GameplaySettings::LevelGroup.SetValue("DrivingLicense");
    GameplaySettings::LevelName.SetValue("level01");
    // Cleared before the load begins, so IsFirstPlay already answers false while the level is
    // loading.
    if (isFirst)
        isFirst->SetValue(false);
    if (Core::Store)
        Core::Store->UnlockStoreItem("vehicle01");
    auto* ui = Velmoran::UI::UIService::Current();
    // The cast gives null when the predefined loading window is not a Window, and the level then
    // loads without one, just as it does without the UI service.
    auto* loading = ui ? dynamic_cast<Velmoran::UI::Window*>(ui->PredefinedWindows().LoadingWindow()) : nullptr;
    if (!loading) {
        LevelLoader::LoadLevel();
        return;
    }
    // The load is handed over as a callback, so the loading window decides when it starts.
    loading->Show([] { LevelLoader::LoadLevel(); }, {});
}

void SettingsModal::Describe(engine::TypeBuilder<SettingsModal>& type) {
    type.Name("Holdvane.UI.SettingsModal");
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("currentLanguage", &SettingsModal::currentLanguage);
    type.Field("musicToggle", &SettingsModal::musicToggle);
    type.Field("sfxToggle", &SettingsModal::sfxToggle);
    type.Field("rightHand", &SettingsModal::rightHand);
    type.Field("leftHand", &SettingsModal::leftHand);
    type.Field("rightSide", &SettingsModal::rightSide);
    type.Field("leftSide", &SettingsModal::leftSide);
    type.Field("mhp", &SettingsModal::mhp);
    type.Field("kmh", &SettingsModal::kmh);
    type.Command("ToggleMusic", &SettingsModal::ToggleMusic);
    type.Command("ToggleSounds", &SettingsModal::ToggleSounds);
    type.Command("FirstPlay", &SettingsModal::FirstPlay);
    type.Command("IsFirstPlay", &SettingsModal::IsFirstPlay);
}

void SettingsSlidingButton::OnStart() {
    // The content is fetched at once and again on each slider enter, because SettingsWindow takes
    // it back whenever it is about to show.
    ReparentStoreWindowContent();
    SlidingWindows::SlidingWindowManager::OnSliderEnter.Add(this, &SettingsSlidingButton::ReparentStoreWindowContent);
}

void SettingsSlidingButton::OnDestroy() {
    // Unsubscribed first, so a late slider event cannot move the content back under `anchor`.
    SlidingWindows::SlidingWindowManager::OnSliderEnter.RemoveAll(this);
    auto* ui = Velmoran::UI::UIService::Current();
    if (SettingsWindow* window = ui ? ui->GetWindow<SettingsWindow>() : nullptr) {
        try {
            // The content belongs to the window and is returned before this page goes, or it would
            // be left hanging under `anchor`.
            window->ReparentContent();
        } catch (const std::exception&) {
        }
    }
}

void SettingsSlidingButton::ReparentStoreWindowContent() {
    auto* ui = Velmoran::UI::UIService::Current();
    SettingsWindow* window = ui ? ui->GetWindow<SettingsWindow>() : nullptr;
    // If the window, its content or the anchor is missing, the content stays where it is and the
    // next slider enter tries again.
    if (!window || !window->content || !anchor)
        return;
    window->content->SetParent(*anchor, engine::Keep::LocalPose);
    // Called after the move on purpose: the parent is now `anchor` and not the window, so the
    // bottom bar gets hidden.
    window->UpdateContent();
    if (const engine::Ref<engine::RectTransform> rect = window->content->Object().GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition({0, 0});
    // Undoes any scale left over from the former place, as ReparentContent does on the way back.
    window->content->SetLocalScale({1, 1, 1});
}

void SettingsSlidingButton::Describe(engine::TypeBuilder<SettingsSlidingButton>& type) {
    type.Name("Holdvane.UI.SettingsSlidingButton");
    type.Base<engine::Component>();
    type.Field("anchor", &SettingsSlidingButton::anchor);
    type.Command("ReparentStoreWindowContent", &SettingsSlidingButton::ReparentStoreWindowContent);
}

} // namespace holdvane

namespace holdvane {

// Language buttons.

void LanguageButton::OnCreate() {
    // The list of names is asked of the concrete service. If another kind of service or none is
    // present, the cast gives null and the button stays visible.
    const auto service = std::dynamic_pointer_cast<Velmoran::Localization::LocalizationService>(Core::Localization);
    if (!service)
        return;
    const std::vector<std::string> names = service->GetAllLanguageNames();
    // The comparison is exact, case included, so a button whose `language` is spelled differently
    // from the service's list hides its whole object.
    if (std::find(names.begin(), names.end(), language) == names.end())
        Object().SetActive(false);
}

void LanguageButton::ChooseLanguage() {
    // Passes on the same text that OnCreate looked for in the list.
    if (Core::Localization)
        Core::Localization->SetActiveLanguage(language);
}

void LanguageButton::Describe(engine::TypeBuilder<LanguageButton>& type) {
    type.Name("Holdvane.UI.LanguageButton");
    type.Base<engine::Component>();
    type.Field("language", &LanguageButton::language);
    type.Command("ChooseLanguage", &LanguageButton::ChooseLanguage);
}

} // namespace holdvane
