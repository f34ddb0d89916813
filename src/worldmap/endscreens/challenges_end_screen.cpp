/*
 * Runs the result sequence of a challenge match: it compares the new score with the stored best,
 * pays for the improvement alone, then animates the bar, keys and crate. GameFinished() picks the
 * daily or regular layout first, because `isDailyChallenge` decides where the best is read and
 * written. ManageLevelSettings() then settles `percent`, `lastPercent` and `keys`, which the later
 * steps only display. A crate for a perfect score is first noted in `crateOwed` and granted when
 * the bar has run its course, or by Reset() or OnDestroy() if either comes sooner.
 */
#include "worldmap/endscreens/challenges_end_screen.h"

#include "app/persistence/sprite_handler.h"
#include "async/client/multiplayer_state.h"
#include "async/client/response_records.h"
#include "async/screens/basic_leaderboards/basic_leaderboards_hud_control.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "hud/frame/game_status_panel.h"
#include "hud/objectives/objectives_ui.h"
#include "hud/texts/gameplay_text.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "match/level_groups.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "progression/daily/daily_challenge_config.h"
#include "progression/daily/daily_challenge_loop_handler.h"
#include "progression/daily/daily_challenge_widgets.h"
#include "progression/loot/loot_handler.h"
#include "progression/loot/loot_system_config_node.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "worldmap/map/level_manager.h"
#include "worldmap/map/world_frame.h"
#include "worldmap/progress/world_handler.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

using namespace ExponeaImplementation;
using Velmoran::Core;
using VoxelLevel::ChallengesSettings;
using VoxelLevel::WorldHandler;

namespace {

// Also serves as a state mark: a key sprite painted in this colour counts as already earned, and
// AnimateProgress() reads that back through IsBlack().
const engine::Color black{0, 0, 0, 1};

void SetColor(const engine::Ref<engine::Image>& image, const engine::Color& colour) {
    if (image)
        image->SetColor(colour);
}

void SetFill(const engine::Ref<engine::Image>& image, float fill) {
    if (image)
        image->SetFillAmount(fill);
}

// Compares by squared distance, so colours within about 0.00001 of opaque black match. Alpha
// counts too: a fully transparent black is not black here.
bool IsBlack(const engine::Color& colour) {
    const float dr = colour.r, dg = colour.g, db = colour.b, da = colour.a - 1;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

// Whole percent without a sign: 0.834 gives "83".
std::string PercentText(float fraction) {
    return std::to_string(engine::RoundToInt(static_cast<double>(fraction) * 100));
}

/// "group/level" of the match that ended.
std::string PlayedLevel() {
    return LevelGroupAndName(GameplaySettings::LevelGroup.Value(), GameplaySettings::LevelName.Value()).ID();
}

// Gives null instead of reading out of range, so a list with too few entries merely loses that
// decoration: At(oks, 3) on three ticks is null and the caller skips it. The pointer refers into
// the list and must not outlive a change to it.
template <class T>
const T* At(const std::vector<T>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(index)] : nullptr;
}

} // namespace

// Scoring.

int ChallengesEndScreen::ProgressIndex(float fraction) {
    // The index is also the number of keys a score is worth, and picks the entry in
    // `placementColors`. Lower bounds are inclusive: 0.25 gives 1, 0.6 gives 2, and everything
    // from 0.75 up gives 3, so a perfect score earns no extra key.
    if (fraction < 0.25f)
        return 0;
    if (fraction < 0.5f)
        return 1;
    return fraction < 0.75f ? 2 : 3;
}

// What a new best is worth over the old one. From 0.2 to 0.8 the gain is 60 points and 3 − 0 = 3
// keys, with `completed` set and `perfect` not. From 0.8 to 1 it is 20 points, no key, and
// `perfect`.
ChallengesEndScreen::Improvement ChallengesEndScreen::Improve(float oldBest, float newBest) {
    Improvement result;
    // Written as a negation so that an equal score, a lower one and a NaN on either side all leave
    // with the untouched default result.
    if (!(newBest > oldBest))
        return result;
    const float gain = (newBest - oldBest) * 100.f;
    result.gain = engine::RoundToInt(gain);
    result.keys = ProgressIndex(newBest) - ProgressIndex(oldBest);
    result.completed = newBest >= 0.25f && oldBest < 0.25f;
    result.perfect = newBest >= 1 && oldBest < 1;
    return result;
}

// Penalty() is counted in percentage points, hence the division: a value of 5 moves the fraction
// by 0.05. Without a monitor the score part is 0.
float ChallengesEndScreen::GetPercent() const {
    const engine::Ref<GameplayMonitor> monitor =
        GameplayMonitor::Exists() ? GameplayMonitor::Instance() : engine::Ref<GameplayMonitor>();
    const float score = monitor ? monitor->GetPlayersPercentageScore(GameplayMonitor::LocalEntity) : 0.f;
    const engine::Ref<GameStatusPanel> status = GameStatusPanel::Instance();
    return score + (status ? static_cast<float>(status->Penalty()) / 100.f : 0.f);
}

// Turns the score into a place from 1 to 4: 0.8 has index 3 and gives place 1, 0.1 has index 0 and
// gives place 4. Not a plain getter: a failed result also sets `challengeFailed`, which makes
// AnimateProgress() stop early.
int ChallengesEndScreen::GetPosition() {
    const engine::Ref<GameplayMonitor> monitor =
        GameplayMonitor::Exists() ? GameplayMonitor::Instance() : engine::Ref<GameplayMonitor>();
    if (!monitor)
        return 4;
    // A failed result takes the last place whatever its score, so this test has to come before the
    // score is looked at.
    if (const GameModeResult* result = monitor->GetResult(GameplayMonitor::LocalEntity);
        result && result->Summary == ResultSummary::Failed) {
        challengeFailed = true;
        return 4;
    }
    const float score = monitor->GetPlayersPercentageScore(GameplayMonitor::LocalEntity);
    return 4 - ProgressIndex(score);
}

// Null tells ManageLevelSettings() that there is no best to beat, and the match then earns no keys
// or currency. The pointer is not a copy made here: the caller writes the new best through it.
ChallengesSettings* ChallengesEndScreen::PlayedChallenge() const {
    // Only a challenge chosen on the map, of the group being played and with a stored result, has a best.
    ChallengesSettings* settings = WorldHandler::LastChallengeSelected();
    if (!settings || settings->name != GameplaySettings::LevelGroup.Value() ||
        !settings->HasResult(settings->lastLevelIndex))
        return nullptr;
    return settings;
}

// Settles the match against the old best. It has to run before BlankKeys(), SetProgressLabel() and
// AnimateProgress(), which read the `percent` and `lastPercent` set here. The old best is read
// before anything is stored, since the improvement is measured from it.
void ChallengesEndScreen::ManageLevelSettings(float fraction) {
    percent = fraction;
    // Both flags tell the achievements about this sequence alone: kept from an earlier one, every later challenge
    // would count again as a first play, completed or failed.
    levelPlayedFirstTime = false;
    challengeCompleted = false;
    crateOwed = false;
    const float fresh = percent;
    ChallengesSettings* stored = isDailyChallenge ? nullptr : PlayedChallenge();
    const bool scored = isDailyChallenge || stored;
    if (isDailyChallenge) {
        lastPercent = DailyChallengeLoopHandler::DailyCurrency();
        // A best of up to one percent still counts as never played, for daily and regular
        // challenges alike.
        if (lastPercent <= 0.01f)
            levelPlayedFirstTime = true;
    } else {
        lastPercent = stored ? stored->Percentage(stored->lastLevelIndex) : 0.f;
        if (stored && lastPercent <= 0.01f)
            levelPlayedFirstTime = true;
    }
    const float old = lastPercent;
    // Shows the old best for now; AnimateProgress() replaces it once the bar passes that mark.
    ShowBest(old, ProgressIndex(old));
    PreparePrizes(localPlayerPosition);
    // An unscored match leaves before any payment, with both achievement flags still false.
    if (!scored) {
        SetKeys(0);
        return;
    }
    // Set by any scored run that reaches a quarter, even one that does not beat the best.
    // `improvement.completed` is narrower: it holds only when the best crosses 0.25 for the first
    // time, so the completed count rises once per level.
    if (fresh >= 0.25f)
        challengeCompleted = true;

    const Improvement improvement = Improve(old, fresh);
    if (fresh > old) {
        // The better result and what it pays reach the disk together: a run that came down between the two would
        // let the same improvement pay again.
        const auto pay = [&] {
            if (stored) {
                stored->SetPercentage(stored->lastLevelIndex, fresh);
                if (VoxelLevel::WorldFrame::Instance)
                    VoxelLevel::WorldFrame::Instance->AssignButtonValues(stored->name, stored->lastLevelIndex, fresh);
            }
            // The daily branch only stores the score for the level played; the currency gain and
            // the count of completed challenges belong to regular challenges.
            if (isDailyChallenge)
                DailyChallengeLoopHandler::SetDailyCurrency(fresh, PlayedLevel());
            else {
                // A better score can still round to no gain: from 0.500 to 0.504 is 0.4 points, so
                // the new best is stored but no currency is added. From 0.40 to 0.65 adds 25.
                if (improvement.gain > 0) {
                    ExponeaWrapper::SetRewardSource(RewardSources::Gameplay_Challenge);
                    if (Core::Store)
                        Core::Store->AddCurrency(challengesCurrency, improvement.gain);
                }
                if (improvement.completed)
                    WorldHandler::SetChallengesCompleted(WorldHandler::ChallengesCompleted() + 1);
            }
        };
        // With no data service the payment still runs, just without being grouped into one save.
        if (Core::Data)
            Core::Data->SaveTogether(pay);
        else
            pay();
        SetKeys(improvement.keys);
        if (improvement.perfect) {
            perfectScore = true;
            // Only noted here, so that the crate can be handed out at the end of the bar's run. A
            // daily challenge owes none.
            crateOwed = !isDailyChallenge;
        }
        // Tested after SetKeys(), so analytics hears of a reward only when this run brought new
        // keys. A gain within one quarter, such as 0.55 to 0.70, brings none.
        if (keys > 0) {
            ExponeaWrapper::SetRewardName("GotchaKey");
            ExponeaWrapper::SetRewardType(RewardTypes::Currency);
            ExponeaWrapper::SetRewardAmount(keys);
            ExponeaWrapper::SetRewardSource(RewardSources::Gameplay_Challenge);
            ExponeaWrapper::ReportReward();
        }
    } else {
        SetKeys(0);
    }
    // The best was perfect before this match, so the crate is shown as already taken. Ticks 0 to 2
    // belong to the keys, tick 3 to the crate.
    if (old >= 1) {
        SetColor(crateSprite, black);
        if (const auto* tick = At(oks, 3))
            SetActive(*tick, true);
    }
}

// Crate.

void ChallengesEndScreen::AssignCrate() {
    // The level group's own crate goes first, then the first default tier of the loot config. If
    // neither is set, `CrateType` keeps the value it had, and the closed picture is looked up for
    // that.
    if (VoxelLevel::LevelManager::CurrentLevelGroup &&
        !VoxelLevel::LevelManager::CurrentLevelGroup->defaultCrate.empty())
        CrateType = VoxelLevel::LevelManager::CurrentLevelGroup->defaultCrate;
    else if (LootHandler::config && !LootHandler::config->defaultTierCrateIDs.empty())
        CrateType = LootHandler::config->defaultTierCrateIDs.front();
    crateClosed = GetCrateClosedVisuals(CrateType);
}

// Clears the debt before awarding, so a later GrantOwedCrate() from Reset() or OnDestroy() finds
// nothing left to pay.
void ChallengesEndScreen::GrantCrate() {
    crateOwed = false;
    if (crateSprite && crateClosed)
        crateSprite->sprite = crateClosed;
    ExponeaWrapper::SetCrateSource(CrateSources::Gameplay_Challenge);
    if (LootHandler::Instance)
        LootHandler::Instance->AwardCrate(CrateType);
}

void ChallengesEndScreen::GrantOwedCrate() {
    if (crateOwed)
        GrantCrate();
}

// Set-up and showing.

void ChallengesEndScreen::Initialize() {
    EndScreen::Initialize();
    AssignCrate();
    // `keysBck` is the parent object of `keysUI`, kept so that Reset() can switch the whole group
    // back on.
    if (keysUI)
        keysBck = engine::Ref<engine::SceneObject>(&keysUI->Object().GetTransform().Parent()->Object());
    WillShow.Add(this, &ChallengesEndScreen::DeactivateIfFailedChallenge);
}

void ChallengesEndScreen::OnDestroy() {
    // If the screen goes away while the bar is still running, the crate earned is paid here rather
    // than lost.
    GrantOwedCrate();
    EndScreen::OnDestroy();
}

// Called through `WillShow`. Place 4, which covers a score under a quarter, a failed result and a
// missing monitor, shows `failed` and skips Reset(), which would hide it again.
void ChallengesEndScreen::DeactivateIfFailedChallenge() {
    localPlayerPosition = GetPosition();
    if (localPlayerPosition == 4) {
        if (failed)
            failed->Object().SetActive(true);
        return;
    }
    Reset();
}

void ChallengesEndScreen::ShowDailyLayout() {
    SetActive(leaderboardsButton, true);
    SetActive(listPrizesContent, true);
    SetColor(frame, dailyFrameColor);
    for (const auto& image : percentageBck)
        SetColor(image, dailyPercentColor);
    isDailyChallenge = true;
    SetActive(NextButtonLayout, false);
    // The result is reported as the day's score of the level played, in whole percent with a time of a minute.
    if (const auto challenge = DailyChallengeLoopHandler::CurrentDailyChallenge()) {
        // Asks GetPercent() afresh because `percent` is only set later, when GameFinished() calls
        // ManageLevelSettings().
        const auto points = static_cast<std::int32_t>(engine::Round(GetPercent() * 100));
        DailyChallengeLoopHandler::ReportDailyScore(
            ChallengeScoreValue::GetUnifiedValue(points, 60, challenge->scoreType), PlayedLevel());
    }
    ShowLeaderboards();
    SetActive(viewLeaderBoardsButton, true);
    ShowLeaderBoardsTab();
    if (anchorEffect)
        anchorEffect->SetProgress(1);
}

// Undoes what ShowDailyLayout() switched on, since the same screen object can serve both kinds of
// match in turn.
void ChallengesEndScreen::ShowRegularLayout() {
    SetActive(NextButtonLayout, true);
    isDailyChallenge = false;
    for (const auto& image : percentageBck)
        SetColor(image, regularPercentColor);
    SetColor(frame, regularFrameColor);
    SetActive(leaderboardsWindow, false);
    SetActive(viewLeaderBoardsButton, false);
    SetActive(listPrizesContent, false);
}

// Opens the country ranking of the current daily challenge, using its ID as both category and
// title. Does nothing while the multiplayer state is not initialized or when there is no ID.
void ChallengesEndScreen::ShowLeaderboards() {
    const std::string id = DailyChallengeLoopHandler::TryGetDailyChallengeID();
    if (!QORVX::MultiplayerState::isInitialized || id.empty())
        return;
    ShowBasicLeaderboardsWindow(id, id, static_cast<int>(QORVX::ChallengeRankingFilter::Country));
}

// `filter` is a ChallengeRankingFilter value carried as an int, and is cast back for the panel.
void ChallengesEndScreen::ShowBasicLeaderboardsWindow(std::string category, std::string title, int filter) {
    const auto panel = leaderboardsWindow ? leaderboardsWindow->GetComponent<QORVX::LeaderBoardsExtension>() : nullptr;
    if (!panel) {
        engine::LogWarning("The challenge end screen has no leaderboard panel");
        return;
    }
    panel->ShowCustom(std::move(category), title, static_cast<QORVX::ChallengeRankingFilter>(filter));
}

// Toggles the panel. `show` holds what the next call will do, not the present state: true slides
// it in and refreshes the ranking, false slides it out.
void ChallengesEndScreen::ShowLeaderBoardsTab() {
    if (show) {
        if (anchorEffect)
            anchorEffect->Play();
        ShowLeaderboards();
        show = false;
    } else {
        if (anchorEffect)
            anchorEffect->PlayReverse();
        show = true;
    }
}

// Borrows the objectives panel for the result view and remembers its parent and position for
// ReparentObjectives(). The two must alternate: a second call without a return in between would
// record `resultsAnchor` as the panel's home.
void ChallengesEndScreen::ParentObjectives() {
    const engine::Ref<ObjectivesUI> objectives = ObjectivesUI::Instance();
    if (!objectives || !resultsAnchor)
        return;
    engine::Transform& transform = objectives->Object().GetTransform();
    objectivesParent = transform.Parent();
    objectivesPosition = transform.LocalPosition();
    transform.SetParent(resultsAnchor, engine::Keep::LocalPose);
    transform.SetLocalPosition(engine::Vector3(0));
}

void ChallengesEndScreen::ReparentObjectives() {
    const engine::Ref<ObjectivesUI> objectives = ObjectivesUI::Instance();
    if (!objectives || !objectivesParent || !objectivesPosition)
        return;
    engine::Transform& transform = objectives->Object().GetTransform();
    transform.SetParent(objectivesParent, engine::Keep::LocalPose);
    transform.SetLocalPosition(*objectivesPosition);
}

// Marks the keys that the old best had already earned, so that the animation does not release them
// again. With a best of 0.6 the first two keys turn black and get their ticks.
void ChallengesEndScreen::BlankKeys() {
    const int earned = ProgressIndex(lastPercent);
    for (int k = 0; k < earned; ++k) {
        if (const auto* key = At(keySprites, k))
            SetColor(*key, black);
        if (const auto* tick = At(oks, k))
            SetActive(*tick, true);
    }
}

void ChallengesEndScreen::SetProgressLabel(float value) {
    // The bar moves in fixed steps and can overshoot, so the text is capped at the real score: at
    // position 0.85 with a score of 0.83 it reads 83.
    p = std::min(value, percent);
    if (progressLabel)
        progressLabel->SetTextDirectly(PercentText(p));
}

// Text and colour are passed separately because the animation shows the final score at once while
// the colour follows the quarter the bar has reached. With no colour for the quarter, the old
// colour stays.
void ChallengesEndScreen::ShowBest(float fraction, int quarter) {
    const engine::Color* colour = At(placementColors, quarter);
    if (bestScore) {
        bestScore->SetTextDirectly(PercentText(fraction));
        if (colour)
            bestScore->SetColor(*colour);
    }
    if (bestScore2 && colour)
        bestScore2->SetColor(*colour);
}

std::shared_ptr<engine::Sprite> ChallengesEndScreen::GetRewardSprite() const {
    return SpriteHandler::GetSprite(isDailyChallenge ? "ObjectivesScore_daily" : "ObjectivesScore");
}

bool ChallengesEndScreen::CheckNextLevel() const {
    const engine::Ref<GameManager> manager = GameManager::Instance();
    const ChallengesSettings* settings = WorldHandler::GetGroupSettings(GameplaySettings::LevelGroup.Value());
    if (!manager || !settings)
        return false;
    // Level indices start at 0: in a group of 10, index 8 has a next level and index 9 has none.
    return manager->LevelIndex < settings->levelGroup.levelsCount - 1;
}

// The result sequence.

engine::Routine ChallengesEndScreen::GameFinished() {
    // The layout comes first because it sets `isDailyChallenge`, on which the settling, the reward
    // icon and the header text all depend.
    if (GameRules::GetGameModeType() == GameModeType::DailyChallenge)
        ShowDailyLayout();
    else
        ShowRegularLayout();
    ParentObjectives();
    for (const auto& icon : percentIcons)
        if (icon)
            icon->sprite = GetRewardSprite();
    ManageLevelSettings(GetPercent());
    if (congratsLabel)
        congratsLabel->SetText(SetCongratsText(percent));
    BlankKeys();
    SetProgressLabel(0);
    // Challenges are named "challengeNN" rather than "levelNN": the header shows only their number either way. The
    // day's levels have names of their own, which the header gives as the Challenges page's card does.
    if (level)
        level->SetTextDirectly(
            isDailyChallenge
                ? DailyChallengeButton::LevelDisplayName(GameplaySettings::LevelName.Value())
                : GameplaySettings::LevelNameWithout(
                      GameplaySettings::LevelNameWithout(GameplaySettings::LevelName.Value()), "challenge"));
    if (sceneName)
        if (const auto manager = GameManager::Instance())
            sceneName->SetTextDirectly(SceneryName(manager->LastLoadedScenery()));

    // Everything above is already settled and stored; only the animations wait until the screen is
    // visible, so they do not play unseen.
    while (!Object().ActiveInHierarchy())
        co_await engine::NextFrame();
    progressRoutine = RunOnHost(AnimateProgress());
    co_await engine::RealSeconds(2);
    OnEndScreenSequenceCompleted();

    if (!PrizesV2()) {
        animateChanceFor = RunOnHost(AnimateChanceFor());
        co_await engine::RealSeconds(2);
        if (!Wait()) {
            animatePrizesRunning = true;
            animatePrizes = RunOnHost(AnimatePrizes());
        }
        co_await engine::RealSeconds(2);
        // With keys in hand the menu buttons are not activated here; the spending effect plays
        // instead. `spendAllkeysWasPlayed` is set even when no effect is assigned.
        if (keys > 0) {
            spendAllkeysWasPlayed = true;
            if (SpendAllKeysEffect)
                SpendAllKeysEffect->Play();
        } else {
            ActivateMenuButtons(true);
            FocusMenuWithoutKeys();
        }
    } else {
        ActivateMenuButtons(true);
    }
    gameFinished = {};
    AnimationEnded();
    co_await engine::NextFrame();
}

// Fills the bar from 0 to `percent`, one step a frame, and releases the newly earned keys on the
// way. The old best stays visible on `previousProgressBar`, in the colour that ShowBest() gave the
// label.
engine::Routine ChallengesEndScreen::AnimateProgress() {
    float position = 0;
    const float old = lastPercent;
    SetFill(previousProgressBar, old);
    if (previousProgressBar && bestScore)
        previousProgressBar->SetColor(bestScore->GetColor());
    // A failed challenge shows only the old best; the bar does not run.
    if (challengeFailed)
        co_return;
    SetFill(progressBarForeground, 0);
    // `progressBarDurationScale` is the distance covered per frame, so a larger value makes a
    // shorter run: 0.01 takes about 80 frames to reach 0.8. The lower limit keeps a zero or
    // negative setting from looping forever.
    const float step = std::max(progressBarDurationScale, 1e-4f);
    while (position < percent) {
        position += step;
        const int quarter = ProgressIndex(position);
        SetFill(progressBarForeground, position);
        SetFill(progressbar, position);
        if (const engine::Color* colour = At(placementColors, quarter)) {
            SetColor(progressbar, *colour);
            for (const auto& image : scoreBckImage)
                SetColor(image, *colour);
        }
        SetProgressLabel(position);
        // Each quarter crossed above the old best releases its key.
        if (quarter >= 1 && quarter <= static_cast<int>(floatingKeys.size()) &&
            quarter <= static_cast<int>(keySprites.size())) {
            const int k = quarter - 1;
            const auto& floating = floatingKeys[static_cast<std::size_t>(k)];
            const auto& key = keySprites[static_cast<std::size_t>(k)];
            // Lets each key go once: an active floating key has been released already, and a black
            // sprite was earned before. The parent is switched on too, as the floating key would
            // otherwise stay hidden.
            if (floating && key && !floating->Object().ActiveSelf() && !IsBlack(key->GetColor())) {
                if (engine::Transform* parent = floating->Object().GetTransform().Parent().Get())
                    parent->Object().SetActive(true);
                floating->Object().SetActive(true);
                key->SetColor(black);
                if (const auto* tick = At(oks, k))
                    SetActive(*tick, true);
            }
        }
        // Until the bar passes the old best, the label keeps showing that best. A run that does
        // not beat it never changes the label.
        if (position > old)
            ShowBest(percent, quarter);
        co_await engine::NextFrame();
    }
    // Pays the crate after the loop, then hides its picture and ticks it off.
    if (crateOwed) {
        GrantCrate();
        if (crateSprite)
            crateSprite->Object().SetActive(false);
        if (const auto* tick = At(oks, 3))
            SetActive(*tick, true);
    }
    progressRoutine = {};
}

// Moves the floating keys by hand each frame, independent of the time scale. Those hidden in the
// hierarchy are skipped.
void ChallengesEndScreen::OnFrame() {
    for (const auto& floating : floatingKeys)
        if (floating && floating->Object().ActiveInHierarchy())
            floating->AnimateIgnoreTimeScale();
}

// Restart and routines.

void ChallengesEndScreen::Reset() {
    // Read before the base Reset() runs, so that the decision rests on the value at entry. When it
    // is false, only the base class is reset.
    const bool resetting = canShow;
    EndScreen::Reset();
    if (!resetting)
        return;
    // A restart during the bar's run would otherwise drop the crate, since the routine that pays
    // it is stopped below.
    GrantOwedCrate();
    challengeFailed = false;
    // Must come before the loop below that destroys the children of `resultsAnchor`: a panel still
    // parked there would be destroyed with them.
    ReparentObjectives();
    if (penalty) {
        if (containerBck)
            penalty->GetTransform().SetParent(containerBck, engine::Keep::LocalPose);
        penalty->SetActive(false);
    }
    SetActive(leaderboardsWindow, false);
    SetActive(leaderboardsButton, false);
    if (const engine::Color* first = At(placementColors, 0))
        for (const auto& image : scoreBckImage)
            SetColor(image, *first);
    percent = 0;
    // White makes a key releasable again; BlankKeys() then blackens those covered by the best of
    // the next match.
    for (const auto& key : keySprites)
        SetColor(key, engine::Color::white);
    for (const auto& tick : oks)
        SetActive(tick, false);
    SetColor(crateSprite, engine::Color::white);
    if (crateSprite)
        crateSprite->Object().SetActive(true);
    StopOnHost(progressRoutine);
    // Dropping the handle as well keeps ContinueRoutines() from resuming the animation of a
    // finished sequence.
    progressRoutine = {};
    SetFill(progressbar, 0);
    SetActive(chanceForPanel, true);
    if (failed)
        failed->Object().SetActive(false);
    if (congratsLabel)
        congratsLabel->Object().SetActive(true);
    SetActive(keysBck, true);
    if (resultsAnchor)
        for (const auto& child : resultsAnchor->Children())
            if (child)
                engine::Destroy(engine::Ref<engine::SceneObject>(&child->Object()));
    perfectScore = false;
}

void ChallengesEndScreen::OnGameRestarted() {
    // Set first because Reset() does its full work only while `canShow` is true.
    canShow = true;
    HideWithOthers();
    Reset();
}

void ChallengesEndScreen::StopRoutines() {
    EndScreen::StopRoutines();
    // The handle is kept, unlike in Reset(), so that ContinueRoutines() can pick the animation up
    // again.
    StopOnHost(progressRoutine);
}

void ChallengesEndScreen::ContinueRoutines() {
    EndScreen::ContinueRoutines();
    // Restarts only a routine that exists and has not run to its end, so a completed bar is not
    // started again.
    if (Core::EngineHost && progressRoutine && !progressRoutine.IsFinished())
        progressRoutine = Core::EngineHost->StartRoutine(progressRoutine);
}

void ChallengesEndScreen::ActivateMenuButtons(bool active) {
    activatedMenuButtons = active;
    EndScreen::ActivateMenuButtons(active);
    // The next-level button follows the other menu buttons but stays off on the last level of the
    // group.
    if (nextLevelButton)
        nextLevelButton->SetActive(active && CheckNextLevel());
}

// The names are string literals, so renaming a member in C++ does not change the name it is
// registered under.
void ChallengesEndScreen::Describe(engine::TypeBuilder<ChallengesEndScreen>& type) {
    type.Name("Holdvane.UI.ChallengesEndScreen");
    type.Base<EndScreen>();
    type.Field("resultsAnchor", &ChallengesEndScreen::resultsAnchor);
    type.Field("failed", &ChallengesEndScreen::failed);
    type.Field("chanceForPanel", &ChallengesEndScreen::chanceForPanel);
    type.Field("previousProgressBar", &ChallengesEndScreen::previousProgressBar);
    type.Field("progressbar", &ChallengesEndScreen::progressbar);
    type.Field("progressBarForeground", &ChallengesEndScreen::progressBarForeground);
    type.Field("progressLabel", &ChallengesEndScreen::progressLabel);
    type.Field("progressBarDurationScale", &ChallengesEndScreen::progressBarDurationScale);
    type.Field("bestScore", &ChallengesEndScreen::bestScore);
    type.Field("bestScore2", &ChallengesEndScreen::bestScore2);
    type.Field("placementColors", &ChallengesEndScreen::placementColors);
    type.Field("scoreBckImage", &ChallengesEndScreen::scoreBckImage);
    type.Field("keySprites", &ChallengesEndScreen::keySprites);
    type.Field("oks", &ChallengesEndScreen::oks);
    type.Field("floatingKeys", &ChallengesEndScreen::floatingKeys);
    type.Field("crateSprite", &ChallengesEndScreen::crateSprite);
    type.Field("challengesCurrency", &ChallengesEndScreen::challengesCurrency);
    type.Field("percentIcons", &ChallengesEndScreen::percentIcons);
    type.Field("penalty", &ChallengesEndScreen::penalty);
    type.Field("containerBck", &ChallengesEndScreen::containerBck);
    type.Field("leaderboardsWindow", &ChallengesEndScreen::leaderboardsWindow);
    type.Field("leaderboardsButton", &ChallengesEndScreen::leaderboardsButton);
    type.Field("viewLeaderBoardsButton", &ChallengesEndScreen::viewLeaderBoardsButton);
    type.Field("listPrizesContent", &ChallengesEndScreen::listPrizesContent);
    type.Field("anchorEffect", &ChallengesEndScreen::anchorEffect);
    type.Field("NextButtonLayout", &ChallengesEndScreen::NextButtonLayout);
    type.Field("nextLevelButton", &ChallengesEndScreen::nextLevelButton);
    type.Field("frame", &ChallengesEndScreen::frame);
    type.Field("percentageBck", &ChallengesEndScreen::percentageBck);
    type.Field("regularFrameColor", &ChallengesEndScreen::regularFrameColor);
    type.Field("dailyFrameColor", &ChallengesEndScreen::dailyFrameColor);
    type.Field("regularPercentColor", &ChallengesEndScreen::regularPercentColor);
    type.Field("dailyPercentColor", &ChallengesEndScreen::dailyPercentColor);
    type.Command("ShowLeaderBoardsTab", &ChallengesEndScreen::ShowLeaderBoardsTab);
    type.Command("ShowBasicLeaderboardsWindow", &ChallengesEndScreen::ShowBasicLeaderboardsWindow);
    type.Command("Percent", &ChallengesEndScreen::Percent);
    type.Command("LastPercent", &ChallengesEndScreen::LastPercent);
}

} // namespace holdvane
