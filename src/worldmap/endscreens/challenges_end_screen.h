#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "worldmap/endscreens/end_screen.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Transform;
}

namespace holdvane {

class GameplayText;
namespace VoxelLevel {
class ChallengesSettings;
}

/// The end screen of objective games: challenge levels of the world map, free drive and the daily challenge. The
/// match's score is a completion fraction, objective points over 100. The screen compares it with the player's best
/// for the level, stores a new best, grants challenge progress for the improvement, one key for each quarter newly
/// reached and the group's crate for a first full completion, and fills a bar that releases the keys as it passes
/// each quarter. A game that is no stored challenge, such as free drive, is shown against a best of 0 and earns
/// nothing.
class ChallengesEndScreen : public EndScreen {
public:
    /// What one match is worth against the old best.
    struct Improvement {
        int gain = 0;           ///< challenge progress, whole percent points
        int keys = 0;           ///< quarters newly reached
        bool completed = false; ///< a quarter was reached for the first time
        bool perfect = false;   ///< the best reached 1 for the first time
    };
    /// 0 below 0.25, 1 below 0.5, 2 below 0.75, else 3.
    static int ProgressIndex(float fraction);
    static Improvement Improve(float oldBest, float newBest);

    /// The local player's fraction with the HUD's penalty points: each point is a hundredth.
    float GetPercent() const;
    /// 4 for a failed result or a fraction under a quarter, then 3, 2, 1 by quarter; the penalty plays no part.
    int GetPosition();
    /// Scores one match's fraction: stores the new best and grants what the improvement is worth; once per result
    /// sequence.
    void ManageLevelSettings(float fraction);
    /// The group of the played level has a next level.
    bool CheckNextLevel() const;
    std::shared_ptr<engine::Sprite> GetRewardSprite() const;
    /// Today's challenge's ranking in the country, on the leaderboard panel; nothing while the competitive client
    /// has not started.
    void ShowLeaderboards();
    /// The leaderboard panel on that category, under `title`, on the tab of `filter` (a ranking filter's number).
    void ShowBasicLeaderboardsWindow(std::string category, std::string title, int filter);
    /// Slides the leaderboard panel in, or out again.
    void ShowLeaderBoardsTab();

    float Percent() const { return percent; }
    float LastPercent() const { return lastPercent; }
    bool ChallengeFailed() const { return challengeFailed; }
    bool CrateOwed() const { return crateOwed; }

    /// Read by the achievements: what the last result sequence did.
    static inline bool perfectScore = false;
    static inline bool levelPlayedFirstTime = false;
    static inline bool challengeCompleted = false;

    engine::Ref<engine::Transform> resultsAnchor;
    engine::Ref<Velmoran::UI::Label> failed;
    engine::Ref<engine::SceneObject> chanceForPanel, keysBck;
    engine::Ref<engine::Image> previousProgressBar, progressbar, progressBarForeground;
    engine::Ref<Velmoran::UI::Label> progressLabel;
    /// Fraction the bar moves each frame.
    float progressBarDurationScale = 0.01f;
    engine::Ref<Velmoran::UI::Label> bestScore, bestScore2;
    /// By quarter of a fraction.
    std::vector<engine::Color> placementColors;
    std::vector<engine::Ref<engine::Image>> scoreBckImage;
    /// Keys 0 to 2 are released by the bar; tick 3 belongs to the crate.
    std::vector<engine::Ref<engine::Image>> keySprites;
    std::vector<engine::Ref<engine::SceneObject>> oks;
    std::vector<engine::Ref<GameplayText>> floatingKeys;
    engine::Ref<engine::Image> crateSprite;
    std::string challengesCurrency = "ChallengeProgress";
    std::vector<engine::Ref<engine::Image>> percentIcons;
    engine::Ref<engine::SceneObject> penalty;
    engine::Ref<engine::Transform> containerBck;
    engine::Ref<engine::SceneObject> leaderboardsWindow, leaderboardsButton, viewLeaderBoardsButton, listPrizesContent;
    engine::Ref<Velmoran::Effects::Effect> anchorEffect;
    engine::Ref<engine::SceneObject> NextButtonLayout, nextLevelButton;
    engine::Ref<engine::Image> frame;
    std::vector<engine::Ref<engine::Image>> percentageBck;
    engine::Color regularFrameColor = engine::Color::white, dailyFrameColor = engine::Color::white;
    engine::Color regularPercentColor = engine::Color::white, dailyPercentColor = engine::Color::white;

    static void Describe(engine::TypeBuilder<ChallengesEndScreen>& type);

protected:
    void Initialize() override;
    void OnGameRestarted() override;
    void Reset() override;
    engine::Routine GameFinished() override;
    void StopRoutines() override;
    void ContinueRoutines() override;
    void ActivateMenuButtons(bool active) override;
    bool EndsObjectiveGames() const override { return true; }
    void OnDestroy() override;

private:
    void OnFrame() override;
    void DeactivateIfFailedChallenge();
    void ShowDailyLayout();
    void ShowRegularLayout();
    void ParentObjectives();
    void ReparentObjectives();
    void BlankKeys();
    void SetProgressLabel(float value);
    void ShowBest(float fraction, int quarter);
    void AssignCrate();
    void GrantCrate();
    /// A bar left before its end still hands over the crate it owes, once.
    void GrantOwedCrate();
    /// The stored entry of the level played, when it is a challenge of the world map.
    VoxelLevel::ChallengesSettings* PlayedChallenge() const;
    engine::Routine AnimateProgress();
    engine::Routine AfterBar();

    float percent = 0;
    float lastPercent = 0;
    float p = 0;
    bool challengeFailed = false;
    bool isDailyChallenge = false;
    bool show = true;
    bool crateOwed = false;
    engine::Routine progressRoutine;
    engine::Ref<engine::Transform> objectivesParent;
    std::optional<engine::Vector3> objectivesPosition;
};

} // namespace holdvane
