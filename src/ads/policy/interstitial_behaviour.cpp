/*
 * Decides when a fullscreen ad interrupts the game and keeps such ads apart in time. State
 * changes, the pause window, the end-game animation and direct callers lead to ShowInterstitial,
 * which checks the ad gates and the cooldown, may play a video instead, and otherwise raises the
 * fullscreen lock and hands over to the controller. Completed ends that path: it frees the lock,
 * starts the cooldown after a shown ad, answers the caller and prepares the next ad. The lock also
 * moves the game into and out of the activity sub-state. Stored counters pace the pre-game ads and
 * the rate-me prompt.
 */
#include "ads/policy/interstitial_behaviour.h"

#include "ads/core/advertisements_extensions.h"
#include "ads/policy/ad_behaviour.h"
#include "ads/policy/adverts_config_node.h"
#include "ads/policy/video_behaviour.h"
#include "app/agents/social_agent.h"
#include "app/states/menu_state.h"
#include "data/service/data_service_interface.h"
#include "data/service/stored_property.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/states/activity_service.h"
#include "framework/states/state.h"
#include "framework/states/state_service.h"
#include "hud/windows/pause_window.h"
#include "match/game_manager.h"
#include "multiplayer/networking.h"
#include "progression/live/features.h"
#include "progression/loot/custom_random.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/store_service_interface.h"
#include "tutorial/tutorial_handler.h"
#include "ui/core/hierarchy.h"
#include "ui/service/ui_service.h"
#include "worldmap/endscreens/end_game_animation.h"

#include <algorithm>
#include <limits>

namespace holdvane {

using Velmoran::Advertisements::AdvertisementsServiceExtensions;
using Velmoran::Advertisements::AdvertsConfigNode;
using Velmoran::Advertisements::IInterstitialAdResult;

namespace {
constexpr std::string_view PreGameCounterKey = "PreGameInterstitialCooldown";
constexpr std::string_view BackToMainMenuRateMeKey = "BackToMainMenuRateMe";
constexpr std::string_view RateMeShowCountKey = "RateMeShowCount";
constexpr std::string_view RateMeWindowKey = "RateMeWindow";

double Now() {
    return engine::Time::Realtime();
}

// Starts from the remote delay, while later rounds are refilled from the interval, so the wait for
// the first ad can differ from the rest.
std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> PreGameCounter() {
    return Velmoran::CloudProperty<std::int32_t>(PreGameCounterKey,
                                                 RemoteParametersUtility::PreGameInterstitialDelay());
}
} // namespace

void InterstitialBehaviour::Initialize() {
    if (DelayInit())
        return;
    InstallTriggers();
    SetIsInitialized(true);
}

void InterstitialBehaviour::InstallTriggers() {
    UseController(
        AdvertisementsServiceExtensions::GetInterstitialController(AdvertisementsServiceExtensions::Service().get()));
    if (auto states = Velmoran::States::StateService::Current()) {
        // Removing before adding keeps one registration when the triggers are installed again.
        // This one goes in before the lock check below, so menu returns are heard even if the lock
        // is held at start.
        states->ActiveStateChanged.RemoveStatic(&InterstitialBehaviour::StateChanged);
        states->ActiveStateChanged.AddStatic(&InterstitialBehaviour::StateChanged);
    }
    // The activity sub-state covers the game while a fullscreen ad is up.
    auto& lock = AdBehaviour::DisplayRestrictions();
    lock.Locked.RemoveStatic(&InterstitialBehaviour::EnterActivity);
    lock.Unlocked.RemoveStatic(&InterstitialBehaviour::ExitActivity);
    if (Activity()) {
        lock.Locked.AddStatic(&InterstitialBehaviour::EnterActivity);
        lock.Unlocked.AddStatic(&InterstitialBehaviour::ExitActivity);
        // The lock was raised before the handler was added, so the activity is entered by hand.
        if (lock.IsLocked())
            EnterActivity();
    }
    // With the lock held at start the pause trigger is not installed for this run.
    if (lock.IsLocked())
        return;
    if (auto* ui = Velmoran::UI::UIService::Current(); ui && ui->GetHierarchy()) {
        ui->GetHierarchy()->WindowShown.RemoveStatic(&InterstitialBehaviour::WindowShown);
        ui->GetHierarchy()->WindowShown.AddStatic(&InterstitialBehaviour::WindowShown);
    }
    // The running match is hooked now, and every later one as its manager registers.
    if (const auto match = GameManager::Instance())
        HookMatch(*match);
    GameManager::InstanceInit.RemoveStatic(&InterstitialBehaviour::HookMatch);
    GameManager::InstanceInit.AddStatic(&InterstitialBehaviour::HookMatch);
}

void InterstitialBehaviour::HookMatch(GameManager& match) {
    if (AdBehaviour::DisplayRestrictions().IsLocked())
        return;
    if (const auto animation = match.EndGameAnimation()) {
        animation->AnimationFinished.RemoveStatic(&InterstitialBehaviour::EndGameAnimationFinished);
        animation->AnimationFinished.AddStatic(&InterstitialBehaviour::EndGameAnimationFinished);
    }
}

void InterstitialBehaviour::EndGameAnimationFinished() {
    // Only an ad or other activity still covering the game defers one; otherwise the end screens ask for theirs.
    const auto states = Velmoran::States::StateService::Current();
    if (AdsRemoved() || !states || !states->Active() || states->Active()->Key() != ActivityStateName)
        return;
    states->ActiveStateChanged.RemoveStatic(&InterstitialBehaviour::ActivityLeft);
    states->ActiveStateChanged.AddStatic(&InterstitialBehaviour::ActivityLeft);
}

void InterstitialBehaviour::ActivityLeft(Velmoran::States::State*, Velmoran::States::State* next) {
    // Waits for one change only: whatever the next state is, the handler goes. The ad is then
    // asked for only if that state is not another activity.
    if (const auto states = Velmoran::States::StateService::Current())
        states->ActiveStateChanged.RemoveStatic(&InterstitialBehaviour::ActivityLeft);
    if (next && next->Key() != ActivityStateName)
        ShowInterstitial();
}

void InterstitialBehaviour::WindowShown(Velmoran::UI::Window& window) {
    // The key is tested first, so other windows reach neither the remote parameters nor the ad
    // gates.
    if (window.Key() != PauseWindow::Key || !RemoteParametersUtility::PlayPauseInterstitial() ||
        !Networking::OfflineOrSingle() || AdsRemoved())
        return;
    ShowInterstitial(PauseInterstitial);
}

std::shared_ptr<Velmoran::ActivityService> InterstitialBehaviour::Activity() {
    return Velmoran::Core::GetService<Velmoran::ActivityService>();
}

void InterstitialBehaviour::EnterActivity() {
    if (auto activity = Activity())
        activity->Enter(true);
}

void InterstitialBehaviour::ExitActivity() {
    // Without a host there is nothing to run the routine, so the activity ends at once instead of
    // two frames later.
    if (!Velmoran::Core::EngineHost) {
        if (auto activity = Activity())
            activity->Exit(true);
        return;
    }
    Velmoran::Core::EngineHost->StartRoutine(ExitActivityLater());
}

engine::Routine InterstitialBehaviour::ExitActivityLater() {
    // Two frames, so that the ad's own closing has settled before the game takes input again.
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    if (auto activity = Activity())
        activity->Exit(true);
}

// One of the three is enough. The game-over and pre-game paths test only the last two, so the
// TutorialV2 feature does not open those.
bool InterstitialBehaviour::TutorialGatePassed() {
    return Features::State(Features::TutorialV2ID) || TutorialHandler::TutorialCompleted() ||
           RemoteParametersUtility::AllowInterstitialsInTutorial();
}

void InterstitialBehaviour::StateChanged(Velmoran::States::State* previous, Velmoran::States::State* next) {
    // Any change ends the wait for the end of an activity; a waiter already in this change still hears it.
    if (const auto states = Velmoran::States::StateService::Current())
        states->ActiveStateChanged.RemoveStatic(&InterstitialBehaviour::ActivityLeft);
    if (!next || !TutorialGatePassed())
        return;
    if (next->Key() != MenuStateName || !previous)
        return;
    if (previous->Key() == InitStateName && !AdsRemoved())
        ShowInterstitial(GameStartInterstitial);
    else if (previous->Key() == GameplayStateName)
        HandleBackToMainMenu();
}

void InterstitialBehaviour::HandleBackToMainMenu() {
    if (auto returns = Velmoran::CloudProperty<std::int32_t>(BackToMainMenuRateMeKey, 0)) {
        returns->SetValue(engine::WrappingAdd(returns->Value(), 1));
        Velmoran::Core::Data->SaveProperty(std::string(BackToMainMenuRateMeKey));
    }
    // The video counts every return, so it is asked before the ad gates.
    if (RemoteParametersUtility::PlayBackToMainMenuVideo() && !AdsRemoved()) {
        engine::LogError("Play VIDEO");
        VideoBehaviour::Show(std::string(BackToMainMenuInterstitial), {});
        // No rate-me prompt on this return, but the count is kept, so a later return can raise it.
        return;
    }
    if (ShouldShowRateMe())
        MenuState::showRateMe = true;
}

bool InterstitialBehaviour::ShouldShowRateMe() {
    if (!RemoteParametersUtility::RateMeEnabled())
        return false;
    const auto returns = Velmoran::CloudProperty<std::int32_t>(BackToMainMenuRateMeKey, 0);
    const auto shown = Velmoran::CloudProperty<std::int32_t>(RateMeShowCountKey, 0);
    if (!returns || !shown)
        return false;
    // For example, with a menu interval of 5 and a show limit of 3, the fifth return qualifies if
    // the prompt was shown twice and the other two tests pass. ShowRateMe then sets the returns to
    // 0 and the shows to 3, and 3 < 3 fails, so the prompt stops.
    return RemoteParametersUtility::RateMeGamesInterval() && !SocialAgent::Rated() &&
           returns->Value() >= RemoteParametersUtility::RateMeMenuInterval() &&
           shown->Value() < RemoteParametersUtility::RateMeMaxShowCount();
}

void InterstitialBehaviour::ShowRateMe() {
    if (auto returns = Velmoran::CloudProperty<std::int32_t>(BackToMainMenuRateMeKey, 0)) {
        returns->SetValue(0);
        Velmoran::Core::Data->SaveProperty(std::string(BackToMainMenuRateMeKey));
    }
    if (auto shown = Velmoran::CloudProperty<std::int32_t>(RateMeShowCountKey, 0)) {
        shown->SetValue(engine::WrappingAdd(shown->Value(), 1));
        Velmoran::Core::Data->SaveProperty(std::string(RateMeShowCountKey));
    }
    if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current())
        ui->ShowWindow(RateMeWindowKey);
}

// True also while the fullscreen lock is held and when the interstitial feature is off, so it
// means that no ad may start now, not that the player bought anything. The lock test keeps a
// second ad from starting over a running one.
bool InterstitialBehaviour::AdsRemoved() {
    if (AdBehaviour::DisplayRestrictions().IsLocked()) {
        engine::LogError("Ads DisplayRestrictions check failed");
        return true;
    }
    if (!Features::State(Features::ADS_InterstitialID))
        return true;
    return NoAdsPurchased();
}

// Looks only at the purchase, which lets the banner code share it without the fullscreen lock or
// the interstitial feature counting. The config node is kept once found; with no config, no item
// named or no store, the answer is false.
bool InterstitialBehaviour::NoAdsPurchased() {
    if (!adConfig && Velmoran::Core::Config)
        adConfig = Velmoran::Core::Config->GetConfigNode<AdvertsConfigNode>(AdvertsConfigNode::ConfigKey);
    if (!adConfig || adConfig->noAdsStoreItem.empty())
        return false;
    return Velmoran::Core::Store && Velmoran::Core::Store->IsItemPurchased(adConfig->noAdsStoreItem);
}

void InterstitialBehaviour::ShowInterstitial(std::string_view, Callback callback, bool skipEditor) {
    engine::LogError("IT.ShowInterstitial");
    if (AdsRemoved())
        return;
    const double now = Now();
    // A time on the Now() clock. With 120 stored and 100 now, the caller hears false at once and
    // 20 seconds remain.
    if (nextInterstitial > now) {
        engine::LogError("INT COOLDOWN {}", static_cast<float>(nextInterstitial - now));
        if (callback)
            callback(false);
        return;
    }
    engine::LogError("IT.ShowInterstitial 2  {}", DefaultPlacement);
    const float videoChance = RemoteParametersUtility::RVInterstitialChance();
    // A chance of 0 fails the first test, so nothing is rolled. Availability is asked last, and a
    // roll won with no video ready falls through to the interstitial.
    if (videoChance > std::numeric_limits<float>::denorm_min() && CustomRandom::Chance(videoChance) &&
        VideoBehaviour::IsAvailable()) {
        engine::LogError("ShowInt X {}", DefaultPlacement);
        VideoBehaviour::Show(
            [callback](const std::string&, VideoBehaviour::Result result) {
                if (callback)
                    callback(result == VideoBehaviour::Result::Finished);
            },
            static_cast<float>(RemoteParametersUtility::InterstitialCooldown()));
        return;
    }
    engine::LogError("IT.Show Lock");
    // Raised before the controller is asked, so that the release in Completed has a matching raise
    // even if the answer comes at once.
    AdBehaviour::DisplayRestrictions().Raise();
    if (ic) {
        ic->Show(
            [callback](std::shared_ptr<IInterstitialAdResult> result) {
                Completed(callback, result && result->WasSuccess());
            },
            std::string(DefaultPlacement));
        return;
    }
    if (skipEditor)
        engine::LogError("FakeInterstitial skipped");
    Completed(callback, false);
}

// Must run once for each raise in ShowInterstitial, or the lock stays held and AdsRemoved refuses
// further ads.
void InterstitialBehaviour::Completed(const Callback& callback, bool shown) {
    auto& lock = AdBehaviour::DisplayRestrictions();
    if (lock.IsLocked())
        lock.Release();
    engine::LogError("IT.Show Unlock");
    // The wait counts from the result, not from the start of the ad: a result at 200 with a
    // cooldown of 60 blocks until 260. A failed ad starts no wait.
    if (shown)
        nextInterstitial = Now() + RemoteParametersUtility::InterstitialCooldown();
    if (callback)
        callback(shown);
    CacheInterstitial();
}

void InterstitialBehaviour::ShowInterstitial() {
    if (AdsRemoved() || !GameManager::Instance())
        return;
    if (!TutorialHandler::TutorialCompleted() && !RemoteParametersUtility::AllowInterstitialsInTutorial())
        return;
    ShowInterstitial(GameOverInterstitial);
}

void InterstitialBehaviour::ShowPlayInterstitial(Callback callback) {
    // ShowInterstitial returns without an answer when ads are removed, so the callback is called
    // here.
    if (AdsRemoved()) {
        if (callback)
            callback(false);
        return;
    }
    ShowInterstitial(GameOverInterstitial, std::move(callback), false);
}

bool InterstitialBehaviour::TryPlayInterstitial(Callback callback) {
    if (!ShowPreGameInterstitial()) {
        if (callback)
            callback(false);
        return false;
    }
    ShowPlayInterstitial([callback = std::move(callback)](bool shown) {
        if (!shown) {
            // Nothing showed, so the very next attempt may try again.
            engine::LogError("##### COOLDOWN COUNTER");
            if (auto counter = PreGameCounter())
                counter->SetValue(0);
        }
        if (callback)
            callback(shown);
    });
    // Says only that the counter let the attempt through; whether an ad showed reaches the
    // callback, which may already have run.
    return true;
}

bool InterstitialBehaviour::ShowPreGameInterstitial() {
    if (!TutorialHandler::TutorialCompleted() && !RemoteParametersUtility::AllowInterstitialsInTutorial())
        return false;
    if (!RemoteParametersUtility::PreGameInterstitialEnabled())
        return false;
    auto counter = PreGameCounter();
    if (!counter)
        return true;
    // Counts attempts, not seconds. A stored 3 goes to 2, then 1, both refused, then 0, which
    // passes and refills. With an interval of 2, every second attempt passes afterwards. The 0
    // that TryPlayInterstitial stores after a failure becomes -1 and passes at once.
    counter->SetValue(counter->Value() - 1);
    if (counter->Value() >= 1)
        return false;
    counter->SetValue(RemoteParametersUtility::PreGameInterstitialInterval());
    engine::LogError("PRE GAME INTERSTITIAL");
    return true;
}

// The attempts left on the pre-game counter, not the time until nextInterstitial; 0 without a
// counter.
std::int32_t InterstitialBehaviour::InterstitialCooldown() {
    const auto counter = PreGameCounter();
    return counter ? counter->Value() : 0;
}

void InterstitialBehaviour::CacheInterstitial(std::string_view placement) {
    if (ic && !ic->IsReady())
        ic->Prepare(std::string(placement));
}

void InterstitialBehaviour::AddInterstitialCooldown(float seconds) {
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(seconds > std::numeric_limits<float>::denorm_min()))
        return;
    // Can only extend the wait: with 100 stored and 50 now, 30 seconds would give 80 and leaves
    // 100, while 90 gives 140.
    nextInterstitial = std::max(nextInterstitial, Now() + seconds);
}

void InterstitialBehaviour::Reset() {
    AdBehaviour::DisplayRestrictions().Locked.RemoveStatic(&InterstitialBehaviour::EnterActivity);
    AdBehaviour::DisplayRestrictions().Unlocked.RemoveStatic(&InterstitialBehaviour::ExitActivity);
    if (auto states = Velmoran::States::StateService::Current())
        states->ActiveStateChanged.RemoveStatic(&InterstitialBehaviour::StateChanged);
    if (auto* ui = Velmoran::UI::UIService::Current(); ui && ui->GetHierarchy())
        ui->GetHierarchy()->WindowShown.RemoveStatic(&InterstitialBehaviour::WindowShown);
    // With ic empty an interstitial attempt ends as failed, and an empty adConfig makes
    // NoAdsPurchased look the node up again.
    ic = nullptr;
    adConfig = nullptr;
    nextInterstitial = 0;
}

void InterstitialBehaviour::Describe(engine::TypeBuilder<InterstitialBehaviour>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
}

} // namespace holdvane
