#pragma once

#include "foundation/modules/delayed_core_module.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Velmoran::Advertisements {
class AdvertsConfigNode;
class IInterstitialController;
} // namespace Velmoran::Advertisements
namespace Velmoran {
class ActivityService;
}
namespace Velmoran::UI {
class Window;
}
namespace Velmoran::States {
class State;
}
namespace engine {
class Routine;
}

namespace holdvane {

class GameManager;

/// The game's way to interstitials: when one may be asked for (start-up, back from a match, before a battle, by
/// any screen), the real-time cooldown between them, a rewarded video now and then in place of one, the tutorial
/// and remote gates, the pre-game counter and the no-ads purchase. Interstitials and rewarded videos share the
/// display lock of `AdBehaviour`. Everything is static; the module only starts the triggers.
class InterstitialBehaviour : public Velmoran::DelayedCoreModule {
public:
    using Callback = std::function<void(bool shown)>;

    /// The one placement asked of the interstitial unit.
    static constexpr std::string_view DefaultPlacement = "defaultPlacement";
    static constexpr std::string_view BackToMainMenuInterstitial = "backToMainMenu";
    /// What each trigger asks for; the unit hears every one of them as `DefaultPlacement`.
    static constexpr std::string_view GameStartInterstitial = "gameStart";
    static constexpr std::string_view PauseInterstitial = "pause";
    static constexpr std::string_view GameOverInterstitial = "gameOver";
    static constexpr std::string_view CrossPromo = "crosspromo";
    /// The app states that the triggers follow.
    static constexpr std::string_view InitStateName = "init";
    static constexpr std::string_view MenuStateName = "menu";
    static constexpr std::string_view GameplayStateName = "gameplay";
    static constexpr std::string_view ActivityStateName = "activity";
    /// The shop item of the no-ads purchase by its usual id; the one that counts is the configuration's.
    static constexpr std::string_view RemoveAdsID = "removeAds";

    void Initialize() override;
    /// Finds the interstitial unit and listens to the app states; the module start calls it.
    static void InstallTriggers();

    /// For the end screens and the garage: the callback always hears once, maybe before this returns.
    static void ShowPlayInterstitial(Callback callback = {});
    /// Before a battle or a level. True when a pre-game interstitial was started and the callback follows;
    /// otherwise the callback has heard false already.
    static bool TryPlayInterstitial(Callback callback);
    /// Counts the pre-game counter down; true when this attempt may show an interstitial.
    static bool ShowPreGameInterstitial();
    /// The stored pre-game counter.
    static std::int32_t InterstitialCooldown();
    /// Shows one unless ads are removed (then the callback is dropped unheard) or the cooldown runs (false).
    static void ShowInterstitial(std::string_view variant, Callback callback = {}, bool skipEditor = false);
    /// The post-match request: only during a match and past the tutorial gate.
    static void ShowInterstitial();
    /// True when no interstitial may show now: a fullscreen ad is on screen, the feature is off, or no-ads is owned.
    static bool AdsRemoved();
    static bool NoAdsPurchased();
    static void CacheInterstitial(std::string_view placement = DefaultPlacement);
    /// Keeps interstitials away for at least `seconds` of real time from now.
    static void AddInterstitialCooldown(float seconds);
    /// Back from a match: every interval-th return brings the back-to-menu video, else the rate prompt may be due.
    static void HandleBackToMainMenu();
    /// Rating is on, enough matches were played, the player has not rated yet, enough returns have passed since the
    /// prompt last showed and it has not shown too often.
    static bool ShouldShowRateMe();
    /// Counts the prompt and opens its window.
    static void ShowRateMe();

    /// Real seconds since start before which no interstitial shows.
    static double NextInterstitial() { return nextInterstitial; }

    /// Takes the interstitial unit to use, or none; the module start passes the service's own.
    static void UseController(std::shared_ptr<Velmoran::Advertisements::IInterstitialController> controller) {
        ic = std::move(controller);
    }

    /// Forgets the unit, the cooldown and the triggers, as a new start of the program.
    static void Reset();

    static void Describe(engine::TypeBuilder<InterstitialBehaviour>& type);

private:
    static void StateChanged(Velmoran::States::State* previous, Velmoran::States::State* next);
    /// The pause window of a match played alone brings an interstitial.
    static void WindowShown(Velmoran::UI::Window& window);
    static void HookMatch(GameManager& match);
    static void EndGameAnimationFinished();
    /// Once: the activity that covered the end of a match has given way.
    static void ActivityLeft(Velmoran::States::State* previous, Velmoran::States::State* next);
    static bool TutorialGatePassed();
    static std::shared_ptr<Velmoran::ActivityService> Activity();
    static void EnterActivity();
    static void ExitActivity();
    static engine::Routine ExitActivityLater();
    static void Completed(const Callback& callback, bool shown);

    static inline std::shared_ptr<Velmoran::Advertisements::IInterstitialController> ic;
    static inline std::shared_ptr<Velmoran::Advertisements::AdvertsConfigNode> adConfig;
    static inline double nextInterstitial = 0;
};

} // namespace holdvane
