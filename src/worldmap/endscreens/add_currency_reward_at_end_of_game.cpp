/*
 * Follows the match through the `GameStarted` and `GameFinished` events of the current
 * `GameManager`. The start reads the level's reward parameter and the stars already held; the
 * finish updates the saved level count and then leads to `Grant`, at once or through a routine
 * that waits for the final place. `Grant` pays what the gameplay monitor reports, decides on the
 * video button and raises `CurrencyRewardCalculated`. The parsed parameter only decides whether a
 * grant happens and feeds `CalculateRewardValue`; it is not the amount that `Grant` pays.
 */
#include "worldmap/endscreens/add_currency_reward_at_end_of_game.h"

#include "ads/policy/video_behaviour.h"
#include "data/service/data_service_interface.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/smart_property.h"
#include "match/game_config.h"
#include "match/game_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_data_manager.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "progression/records/level_score.h"
#include "progression/records/level_score_data_manager.h"
#include "store/store_service_interface.h"
#include "store/video_reward_multiplier.h"
#include "worldmap/levels/level_list_flow.h"

#include <algorithm>
#include <charconv>

namespace holdvane {

namespace {

/// Only a whole number is a reward; anything else is refused with an error naming the level.
std::optional<std::int32_t> ParseReward(const std::string& text, const std::string& group, const std::string& level) {
    // `from_chars` skips no leading blanks and stops at the first character that does not fit, so
    // the end must be checked as well as the error: "25" gives 25, while "25a", " 25", "+25", an
    // empty text and a number too large for 32 bits are refused. A minus sign is accepted.
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size())
        return value;
    Velmoran::Log::ErrorFormat("The \"reward\" of level {0} of {1} is no whole number: '{2}'", level, group, text);
    return std::nullopt;
}

int CrateRewardValue() {
    // Without a monitor the reward is 0, which `Grant` takes as nothing to pay and no video to
    // offer.
    const engine::Ref<GameplayMonitor> monitor = GameplayMonitor::Instance();
    return monitor ? monitor->GetCrateRewardValue() : 0;
}

} // namespace

engine::Ref<AddCurrencyRewardAtEndOfGame> AddCurrencyRewardAtEndOfGame::Instance() {
    if (!instance) {
        Velmoran::Log::Error("FOOOOOT");
        instance = engine::Scenes::FindComponent<AddCurrencyRewardAtEndOfGame>();
    }
    return instance;
}

void AddCurrencyRewardAtEndOfGame::OnCreate() {
    // The manager may exist already or be set up later, so both ways are covered; `Subscribe`
    // copes with hearing of the same manager twice.
    instance = *this;
    GameManager::InstanceInit.Add(this, [this](GameManager& manager) { Subscribe(manager); });
    if (const engine::Ref<GameManager> manager = GameManager::Instance())
        Subscribe(*manager);
}

void AddCurrencyRewardAtEndOfGame::Subscribe(GameManager& manager) {
    // A second subscription to the same manager would run the handlers twice and so pay the reward
    // twice.
    if (subscribed.Get() == &manager)
        return;
    if (subscribed) {
        subscribed->GameStarted.RemoveAll(this);
        subscribed->GameFinished.RemoveAll(this);
    }
    subscribed = engine::Ref<GameManager>(&manager);
    manager.GameStarted.Add(this, &AddCurrencyRewardAtEndOfGame::HandleGameStarted);
    manager.GameFinished.Add(this, &AddCurrencyRewardAtEndOfGame::HandleGameFinished);
}

void AddCurrencyRewardAtEndOfGame::OnDestroy() {
    // The handlers are bound to this object, so they have to be removed before it goes away.
    GameManager::InstanceInit.RemoveAll(this);
    if (subscribed) {
        subscribed->GameStarted.RemoveAll(this);
        subscribed->GameFinished.RemoveAll(this);
    }
    // Cleared only when it still points here, so that another component that has registered since
    // then stays registered.
    if (instance.Get() == this)
        instance = {};
}

void AddCurrencyRewardAtEndOfGame::HandleGameStarted() {
    // Raised before anything else, so that a `GrantWhenPlaced` still waiting from the previous
    // match sees a different number and ends without paying.
    ++matches;
    levelGroup = GameplaySettings::LevelGroup.Value();
    gameDifficulty = GameplaySettings::Difficulty.Value();
    vehicleType = GameplaySettings::VehicleType.Value();
    levelName = GameplaySettings::LevelName.Value();

    // Emptied first, so that a level without the parameter cannot inherit the reward of the level
    // before it; an empty `tmp` makes `HandleGameFinished` stop before the grant.
    tmp.reset();
    std::string text;
    if (!GameConfigDataManager::Instance().Config().TryGetCustomParameter(levelGroup, levelName,
                                                                          std::string(RewardParameter), text))
        return;
    tmp = ParseReward(text, levelGroup, levelName);
    if (!tmp)
        return;
    SetActive(notEarnedGoldYetObject, false);

    const std::vector<std::string>& levels = LevelDataManager::Instance().GetLevelList(levelGroup);
    // A group without a level list counts as already at three stars, so `CalculateRewardValue`
    // gives 0 and the event reports the level as complete.
    if (levels.empty()) {
        startStarCount = 3;
        return;
    }
    const auto scores =
        Scoring::LevelScoreDataManager::Instance().LoadModeScores(levelGroup, gameDifficulty, vehicleType);
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i] == levelName) {
            // Scores are matched to levels by position in the list. A list of scores that is too
            // short, or an empty entry, means that the level has no stars yet.
            startStarCount = i < scores.size() && scores[i] ? scores[i]->StarCount : 0;
            break;
        }
}

bool AddCurrencyRewardAtEndOfGame::ResultsPlaced() {
    // A `FinalPlace` of 0 means that the place is still open, which only matters for a match that
    // is neither objective-based nor failed. Without a monitor the result is null, so the first
    // test ends the expression before the monitor is used.
    const engine::Ref<GameplayMonitor> monitor = GameplayMonitor::Instance();
    const GameModeResult* result = monitor ? monitor->GetResult(GameplayMonitor::LocalEntity) : nullptr;
    return !result || monitor->ObjectivesBasedGame() || result->Summary == ResultSummary::Failed ||
           result->FinalPlace > 0;
}

void AddCurrencyRewardAtEndOfGame::HandleGameFinished() {
    // The finished levels are counted here, but for those picked from the level lists, which the older result window
    // counts; the video's offer looks at the count from before this level.
    lessonsBefore = 0;
    if (Velmoran::Core::Data)
        if (const auto lessons = Velmoran::Core::Data->GetProperty<std::int32_t>(std::string(LessonsCompletedKey), 0)) {
            // The old count is kept before the new one is stored: with 4 saved, `lessonsBefore` is
            // 4 and the property becomes 5. This comes before the test of `tmp`, so levels without
            // a reward are counted too.
            lessonsBefore = lessons->Value();
            if (subscribed && subscribed->Result == GameResult::Finished && !LevelListFlow::Active())
                lessons->SetValue(lessonsBefore + 1);
        }
    if (!tmp)
        return;
    // A battle hands out its places only once the closing move is over; the crates follow the place.
    if (!ResultsPlaced()) {
        // An earlier wait is stopped first, so that two routines cannot both reach `Grant` for the
        // same match.
        waitForPlaces.Stop();
        waitForPlaces = StartRoutine(GrantWhenPlaced(engine::Ref<AddCurrencyRewardAtEndOfGame>(*this), matches));
        return;
    }
    Grant();
}

engine::Routine AddCurrencyRewardAtEndOfGame::GrantWhenPlaced(engine::Ref<AddCurrencyRewardAtEndOfGame> self,
                                                              int match) {
    // The component can be destroyed between two frames, so `self` is tested before each use. The
    // loop also ends when a new match starts or the component is gone, hence the second test
    // before paying.
    while (self && self->matches == match && !ResultsPlaced())
        co_await engine::NextFrame();
    if (self && self->matches == match)
        self->Grant();
}

void AddCurrencyRewardAtEndOfGame::Grant() {
    // Read at the time of the grant, because the crates depend on the place that was just handed
    // out.
    rewardValue = CrateRewardValue();
    if (rewardValue > 0 && Velmoran::Core::Store)
        Velmoran::Core::Store->AddCurrency(std::string(RewardCurrency), rewardValue);
    if (endStarCount <= 2 && startStarCount <= 2)
        SetActive(notEarnedGoldYetObject, true);

    // The offer needs four counted levels before this one, so the fifth is the first that can show
    // it, and at least one crate to multiply.
    if (doubleRewardButton)
        SetActive(doubleRewardButton, lessonsBefore >= LessonsBeforeVideo && rewardValue >= 1 &&
                                          VideoBehaviour::IsAvailable(doubleRewardVideoAdKey));

    // Raised for a reward of 0 as well, so listeners hear of each grant and not only of those that
    // paid.
    CurrencyRewardCalculated.Raise(rewardValue, startStarCount > 2);
}

void AddCurrencyRewardAtEndOfGame::WatchVideoForDoubleReward() {
    // The click can arrive both directly and through the static command; the frame number lets one
    // of them through.
    if (frameCalled == engine::Time::FrameCount())
        return;
    frameCalled = engine::Time::FrameCount();
    const int base = CrateRewardValue();
    const engine::Ref<AddCurrencyRewardAtEndOfGame> self(*this);
    // The callback runs after the video, by which time the component may be gone, so it holds a
    // reference and tests it. A video that was not finished raises nothing.
    VideoRewardMultiplier::Show(doubleRewardVideoAdKey, base, [self](VideoPlaybackResult result) {
        if (result != VideoPlaybackResult::Finished || !self)
            return;
        Velmoran::Log::Error("HandleVideoWatched ");
        self->WideoWatched.Raise(VideoRewardMultiplier::GetMultiplier(self->doubleRewardVideoAdKey), *self);
    });
}

void AddCurrencyRewardAtEndOfGame::DisableButton() {
    SetActive(doubleRewardButton, false);
}

void AddCurrencyRewardAtEndOfGame::WatchVideoForDoubleRewardOnInstance() {
    if (const auto reward = Instance())
        reward->WatchVideoForDoubleReward();
}

void AddCurrencyRewardAtEndOfGame::DisableButtonOnInstance() {
    if (const auto reward = Instance())
        reward->DisableButton();
}

void AddCurrencyRewardAtEndOfGame::SetLessonsCompletedDebug(std::int32_t lessons) {
    if (!Velmoran::Core::Data)
        return;
    // Negative input is stored as 0.
    if (const auto saved = Velmoran::Core::Data->GetProperty<std::int32_t>(std::string(LessonsCompletedKey), 0))
        saved->SetValue(std::max(lessons, 0));
}

std::int32_t AddCurrencyRewardAtEndOfGame::RewardBalance() {
    if (!Velmoran::Core::Store)
        return 0;
    return static_cast<std::int32_t>(Velmoran::Core::Store->GetCurrencyCount(std::string(RewardCurrency)));
}

int AddCurrencyRewardAtEndOfGame::CalculateRewardValue() {
    const engine::Ref<GameManager> manager = GameManager::Instance();
    // Stars are read from the manager's score at the call, so the result is only meaningful once
    // the match has been scored; no manager or no score counts as 0 stars.
    endStarCount = manager && manager->Score ? manager->Score->StarCount : 0;
    if (!tmp || !manager || manager->Result == GameResult::Failed || startStarCount > 2 ||
        endStarCount - startStarCount <= 0)
        return 0;
    const int reward = *tmp;
    // With a reward of 100, going from 1 star to 3 gives 2 * 25 = 50 plus 25 for the third star,
    // 75 in all. Each part is cut to a whole number by itself: a reward of 10 from 0 to 3 stars
    // gives 7 + 2 = 9.
    int value = static_cast<int>((endStarCount - startStarCount) * 0.25 * reward);
    if (endStarCount == 3)
        value += static_cast<int>(reward * 0.25);
    return value;
}

void AddCurrencyRewardAtEndOfGame::Describe(engine::TypeBuilder<AddCurrencyRewardAtEndOfGame>& type) {
    // The strings are registered names and do not follow a renamed member by themselves.
    type.Name("Holdvane.AddCurrencyRewardAtEndOfGame");
    type.Base<engine::Component>();
    type.Field("doubleRewardVideoAdKey", &AddCurrencyRewardAtEndOfGame::doubleRewardVideoAdKey);
    type.Field("notEarnedGoldYetObject", &AddCurrencyRewardAtEndOfGame::notEarnedGoldYetObject);
    type.Field("doubleRewardButton", &AddCurrencyRewardAtEndOfGame::doubleRewardButton);
    type.Field("rewardValue", &AddCurrencyRewardAtEndOfGame::rewardValue);
    type.Command("WatchVideoForDoubleReward", &AddCurrencyRewardAtEndOfGame::WatchVideoForDoubleReward);
    type.Command("DisableButton", &AddCurrencyRewardAtEndOfGame::DisableButton);
    type.Command("WatchVideoForDoubleRewardOnInstance",
                 &AddCurrencyRewardAtEndOfGame::WatchVideoForDoubleRewardOnInstance);
    type.Command("DisableButtonOnInstance", &AddCurrencyRewardAtEndOfGame::DisableButtonOnInstance);
    type.Command("SetLessonsCompletedDebug", &AddCurrencyRewardAtEndOfGame::SetLessonsCompletedDebug);
    type.Command("RewardBalance", &AddCurrencyRewardAtEndOfGame::RewardBalance);
}

} // namespace holdvane
