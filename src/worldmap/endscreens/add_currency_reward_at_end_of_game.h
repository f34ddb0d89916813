#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "match/game_config.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {
class SceneObject;
}

namespace holdvane {

class GameManager;

/// Pays the crate currency "LootCrate" that a level with a "reward" parameter earns when its match finishes, and
/// offers the rewarded video that doubles it: a watched video adds the rest through the "doubleReward" multiplier
/// and tells the result screens the multiplier, so that they count the shown reward up. One lives in the match
/// scene.
class AddCurrencyRewardAtEndOfGame : public engine::Component {
public:
    static constexpr std::string_view RewardParameter = MissionConfigurationParameters::Reward;
    static constexpr std::string_view RewardCurrency = "LootCrate";
    static constexpr std::string_view LessonsCompletedKey = "lessonsCompleted";
    /// Finished levels after which the double-reward video is offered.
    static constexpr int LessonsBeforeVideo = 4;

    /// The registered one; without one, the scene is searched, with an error.
    static engine::Ref<AddCurrencyRewardAtEndOfGame> Instance();
    /// One is registered; never searches.
    static bool Exists() { return static_cast<bool>(instance); }

    /// The double-reward button's click; a second one in the same frame is ignored.
    void WatchVideoForDoubleReward();
    void DisableButton();
    /// For the buttons of the result screens, which lie in other templates.
    static void WatchVideoForDoubleRewardOnInstance();
    static void DisableButtonOnInstance();

    /// For testers: sets the saved count of finished levels, as a longer-played profile has it.
    static void SetLessonsCompletedDebug(std::int32_t lessons);
    /// The player's balance of the crate currency that this pays.
    static std::int32_t RewardBalance();

    /// The older result window's points: a quarter of the level's "reward" per star gained and one more quarter on
    /// reaching three stars; 0 for a failed match, a level already at three stars or no stars gained.
    int CalculateRewardValue();
    int CalculateBonusPoints() const { return 0; }

    /// The level's "reward" parameter; none when it has none or it is no whole number.
    const std::optional<std::int32_t>& LevelReward() const { return tmp; }
    int RewardValue() const { return rewardValue; }
    int StartStarCount() const { return startStarCount; }

    /// After a watched double-reward video: the multiplier.
    engine::Event<float, AddCurrencyRewardAtEndOfGame&> WideoWatched;
    /// After the grant at the match's finish: the amount, and whether the level already had three stars.
    engine::Event<std::int32_t, bool> CurrencyRewardCalculated;

    std::string doubleRewardVideoAdKey = "doubleReward";
    engine::Ref<engine::SceneObject> notEarnedGoldYetObject;
    engine::Ref<engine::SceneObject> doubleRewardButton;

    static void Describe(engine::TypeBuilder<AddCurrencyRewardAtEndOfGame>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Subscribe(GameManager& manager);
    void HandleGameStarted();
    void HandleGameFinished();
    /// The grant, the offer of the video and `CurrencyRewardCalculated`.
    void Grant();
    /// The local player's result has its place, or needs none.
    static bool ResultsPlaced();
    static engine::Routine GrantWhenPlaced(engine::Ref<AddCurrencyRewardAtEndOfGame> self, int match);

    std::string levelGroup, gameDifficulty, vehicleType, levelName;
    std::optional<std::int32_t> tmp;
    int startStarCount = 0;
    int endStarCount = 0;
    int rewardValue = 0;
    int frameCalled = -1;
    /// Finished levels before the match that finished last.
    int lessonsBefore = 0;
    /// Counts match starts, so that a grant waiting for places dies with its match.
    int matches = 0;
    engine::Routine waitForPlaces;
    engine::Ref<GameManager> subscribed;

    static inline engine::Ref<AddCurrencyRewardAtEndOfGame> instance;
};

} // namespace holdvane
