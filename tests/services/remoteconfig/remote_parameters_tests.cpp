/*
 * Checks how RemoteParametersUtility turns delivered texts into typed values, from the defaults
 * before a delivery to the merging of later ones. Tests hand it key and text pairs through
 * ReceivedParameters and then read the getters. Its state is static, so both fixtures reset it
 * before and after a test. The first fixture does without the engine; the second sets up the core
 * with a small feature configuration, because some getters also ask the game's features.
 */
#include "engine/io/crypto.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "game_types.h"
#include "match/game_mode_type.h"
#include "progression/live/features.h"
#include "services/remoteconfig/remote_parameters.h"
#include "support/engine_test.h"

#include <clocale>

namespace holdvane {
namespace {

class RemoteParametersTest : public ::testing::Test {
protected:
    RemoteParametersTest() { RemoteParametersUtility::Reset(); }
    ~RemoteParametersTest() override { RemoteParametersUtility::Reset(); }
    using R = RemoteParametersUtility;
};

TEST_F(RemoteParametersTest, BeforeAnyDeliveryEveryValueIsItsDefault) {
    R::Initialize();
    // Initialize leaves nothing pending, even though no values have come.
    EXPECT_FALSE(R::IsInitializing());
    EXPECT_EQ(R::MathmakingMaxPing(), 150);
    EXPECT_FLOAT_EQ(R::RVLoadingDelay(), 5);
    EXPECT_EQ(R::DailyRewardInterval(), 1425);
    EXPECT_TRUE(R::DailyRewardEnabled());
    EXPECT_TRUE(R::TutorialEnabled());
    EXPECT_FALSE(R::HTEnabled());
    EXPECT_EQ(R::LootCrateRewardsValues(), (std::vector<std::int32_t>{0, 2, 3, 3, 4, 4, 5, 6, 7}));
    EXPECT_EQ(R::GetParameter("FTRStore"), std::nullopt);
}

TEST_F(RemoteParametersTest, EachRuleReadsItsTextsAsDocumented) {
    engine::Tracked owner;
    int updates = 0;
    R::ParametersUpdated.Add(&owner, [&] { ++updates; });
    // The flags do not share one rule. "no" leaves INT_CONNECTION_REQUIRED on, DAILY_AD_REWARDS is
    // turned off by "false" in any case and with spaces around it, and TUTORIAL_ENABLED takes
    // "TRUE" but reads "true" as off, although its default is on.
    R::ReceivedParameters({{"INT_CONNECTION_REQUIRED", "no"},
                           {"DAILY_AD_REWARDS", " False "},
                           {"TUTORIAL_ENABLED", "true"},
                           {"SPECIAL_OFFERS_ENABLED", "TRUE"},
                           {"HT_ENABLED", "True"},
                           {"GAME_MATCHMAKING_AVAILABLE_REGIONS", "eu, us"},
                           {"GAME_MATCHMAKING_MAX_PING", "abc"},
                           {"RV_INTERSTITIAL_COOLDOWN", " 90 "},
                           {"LOOTCRATE_AD_REWARDS_VALUES", "1,x"},
                           {"GAME_REALTIME_APP_ID", "remote-id"},
                           {"GAME_MODE_REQUIRED_COUNT_RACE", "3"}});
    // One event for the whole delivery, not one for each of its eleven keys.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(R::ConnectionRequired());
    EXPECT_FALSE(R::DailyAdRewardsEnabled());
    EXPECT_FALSE(R::TutorialEnabled());
    EXPECT_TRUE(R::SpecialOffersEnabled());
    EXPECT_TRUE(R::HTEnabled());
    // Regions are split at the comma and not trimmed, so the space before "us" stays.
    EXPECT_EQ(R::MatchmakingAvailableRegions(), (std::vector<std::string>{"eu", " us"}));
    EXPECT_EQ(R::MathmakingMaxPing(), 150);
    EXPECT_EQ(R::RVInterstitialCooldown(), 90);
    // One bad entry rejects the whole list: "1,x" gives the nine default values, not a list with 1
    // alone.
    EXPECT_EQ(R::LootCrateRewardsValues().size(), 9u);
    EXPECT_EQ(R::RealtimeAppId(), "remote-id");
    std::int32_t count = 0;
    EXPECT_TRUE(R::TryGameModeCarCount(GameModeType::Race, count));
    EXPECT_EQ(count, 3);

    // A later delivery merges; keys that it leaves out keep their value.
    R::ReceivedParameters({{"TUTORIAL_ENABLED", "TRUE"}});
    EXPECT_TRUE(R::TutorialEnabled());
    EXPECT_EQ(R::RealtimeAppId(), "remote-id");
}

TEST_F(RemoteParametersTest, AModeNeedsCarsOnlyWhenItsCapitalisedKeySaysAPositiveCount) {
    // A count is trimmed and returned as it was read, but only a positive one makes the mode need
    // cars: "-2" comes back as -2 with false, while "many" gives 0.
    R::ReceivedParameters({{"GAME_MODE_REQUIRED_COUNT_LASTMANSTANDING", " 4 "},
                           {"GAME_MODE_REQUIRED_COUNT_DEATHMATCH", "0"},
                           {"GAME_MODE_REQUIRED_COUNT_SCORE", "-2"},
                           {"GAME_MODE_REQUIRED_COUNT_CHALLENGE", "many"},
                           {"GAME_MODE_REQUIRED_COUNT_FreeDrive", "5"}});
    struct Case {
        GameModeType mode;
        bool needs;
        std::int32_t count;
    };
    const Case cases[]{
        {GameModeType::LastManStanding, true, 4}, {GameModeType::DeathMatch, false, 0},
        {GameModeType::Score, false, -2},         {GameModeType::Challenge, false, 0},
        {GameModeType::FreeDrive, false, 0}, // the key is looked up in capitals only
        {GameModeType::Race, false, 0},
    };
    for (const Case& each : cases) {
        // Starts at a value that no case expects, so a 0 proves that the call writes the count
        // even when it returns false.
        std::int32_t count = 99;
        EXPECT_EQ(R::TryGameModeCarCount(each.mode, count), each.needs) << static_cast<int>(each.mode);
        EXPECT_EQ(count, each.count) << static_cast<int>(each.mode);
    }
}

TEST_F(RemoteParametersTest, FloatsReadAPointWhateverTheLanguageAndTheAppIdIsASetting) {
    // Copied into a string, because a later setlocale may overwrite the text that the returned
    // pointer refers to.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // German writes decimals with a comma, so a parser that follows the locale would stop at the
    // point and read "2.5" as 2. For the same reason it would accept "1,5", which has to be
    // refused here in favour of the default 6.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    R::ReceivedParameters({{"RV_LOADING_DELAY", "2.5"}, {"MATCHMAKING_SERVER_TIMEOUT", "1,5"}});
    EXPECT_FLOAT_EQ(R::RVLoadingDelay(), 2.5f);
    EXPECT_FLOAT_EQ(R::MatchmakingServerTimeout(), 6);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, before.c_str());

    // No app id was delivered in this test, so the getter falls back on this setting; a delivered
    // one is returned by the getter in the test further up.
    R::DefaultRealtimeAppId = "built-setting";
    EXPECT_EQ(R::RealtimeAppId(), "built-setting");
}

/// The game's feature flags from a small configuration, all of them off until a test forces one on.
class FeatureGatedParametersTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RemoteParametersUtility::Reset();
        RegisterGameTypes();
        // The features that the tests switch are predefined here as off, so a result that needs
        // one of them comes from SetForceOn alone. The file and its hash are written before Setup,
        // which is to work from them.
        const std::string config = R"({"servicesFacade": {"initializeCoreAutomatically": false},
            "battleGame_FeatureSet": {"Predefined": [{"ID": "Redeem", "DefaultValue": false},
                {"ID": "Debug", "DefaultValue": false}, {"ID": "Premium", "DefaultValue": false}]}})";
        WriteContent("Core/config.json", config);
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Velmoran::Core::Setup();
    }
    void TearDown() override {
        // Remote values, features, core and config cache are all cleared before the engine's own
        // teardown, so that no forced feature or cached configuration reaches the next test.
        RemoteParametersUtility::Reset();
        Features::Reset();
        Velmoran::Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    using R = RemoteParametersUtility;
};

TEST_F(FeatureGatedParametersTest, RedeemingNeedsTheFeatureAndTheRemoteSwitchOnlyTurnsItOff) {
    struct Case {
        bool feature;
        std::optional<std::string> remote;
        bool enabled;
    };
    // With the feature off even a remote "TRUE" does not help. With it on, redeeming is enabled
    // without a delivery, and only a text that reads as false turns it off, so "no" changes
    // nothing.
    const Case cases[]{
        {false, std::nullopt, false}, {false, "TRUE", false}, {true, std::nullopt, true},
        {true, "False", false},       {true, "no", true},
    };
    for (const Case& c : cases) {
        // Deliveries merge, so without this the "TRUE" of the second case would still be there in
        // the third, which is meant to have no remote value.
        R::Reset();
        Features::Get(Features::RedeemID)->SetForceOn(c.feature);
        if (c.remote)
            R::ReceivedParameters({{"REDEEM_ENABLED", *c.remote}});
        EXPECT_EQ(R::RedeemEnabled(), c.enabled) << c.feature << " " << c.remote.value_or("(none)");
    }
}

TEST_F(FeatureGatedParametersTest, AMatchLastsTheDebugThenThePremiumLengthBeforeTheRemoteOne) {
    // The argument is the length used when nothing else decides, so 100 comes back unchanged. A
    // delivered 80 replaces it, while the 40 for the _PP key stays unused.
    EXPECT_FLOAT_EQ(R::GameMatchDuration(100), 100);
    R::ReceivedParameters({{"GAME_MATCH_DURATION", "80"}, {"GAME_MATCH_DURATION_PP", "40"}});
    EXPECT_FLOAT_EQ(R::GameMatchDuration(100), 80) << "no premium pass is active";
    // The premium length of 150 goes before the delivered 80. Premium stays forced on when Debug
    // is added below, so the 300 shows that Debug is preferred when both are active.
    Features::Get(Features::PremiumID)->SetForceOn(true);
    EXPECT_FLOAT_EQ(R::GameMatchDuration(100), 150);
    Features::Get(Features::DebugID)->SetForceOn(true);
    EXPECT_FLOAT_EQ(R::GameMatchDuration(100), 300);
}

} // namespace
} // namespace holdvane
