#pragma once

#include "engine/core/ref.h"
#include "ui/core/window.h"

#include <string>
#include <string_view>

namespace engine {
class CanvasGroup;
class ParticleSystem;
class SceneObject;
} // namespace engine
namespace Velmoran::Effects {
class Effect;
}
namespace Velmoran::States {
class State;
}
namespace holdvane {

class ExperienceModule;

/// The bar over the menu screens ("MiscHUD"): it sparkles when the player gains experience or a level, slides its
/// rewarded-video button in over the main menu and the end screen, and takes no clicks while a screen changes.
class TopHUD : public Velmoran::UI::HudWindow {
public:
    static constexpr std::string_view WindowKey = "MiscHUD";
    static constexpr std::string_view MainMenuKey = "MainMenu";
    static constexpr std::string_view EndScreenKey = "VoxelEndScreenWindow";

    /// Shows or hides the video button's holder on the registered bar, when there is one.
    static void ShowVideoButton(bool show);

    engine::Ref<engine::ParticleSystem> newLvlParticles;
    engine::Ref<engine::ParticleSystem> gainExpParticles;
    /// Slides the video button in (forward) and out (reverse).
    engine::Ref<Velmoran::Effects::Effect> videoButton;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    /// The holder's slot under the balances. The video-for-coins button that it makes room for is the main menu's
    /// own (its look chosen by the menu's variant manager), so on the end screen the holder slides in empty.
    engine::Ref<engine::SceneObject> VideoContainer;
    /// The early levels of this group are too soon for the video button on the end screen.
    std::string tutorialLevelGroup = "DrivingLicense";
    std::string levelPrefix = "level";

    static void Describe(engine::TypeBuilder<TopHUD>& type);

protected:
    void Initialize() override;
    void OnShown() override;
    void OnHidden() override;
    void OnDestroy() override;

private:
    /// Whether the video button follows this window: the main menu always, the end screen after the first levels.
    bool MovesVideoButton(const Velmoran::UI::Window& window) const;
    void OnWindowWillShow(Velmoran::UI::Window& window);
    void OnWindowWillHide(Velmoran::UI::Window& window);
    void SetInteractable(bool interactable);
    void OnActiveStateWillChange(Velmoran::States::State* previous, Velmoran::States::State* next);
    void PlayNewLevel();
    void PlayGainExperience();
    void StopExperience();
    void Unsubscribe();

    ExperienceModule* experienceModule = nullptr;
    bool subscribed = false;
};

} // namespace holdvane
