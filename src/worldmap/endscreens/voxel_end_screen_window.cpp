/*
 * Runs the result window of a level picked from the lists, from the end of the closing camera move
 * to the last follow-up popup. HandleGameFinished waits a frame, then Prepare reads the result,
 * gives the experience and shows the window. The reveal starts once Prepare has armed it, the
 * interstitial has reported back and the window is visible; OnShown and WasAddDisplayed both try,
 * and the later one succeeds. EndGameAnimation counts the values up and hands over to a chain of
 * popups. Its routines run on the engine host and are kept in hostRoutines, so that a restart or
 * destruction can stop them.
 */
#include "worldmap/endscreens/voxel_end_screen_window.h"

#include "ads/policy/interstitial_behaviour.h"
#include "async/client/player_profile.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/controls.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "engine/scene/transform.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "match/difficulty.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_groups.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "match/waypoints/waypoint.h"
#include "match/waypoints/waypoint_manager.h"
#include "multiplayer/player_entity.h"
#include "presentation/audio/core_audio_source.h"
#include "progression/records/experience_module.h"
#include "progression/records/level_score.h"
#include "progression/records/level_score_data_manager.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "ui/controls/label_utility.h"
#include "ui/service/ui_service.h"
#include "worldmap/endscreens/add_currency_reward_at_end_of_game.h"
#include "worldmap/endscreens/end_game_animation.h"
#include "worldmap/endscreens/end_screen_window.h"
#include "worldmap/endscreens/player_result_entry.h"
#include "worldmap/levels/level_list_flow.h"
#include "worldmap/levels/level_unlock.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace holdvane {

using Scoring::LevelScoreData;
using Scoring::LevelScoreDataManager;
using Scoring::LevelState;
using Velmoran::Core;

namespace {

constexpr std::string_view BlockInputKey = "BlockInputModal";
constexpr std::string_view BackgroundKey = "Background";
constexpr std::string_view MiscHUDKey = "MiscHUD";
constexpr std::string_view LevelOneKey = "LevelOnePopup";
constexpr std::string_view MapCompletedKey = "MapCompleted";
constexpr std::string_view CongratulationsKey = "CongratulationsModal";
constexpr std::string_view RateMeKey = "rateme";
constexpr std::string_view RateListParameter = "SUCCESS_LEVELS_RATE_POPUP";

// Null when the UI service is missing, which turns ShowNow and HideNow into calls without effect.
Velmoran::UI::Window* FindWindow(std::string_view key) {
    return Core::UI ? Core::UI->GetWindow(key) : nullptr;
}

void ShowNow(std::string_view key) {
    if (Velmoran::UI::Window* window = FindWindow(key))
        window->ShowWithoutTransition();
}

void HideNow(std::string_view key) {
    if (Velmoran::UI::Window* window = FindWindow(key))
        window->HideWithoutTransition();
}

bool Purchased(const std::string& item) {
    return Core::Store && Core::Store->IsItemPurchased(item);
}

std::string Format(float value) {
    return TextUtils::IntFormater(value);
}

} // namespace

// Rules of the result.

std::optional<float> VoxelEndScreenWindow::StarsForExperience(bool finished, int scoreStars, int visited,
                                                              int waypoints) {
    // A finished level is rated by its score alone; the waypoints do not matter then.
    if (finished)
        return static_cast<float>(scoreStars);
    // No value is not the same as 0 stars: GiveExperience then leaves out the experience call
    // altogether.
    if (visited <= 0 || waypoints <= 0)
        return std::nullopt;
    // This is a whole-number division: 3 of 10 waypoints give 0 + 1 = 1 star, and all 10 give 1 +
    // 1 = 2.
    return static_cast<float>(visited / waypoints + 1);
}

// The four outcomes are 1 for a first completion, 0.5 for a repeat, and in the tutorial 0.2 and
// 0.1.
float VoxelEndScreenWindow::ExperienceModifier(bool firstCompletion, bool tutorial) {
    const float modifier = firstCompletion ? 1.f : 0.5f;
    return tutorial ? modifier * 0.2f : modifier;
}

// Parts that are not numbers are dropped without a word: "5;x;20" gives 5 and 20. An empty text
// gives an empty list, with which RateMeDue has nothing to find.
std::vector<int> VoxelEndScreenWindow::ParseLessonList(const std::string& text) {
    std::vector<int> values;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ';'))
        if (const auto value = engine::ParseInt(part))
            values.push_back(*value);
    return values;
}

// A lesson count is due when it has been reached and the last request lies before it. With 5 and
// 20 in the list and no request yet, 5 lessons give 5; once 5 is stored, 6 lessons give nothing
// and the next request comes at 20.
std::optional<int> VoxelEndScreenWindow::RateMeDue(const std::vector<int>& atLessons, int lastRateme, int lessons) {
    for (int at : atLessons)
        if (lastRateme < at && lessons >= at)
            return at;
    return std::nullopt;
}

// A missing record, one without stars and a locked one each mean that the map is not done. An
// empty list counts as done, so callers for whom that matters have to test for it themselves.
bool VoxelEndScreenWindow::AllLevelsDone(const std::vector<std::shared_ptr<LevelScoreData>>& records) {
    return std::none_of(records.begin(), records.end(), [](const auto& record) {
        return !record || record->StarCount == 0 || record->LevelState == LevelState::Locked;
    });
}

// Reads 0 as long as Initialize has not obtained the property, which needs the data service.
int VoxelEndScreenWindow::LessonsCompleted() const {
    return lessonsCompleted ? lessonsCompleted->Value() : 0;
}

int VoxelEndScreenWindow::LastRatemeLesson() const {
    return lastRatemeLesson ? lastRatemeLesson->Value() : 0;
}

bool VoxelEndScreenWindow::IsTutorial() const {
    return GameplaySettings::LevelGroup.Value() == tutorialLevelGroup;
}

// Set-up.

void VoxelEndScreenWindow::Initialize() {
    StandardWindow::Initialize();
    SubscribeMatch();
    // The match manager may come after the window; every match start subscribes again.
    GameplayMonitor::MonitoringStarted.Add(this, &VoxelEndScreenWindow::SubscribeMatch);
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.Add(this, &VoxelEndScreenWindow::OnStorePurchase);
    if (Core::Data) {
        const Velmoran::Data::ContainerKey container(Core::Data->DefaultContainerKey());
        lessonsCompleted = Core::Data->GetProperty<std::int32_t>("lessonsCompleted", 0, container);
        lastRatemeLesson = Core::Data->GetProperty<std::int32_t>("lastRatemeLesson", 0, container);
    }
    // Without a remote value the list is just lesson 5.
    ratemeAtLessons = ParseLessonList(RemoteParametersUtility::GetParameter(RateListParameter, "5"));
}

void VoxelEndScreenWindow::SubscribeMatch() {
    const engine::Ref<GameManager> manager = GameManager::Instance();
    if (!manager)
        return;
    // Runs on each match start as well as at set-up. Without dropping the old handlers first, they
    // would pile up and one camera move would be handled several times.
    UnsubscribeMatch();
    if (const auto animation = manager->EndGameAnimation())
        animation->AnimationFinished.Add(this, &VoxelEndScreenWindow::OnEndAnimationFinished);
    // A restart and a newly loaded level both abandon the current result in the same way.
    manager->GameRestart.Add(this, &VoxelEndScreenWindow::HandleGameRestart);
    manager->LevelLoaded.Add(this, &VoxelEndScreenWindow::HandleGameRestart);
    // The double-reward video lives with the match's result screens.
    if (AddCurrencyRewardAtEndOfGame::Exists()) {
        // The reference is kept so that UnsubscribeMatch detaches from this very object, whatever
        // the instance is by then.
        videoReward = AddCurrencyRewardAtEndOfGame::Instance();
        // The handler is registered under this window, which is how RemoveAll(this) finds the
        // lambda again.
        videoReward->WideoWatched.Add(this, [this](float multiplier, AddCurrencyRewardAtEndOfGame& reward) {
            HandleVideoWatched(multiplier, reward.RewardValue());
        });
    }
}

void VoxelEndScreenWindow::UnsubscribeMatch() {
    if (const engine::Ref<GameManager> manager = GameManager::Instance()) {
        if (const auto animation = manager->EndGameAnimation())
            animation->AnimationFinished.RemoveAll(this);
        manager->GameRestart.RemoveAll(this);
        manager->LevelLoaded.RemoveAll(this);
    }
    if (videoReward)
        videoReward->WideoWatched.RemoveAll(this);
    videoReward = {};
}

void VoxelEndScreenWindow::OnDestroy() {
    // The host owns these routines, not the window, so they would run on with a destroyed window
    // if they were not stopped here.
    for (const engine::Routine& routine : hostRoutines)
        if (Core::EngineHost)
            Core::EngineHost->StopRoutine(routine);
    UnsubscribeMatch();
    // This event is static and outlives the window.
    GameplayMonitor::MonitoringStarted.RemoveAll(this);
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
    LeaveLastWindow();
    StandardWindow::OnDestroy();
}

// Remembers one car only: a later purchase replaces an earlier one. CheckForNewVehicle turns the
// item back into a car.
void VoxelEndScreenWindow::OnStorePurchase(const std::string& itemID) {
    if (itemID.find("vehicle") != std::string::npos)
        newVehicle = itemID;
}

// Preparing the result.

bool VoxelEndScreenWindow::TakesThisLevel() const {
    // Only the levels picked from the scenery and level lists end here; the others have their own screens, and the
    // score hunt counts its points on the twin.
    return LevelListFlow::Active() && !EndScreenWindow::TakesLevelGroup(GameplaySettings::LevelGroup.Value());
}

void VoxelEndScreenWindow::HandleGameFinished() {
    if (!TakesThisLevel())
        return;
    blockInputModal = FindWindow(BlockInputKey);
    // A second end signal in the same match stops here; HandleGameRestart opens the way for the
    // next match.
    if (isEndAnimationPlaying)
        return;
    isEndAnimationPlaying = true;
    // The match settles the places after everyone has heard the end of the closing move: the result is read a frame
    // later.
    RunOnHost(PrepareAfterResults());
}

engine::Routine VoxelEndScreenWindow::PrepareAfterResults() {
    co_await engine::NextFrame();
    Prepare();
}

// The order matters: old values are cleared before new ones are written, experience is given
// before the popups ask about new levels, and the effects are rewound before ShowResult brings the
// window up.
void VoxelEndScreenWindow::Prepare() {
    ShowNow(BackgroundKey);
    ShowNow(MiscHUDKey);
    // Arms the reveal. StartAnimation does nothing without this flag and takes it back when it
    // starts, so each prepared result is revealed once.
    playCoroutine = true;
    levelNumber = GameplaySettings::LevelNumber(GameplaySettings::LevelName.Value());
    const engine::Ref<GameManager> manager = GameManager::Instance();
    // This is the match's own result and decides whether the lesson counts. The success or fail
    // elements below follow ShowsSuccess, which looks at the local player's summary instead.
    const bool finished = manager && manager->Result == GameResult::Finished;
    // Counted before the popups run, so the lesson just finished is included when CheckForRateMe
    // compares the count.
    if (finished && lessonsCompleted)
        lessonsCompleted->SetValue(lessonsCompleted->Value() + 1);
    ClearResult();

    ReadEarnedValue();
    const bool passed = ShowsSuccess();
    SetActive(elementsSuccess, passed);
    SetActive(elementsFail, !passed);
    // The medal counts from 1 and only that one is lit: 3 shows medals[2] alone. With 0, or more
    // than the list holds, all stay off as ClearResult left them.
    if (const int medal = MedalCount(); medal > 0 && medal <= static_cast<int>(medals.size()))
        SetActive(medals[medal - 1], true);
    if (levelNameLabel) {
        // A challenge level is named "challengeNN": its title takes that number, where the "level" one reads 0.
        const int shown = levelNumber != 0
                              ? levelNumber
                              : GameplaySettings::LevelNumber(GameplaySettings::LevelName.Value(), "challenge");
        levelNameLabel->SetText(IsTutorial() ? "tutorialNumberFormatLabel" : "lessonNumberFormatLabel",
                                {std::to_string(shown)});
    }
    SetActive(fbButton, false);
    SetActive(twButton, false);
    WritePlaceAndStars();
    GiveExperience();
    AfterExperience();
    ResetEffects();
    ShowResult();
}

void VoxelEndScreenWindow::WritePlaceAndStars() {
    const engine::Ref<GameplayMonitor> monitor = GameplayMonitor::Instance();
    const GameModeResult* local = monitor ? monitor->GetResult(GameplayMonitor::LocalEntity) : nullptr;
    // Games with objectives have no ranking, and a final place of 0 means that none has been
    // settled; the label is hidden in both cases.
    const bool placed = local && !monitor->ObjectivesBasedGame() && local->FinalPlace > 0;
    if (placeLabel) {
        placeLabel->Object().SetActive(placed);
        if (placed)
            placeLabel->SetText("result_place",
                                {std::to_string(local->FinalPlace), std::to_string(monitor->GetPlayerResultCount())});
    }
    // The stars of a time score come in two bands above one star; a drift or a reversed clock rates otherwise.
    const engine::Ref<GameManager> manager = GameManager::Instance();
    const Scoring::IScore* score = manager ? manager->Score.get() : nullptr;
    // A drift score passes the first cast too, so it has to be excluded by the second. Without a
    // score the first cast gives null and the hint stays hidden.
    const bool timeBands =
        dynamic_cast<const Scoring::LevelScore*>(score) && !dynamic_cast<const Scoring::DriftLevelScore*>(score);
    if (starsHintLabel) {
        starsHintLabel->Object().SetActive(timeBands);
        if (timeBands)
            starsHintLabel->SetText(
                "result_stars_hint",
                {TextUtils::IntFormater(static_cast<float>(Scoring::LevelScoreValues::TimeScoreMax / 2)),
                 TextUtils::IntFormater(static_cast<float>(Scoring::LevelScoreValues::TimeScoreMax))});
    }
}

void VoxelEndScreenWindow::ReadEarnedValue() {
    const engine::Ref<GameplayMonitor> monitor = GameplayMonitor::Instance();
    // From fifth place on the place gives less than nothing; the player earns none.
    earnedCrates = monitor ? std::max(0, monitor->GetCrateRewardValue()) : 0;
    earnedBonus = 0;
}

bool VoxelEndScreenWindow::ShowsSuccess() const {
    const engine::Ref<GameplayMonitor> monitor = GameplayMonitor::Instance();
    // Without a monitor or a local result the level counts as not passed, and the fail elements
    // show.
    const GameModeResult* local = monitor ? monitor->GetResult(GameplayMonitor::LocalEntity) : nullptr;
    return local && local->Summary == ResultSummary::Finished;
}

void VoxelEndScreenWindow::ShowResult() {
    // Nothing else shows this window: it comes up after the play interstitial, which also lets the reveal start.
    Show();
    // The answer may come after the window has gone, so the callback holds a reference that it can
    // test, not a bare pointer.
    const engine::Ref<VoxelEndScreenWindow> self(this);
    // Whether an interstitial was really shown makes no difference: any answer ends the waiting.
    InterstitialBehaviour::ShowPlayInterstitial([self](bool) {
        if (self)
            self->WasAddDisplayed({});
    });
}

void VoxelEndScreenWindow::ClearResult() {
    for (const auto& medal : medals)
        SetActive(medal, false);
    SetText(timeScoreLabel, " ");
    SetText(coinsValueLabel, " ");
    SetText(bonusValueLabel, " ");
    if (sliderGreen)
        sliderGreen->SetValue(0);
    // At level 0 the skip button stays hidden; CheckForLevelOne switches it on if this very result
    // brings level 1.
    SetActive(skipTutorial, IsTutorial() && ExperienceModule::GetCurrentLevel() > 0);
    SetActive(hideInTutorial, !IsTutorial());
}

void VoxelEndScreenWindow::GiveExperience() {
    // Cleared before the experience is given, so that a car noted while it is handed out is kept
    // and one from before is not.
    newVehicle.reset();
    const engine::Ref<GameManager> manager = GameManager::Instance();
    const std::shared_ptr<Scoring::IScore> score = manager ? manager->Score : nullptr;
    // Without a score the level counts as a repeat, so the modifier is 0.5, or 0.1 in the
    // tutorial.
    const float modifier = ExperienceModifier(score && score->isFirst, IsTutorial());
    const bool finished = manager && manager->Result == GameResult::Finished;
    int visited = 0, waypoints = 0;
    // The waypoints are counted only for an unfinished level, as StarsForExperience ignores them
    // otherwise.
    if (!finished) {
        newLevels = 0;
        if (const engine::Ref<WaypointManager> route = WaypointManager::Instance()) {
            waypoints = route->Count();
            for (const auto& waypoint : route->Waypoints())
                if (waypoint && waypoint->IsVisited())
                    ++visited;
        }
    }
    const std::optional<float> stars = StarsForExperience(finished, score ? score->StarCount : 0, visited, waypoints);
    // An unfinished level without a single visited waypoint has no stars value and gives nothing,
    // not even a small amount.
    if (stars && ExperienceModule::Instance)
        newLevels = ExperienceModule::Instance->GiveExperienceForEndGame(*stars, levelNumber + 12, modifier);
    // Saving comes last, so the lesson count raised in Prepare goes out together with the
    // experience.
    if (Core::Data)
        Core::Data->SaveAll();
}

// Derived windows override this to change the set. Entries may be empty, as ResetEffects tests
// each one.
std::vector<engine::Ref<Velmoran::Effects::Effect>> VoxelEndScreenWindow::EffectsToReset() const {
    return {medalEffect,     failEffect,           failStickerEffect,       passStickerEffect,     newTopScoreEffect,
            bonusGoldEffect, bonusGoldBlinkEffect, reportExplanationEffect, doubleRewardShowEffect};
}

void VoxelEndScreenWindow::ResetEffects() {
    if (bonusGoldBlinkEffect)
        bonusGoldBlinkEffect->Stop();
    for (const auto& effect : EffectsToReset())
        if (effect) {
            // Puts the effect back at its beginning, so that a sticker or medal from the previous
            // result is not already there when the window appears.
            effect->Initialize();
            effect->SetProgress(0);
        }
}

// Takes the window back to its state before a result. The match subscriptions stay, as
// SubscribeMatch looks after those.
void VoxelEndScreenWindow::HandleGameRestart() {
    for (const engine::Routine& routine : hostRoutines)
        if (Core::EngineHost)
            Core::EngineHost->StopRoutine(routine);
    // The list only grows while a result is running; this is where the handles are let go.
    hostRoutines.clear();
    StopAllRoutines();
    if (soundLoop) {
        // Cuts the tick off at once, unlike StopTickLoop, which only ends its repeating.
        soundLoop->Stop();
        soundLoop.reset();
    }
    isEndAnimationPlaying = false;
    playCoroutine = false;
    // Each result has to wait for its own interstitial again.
    waitForAdd = true;
}

// Showing.

void VoxelEndScreenWindow::OnWillShow() {
    StandardWindow::OnWillShow();
    // Rows are kept from one result to the next, so the old names have to be hidden before
    // EndGameAnimation fills them again.
    for (const auto& row : spawnedListEntries)
        if (row)
            row->Object().SetActive(false);
    std::string key = nextLessonLabelKey;
    if (IsTutorial()) {
        std::string group = GameplaySettings::LevelGroup.Value();
        const engine::Ref<GameManager> manager = GameManager::Instance();
        // The group is a local copy that the call may change. If it comes back different, the next
        // level lies outside the tutorial and the buttons take the drive text; otherwise they
        // offer the next tutorial lesson.
        GameManager::GetNextLevelName(group, manager ? manager->LevelIndex : -1);
        key = group != GameplaySettings::LevelGroup.Value() ? driveLabelKey : nextTutorialLabelKey;
    }
    if (nextLessonLabel)
        nextLessonLabel->SetText(key);
    if (skipLessonLabel)
        skipLessonLabel->SetText(key);
}

void VoxelEndScreenWindow::OnShown() {
    StandardWindow::OnShown();
    StartAnimation();
}

// Once the window hides, the popup chain finds no new level any more and CheckForNewVehicle goes
// straight on to the rate request.
void VoxelEndScreenWindow::OnWillHide() {
    StandardWindow::OnWillHide();
    newLevels = 0;
    newVehicle.reset();
}

void VoxelEndScreenWindow::WasAddDisplayed(const std::string&) {
    waitForAdd = false;
    StartAnimation();
}

// Called from OnShown and from WasAddDisplayed, in whichever order they come. The call that finds
// a condition missing returns without changing anything, so the other one can still start the
// reveal.
void VoxelEndScreenWindow::StartAnimation() {
    if (!playCoroutine)
        return;
    // Whoever owns the no-ads item does not wait for the interstitial's answer.
    if (waitForAdd && !Purchased(noAdsIapKey))
        return;
    // This window shows itself; an interstitial that reports back before it is on the screen leaves the start to
    // its showing.
    if (!IsVisible())
        return;
    skip = false;
    canSkip = true;
    ShowNow(BlockInputKey);
    // The level's time may stand still when the result comes up, so it is set running here. The
    // counters do not depend on it, as they read unscaled time.
    engine::Time::SetScale(1);
    // Taken back before the routine starts, so a second trigger cannot start a second reveal.
    playCoroutine = false;
    RunOnHost(EndGameAnimation());
}

engine::Routine VoxelEndScreenWindow::RunOnHost(engine::Routine routine) {
    // The host runs it on while this window is inactive.
    engine::Routine running = Core::EngineHost ? Core::EngineHost->StartRoutine(std::move(routine)) : engine::Routine{};
    // Without an engine host the routine is empty; callers test the returned handle before they
    // wait on it.
    if (running)
        hostRoutines.push_back(running);
    return running;
}

// The first tap during the reveal asks to skip. It does not stop a count that is already running:
// each step reads the flag when it begins, so the steps still to come jump to their end values.
void VoxelEndScreenWindow::OnFrame() {
    if (!canSkip)
        return;
    bool tapped = engine::Input::GetMouseButtonDown(engine::MouseButton::Left);
    for (const engine::Touch& touch : engine::Input::Touches())
        tapped = tapped || touch.phase == engine::TouchPhase::Began;
    if (!tapped)
        return;
    skip = true;
    canSkip = false;
    // Lifting the input block at once lets the next tap reach the buttons, even while the
    // remaining steps finish.
    HideNow(BlockInputKey);
}

void VoxelEndScreenWindow::PlaySound(std::string_view key, bool loop) {
    if (!Core::Audio)
        return;
    auto source = Core::Audio->Play(key);
    if (!source)
        return;
    // Lets the sounds of the result be heard even when the audio listener is paused.
    source->SetIgnoreListenerPause(true);
    if (loop) {
        source->SetLoop(true);
        // The looping source is kept apart from single sounds, because StopTickLoop and
        // HandleGameRestart have to reach it later.
        soundLoop = source;
    } else {
        sound = source;
    }
}

// Reveals the result in one of two forms: a ranked list of players, or a sticker with a progress
// bar for games with objectives. The score counts alongside either one; the crates follow when the
// form is done, and the popups come last.
engine::Routine VoxelEndScreenWindow::EndGameAnimation() {
    const engine::Ref<GameplayMonitor> monitor = GameplayMonitor::Instance();
    const bool objectives = monitor && monitor->ObjectivesBasedGame();
    std::vector<GameModeResult*> results = monitor ? monitor->GetResults() : std::vector<GameModeResult*>{};
    SetActive(ObjectiveElements, objectives);
    SetActive(CompetitiveElements, !objectives);

    if (!objectives && PlayerListEntry && CompetitiveElements) {
        // Rows are added as needed and not destroyed: after a result with four players, one with
        // three uses the first three and leaves the fourth hidden.
        while (spawnedListEntries.size() < results.size())
            spawnedListEntries.push_back(&engine::Instantiate(
                *PlayerListEntry, {.parent = &CompetitiveElements->GetTransform(), .active = true}));
        for (const auto& row : spawnedListEntries)
            if (row)
                row->Object().SetActive(false);
    }
    co_await engine::RealSeconds(0.2f);

    // Not waited for, so the score runs up while the list or the sticker appears.
    CountScore();

    if (!objectives) {
        // The first row is placed at an offset of 0 and so keeps its position; that is why reading
        // it again for the next result does not make the list drift.
        const engine::Vector3 origin = !spawnedListEntries.empty() && spawnedListEntries[0]
                                           ? spawnedListEntries[0]->GetTransform().LocalPosition()
                                           : engine::Vector3{};
        for (std::size_t i = 0; i < results.size() && i < spawnedListEntries.size(); ++i) {
            GameModeResult* result = results[i];
            const engine::Ref<EndScreenPlayerListEntry>& row = spawnedListEntries[i];
            if (!result || !row)
                continue;
            const auto& entity = result->Entity();
            const bool local = entity && entity->IsLocalPlayer();
            // Each row is named as on the battles' result: the player is "You", in the player's language, until a
            // name is typed.
            std::string name;
            if (entity)
                name = local && !QORVX::PlayerProfile::IsNameManualySet() ? Velmoran::TextUtils::GetLocale("youText")
                                                                          : entity->QORVXName;
            // The place counts from 1 and the medal from 0: first place passes 0, fourth passes 3
            // and gets no medal, and a place of 0 passes -1, which shows none either.
            row->SetContent(name, result->DisplayResult(), result->FinalPlace - 1,
                            local ? localPlayerColor : engine::Color{1, 1, 1, 1});
            row->Object().SetActive(true);
            // Each row lies 0.8 below the one before it, so the third is 1.6 below the first.
            row->GetTransform().SetLocalPosition(origin + engine::Vector3{0, -0.8f * static_cast<float>(i), 0});
        }
    } else {
        const GameModeResult* local = monitor ? monitor->GetResult(GameplayMonitor::LocalEntity) : nullptr;
        const bool passed = local && local->Summary == ResultSummary::Finished;
        // A missing local result takes the fail sticker, like a failed one.
        const engine::Ref<Velmoran::Effects::Effect> sticker = passed ? passStickerEffect : failStickerEffect;
        if (sticker) {
            if (skip) {
                sticker->SetProgress(1);
            } else {
                sticker->Play();
                // A tap during this wait does not shorten it; the flag takes effect from the next
                // step on.
                co_await engine::RealSeconds(sticker->DurationTime());
            }
        }
        // Only a definite failure hides the bar. Any other summary fills it, and without a monitor
        // it stays at 0.
        if (local && local->Summary == ResultSummary::Failed) {
            if (sliderGreen)
                sliderGreen->Object().SetActive(false);
        } else if (sliderGreen) {
            sliderGreen->Object().SetActive(true);
            engine::Routine bar =
                RunOnHost(AnimateComfortBar(monitor ? monitor->GetPlayersPercentageScore(0) : 0.f, 1, sliderGreen));
            if (bar)
                co_await bar;
        }
    }

    // After a skip the time is 0 and the final number is written on the next frame.
    engine::Routine crates = RunOnHost(
        AnimateText(0, static_cast<float>(earnedCrates), coinsValueLabel, Format, skip ? 0 : textAnimationTime, {}));
    if (crates)
        co_await crates;
    // The tick loops only as long as something counts.
    StopTickLoop();
    HideNow(BlockInputKey);
    // From here on a tap no longer skips. The skip flag itself keeps its value, as the popups read
    // it to leave out their sound.
    canSkip = false;
    if (doubleRewardShowEffect)
        doubleRewardShowEffect->Play();
    CheckForLevelOne();
}

// Starts the count on the host and returns at once with its handle, so a caller can choose to wait
// for it or, like EndGameAnimation here, to carry on.
engine::Routine VoxelEndScreenWindow::CountScore() {
    if (!skip)
        PlaySound("lowSound", false);
    const engine::Ref<GameManager> manager = GameManager::Instance();
    const float finalScore = manager && manager->Score ? static_cast<float>(manager->Score->finalScore) : 0.f;
    // A score below zero is written in red.
    if (timeScoreLabel)
        timeScoreLabel->SetColor(finalScore < 0 ? engine::Color{1, 0, 0, 1} : colorGreen);
    engine::Routine count =
        RunOnHost(AnimateText(0, finalScore, timeScoreLabel, Format, skip ? 0 : textAnimationTime, {}));
    if (!skip)
        PlaySound("pointsTick", true);
    return count;
}

void VoxelEndScreenWindow::StopTickLoop() {
    if (soundLoop) {
        // Only the repeating ends, so the tick being played can finish; dropping the handle makes
        // a second call harmless.
        soundLoop->SetLoop(false);
        soundLoop.reset();
    }
}

// The label, formatter and prefix are taken by value, because the routine goes on long after the
// caller's arguments have gone.
engine::Routine VoxelEndScreenWindow::AnimateText(float from, float to, engine::Ref<Velmoran::UI::Label> label,
                                                  FormatValueToString formatter, float animationTime,
                                                  std::string prefix) {
    if (!label)
        co_return;
    label->SetTextDirectly(prefix + formatter(from));
    const double start = engine::Time::PreciseUnscaledNow();
    float value = from;
    co_await engine::NextFrame();
    for (;;) {
        // The label can disappear between two frames, so it is tested again each time the routine
        // resumes.
        if (!label)
            co_return;
        const float elapsed = static_cast<float>(engine::Time::PreciseUnscaledNow() - start);
        // With a time of 0 this already holds after the first frame, which is how a skipped count
        // jumps to its end.
        if (elapsed > animationTime)
            break;
        const float fraction = animationTime > 0 ? std::clamp(elapsed / animationTime, 0.f, 1.f) : 1.f;
        // The share of time passed is applied to what is still missing, not to the whole way, so
        // the number runs ahead and slows down. From 0 to 100 in one second, with frames at 0.25,
        // 0.5 and 0.75, it shows 25, 62.5 and about 90.6.
        value += fraction * (to - value);
        label->SetTextDirectly(prefix + formatter(value));
        co_await engine::NextFrame();
    }
    // The steps above only approach the target, so the exact number is written at the end.
    label->SetTextDirectly(prefix + formatter(to));
}

// Fills the bar with the same slowing movement as AnimateText and also ends the tick, so that the
// sound does not run on once the bar is full.
engine::Routine VoxelEndScreenWindow::AnimateComfortBar(float value, float time, engine::Ref<engine::Slider> slider) {
    const double start = engine::Time::PreciseUnscaledNow();
    float shown = 0;
    if (slider)
        slider->SetValue(0);
    for (;;) {
        if (!slider)
            co_return;
        const float elapsed = static_cast<float>(engine::Time::PreciseUnscaledNow() - start);
        // The tick ends a moment before the bar does: with a time of 1 second, from about 0.995
        // on.
        if (time - elapsed < 0.005f)
            StopTickLoop();
        if (elapsed > time)
            break;
        const float fraction = time > 0 ? std::clamp(elapsed / time, 0.f, 1.f) : 1.f;
        shown += fraction * (value - shown);
        slider->SetValue(shown);
        co_await engine::NextFrame();
    }
    StopTickLoop();
    slider->SetValue(value);
}

// Only the label counts on; the earned value itself is not changed here. The amount comes from
// EarnedShown, so the points window reuses this for its points.
void VoxelEndScreenWindow::HandleVideoWatched(float multiplier, int) {
    const int earned = EarnedShown();
    if (earned < 1)
        return;
    // Fractions are cut off, not rounded: 3 crates times 1.5 make 4.5 and show as 4.
    const float target = std::trunc(static_cast<float>(earned) * multiplier);
    RunOnHost(AnimateText(static_cast<float>(earned), target, coinsValueLabel, Format, textAnimationTime, {}));
}

void VoxelEndScreenWindow::HideWithOthers() {
    auto* background = dynamic_cast<Velmoran::UI::HudWindow*>(FindWindow(BackgroundKey));
    // The queue setting is switched on for this one hide and taken back right after it, so later
    // uses of the background are unaffected.
    if (background)
        background->useQueue = true;
    Hide();
    if (Velmoran::UI::Window* misc = FindWindow(MiscHUDKey))
        misc->Hide();
    if (background) {
        background->Hide();
        background->useQueue = false;
    }
}

// The follow-up popups.

void VoxelEndScreenWindow::LeaveLastWindow() {
    // Each check in the chain begins with this, so a popup that is opened again later from
    // elsewhere does not set the chain going once more.
    if (lastWindow)
        lastWindow->Hidden.RemoveAll(this);
}

bool VoxelEndScreenWindow::OpenPopup(std::string_view key, void (VoxelEndScreenWindow::*next)()) {
    Velmoran::UI::Window* window = FindWindow(key);
    if (!window)
        return false;
    lastWindow = window;
    // Subscribed before the popup is shown, so that its hiding cannot be missed.
    if (next)
        window->Hidden.Add(this, [this, next] { (this->*next)(); });
    window->Show();
    return true;
}

// First link of the chain: level one, map completed, game completed, new car, rate request. A
// check without anything to show calls the next one directly; a popup that opens calls it when it
// hides.
void VoxelEndScreenWindow::CheckForLevelOne() {
    LeaveLastWindow();
    // Level 1 must have been reached with this very result, in the tutorial, by a player who owns
    // neither of the two store items.
    const bool levelOne = IsTutorial() && newLevels >= 1 && ExperienceModule::GetCurrentLevel() == 1 &&
                          !Purchased("deluxe") && !Purchased("allSceneries");
    if (!levelOne) {
        CheckForMapCompleted();
        return;
    }
    // ClearResult ran before the experience was given and hid the button at level 0, so it is
    // switched on here.
    SetActive(skipTutorial, true);
    if (OpenPopup(LevelOneKey, &VoxelEndScreenWindow::CheckForMapCompleted) && !skip)
        PlaySound("congratulations", false);
}

void VoxelEndScreenWindow::CheckForMapCompleted() {
    LeaveLastWindow();
    const engine::Ref<GameManager> manager = GameManager::Instance();
    if (!manager)
        return;
    // Only a first completion can complete a map or the game, so a repeat passes over both checks.
    if (!manager->Score || !manager->Score->isFirst) {
        CheckForNewVehicle();
        return;
    }
    const auto records = LevelScoreDataManager::Instance().LoadModeScores(GameplaySettings::LevelGroup.Value(),
                                                                          GameplaySettings::Difficulty.Value(),
                                                                          GameplaySettings::VehicleType.Value());
    if (!AllLevelsDone(records)) {
        CheckForGameCompleted();
        return;
    }
    OpenPopup(MapCompletedKey, &VoxelEndScreenWindow::CheckForGameCompleted);
}

void VoxelEndScreenWindow::CheckForGameCompleted() {
    LeaveLastWindow();
    const engine::Ref<GameManager> manager = GameManager::Instance();
    if (!manager)
        return;
    if (!manager->Score || !manager->Score->isFirst) {
        CheckForNewVehicle();
        return;
    }
    const VehiclesInfoConfigNode* vehicles = VehiclesInfo::Config();
    // Goes through every combination of group, difficulty and vehicle and gives up at the first
    // unfinished one. A combination without any records does not hold the completion back.
    for (const std::string& group : LevelGroups::GetAllIDs())
        for (const std::string& difficulty : Difficulties::GetAllIDs())
            for (const std::string& vehicle : vehicles ? vehicles->GetAllIDs() : std::vector<std::string>{}) {
                const auto records = LevelScoreDataManager::Instance().LoadModeScores(group, difficulty, vehicle);
                if (!records.empty() && !AllLevelsDone(records)) {
                    CheckForNewVehicle();
                    return;
                }
            }
    OpenPopup(CongratulationsKey, &VoxelEndScreenWindow::CheckForNewVehicle);
}

void VoxelEndScreenWindow::CheckForNewVehicle() {
    LeaveLastWindow();
    if (!GameManager::Instance())
        return;
    // Both are needed: a level gained with this result and a car noted by OnStorePurchase since
    // the experience was given.
    if (newLevels < 1 || !newVehicle) {
        CheckForRateMe();
        return;
    }
    const Velmoran::StoreItem* item = Core::Store ? Core::Store->GetStoreItem(*newVehicle) : nullptr;
    const VehiclesInfoConfigNode* vehicles = VehiclesInfo::Config();
    if (!item || !vehicles)
        return;
    // The store knows the item and the configuration knows the car; the shared store key leads
    // from one to the other.
    const auto found = std::find_if(vehicles->items.begin(), vehicles->items.end(), [&](const VehicleInfo& info) {
        return info.vehicleStoreItemKey == item->ItemID();
    });
    if (found == vehicles->items.end())
        return;
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    auto* popup = ui ? ui->GetWindow<NewCarModal>() : nullptr;
    if (!popup)
        return;
    // Does by hand what OpenPopup does, because this popup's Show needs the car's name and id.
    lastWindow = popup;
    popup->Hidden.Add(this, [this] { CheckForRateMe(); });
    // A car's store item may have no name of its own: the car's is shown then.
    popup->Show(item->ItemNameLocaleKey().empty() ? found->DisplayName : item->ItemNameLocaleKey(), found->id);
    if (!skip)
        PlaySound("congratulations", false);
}

void VoxelEndScreenWindow::CheckForRateMe() {
    LeaveLastWindow();
    const engine::Ref<GameManager> manager = GameManager::Instance();
    // A failed match does not ask for a rating.
    if (!manager || manager->Result == GameResult::Failed)
        return;
    if (!RateMeDue(ratemeAtLessons, LastRatemeLesson(), LessonsCompleted()))
        return;
    if (lastRatemeLesson)
        lastRatemeLesson->SetValue(LessonsCompleted());
    // The chain ends here, so nothing is called when this popup hides.
    OpenPopup(RateMeKey, nullptr);
}

void VoxelEndScreenWindow::Describe(engine::TypeBuilder<VoxelEndScreenWindow>& type) {
    type.Name("Holdvane.UI.VoxelEndScreenWindow");
    type.Base<Velmoran::UI::StandardWindow>();
    type.Field("ObjectiveElements", &VoxelEndScreenWindow::ObjectiveElements)
        .Field("CompetitiveElements", &VoxelEndScreenWindow::CompetitiveElements)
        .Field("PlayerListEntry", &VoxelEndScreenWindow::PlayerListEntry)
        .Field("timeScoreLabel", &VoxelEndScreenWindow::timeScoreLabel)
        .Field("levelNameLabel", &VoxelEndScreenWindow::levelNameLabel)
        .Field("placeLabel", &VoxelEndScreenWindow::placeLabel)
        .Field("starsHintLabel", &VoxelEndScreenWindow::starsHintLabel)
        .Field("coinsValueLabel", &VoxelEndScreenWindow::coinsValueLabel)
        .Field("bonusValueLabel", &VoxelEndScreenWindow::bonusValueLabel)
        .Field("nextLessonLabel", &VoxelEndScreenWindow::nextLessonLabel)
        .Field("skipLessonLabel", &VoxelEndScreenWindow::skipLessonLabel)
        .Field("medals", &VoxelEndScreenWindow::medals)
        .Field("medalEffect", &VoxelEndScreenWindow::medalEffect)
        .Field("failEffect", &VoxelEndScreenWindow::failEffect)
        .Field("failStickerEffect", &VoxelEndScreenWindow::failStickerEffect)
        .Field("passStickerEffect", &VoxelEndScreenWindow::passStickerEffect)
        .Field("newTopScoreEffect", &VoxelEndScreenWindow::newTopScoreEffect)
        .Field("bonusGoldEffect", &VoxelEndScreenWindow::bonusGoldEffect)
        .Field("bonusGoldBlinkEffect", &VoxelEndScreenWindow::bonusGoldBlinkEffect)
        .Field("reportExplanationEffect", &VoxelEndScreenWindow::reportExplanationEffect)
        .Field("doubleRewardShowEffect", &VoxelEndScreenWindow::doubleRewardShowEffect)
        .Field("hideInTutorial", &VoxelEndScreenWindow::hideInTutorial)
        .Field("skipTutorial", &VoxelEndScreenWindow::skipTutorial)
        .Field("elementsSuccess", &VoxelEndScreenWindow::elementsSuccess)
        .Field("elementsFail", &VoxelEndScreenWindow::elementsFail)
        .Field("sliderGreen", &VoxelEndScreenWindow::sliderGreen)
        .Field("fbButton", &VoxelEndScreenWindow::fbButton)
        .Field("twButton", &VoxelEndScreenWindow::twButton)
        .Field("localPlayerColor", &VoxelEndScreenWindow::localPlayerColor)
        .Field("textAnimationTime", &VoxelEndScreenWindow::textAnimationTime)
        .Field("tutorialLevelGroup", &VoxelEndScreenWindow::tutorialLevelGroup)
        .Field("nextLessonLabelKey", &VoxelEndScreenWindow::nextLessonLabelKey)
        .Field("nextTutorialLabelKey", &VoxelEndScreenWindow::nextTutorialLabelKey)
        .Field("driveLabelKey", &VoxelEndScreenWindow::driveLabelKey)
        .Field("noAdsIapKey", &VoxelEndScreenWindow::noAdsIapKey)
        .Field("colorGreen", &VoxelEndScreenWindow::colorGreen)
        .Field("isEndAnimationPlaying", &VoxelEndScreenWindow::isEndAnimationPlaying)
        .Field("earnedCrates", &VoxelEndScreenWindow::earnedCrates)
        .Field("levelNumber", &VoxelEndScreenWindow::levelNumber)
        .Field("newLevels", &VoxelEndScreenWindow::newLevels)
        .Field("skip", &VoxelEndScreenWindow::skip);
    // These can be called by name, so the popup chain can be started without the reveal that
    // otherwise leads to it.
    type.Command("HideWithOthers", &VoxelEndScreenWindow::HideWithOthers)
        .Command("CheckForLevelOne", &VoxelEndScreenWindow::CheckForLevelOne)
        .Command("LessonsCompleted", &VoxelEndScreenWindow::LessonsCompleted);
}

} // namespace holdvane
