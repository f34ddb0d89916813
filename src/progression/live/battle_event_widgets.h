#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/date_time.h"
#include "engine/scene/component.h"
#include "ui/core/window.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class RectTransform;
class SceneObject;
} // namespace engine

namespace Velmoran::Effects {
class Effect;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class BannerAssigner;
struct BattleLoopEvent;
class BattleLoopHandler;
class SkipTimeForVideo;
class TimerTracker;

/// The battle-event panel of the menu: a two-layer bar of the event's points with a mark per point, the event's
/// crate, the claim button once the points are reached, and during the wait that follows a claim its countdown
/// with a video and a paid skip. It claims nothing itself: its buttons are bound to the claim and the skips.
class UIBattleEventManager : public engine::Component {
public:
    void Initialize();
    void SetEvents(bool active);
    void UpdateIcon();
    void SetTimer();
    void EnableRewardButton(bool enable);
    void EnableProgressEvent(bool enable);
    void EnableTimer(bool enable);
    /// Shows `count` + 1 marks that divide the bar into `count` equal parts; none for a bar of no points.
    void SetSeperators(int count);
    void ResetBarsFill(std::int64_t collected);
    /// Animates both layers from the points shown last to the event's points.
    void FillBars();
    void SetGemSkippingCost();
    void SetTime(engine::TimeSpan remaining);
    void VideoWatched(float minutes);
    static void DebugAddBattleCurrency();

    /// The fill of `points` on a bar of `max`: 0 for a bar of no points.
    static float Fill(std::int64_t points, int max);

    engine::Ref<engine::Button> rewardButton;
    engine::Ref<engine::Button> currencySkipButton, videoSkipButton;
    engine::Ref<engine::SceneObject> timerParent;
    engine::Ref<Velmoran::UI::Label> timerLabel;
    engine::Ref<engine::SceneObject> victoryChestLabel;
    engine::Ref<Velmoran::UI::Label> gemSkipCost;
    engine::Ref<SkipTimeForVideo> skipTimeForVideo;
    engine::Ref<engine::RectTransform> progressBar;
    engine::Ref<engine::SceneObject> progressBarBck;
    engine::Ref<engine::Image> progressBarNext;
    engine::Ref<engine::Image> progressBarCurrent;
    std::vector<engine::Ref<engine::RectTransform>> seperators;
    engine::Ref<Velmoran::Effects::Effect> shine;
    engine::Ref<engine::Image> chestIcon;
    engine::Ref<Velmoran::UI::Label> progressLabel;
    std::string crateID = "NormalCrate";
    float progressAnimationSpeed = 2;               ///< fill per second
    float progressVelocityChangeMultiplayer = 1.2f; ///< how early the front layer slows down

    /// No panel has shown progress yet in this run: the first shows it without animation.
    static inline bool firstRun = true;
    /// The progress shown last, so that a new panel animates only what was gained since.
    static inline std::int64_t alreadyCollected = 0;

    static void Describe(engine::TypeBuilder<UIBattleEventManager>& type);

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnEventStarted(const BattleLoopEvent& event);
    void OnProgressUpdated(const BattleLoopEvent& event);
    void OnRewardClaimed(const BattleLoopEvent& event);
    void OnEventCompleted(const BattleLoopEvent& event);
    void StopOwnRoutines();
    void ShowProgressText(std::int64_t points);
    static engine::Routine Animate(engine::Ref<UIBattleEventManager> panel, float target);

    BattleLoopHandler* battleLoopHandler = nullptr;
    std::shared_ptr<TimerTracker> timer;
    bool initialized = false;
    int max = 0;
    engine::Routine delayedCost;
};

/// A one-line status of the battle event for developers' screens: its points, the claim waiting, or the time
/// until the next event.
class UpdateEventText : public engine::Component {
public:
    /// Shown exactly while there is an event; follows the module's countdown while one runs.
    void UpdateText(const BattleLoopEvent* event);
    /// `UpdateText` of the module's current event.
    void Refresh();

    /// The object's own label when not set.
    engine::Ref<Velmoran::UI::Label> label;

    static void Describe(engine::TypeBuilder<UpdateEventText>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnEventStarted(const BattleLoopEvent& event);
    void OnEventProgress(const BattleLoopEvent& event);
    void OnEventTimerStarted(const BattleLoopEvent& event);
    void OnCountdown(engine::TimeSpan remaining);
    void Listen(std::shared_ptr<TimerTracker> tracker);

    BattleLoopHandler* handler = nullptr;
    std::shared_ptr<TimerTracker> timer;
};

/// The league panel when leagues follow the number of cars owned: the cars still needed for the next league, the
/// mark of the highest one, the demo notice and the crate that a league win gives.
class LeagueAltProgression : public engine::Component {
public:
    void CarChanged(int count);

    engine::Ref<Velmoran::UI::Label> nextCount;
    engine::Ref<engine::Image> crateIcon;
    engine::Ref<engine::SceneObject> moreCarsGO, maxTierGO, demoWarning;
    engine::Ref<BannerAssigner> banner;
    /// Where the league comes from the game server and no count of cars leads to the next one: the league's name.
    engine::Ref<Velmoran::UI::Label> leagueName;

    static void Describe(engine::TypeBuilder<LeagueAltProgression>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
};

/// The window that announces a promotion or a demotion with the new league's banner.
class NewLeaguePopup : public Velmoran::UI::ModalWindow {
public:
    static constexpr int LeagueCount = 5;

    using Velmoran::UI::ModalWindow::Show;
    /// A league outside 0 to 4 is logged and shown as league 0.
    void Show(bool isPromotion, int leagueID);
    void HidePopup();
    void DebugShow();

    engine::Ref<engine::SceneObject> promotedContent, demotedContent;
    engine::Ref<engine::Image> popUpImage;
    engine::Ref<BannerAssigner> banner;
    /// The screens' palette and its two colour ids that tint `popUpImage`; without that palette the colours below
    /// stay as authored.
    std::string popUpPalette, promotionColorID, demotionColorID;
    engine::Color promotionColor{0.36f, 0.78f, 0.35f, 1};
    engine::Color demotionColor{0.85f, 0.3f, 0.25f, 1};

    static void Describe(engine::TypeBuilder<NewLeaguePopup>& type);

protected:
    void InitializeInternal() override;
    void OnWillShow() override;
    void OnWillHide() override;
    void OnShown() override;

private:
    /// The banner dresses itself for the player's league when it appears; the popup's league wins.
    void DressBanner();

    int league = 0;
};

} // namespace holdvane
