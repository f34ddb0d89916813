#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "worldmap/endscreens/end_screen.h"

namespace engine {
class RectTransform;
}

namespace holdvane {

class BattleLoopHandler;

class BattleRewardMultiplier;
class GameModeResult;
class PlayerResultEntry;

/// The end screen of every match without objectives: last man standing, deathmatch, race and score battles, against
/// bots or online. A deathmatch is a league game: it gets the league layout, feeds the current battle event and its
/// result goes to the game server. The local player's place turns into keys (version 1), coins, battle-event points
/// and, for the winner, a crate; the placement walks down to it and one row per player shows what each place earns.
///
/// Coins are `CoinsRewardMultiplier()` × (players − place + 1) × (league + 1). In prize version 2 the multiplier is
/// twice the configured one, the same at every sequence, however often the level restarts.
class BattlesEndScreen : public EndScreen {
public:
    bool IsLeague() const;
    int Players() const { return playersCount; }
    void SetPlayers(int value) { playersCount = value; }
    /// 0 in prize version 2, else clamp(5 − placement, 0, 3).
    int KeysCount(int placement) const;
    /// Coins per place step and league step in this sequence.
    int CoinsRewardMultiplier() const { return PrizesV2() ? 2 * coinsRewardMultiplier : coinsRewardMultiplier; }
    /// Coins for a place among `count` players.
    int CoinsForPlace(int placement, int count) const;
    /// The deathmatch league's win crate, and its picture on the crate panel.
    void AssignCrate();
    /// Coins granted in the last sequence.
    int LastCoins() const { return lastCoins; }
    int LocalPlayerPosition() const { return localPlayerPosition; }
    /// Bound to the multiplier bar's events in scene data.
    void RewardMultiplierGranted();
    void RewardMultiplierDeclined();
    /// Adds the battle points of the place to the battle currency and to the current mode's currency.
    void GrantPoints();
    void ShowPanel();
    const std::vector<engine::Ref<PlayerResultEntry>>& Rows() const { return rows; }
    /// The places that the shown rows read, top to bottom, parted by spaces ("1 2 2 4").
    std::string ShownPlaces() const;
    /// How many different result texts (times, scores) the shown rows read.
    int DistinctResultsShown() const;

    int playerResultsCount = 8;
    /// A row's container in the list, with the row below it.
    engine::Ref<engine::SceneObject> rowTemplate;
    engine::Ref<engine::Transform> playersResultContainer;
    engine::Ref<engine::SceneObject> debugButton;
    engine::Ref<engine::SceneObject> keysReward, coinsReward, crateReward;
    engine::Ref<Velmoran::UI::Label> keysRewardLabel, coinsRewardLabel;
    engine::Ref<engine::Image> crateSprite;
    int coinsRewardMultiplier = 50;
    std::string battleCurrency, LMSCurrency, deathMatchCurrency, raceCurrency, scoreCurrency;
    engine::Ref<engine::Image> trophy;
    std::vector<std::shared_ptr<engine::Sprite>> trophies;
    engine::Ref<Velmoran::UI::Label> placementLabel;
    /// Optional: what a friend's challenge did with the stake, once the match has settled it.
    engine::Ref<Velmoran::UI::Label> stakeLabel;
    /// Walked by the placement animation: `places` in a league game, `battlePlaces` otherwise.
    std::vector<engine::Ref<engine::SceneObject>> battlePlaces, places;
    engine::Ref<Velmoran::Effects::Effect> leftPanelSlideEffect;
    engine::Ref<engine::RectTransform> LayoutV2Container, LayoutV2Rewards, LayoutV2Results;
    engine::Ref<engine::SceneObject> LayoutV2ResultsButton;
    engine::Ref<BattleRewardMultiplier> RewardMultiplier;
    engine::Ref<engine::SceneObject> battleEventLayout, battlesCongratulationsContainer, battlesStripe, leagueBadge,
        leaguePlacement;
    engine::Ref<engine::Image> frame;
    engine::Color leagueColor = engine::Color::white, battleColor = engine::Color::white;
    engine::Ref<engine::Image> modeIcon, modeStripe, modeStripeUpper, modeForegroundBck;
    engine::Ref<Velmoran::UI::Label> barModeLabel;
    /// Indexed by the mode's place in the decoration table; at least four entries each.
    std::vector<std::string> spriteIDs, modeNames;
    std::vector<engine::Color> modeColors, modeColorsForeground;

    static void Describe(engine::TypeBuilder<BattlesEndScreen>& type);

protected:
    void Initialize() override;
    void OnGameFinished() override;
    void OnGameRestarted() override;
    void Reset() override;
    engine::Routine GameFinished() override;
    void StopRoutines() override;
    void ContinueRoutines() override;
    void ResetRoutines() override;

private:
    /// Settles the league game with the server and, for a stake battle, says on `stakeLabel` how the stake went.
    void ReportLeagueGame(BattleLoopHandler& battles);
    void InitLayoutV2();
    void LeagueInitializer();
    void BattlesInitializer();
    engine::Routine SetPlace(int placement);
    engine::Routine AwardBattlePrizes(int position);
    engine::Routine BattlePrizesAppear(engine::Ref<engine::SceneObject> target, engine::Ref<Velmoran::UI::Label> label,
                                       int endValue, std::string sound);
    static engine::Routine AnimationLerpText(engine::Ref<Velmoran::UI::Label> label, int from, int to, float seconds);
    engine::Routine AnimatePlayerEntries();
    int League() const;

    int playersCount = 0;
    int lastCoins = 0;
    bool slide = true;
    bool league = false;
    std::vector<GameModeResult*> results;
    std::vector<engine::Ref<PlayerResultEntry>> rows;
    engine::Vector3 trophyScale{1}, placementScale{1};
    engine::Routine setPlace, awardBattlePrizes;
};

} // namespace holdvane
