/*
 * Keeps the top bar in step with the window hierarchy, the state service and the experience module
 * by listening to their events. A window that MovesVideoButton accepts plays the video button's
 * effect forwards as it comes and backwards as it goes, and hiding the bar or changing the state
 * puts the effect back to its start. While the hierarchy is in transition the bar takes no input.
 * Initialize and Unsubscribe mirror each other under the flag subscribed: a handler added in one
 * has to be removed in the other.
 */
#include "hud/windows/top_hud.h"

#include "engine/canvas/canvas.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "framework/states/state.h"
#include "framework/states/state_service.h"
#include "match/gameplay_settings.h"
#include "progression/records/experience_module.h"
#include "ui/core/hierarchy.h"
#include "ui/service/current_hierarchy.h"
#include "ui/service/ui_service.h"

namespace holdvane {

namespace {

/// The end screen of a tutorial level before this one leaves the video button out.
constexpr int FirstTutorialLevelWithVideo = 4;

// The cast of a null state gives null, so a change with no previous or no next state counts as one
// without a sub-state.
bool IsSubState(const Velmoran::States::State* state) {
    return dynamic_cast<const Velmoran::States::SubState*>(state) != nullptr;
}

} // namespace

// Finds the bar by its key, so callers need no reference to it. Without a UI service, a bar or a
// container the call does nothing. It switches the container's object and leaves the button's
// effect alone.
void TopHUD::ShowVideoButton(bool show) {
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    auto* bar = ui ? dynamic_cast<TopHUD*>(ui->GetWindow(WindowKey)) : nullptr;
    if (bar && bar->VideoContainer)
        bar->VideoContainer->SetActive(show);
}

void TopHUD::Initialize() {
    HudWindow::Initialize();
    // A second Initialize would add each handler again, and each event would then be answered
    // twice.
    if (subscribed)
        return;
    subscribed = true;
    // Remembered so that Unsubscribe can tell whether the module it subscribed to is still the
    // running one.
    experienceModule = ExperienceModule::Instance;
    if (experienceModule) {
        experienceModule->NewLevelVisible.Add(this, &TopHUD::PlayNewLevel);
        experienceModule->StartExperienceBarAnimation.Add(this, &TopHUD::PlayGainExperience);
        experienceModule->EndExperienceBarAnimation.Add(this, &TopHUD::StopExperience);
    }
    if (Velmoran::UI::Hierarchy* hierarchy = Velmoran::UI::CurrentHierarchy()) {
        hierarchy->WindowWillShow.Add(this, &TopHUD::OnWindowWillShow);
        hierarchy->WindowWillHide.Add(this, &TopHUD::OnWindowWillHide);
        hierarchy->TransitionWillStart().Add(
            this, [this](Velmoran::UI::StandardWindow*, Velmoran::UI::StandardWindow*) { SetInteractable(false); });
        hierarchy->TransitionEnded().Add(
            this, [this](Velmoran::UI::StandardWindow*, Velmoran::UI::StandardWindow*) { SetInteractable(true); });
    }
    if (const auto states = Velmoran::States::StateService::Current())
        states->ActiveStateWillChange.Add(this, &TopHUD::OnActiveStateWillChange);
}

void TopHUD::OnDestroy() {
    // Done before the base is torn down, so that no event reaches a bar already half gone.
    Unsubscribe();
    HudWindow::OnDestroy();
}

void TopHUD::Unsubscribe() {
    if (!subscribed)
        return;
    subscribed = false;
    // The module may have stopped before the menu goes: only the one still running is reached.
    if (experienceModule && experienceModule == ExperienceModule::Instance) {
        experienceModule->NewLevelVisible.RemoveAll(this);
        experienceModule->StartExperienceBarAnimation.RemoveAll(this);
        experienceModule->EndExperienceBarAnimation.RemoveAll(this);
    }
    experienceModule = nullptr;
    // Hierarchy and state service are looked up again here, and one that no longer exists is
    // passed over.
    if (Velmoran::UI::Hierarchy* hierarchy = Velmoran::UI::CurrentHierarchy()) {
        hierarchy->WindowWillShow.RemoveAll(this);
        hierarchy->WindowWillHide.RemoveAll(this);
        hierarchy->TransitionWillStart().RemoveAll(this);
        hierarchy->TransitionEnded().RemoveAll(this);
    }
    if (const auto states = Velmoran::States::StateService::Current())
        states->ActiveStateWillChange.RemoveAll(this);
}

// The main menu always moves the button. The end screen does so outside the tutorial group, and
// within it from level 4 on: tutorial level 3 gives false, level 4 true. Both window handlers ask
// here, so a show and its hide get the same answer as long as the level settings stay unchanged in
// between.
bool TopHUD::MovesVideoButton(const Velmoran::UI::Window& window) const {
    if (window.Key() == MainMenuKey)
        return true;
    if (window.Key() != EndScreenKey)
        return false;
    if (GameplaySettings::LevelGroup.Value() != tutorialLevelGroup)
        return true;
    return GameplaySettings::LevelNumber(GameplaySettings::LevelName.Value(), levelPrefix) >=
           FirstTutorialLevelWithVideo;
}

void TopHUD::OnWindowWillShow(Velmoran::UI::Window& window) {
    if (videoButton && MovesVideoButton(window))
        videoButton->Play();
}

void TopHUD::OnWindowWillHide(Velmoran::UI::Window& window) {
    if (!videoButton || !MovesVideoButton(window))
        return;
    if (window.Key() == EndScreenKey)
        Velmoran::Log::Error("HIDE");
    videoButton->PlayReverse();
}

void TopHUD::SetInteractable(bool interactable) {
    if (canvasGroup)
        canvasGroup->interactable = interactable;
}

void TopHUD::OnShown() {
    HudWindow::OnShown();
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    if (!ui)
        return;
    // The window may have come up before the bar, and OnHidden has put the effect back to its
    // start, so the arrival is played again for a window already visible. The main menu is asked
    // first, and the search ends at the first match so that the effect is started once.
    for (std::string_view key : {MainMenuKey, EndScreenKey})
        if (Velmoran::UI::Window* window = ui->GetWindow(key); window && window->IsVisible()) {
            OnWindowWillShow(*window);
            return;
        }
}

void TopHUD::OnHidden() {
    HudWindow::OnHidden();
    // Back to the start, so that the next OnShown can play the effect from there.
    if (videoButton)
        videoButton->SetProgress(0);
}

void TopHUD::OnActiveStateWillChange(Velmoran::States::State* previous, Velmoran::States::State* next) {
    // Entering or leaving a sub-state keeps the button where it is. Between two full states it
    // returns to its start, and the next window that moves it plays it from there.
    if (IsSubState(previous) || IsSubState(next) || !videoButton)
        return;
    videoButton->SetProgress(0);
    videoButton->ResetEffect();
}

void TopHUD::PlayNewLevel() {
    if (newLvlParticles)
        newLvlParticles->Play();
}

// Called by the start event of the experience bar's animation; the particles run until its end
// event calls StopExperience. Both events come from the module found in Initialize, so without one
// neither is called.
void TopHUD::PlayGainExperience() {
    if (gainExpParticles)
        gainExpParticles->Play();
}

void TopHUD::StopExperience() {
    if (gainExpParticles)
        gainExpParticles->Stop();
}

void TopHUD::Describe(engine::TypeBuilder<TopHUD>& type) {
    type.Name("Holdvane.UI.TopHUD");
    type.Base<Velmoran::UI::HudWindow>();
    type.Field("newLvlParticles", &TopHUD::newLvlParticles);
    type.Field("gainExpParticles", &TopHUD::gainExpParticles);
    type.Field("videoButton", &TopHUD::videoButton);
    type.Field("canvasGroup", &TopHUD::canvasGroup);
    type.Field("VideoContainer", &TopHUD::VideoContainer);
    type.Field("tutorialLevelGroup", &TopHUD::tutorialLevelGroup);
    type.Field("levelPrefix", &TopHUD::levelPrefix);
}

} // namespace holdvane
