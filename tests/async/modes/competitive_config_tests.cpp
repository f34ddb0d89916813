/*
 * Writes small configuration trees as text, restarts the framework on them and checks what the
 * betting, levelling and league settings then hold. Sections are spliced into one base tree, and
 * the results are read back through `Betting::Config()` or directly from the framework's
 * configuration by key. A test that changes the tree has to go through `Load`, which swaps the
 * text, drops the betting settings and restarts, and it takes its references to the settings only
 * afterwards. The last test also pushes level thresholds in from outside the tree and watches them
 * rewrite the leagues' level bands.
 */
#include "async/async_types.h"
#include "async/client/configuration.h"
#include "async/modes/qorvx_config.h"
#include "framework/config/config.h"
#include "store/store_test.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

/// The framework's settings read from a configuration tree that each test writes.
class CompetitiveSettingsTest : public holdvane::StoreTest {
protected:
    // Filled in the constructor because GoogleTest runs `SetUp` after it, so the tree is already
    // there when the base fixture starts.
    CompetitiveSettingsTest() { nodes = Tree(""); }
    void SetUp() override {
        // Registered before the base fixture starts, so that the types are known by the time the
        // framework comes up with this tree.
        RegisterAsyncTypes();
        holdvane::StoreTest::SetUp();
    }
    void TearDown() override {
        // The framework goes down first; only then is the static betting state dropped, so the
        // next test does not inherit these settings.
        holdvane::StoreTest::TearDown();
        Betting::Reset();
    }

    // Appends the sections as raw text straight after the closed `store` object. A non-empty
    // argument must therefore start with a comma and hold complete members, as in `, "QORVX":
    // {...}`; an empty one leaves the base tree as it is.
    static std::string Tree(std::string_view sections) {
        return holdvane::FeatureSet() + R"("store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]})" +
               std::string(sections);
    }
    // Replaces the tree of a running test. The new text and the reset both come before the
    // restart, so nothing read from the previous tree carries over into the next case.
    void Load(std::string_view sections) {
        nodes = Tree(sections);
        Betting::Reset();
        Restart();
    }
};

TEST_F(CompetitiveSettingsTest, WithoutSectionsEveryValueIsItsDefault) {
    const BettingConfig& settings = Betting::Config();
    EXPECT_EQ(settings.enviroment, QORVXConfig::Enviroment::Test);
    EXPECT_FALSE(settings.dataContainerKey);
    // One day: 24 * 60 * 60 seconds.
    EXPECT_EQ(settings.dailySpinIntervalInSeconds, 86400);
    EXPECT_FLOAT_EQ(settings.waitingForOpponentTimeOut, 10);
    EXPECT_FLOAT_EQ(settings.forcedBotWaitingTime, 2);
    EXPECT_FLOAT_EQ(settings.botFbAvatarProbability, 0.65f);
    EXPECT_FLOAT_EQ(settings.botRematchProbability, 0.7f);
    for (bool on : {settings.showRewardsAsSum, settings.checkRewards, settings.displayInvitationPopupForRematches,
                    settings.setFbPhotoAsAvatarAutomaticaly, settings.isMatchmakingBotWithNoInternetEnabled})
        EXPECT_TRUE(on);
    EXPECT_FALSE(settings.isLevellingEnabled);
    EXPECT_FALSE(settings.leagues);
    EXPECT_EQ(settings.leaguesBadgesPath, "QORVXResources/LeagueBadges/");
    // The setting itself is unset, as checked above, yet the accessor still gives a usable key.
    // Code that needs the container should ask the accessor and not the raw field.
    EXPECT_EQ(Betting::DataContainerKey(), "Local"); // the data service's own default

    // The node is there although the tree has no such section, so readers get an object full of
    // defaults. Only the threshold list stays unset, which is how "no levels configured" shows.
    const auto levelling = Velmoran::Core::Config->GetConfigNode<LevellingConfig>(LevellingConfig::ConfigKey);
    ASSERT_TRUE(levelling);
    EXPECT_FLOAT_EQ(levelling->drawExperienceMultiplier, 2);
    EXPECT_FLOAT_EQ(levelling->winExperienceMultiplier, 5);
    EXPECT_FALSE(levelling->experienceForLevelThresholds);
}

TEST_F(CompetitiveSettingsTest, TheOlderSectionIsReadOnlyWithoutTheNewOne) {
    const std::string body = R"({"enviroment": "Local", "dataContainerKey": "Local", "gameVersion": "7",
                                 "messages": ["gg", "nice"], "checkRewards": false})";
    // The version tells which section was read: "7" comes from the shared body, "9" only from the
    // short new section of the last case.
    const struct {
        std::string sections;
        std::string version;
    } cases[] = {
        {R"(, "Betting": )" + body, "7"},
        {R"(, "QORVX": )" + body, "7"},
        {R"(, "QORVX": {"gameVersion": "9"}, "Betting": )" + body, "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sections);
        Load(c.sections);
        const BettingConfig& settings = Betting::Config();
        EXPECT_EQ(settings.gameVersion, c.version);
        // In the last case the older section is ignored as a whole, not used to fill gaps. The new
        // section names no environment, rewards flag or messages, so those fall back to the
        // defaults `Test`, true and none, although the older one beside it gives all three.
        const bool fromBody = c.version == "7";
        EXPECT_EQ(settings.enviroment, fromBody ? QORVXConfig::Enviroment::Local : QORVXConfig::Enviroment::Test);
        EXPECT_EQ(settings.checkRewards, !fromBody);
        // Messages count from zero, so 1 is the second of "gg" and "nice". An index outside the
        // list gives no value instead of failing.
        EXPECT_EQ(settings.GetMessage(1), fromBody ? std::optional<std::string>("nice") : std::nullopt);
        EXPECT_EQ(settings.GetMessage(2), std::nullopt); // one past the end
        EXPECT_EQ(settings.GetMessage(-1), std::nullopt);
    }
}

TEST_F(CompetitiveSettingsTest, EnvironmentsKeepTheirNumbersAndLeaguesTheirRewards) {
    Load(R"(, "QORVX": {"enviroment": "TestProduction",
                "leagues": [{"index": 0, "leagueName": "Bronze", "reward": 5},
                            {"index": 3, "leagueName": "Gold", "minLevel": 10, "maxLevel": 19}]},
              "Leagues": {"demoteUserWithZeroScore": true, "leagues": [{"Id": 1, "Bonus": 0.5,
                  "promotionRanges": [{"from": 1, "to": 3, "promotion": 1}, {"from": 40, "to": 50, "promotion": -1}]}]})");
    const BettingConfig& settings = Betting::Config();
    // The tree names the environment by its text and the enum turns it into a number. The numbers
    // 2 and 3 are pinned here, so inserting or reordering enumerators breaks this test.
    EXPECT_EQ(static_cast<int>(settings.enviroment), 2);
    ASSERT_TRUE(settings.leagues);
    ASSERT_EQ(settings.leagues->size(), 2u);
    // Position 0 gives 0 although the tree says 5, and position 1 gives 1000 although it names no
    // reward and carries index 3.
    EXPECT_EQ((*settings.leagues)[0]->reward, 0); // the file's reward never counts
    EXPECT_EQ((*settings.leagues)[1]->reward, 1000) << "the position in the list counts, not the file's index";
    EXPECT_EQ((*settings.leagues)[1]->maxLevel, 19);
    EXPECT_EQ(static_cast<int>(QORVXConfig::Enviroment::Local), 3);

    // The `Leagues` section is a separate node with its own league list, so it is fetched by its
    // own key and not through the betting settings.
    const auto leagues = Velmoran::Core::Config->GetConfigNode<LeagueConfig>(LeagueConfig::ConfigKey);
    ASSERT_TRUE(leagues && leagues->leagues);
    EXPECT_TRUE(leagues->demoteUserWithZeroScore);
    const auto& ranges = leagues->leagues->at(0).promotionRanges;
    ASSERT_EQ(ranges.size(), 2u);
    // Promotions are signed: a negative one moves a player down, here for ranks 40 to 50.
    EXPECT_EQ(ranges[1].promotion, -1);
    EXPECT_FLOAT_EQ(leagues->leagues->at(0).Bonus, 0.5f);
}

TEST_F(CompetitiveSettingsTest, TheServersThresholdsSetTheLeaguesLevelBands) {
    const std::string leagues = R"("leagues": [{"leagueName": "Bronze", "minLevel": 3, "maxLevel": 9},
                                               {"leagueName": "Silver", "minLevel": 10, "maxLevel": 19},
                                               {"leagueName": "Gold", "minLevel": 20, "maxLevel": 40}])";
    // Fetches the settings anew at each call, because `Load` drops them in between. It
    // dereferences the league list unchecked, so the loaded tree must have one.
    const auto bands = [] {
        std::vector<std::pair<int, int>> result;
        for (const auto& league : *Betting::Config().leagues)
            result.emplace_back(league->minLevel, league->maxLevel);
        return result;
    };
    using Bands = std::vector<std::pair<int, int>>;

    Load(R"(, "QORVX": {"isLevellingEnabled": true, )" + leagues + "}");
    // A threshold is the first level of the next league, and the league below ends one level
    // earlier. With 5 and 12 the bands become 0 to 4, 5 to 11 and 12 upwards; the configured
    // minimum of 3 gives way to 0.
    MultiplayerSettings::SetLeagueThresholds(std::vector<int>{5, 12});
    EXPECT_EQ(bands(), (Bands{{0, 4}, {5, 11}, {12, 40}})) << "the last league keeps its own top";
    // The tree gives no index here; the league gets its position in the list.
    EXPECT_EQ((*Betting::Config().leagues)[1]->index, 1);
    // Three leagues use three of the four values: 2 and 4 start the second and third, 6 ends the
    // third at 5, and 8 has no league left. The last league keeps its own top only when no
    // threshold remains to end it.
    MultiplayerSettings::SetLeagueThresholds(std::vector<int>{2, 4, 6, 8});
    EXPECT_EQ(bands(), (Bands{{0, 1}, {2, 3}, {4, 5}})) << "thresholds past the last league are ignored";
    // No thresholds means no change: the bands of the previous call stay and do not return to the
    // configured ones.
    MultiplayerSettings::SetLeagueThresholds(std::nullopt);
    EXPECT_EQ(bands(), (Bands{{0, 1}, {2, 3}, {4, 5}}));

    Load(R"(, "QORVX": {)" + leagues + "}");
    MultiplayerSettings::SetLeagueThresholds(std::vector<int>{5, 12});
    EXPECT_EQ(bands(), (Bands{{3, 9}, {10, 19}, {20, 40}})) << "without levelling the configured bands stay";
    // The fixture's `TearDown` resets only the betting settings, so the thresholds handed over
    // here are cleared by the test itself.
    MultiplayerSettings::Reset();
}

} // namespace
} // namespace QORVX
