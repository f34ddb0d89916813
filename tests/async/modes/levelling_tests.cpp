/*
 * Drives the player's level, experience, waiting level-ups and weekly league through the static
 * managers, and checks both the values and the events they raise. The fixture loads a tree with
 * three thresholds, lets the levelling manager read it and then records level-ups and gains in two
 * lists that the tests compare. State lives in the managers and in the data service, so a restart
 * shows what was really stored, while `Load` switches to another tree in the middle of a test. The
 * last test turns to the league calculator, which works out next week's league from last week's
 * rank and score.
 */
#include "async/async_types.h"
#include "async/client/league_result.h"
#include "async/modes/betting_manager.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "data/service/data_service_interface.h"
#include "framework/core/core.h"
#include "store/store_test.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

/// Levelling on, thresholds 0, 100, 250 (or those a test loads), and the leagues of both sections.
class LevellingTest : public holdvane::StoreTest {
protected:
    LevellingTest() { nodes = Tree(DefaultSections); }
    // The order matters: types, then the framework with its tree, then the levelling configuration
    // read from it. The recorders are attached last and see only what the test itself causes.
    void SetUp() override {
        RegisterAsyncTypes();
        holdvane::StoreTest::SetUp();
        LevellingManager::LoadConfig();
        LevellingManager::leveledUp.Add(&listener, [this](int level) { levels.push_back(level); });
        LevellingManager::experienceGained.Add(&listener, [this](int amount) { gains.push_back(amount); });
    }
    void TearDown() override {
        holdvane::StoreTest::TearDown();
        LevellingManager::Reset();
        LeagueCalculator::Reset();
        Betting::Reset();
    }

    // Starts with a comma because `Tree` puts it after another member. Its last character must
    // stay the brace that closes `Levelling`: one test cuts exactly that character off to add a
    // further member to the section.
    static constexpr std::string_view DefaultSections = R"(,
        "QORVX": {"dataContainerKey": "Local", "isLevellingEnabled": true,
                  "leagues": [{"leagueName": "a"}, {"leagueName": "b"}, {"leagueName": "c"}]},
        "Levelling": {"experienceForLevelThresholds": [{"totalExperiencePointsNeeded": 0},
            {"totalExperiencePointsNeeded": 100}, {"totalExperiencePointsNeeded": 250}]})";

    static std::string Tree(std::string_view sections) {
        return holdvane::FeatureSet() + R"("store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]})" +
               std::string(sections);
    }
    // After the restart the levelling configuration has to be read again, or the old thresholds
    // would stay in use. The levelling manager is not reset here, so the recorders of `SetUp` go
    // on working after a `Load`.
    void Load(std::string_view sections) {
        nodes = Tree(sections);
        Betting::Reset();
        LeagueCalculator::Reset();
        Restart();
        LevellingManager::LoadConfig();
    }

    engine::Tracked listener;
    std::vector<int> levels;
    std::vector<int> gains;
};

TEST_F(LevellingTest, AGainCrossingTwoThresholdsLevelsUpOncePerLevel) {
    LevellingManager::SetExperience(90);
    // 90 + 200 = 290 passes both 100 and 250, so two level-ups are raised in ascending order, but
    // the gain is reported once with its full amount.
    LevellingManager::AddExperience(200);
    EXPECT_EQ(levels, (std::vector<int>{1, 2}));
    EXPECT_EQ(gains, (std::vector<int>{200}));
    EXPECT_EQ(LevellingManager::level(), 2);
    // Levels count from zero inside and from one for the player.
    EXPECT_EQ(LevellingManager::visibleLevel(), 3);
    EXPECT_EQ(LevellingManager::experience(), 290);
    // The highest level: nothing more to reach.
    EXPECT_EQ(LevellingManager::nextLevelExperienceRequired(), 1);
    // With no further threshold there is no span to measure against, so the progress stays 0 even
    // though 290 is 40 past the last one.
    EXPECT_EQ(LevellingManager::currentLevelProgress(), 0);
    EXPECT_FALSE(LevellingManager::TryLevelUp());

    LevellingManager::ResetExperience();
    EXPECT_EQ(LevellingManager::level(), 0);
    LevellingManager::AddExperience(25);
    // Level 0 starts at 0 and ends at 100, so 25 points are a quarter of the way.
    EXPECT_EQ(LevellingManager::currentLevelExperienceAcquired(), 25);
    EXPECT_EQ(LevellingManager::nextLevelExperienceRequired(), 100);
    EXPECT_FLOAT_EQ(LevellingManager::currentLevelProgress(), 0.25f);
}

TEST_F(LevellingTest, TheCapDropsExperiencePastItsFloorAndRefusesLaterGains) {
    LevellingManager::SetMaxLevel(1);
    LevellingManager::SetExperience(90);
    // 90 + 50 = 140 would pass the floor of the highest allowed level, 100, so 40 points are
    // dropped. The event still reports the 50 that were offered, not the 10 that were kept.
    LevellingManager::AddExperience(50);
    EXPECT_EQ(levels, (std::vector<int>{1}));
    EXPECT_EQ(LevellingManager::experience(), 100);
    LevellingManager::AddExperience(500);
    EXPECT_EQ(gains, (std::vector<int>{50})); // no event for the refused gain
    EXPECT_EQ(LevellingManager::experience(), 100);

    // Locked: nothing is raised or stored, and the experience can be lowered to the level's floor.
    LevellingManager::maxLevel.reset();
    // 180 lies inside level 1, which spans 100 to 249. Locking with `true` takes the experience
    // back to the floor, 100, and keeps the level.
    LevellingManager::SetExperience(180);
    LevellingManager::LockLevelling(true);
    EXPECT_EQ(LevellingManager::experience(), 100);
    // Both ways of gaining, from a finished game and by a plain amount, have to respect the lock.
    LevellingManager::AddExperience(StakeLevel{"s", 10}, EloWinner::Player);
    LevellingManager::AddExperience(500);
    EXPECT_EQ(gains.size(), 1u);
    EXPECT_EQ(LevellingManager::experience(), 100);
    LevellingManager::UnlockLevelling();
    LevellingManager::AddExperience(1);
    EXPECT_EQ(LevellingManager::experience(), 101);
}

TEST_F(LevellingTest, AGamesExperienceFollowsResultPrestigeAndBoost) {
    struct Case {
        EloWinner winner;
        std::string prestige;
        float boost;
        int gain;
    };
    // The gain is stake times result multiplier times prestige times boost, with the fraction
    // dropped. A win gives 10 * 5 = 50, or 150 with the threefold prestige; a draw boosted by 1.33
    // gives 10 * 2 * 1.33 = 26.6 and so 26. An empty or unknown prestige counts as 1.
    const Case cases[] = {
        {EloWinner::Player, "", 1, 50},    {EloWinner::Draw, "", 1, 20},        {EloWinner::Opponent, "", 1, 10},
        {EloWinner::Player, "", 1.5f, 75}, {EloWinner::Player, "gold", 1, 150}, {EloWinner::Player, "none", 1, 50},
        {EloWinner::Draw, "", 1.33f, 26},
    };
    // Drops the final brace of the default sections so that the multipliers land inside
    // `Levelling`, then closes the section again.
    Load(std::string(DefaultSections.substr(0, DefaultSections.size() - 1)) +
         R"(, "prestigeMultipliers": [{"prestigeID": "gold", "experienceMultiplier": 3}]})");
    BettingManager::stakeLevels() = {{"small", 10}};
    for (const Case& c : cases) {
        // Only the recorded events are cleared; the experience keeps growing over the cases. They
        // add up to 381, past the last threshold of 250, so reaching the top level alone does not
        // stop gains. That takes an explicit cap.
        gains.clear();
        BettingManager::SetCurrentPrestige(c.prestige);
        BettingBoosts::experienceBoost = c.boost;
        LevellingManager::AddExperience(StakeLevel{"small", 10}, c.winner);
        EXPECT_EQ(gains, (std::vector<int>{c.gain})) << static_cast<int>(c.winner) << " " << c.prestige;
    }
    // The boost is still 1.33 from the last case, yet the answer is the plain 10 * 5: this lookup
    // leaves the boost out. It finds the stake by name, and an unknown name gives -1, which
    // callers must tell apart from a gain.
    EXPECT_EQ(LevellingManager::GetExperienceForLevel("small", EloWinner::Player), 50);
    EXPECT_EQ(LevellingManager::GetExperienceForLevel("large", EloWinner::Player), -1);
}

TEST_F(LevellingTest, TheLevelStopsAtTheLastThresholdAndRaisesExperienceToItsFloor) {
    // 99 is held at the last index, 2, and the experience is lifted from 0 to the 250 that this
    // level needs.
    LevellingManager::SetLevel(99);
    EXPECT_EQ(LevellingManager::level(), 2);
    EXPECT_EQ(LevellingManager::experience(), 250);
    LevellingManager::SetExperience(400);
    // The floor of level 1 is 100, below the 400 already earned, so going down a level takes no
    // experience away.
    LevellingManager::SetLevel(1);
    EXPECT_EQ(LevellingManager::experience(), 400); // never lowered

    // Without levelling the value is stored as given, and level and experience survive a restart.
    Load(R"(, "QORVX": {"dataContainerKey": "Local"})");
    // With no thresholds to hold it against, 99 stays 99 and the experience of 400 is not touched.
    LevellingManager::SetLevel(99);
    EXPECT_EQ(LevellingManager::level(), 99);
    Velmoran::Core::Data->Save("Local");
    Restart();
    EXPECT_EQ(LevellingManager::level(), 99);
    EXPECT_EQ(LevellingManager::experience(), 400);
}

TEST_F(LevellingTest, MaskingKeysAreDrawnOnceAndKept) {
    EXPECT_FALSE(Velmoran::Core::Data->ContainsPropertyKey("qorvx_small_xor"));
    const int key = LevellingManager::Xor();
    const std::uint16_t small = LevellingManager::SmallXor();
    // The key is a 16-bit number, but the largest one, 65535, is never drawn.
    EXPECT_LT(small, 65535);
    EXPECT_TRUE(Velmoran::Core::Data->ContainsPropertyKey("qorvx_small_xor"));
    // Both keys must outlive a restart: the older masked statistics are read with the small one,
    // and a fresh key would turn them into noise.
    Restart();
    EXPECT_EQ(LevellingManager::Xor(), key);
    EXPECT_EQ(LevellingManager::SmallXor(), small);
}

TEST_F(LevellingTest, LevelUpsWaitInOrderWithoutDuplicates) {
    // "Never written" and "empty" are different answers: no list at all here, an empty list at the
    // end of the test once the last entry is removed. Code that shows waiting level-ups must
    // handle both.
    EXPECT_FALSE(LevelUpManager::GetAllCollectedLevelUps());
    EXPECT_FALSE(LevelUpManager::IsCollectedLevelUpAvailable());
    // 0 stands for "nothing waiting", which works because the first level-up a player can reach is
    // 1.
    EXPECT_EQ(LevelUpManager::GetCollectedLevelUp(), 0);
    LevelUpManager::RemoveCollectedLevelUp(3); // nothing to remove from: still never written
    EXPECT_FALSE(LevelUpManager::GetAllCollectedLevelUps());
    // The second 3 is dropped and the first keeps its place, so the list stays in order of
    // arrival, not sorted by level.
    for (int level : {3, 2, 3, 5})
        LevelUpManager::AddCollectedLevelUp(level);
    EXPECT_EQ(LevelUpManager::GetAllCollectedLevelUps(), (std::vector<int>{3, 2, 5}));
    EXPECT_EQ(LevelUpManager::GetCollectedLevelUp(), 3);
    // 4 is not waiting, so this changes nothing; removal goes by level and not by position.
    LevelUpManager::RemoveCollectedLevelUp(4);
    LevelUpManager::RemoveCollectedLevelUp(3);
    EXPECT_EQ(LevelUpManager::GetAllCollectedLevelUps(), (std::vector<int>{2, 5}));
    Velmoran::Core::Data->Save("Local");
    Restart();
    EXPECT_EQ(LevelUpManager::GetCollectedLevelUp(), 2);
    LevelUpManager::RemoveCollectedLevelUp(2);
    LevelUpManager::RemoveCollectedLevelUp(5);
    EXPECT_EQ(LevelUpManager::GetAllCollectedLevelUps(), std::vector<int>{});
    EXPECT_FALSE(LevelUpManager::IsCollectedLevelUpAvailable());
}

TEST_F(LevellingTest, TheTutorialLevelUpFillsTheLevelExactlyAndOffersTheWaitingLevelUps) {
    // A second listener under the same key joins the recorder of `SetUp` instead of replacing it.
    // It files the level-up while the experience is being added, so the list is filled before the
    // window is requested.
    LevellingManager::leveledUp.Add(&listener, [](int level) { LevelUpManager::AddCollectedLevelUp(level); });
    std::vector<int> offered;
    Betting::customLevelUpWindowRequested.Add(&listener, [&](const std::vector<int>& waiting) { offered = waiting; });
    LevellingManager::SetExperience(30);
    // Adds just what is missing to the next threshold: 100 - 30 = 70.
    LevellingManager::ShowTutorialLevelUpWindow();
    EXPECT_EQ(gains, std::vector<int>{70});
    EXPECT_EQ(LevellingManager::level(), 1);
    EXPECT_EQ(LevellingManager::experience(), 100);
    EXPECT_EQ(offered, std::vector<int>{1}) << "the level-up just reached is offered to the game's window";
    // The listener writes to a local variable, so it has to go before the test returns.
    Betting::customLevelUpWindowRequested.RemoveAll(&listener);
}

TEST_F(LevellingTest, NextWeeksLeagueFromLastWeeksRank) {
    // Four leagues in the longer list (this section's), three in the framework's.
    const auto sections = [](int promotion, bool demote, bool manual, bool same) {
        // Doubled braces become single ones in the result, and the values fill the placeholders in
        // argument order, not in the lambda's parameter order. The default sections go in as an
        // argument, so their own braces need no doubling. In the third league rank 1 falls into
        // two ranges, which shows that the later one wins.
        return fmt::format(R"({}, "Leagues": {{"demoteUserWithZeroScore": {}, "allowPromotionManualy": {},
            "useTheSamePromotionRangesForAllLeagues": {}, "leagues": [
            {{"promotionRanges": [{{"from": 1, "to": 3, "promotion": 2}}]}}, {{}},
            {{"promotionRanges": [{{"from": 1, "to": 3, "promotion": -1}}, {{"from": 1, "to": 1, "promotion": {}}}]}},
            {{}}]}})",
                           DefaultSections, demote, manual, same, promotion);
    };
    struct Case {
        const char* what;
        int promotion;
        bool demote, manual, same;
        // Of these values the first is last week's league, the third the rank and the last the
        // score.
        LeagueResult last;
        int league;
    };
    // The new league is the old one plus the promotion, held between 0 and 3: 2 + 1 = 3, 2 + 5
    // ends at 3 and 2 - 5 at 0. A demotion with a zero score gives 2 - 1 = 1, not two steps down.
    // With shared ranges, league 1 has none of its own and takes the first league's +2.
    const Case cases[] = {
        {"promoted by the last range that holds the rank", 1, false, false, false, {2, "", 1, 7, 12}, 3},
        {"held at the top", 5, false, false, false, {2, "", 1, 7, 12}, 3},
        {"held at the bottom", -5, false, false, false, {2, "", 1, 7, 12}, 0},
        {"a rank outside every range", 1, false, false, false, {2, "", 9, 7, 12}, 2},
        {"a zero score cancels a promotion", 1, false, false, false, {2, "", 1, 7, 0}, 2},
        {"and demotes when asked", 1, true, false, false, {2, "", 1, 7, 0}, 1},
        {"a demotion stands with a zero score", -1, true, false, false, {2, "", 1, 7, 0}, 1},
        {"the first league's ranges for all", 1, false, false, true, {1, "", 2, 7, 12}, 3},
        {"manual promotion not allowed", 1, false, true, false, {2, "", 1, 7, 12}, 2},
        {"manual promotion not allowed, zero score", 1, true, true, false, {2, "", 1, 7, 0}, 1},
        {"no league last week", 1, false, false, false, {std::nullopt, "", 1, 7, 12}, 0},
    };
    for (const Case& c : cases) {
        // A new tree for each case, because the flags and the promotion are part of the
        // configuration.
        Load(sections(c.promotion, c.demote, c.manual, c.same));
        EXPECT_EQ(LeagueCalculator::CalculateLeague(&c.last), c.league) << c.what;
    }
    // No result at all is treated like a result without a league: the player starts in league 0.
    EXPECT_EQ(LeagueCalculator::CalculateLeague(nullptr), 0);

    // The one-shot permission of manual promotion is stored.
    Load(sections(1, false, true, false));
    const LeagueResult last{2, "", 1, 7, 12};
    LeagueCalculator::SetPromotionAllowed(true);
    EXPECT_EQ(LeagueCalculator::CalculateLeague(&last), 3);
    // The restart and the reset together drop what is held in memory, so the permission must come
    // back from the data service. Working out a league does not use it up; it holds until it is
    // withdrawn.
    Restart();
    LeagueCalculator::Reset();
    EXPECT_TRUE(LeagueCalculator::promotionAllowed());
    LeagueCalculator::SetPromotionAllowed(false);
    EXPECT_EQ(LeagueCalculator::CalculateLeague(&last), 2);
}

} // namespace
} // namespace QORVX
