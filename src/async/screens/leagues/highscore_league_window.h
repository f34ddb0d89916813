#pragma once

#include "async/client/data_records.h"
#include "async/client/league_result.h"
#include "async/screens/career/ranking_panel_base.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "ui/lists/scrollable_list.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Image;
class SceneObject;
class Sprite;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace QORVX {

struct GetHighscoreLeagueListArgs;
struct ManageHighscoreLeagueArgs;

/// The base of a window for the weekly highscore league: it has the player assigned to a league group (the league
/// following from last week's result), lists the group's ranking, picks the opponent ranked just above the player
/// with that opponent's ghost, and starts again when the league week ends. A window of the game supplies the five
/// presentation operations.
class HighscoreLeagueWindow : public engine::Component {
public:
    /// Last week's league, one up for the first three places.
    static int DefaultLeagueCalculator(const LeagueResult& lastWeekResult);
    /// The league to be assigned to, from last week's result; any code may replace it.
    static inline std::function<int(const LeagueResult&)> LeagueCalculator = &DefaultLeagueCalculator;
    /// The level the assignment asks for: by the calculator from last week's "open" result, 0 without one.
    static int AssignmentLevel(const ManageHighscoreLeagueArgs& args);

    /// Starts the window's flow; also whenever the window is switched on.
    void OnShown();
    void ClearRankings();
    void DownloadRankings();
    void DisplayRankings(const std::vector<Ranking>& rows);
    void DisplayLeague(std::optional<int> league) { OnDisplayLeague(league); }
    void DisplayLoading(bool active) { OnDisplayLoading(active); }
    void DisplayError(bool active);
    void DisplayTimer(std::optional<int> secondsToEnd);
    void SetOpponent(const Ranking& opponent, const std::string& chunkId,
                     const std::optional<std::vector<std::uint8_t>>& ghost) {
        OnSetOpponent(opponent, chunkId, ghost);
    }
    /// The week ended, or the list lost the player: assigned anew at the next showing.
    void OnLeagueReset();

    void OnManageHighscoreLeagueDataDownloaded(const ManageHighscoreLeagueArgs& args);
    void OnGetHighscoreLeagueListArgs(const GetHighscoreLeagueListArgs& args);

    engine::Ref<Velmoran::UI::ScrollableList> rankings;
    bool isPlayerAssignedToLeague = false;

    static void Describe(engine::TypeBuilder<HighscoreLeagueWindow>& type);

protected:
    virtual void OnDisplayLeague(std::optional<int> league) = 0;
    virtual void OnDisplayLoading(bool active) = 0;
    virtual void OnDisplayError(bool active) = 0;
    virtual void OnDisplayTime(int secondsToEnd) = 0;
    /// The opponent, the id of the league group, and the opponent's ghost when he has one.
    virtual void OnSetOpponent(const Ranking& opponent, const std::string& chunkId,
                               const std::optional<std::vector<std::uint8_t>>& ghost) = 0;

    void OnEnable() override;

private:
    /// Asks for the assignment with that level.
    void ManageLeague(std::optional<int> level);
    void Failed();
    engine::Routine Timer(int secondsToEnd);
};

/// A row of a league's ranking: name, rank (smaller type for longer ranks), score, picture, a reward badge or a
/// frame tinted for the player's own row, and the player's platform.
class RankingPanel : public RankingPanelBase {
public:
    void DisplayValue(const Velmoran::UI::ListEntryPtr& value) override;
    void DisplayRankingTexts(const Ranking& ranking) override;
    void SetDefaultPicture(const std::optional<std::string>& id) override;
    /// "in " + the time, while a reward is shown.
    void RefreshTime(const std::string& timeToShow);

    /// The type size of the rank for a rank text of that length.
    static int RankFontSize(std::size_t length);

    /// Shows no reward, tint or platform icon.
    bool isTopUserRankingPanel = false;
    engine::Ref<engine::SceneObject> regularFrameObject, rewardObject, infoButtonObject, platformIconParent;
    engine::Ref<Velmoran::UI::Label> nameText, rankText, highscoreText, rewardAmountText, rewardTimeText;
    engine::Ref<engine::Image> platformImage;
    std::shared_ptr<engine::Sprite> amazonSprite, androidSprite, iosSprite, facebookSprite, windowsSprite;

    bool IsRegularUserRankingPanel() const { return isRegularUserRankingPanel; }
    bool IsRewardShown() const { return isRewardShown; }

    static void Describe(engine::TypeBuilder<RankingPanel>& type);

private:
    void ShowReward(const Ranking& ranking);
    void ShowPlatform(PlayerPlatform platform);

    bool isRegularUserRankingPanel = false;
    bool isRewardShown = false;
};

/// An asynchronous battle as a list entry.
struct BattleEntry : Velmoran::UI::ListEntry {
    explicit BattleEntry(Battle row) : battle(std::move(row)) {}
    Battle battle;
};

/// A row of the player's battles: the opponent's name, picture and the score, and a button whose look follows
/// whose turn it is.
class BattlePanel : public Velmoran::UI::IScrollableElement {
public:
    enum class BattlePanelState { Play = 0, Poke = 1, Waiting = 2 };

    void DisplayValue(const Velmoran::UI::ListEntryPtr& value) override;
    void DisplayBattle(const std::optional<Battle>& battle);
    void SetPicture(std::shared_ptr<engine::Sprite> sprite);
    void SetDefaultPicture();
    void StartRotation();
    void StopRotation();
    /// Shown only when the panel still shows the battle whose picture it asked for.
    void OnPictureLoaded(const std::string& link, std::shared_ptr<engine::Sprite> picture);
    /// Hooks for the panel's buttons.
    void MainButtonClicked() {}
    void CancelBattleClicked() {}

    std::shared_ptr<engine::Sprite> rotatedSprite, defaultSprite, playSprite, pokeSprite;
    engine::Ref<Velmoran::UI::Label> buttonText, buttonTextWrappingAllowed, nameText, winsText, lossesText;
    engine::Ref<engine::Image> pictureImage, buttonImage;
    bool rotateDefaultSprite = true;
    float rotationSpeed = 720; ///< degrees per second of the placeholder

    BattlePanelState State() const { return battlePanelState; }
    const std::optional<Battle>& DisplayedBattle() const { return displayedBattle; }
    bool IsRotating() const { return isRotating; }

    static void Describe(engine::TypeBuilder<BattlePanel>& type);

protected:
    void OnDisable() override;

private:
    engine::Routine Rotation();

    BattlePanelState battlePanelState = BattlePanelState::Play;
    std::optional<Battle> displayedBattle;
    bool isRotating = false;
};

void Describe(engine::TypeBuilder<BattlePanel::BattlePanelState>& type);

namespace Leagues {

/// A place of a tournament's final table, for a window that shows one.
struct TournamentResult {
    TournamentResult(int place, std::string name, int score) : place(place), name(std::move(name)), score(score) {}

    int place = 0;
    std::string name;
    int score = 0;
};

} // namespace Leagues

} // namespace QORVX
