/*
 * Checks what the profile window and the invitation window show for given data. The statistics
 * lines are tested first from plain counts and then read back from the window after its several
 * forms of Show: for the player himself, for a ranking row and for a friend. One window is reused
 * through that sequence, so a step also shows that nothing of the former person is left behind. A
 * frame is run after Show before the profile's labels and pictures are read. The invitation tests
 * fill BettingManager's shared list of stake levels and clear it afterwards.
 */
#include "async/client/data_records.h"
#include "async/client/player_profile.h"
#include "async/modes/betting_manager.h"
#include "async/modes/betting_statistics.h"
#include "async/modes/levelling_manager.h"
#include "async/screens/profile/accept_invitation_window_control.h"
#include "async/screens/profile/player_profile_window_control.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/render/texture.h"
#include "profile_fixture.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

using ::testing::ElementsAre;

// Reads through the pointers without a test, so whoever makes the lines must not put a null among
// them.
std::vector<std::string> Values(const std::vector<std::shared_ptr<StatisticsValue>>& lines) {
    std::vector<std::string> values;
    for (const auto& line : lines)
        values.push_back(line->value);
    return values;
}

// Draws count as matches, so 0 wins, 4 losses and 1 draw read "0 / 5". The share is cut, not
// rounded: 1 of 3 reads "33%". With no match at all there is nothing to divide by and the line
// must still read "0%". Winnings get a separator from 1,000 on.
TEST(StatisticsLinesTest, EachLineReadsItsCountsAndTheShareIsCutTowardsZero) {
    struct Case {
        // The rows below are filled by position, so a new or moved field here shifts the meaning
        // of all of them.
        int wins, loses, draws, streak, best;
        std::int64_t winnings;
        std::vector<std::string> values;
    };
    const std::vector<Case> cases{
        // 7 of 9 is 77.7...: the share never rounds up to one not reached.
        {7, 2, 0, 3, 5, 1234567, {"7 / 9", "3 (BestText: 5)", "77%", "1,234,567"}},
        {0, 4, 1, 0, 0, 0, {"0 / 5", "0 (BestText: 0)", "0%", "0"}},
        {0, 0, 0, 0, 0, 0, {"0 / 0", "0 (BestText: 0)", "0%", "0"}},
        {3, 0, 0, 3, 3, 999, {"3 / 3", "3 (BestText: 3)", "100%", "999"}},
        {1, 2, 0, 0, 1, 1000, {"1 / 3", "0 (BestText: 1)", "33%", "1,000"}},
    };
    for (const Case& c : cases) {
        Stats stats;
        stats.wins = c.wins;
        stats.loses = c.loses;
        stats.draws = c.draws;
        stats.consecutiveWins = c.streak;
        stats.bestConsecutiveWins = c.best;
        stats.SetTotalWinnings(c.winnings);
        const auto lines = PlayerProfileWindowControl::StatisticsLines(stats);
        EXPECT_EQ(Values(lines), c.values) << c.wins << " of " << stats.matches();
        // Has to stop the test, as the indexing below would run past the end of a shorter list.
        // The order of the lines matters too: the window tests read the first as the count of
        // wins.
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_THAT((std::vector{lines[0]->label, lines[1]->label, lines[2]->label, lines[3]->label}),
                    ElementsAre("WinStatText", "WinStreakStatText", "WinPercentStatText", "TotalWinsStatText"));
    }
}

/// With levelling, so that the player's own profile shows his experience on its bar.
class ProfileWindowTest : public ProfileTest {
protected:
    // Runs after the base constructor and replaces the whole text that it set, which is why the
    // store and container settings are repeated here beside the levelling switch.
    ProfileWindowTest() {
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "isLevellingEnabled": true})";
    }
    // Makes a new window at each call, so a test keeps the reference instead of calling again.
    PlayerProfileWindowControl& Window() { return Open<PlayerProfileWindowControl>("UI/Rankings/ProfileWindow"); }
    static std::string FlagShown(const PlayerProfileWindowControl& window) {
        const auto sprite = window.flag->Sprite();
        return sprite && sprite->texture ? sprite->texture->Name() : "<none>";
    }
    static std::vector<std::string> Lines(const PlayerProfileWindowControl& window) {
        return Values(window.StatisticsValues());
    }
};

TEST_F(ProfileWindowTest, ARowsPlayerShowsWithoutTheExperienceBarAndMissingPartsReadZero) {
    PlayerProfile::SetMyNickname("Me");
    // Recorded before the window opens. The "1 / 1" it gives must be back in the last step, after
    // other people's figures have been shown.
    BettingStatistics::Win();
    PlayerProfileWindowControl& window = Window();
    window.Show();
    RunFrames(1);
    EXPECT_EQ(Said(window.nameText), "Me");
    EXPECT_EQ(Lines(window)[0], "1 / 1");
    // Kept as the text to compare with at the end, where the player's own experience has to return
    // unchanged.
    const std::string ownExperience = Said(window.experienceProgressText);
    // Asks for the state in the hierarchy, which is also false when a parent is switched off, so
    // it does not matter which object the window hides.
    const auto barShown = [&] {
        return window.progressBarParent->Object().ActiveInHierarchy() &&
               window.experienceProgressText->Object().ActiveInHierarchy();
    };
    ASSERT_TRUE(window.progressBarParent);
    EXPECT_TRUE(barShown());
    EXPECT_EQ(FlagShown(window), "GB") << "the player's country is \"en\" until chosen";

    // A row with a level, a country in the server's lower case, statistics and an avatar of a group the settings do
    // not have: the default picture, never a crash.
    Ranking row;
    row.nickname = "Rhea";
    row.userLevel = 4;
    row.country = "fr";
    row.id = "g_12";
    UserData data;
    data.avatarId = 3;
    // 7 wins and 2 losses make "7 / 9" and 77%, and the streaks 2 and 4 make "2 (BestText: 4)".
    // The record has no winnings, so that line reads "0".
    data.stats = R"({"W":7,"L":2,"D":0,"CW":2,"BCW":4})";
    row.userData = data;
    window.Show(row, nullptr);
    RunFrames(1);
    EXPECT_EQ(Said(window.nameText), "Rhea");
    EXPECT_EQ(Said(window.nextLevelText), "5") << "the row's level counts from 0, the profile's from 1";
    // Two null pointers would compare equal, so the next line also requires the default picture to
    // exist.
    EXPECT_EQ(window.playerImage->Sprite(), window.defaultPicture);
    ASSERT_TRUE(window.defaultPicture);
    EXPECT_EQ(FlagShown(window), "FR");
    EXPECT_THAT(Lines(window), ElementsAre("7 / 9", "2 (BestText: 4)", "77%", "0"));
    EXPECT_FALSE(barShown()) << "the player's own experience under another's name";
    // Holds even while Rhea's row is shown, so this method does not tell whether the profile on
    // display is the player's own.
    EXPECT_TRUE(window.IsUserPlayerProfile());
    ASSERT_TRUE(window.statisticsList);
    EXPECT_EQ(window.statisticsList->EntryCount(), 4);

    // A row without level, user data or country.
    auto picture = std::make_shared<engine::Sprite>();
    // An empty row has level 0, which reads "1", and no country, which gives the "Neutral" flag.
    // The picture handed in takes the place of the default one.
    window.Show(Ranking{}, picture);
    RunFrames(1);
    EXPECT_EQ(Said(window.nextLevelText), "1");
    EXPECT_EQ(window.playerImage->Sprite(), picture);
    EXPECT_EQ(FlagShown(window), "Neutral");
    EXPECT_THAT(Lines(window), ElementsAre("0 / 0", "0 (BestText: 0)", "0%", "0"));

    // A friend's record; user data whose statistics do not read count as none.
    Friend pal;
    pal.name = "Bolt";
    pal.level = 11;
    pal.country = "DE";
    pal.userData = UserData{.avatarId = -1, .stats = "not json"};
    window.Show(pal, nullptr);
    RunFrames(1);
    EXPECT_EQ(Said(window.nameText), "Bolt");
    // A friend's level counts from 0 as a row's does, so 11 reads "12".
    EXPECT_EQ(Said(window.nextLevelText), "12");
    EXPECT_EQ(FlagShown(window), "DE");
    EXPECT_EQ(Lines(window)[0], "0 / 0");

    // Shown on its own again, the profile is the player's.
    window.Show();
    RunFrames(1);
    EXPECT_EQ(Said(window.nameText), "Me");
    // The player's own level is shown as it stands, with no 1 added, unlike the level of a row or
    // a friend.
    EXPECT_EQ(Said(window.nextLevelText), std::to_string(PlayerProfile::level()));
    EXPECT_EQ(Lines(window)[0], "1 / 1");
    EXPECT_TRUE(barShown());
    EXPECT_EQ(Said(window.experienceProgressText), ownExperience);
}

// Uses the base fixture, whose settings do not switch levelling on. Both parts must first be found
// in the template, so that the checks below mean hidden and not absent.
TEST_F(ProfileTest, WithoutLevellingTheProfileShowsNoExperienceBar) {
    auto& window = Open<PlayerProfileWindowControl>("UI/Rankings/ProfileWindow");
    window.Show();
    RunFrames(1);
    ASSERT_TRUE(window.progressBarParent && window.experienceProgressText);
    EXPECT_FALSE(window.progressBarParent->Object().ActiveInHierarchy());
    EXPECT_FALSE(window.experienceProgressText->Object().ActiveInHierarchy());
}

TEST_F(ProfileWindowTest, TheExperienceButtonChangesNothingOutsideTheTestEnvironment) {
    LevellingManager::SetExperience(40);
    PlayerProfileWindowControl& window = Window();
    window.ManualExperienceBoostButton();
    EXPECT_EQ(LevellingManager::experience(), 40);
}

// The stake levels live outside the fixture, so they are cleared again; a later test would
// otherwise find these two.
class InvitationTest : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        // The third value of a level is the stake that the message names: 12000 reads "12,000".
        BettingManager::stakeLevels() = {{"low", 10, 500}, {"high", 20, 12000}};
    }
    void TearDown() override {
        BettingManager::stakeLevels().clear();
        ProfileTest::TearDown();
    }
};

// A category is split at "__": "deathmatch__high__4" gives "high". One with a single part, such as
// "low", is itself the level's id, and an id that is not configured gives no level.
TEST_F(InvitationTest, TheCategoryNamesTheStakeLevelByItsSecondPartAndTheMessageNamesTheStake) {
    auto& window = Open<AcceptInvitationWindowControl>("UI/Rankings/ProfileInvitation");
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"deathmatch__high__4", "high"}, {"low", "low"}, {"deathmatch__low", "low"}, {"deathmatch__none", {}}};
    for (const auto& [category, level] : cases) {
        window.Show("Rhea", category);
        RunFrames(1);
        const auto& shown = window.InvitationStakeLevel();
        EXPECT_EQ(shown ? std::optional(shown->levelId) : std::nullopt, level) << category;
    }
    window.Show("Rhea", "deathmatch__high__4");
    EXPECT_EQ(window.messageLabel->localizedStringKey, "SomeoneWantsToPlayText");
    EXPECT_THAT(window.messageLabel->Parameters(), ElementsAre("Rhea", "12,000"));
    // Closed and run for a frame first, so that the checks after the next Show cannot be met or
    // failed by the state this one left.
    window.Hide();
    RunFrames(1);
    // A stake that is not configured can be neither shown nor staked: the window stays shut.
    window.Show("Rhea", "deathmatch__none");
    RunFrames(1);
    EXPECT_FALSE(window.IsShowing() || window.IsVisible() || window.IsRegisteredInShowQueue());
    EXPECT_EQ(window.messageLabel->localizedStringKey, "SomeoneWantsToPlayText");
    log.Take(engine::LogLevel::Warning);
}

} // namespace
} // namespace QORVX
