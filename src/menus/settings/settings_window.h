#pragma once

#include "engine/core/event.h"
#include "framework/util/smart_property.h"
#include "ui/core/window.h"

#include <memory>
#include <string>

namespace engine {
class SceneObject;
class Slider;
class Toggle;
class Transform;
} // namespace engine
namespace Velmoran::Localization {
class ILanguage;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

/// The settings screen, in the menu (where a page of the sliding menu borrows its content) and during a match:
/// music and effect switches and volumes, vibrations, kill announcements, language, speed unit and the entry into
/// the on-screen controls editor. Every change applies at once; the services that own the settings store them.
class SettingsWindow : public Velmoran::UI::StandardWindow {
public:
    /// Refreshes every mark, slider, toggle and label from the stored settings.
    void UpdateContent();
    /// Takes the content back from the sliding page that borrowed it.
    void ReparentContent();

    void ToggleVibrations();
    void ToggleMusic();
    void SetMusicVolume(float volume);
    void ToggleSounds();
    void SetSFXVolume(float volume);
    void ToggleWrecked();
    /// Bound to the unit toggles: the one switched on decides, the one switched off writes nothing.
    void SelectMph(bool on);
    void SelectKmh(bool on);
    void UpdateLanguageName();

    /// Outside a match only shows "UIElementsDisplayMenu"; during one opens the controls editor over the match.
    static void OpenUIElementsSettings();
    static void HideUIElementsSettings();
    /// At the end of a multiplayer match: closes the editor without reopening the settings.
    static void HideUIElementsSettings2();
    static void DisablePreview();
    /// Lets the player grab the scalable controls while the editor is open.
    static void ManageScalableColliders(bool on);
    static bool IsControlsUIOpened() { return uiElementsOpened; }

    /// After the player changed the effects volume or toggled the effects mute.
    static inline engine::Event<> SFXChanged;
    /// The controls editor is open during a match; the pause window reads it.
    static inline bool uiElementsOpened = false;
    /// The editor's preview is showing.
    static inline bool ScalingUI = false;

    engine::Ref<engine::Transform> content;
    engine::Ref<engine::SceneObject> bottomBar;
    engine::Ref<Velmoran::UI::Label> currentLanguage;
    engine::Ref<engine::Slider> MusicSlider, SFXSlider;
    engine::Ref<engine::SceneObject> vibrationsToggle, musicToggle, sfxToggle, wreckedToggle, wreckedToggle2;
    engine::Ref<engine::Toggle> mhp, kmh;
    engine::Ref<engine::SceneObject> redeemButton, graphicsButton;
    std::string gameplayStateName = "gameplay";

    static void Describe(engine::TypeBuilder<SettingsWindow>& type);

protected:
    void Initialize() override;
    void OnWillShow() override;
    void OnDestroy() override;

private:
    bool settingsInitialized = false;
    bool refreshing = false;
    std::shared_ptr<Velmoran::SmartProperty<bool>> hand, unit, killAnnouncements;
};

} // namespace holdvane

namespace holdvane {

/// The small settings window of a first start: music, sound effects, language, steering hand and speed unit, and
/// the button that starts the first drive.
class SettingsModal : public Velmoran::UI::ModalWindow {
public:
    void ToggleMusic();
    void ToggleSounds();
    /// Starts the first drive of the driving licence, with the first car.
    void FirstPlay();
    void UpdateLanguageName();
    bool IsFirstPlay() const;

    engine::Ref<Velmoran::UI::Label> currentLanguage;
    engine::Ref<engine::SceneObject> musicToggle, sfxToggle;
    engine::Ref<engine::Toggle> rightHand, leftHand, rightSide, leftSide, mhp, kmh;

    static void Describe(engine::TypeBuilder<SettingsModal>& type);

protected:
    void Initialize() override;
    void OnWillShow() override;
    void OnDestroy() override;

private:
    void Refresh();

    bool modalInitialized = false;
    std::shared_ptr<Velmoran::SmartProperty<bool>> isFirst, hand, unit;
};

} // namespace holdvane

namespace holdvane {

/// A page of the sliding menu that shows the settings screen's content inside itself: it takes the content at its
/// start and at every entry into the menu, and hands it back when it goes.
class SettingsSlidingButton : public engine::Component {
public:
    void ReparentStoreWindowContent();

    engine::Ref<engine::Transform> anchor;

    static void Describe(engine::TypeBuilder<SettingsSlidingButton>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
};

} // namespace holdvane

namespace holdvane {

/// Makes its language the player's; it hides itself for a language the game does not offer.
class LanguageButton : public engine::Component {
public:
    void ChooseLanguage();

    std::string language;

    static void Describe(engine::TypeBuilder<LanguageButton>& type);

protected:
    void OnCreate() override;
};

} // namespace holdvane
