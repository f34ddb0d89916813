/*
 * Checks the settings that address the server, and the player's profile as it is written, read
 * back and carried over a restart. The profile is reached through static setters and getters on
 * top of a data container that the fixture's framework provides; a getter falls back to an older
 * preference entry or to a default when nothing usable is stored. Custom records travel as JSON
 * text through types that must be registered first. Text that cannot be read gives no record or a
 * default one, and the tests check that it leaves the other stored data as it was.
 */
#include "async/async_types.h"
#include "async/client/configuration.h"
#include "async/client/league_result.h"
#include "async/client/player_profile.h"
#include "async/modes/betting_statistics.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "engine/canvas/sprite.h"
#include "engine/io/preferences.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/texture.h"
#include "store/store_test.h"

#include <gmock/gmock.h>

#include <tuple>

namespace QORVX {
namespace {

// A sample record. Describe links it to its base and gives each field its key in the JSON text;
// the tests that use it add it to the TypeRegistry before they read or write it.
struct GarageNote : SmallCustomData {
    int laps = 0;
    std::string car;
    static void Describe(engine::TypeBuilder<GarageNote>& type) {
        type.Base<SmallCustomData>();
        type.Field("laps", &GarageNote::laps);
        type.Field("car", &GarageNote::car);
    }
};

TEST(ServerSettings, AddressesEnvironmentsAndClusters) {
    // Trailing slashes are brought down to one. An empty address stays empty and no address stays
    // none, so the two can be told apart.
    Configuration::SetEnviroment("https://host//", "7", "code");
    EXPECT_EQ(Configuration::ServerUrl, "https://host/");
    Configuration::SetEnviroment("", "7", "code");
    EXPECT_EQ(Configuration::ServerUrl, "");
    Configuration::SetEnviroment(std::nullopt, "7", "code");
    EXPECT_FALSE(Configuration::ServerUrl);
    EXPECT_EQ(Configuration::AppId, "7");

    EXPECT_EQ(MultiplayerSettings::GetEnviroment(), Enviroment::Unknown);
    EXPECT_FALSE(MultiplayerSettings::LeagueThresholds());
    const std::pair<const char*, Enviroment> environments[] = {{"test", Enviroment::Test},
                                                               {"prod", Enviroment::Production},
                                                               {"prod_cluster", Enviroment::ProductionCluster},
                                                               {"Prod", Enviroment::Unknown}};
    for (const auto& [name, environment] : environments) {
        // Case counts: "prod" is production, while "Prod" is unknown.
        MultiplayerSettings::firebaseDirectory = name;
        EXPECT_EQ(MultiplayerSettings::GetEnviroment(), environment) << name;
    }
    const std::pair<const char*, bool> addresses[] = {
        {"https://eu-cluster.host/", true}, {"https://cloud.host/", true}, {"https://Cloud.host/", false}};
    for (const auto& [address, cluster] : addresses) {
        // Case counts here too: cloud.host is taken for a cluster, Cloud.host is not.
        MultiplayerSettings::serverUrl = address;
        EXPECT_EQ(MultiplayerSettings::IsCluster(), cluster) << address;
    }
}

/// The profile in the framework's own container, on a data folder that survives restarts.
class ProfileTest : public holdvane::StoreTest {
protected:
    ProfileTest() {
        // Set in the constructor, so that the text is there before the base SetUp runs.
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local"})";
    }
    void SetUp() override {
        RegisterAsyncTypes();
        holdvane::StoreTest::SetUp();
    }
    void TearDown() override {
        holdvane::StoreTest::TearDown();
        // These are static and outlive the fixture; without the resets one test's profile would be
        // seen by the next.
        PlayerProfile::Reset();
        Betting::Reset();
    }
};

TEST_F(ProfileTest, AnOldInstallationsEntriesSpeakUntilTheFirstWrite) {
    auto& prefs = engine::Preferences::Shared();
    // Entries as an older installation left them. Nothing has been written through the profile
    // yet, so the getters read these.
    prefs.SetString("GuestId", "g_1");
    prefs.SetString("MyNickname", "Old");
    prefs.SetInt("MyLeague", 3);
    EXPECT_EQ(PlayerProfile::playerId(), "g_1");
    EXPECT_EQ(PlayerProfile::myNickname(), "Old");
    EXPECT_EQ(PlayerProfile::league(), 3);

    PlayerProfile::SetMyNickname("New");
    PlayerProfile::SetLeague(2);
    // A later change of the old entry has no effect, since the profile now has a nickname of its
    // own.
    prefs.SetString("MyNickname", "Older");
    EXPECT_EQ(PlayerProfile::myNickname(), "New");
    EXPECT_EQ(PlayerProfile::league(), 2);
    PlayerProfile::SetPlayerId("");
    EXPECT_EQ(PlayerProfile::playerId(), "g_1"); // an empty stored id still falls back
}

TEST_F(ProfileTest, TheLeagueIsStoredMaskedAndValuesSurviveARestart) {
    PlayerProfile::SetLeague(3);
    PlayerProfile::SetPlayerId("p_9");
    PlayerProfile::SetAvatarId(4);
    // Reads the property behind the getter. The stored number is 3 XOR the mask, and applying the
    // same mask again gives 3 back.
    const int stored = Velmoran::Core::Data->GetProperty<std::int32_t>("qorvx_league_enc")->Value();
    EXPECT_EQ(stored, 3 ^ LevellingManager::Xor());
    Restart();
    // Reads as 3 only if the mask after the restart is the one that the value was stored with.
    EXPECT_EQ(PlayerProfile::league(), 3);
    EXPECT_EQ(PlayerProfile::playerId(), "p_9");
    EXPECT_EQ(PlayerProfile::avatarId(), 4);
}

TEST_F(ProfileTest, ANewInstallationAndABrokenRecord) {
    EXPECT_EQ(PlayerProfile::country(), "en");
    EXPECT_EQ(PlayerProfile::avatarId(), -1);
    EXPECT_FALSE(PlayerProfile::playerPicture());
    PlayerProfile::SetIsFacebookAvatarSetAsPlayerPicture(true);
    EXPECT_FALSE(PlayerProfile::isFacebookAvatarSetAsPlayerPicture()); // logged out of the social network

    // A provider always wins, even over a manual picture.
    const auto manual = std::make_shared<engine::Sprite>();
    PlayerProfile::SetPlayerPictureManually(manual);
    EXPECT_EQ(PlayerProfile::playerPicture(), manual);
    const auto texture = std::make_shared<engine::Texture2D>();
    // The handler answers by filling the reference it is given; the getter then returns a sprite
    // that shows this texture.
    PlayerProfile::playerAvatarRequested.Add(&listener,
                                             [&](std::shared_ptr<engine::Texture>& picture) { picture = texture; });
    ASSERT_TRUE(PlayerProfile::playerPicture());
    EXPECT_EQ(PlayerProfile::playerPicture()->texture, texture);

    // Puts broken text straight into the property that holds the record. Reading gives the default
    // avatar -1, and the setters that follow still work.
    Velmoran::Core::Data->GetProperty<std::string>("qorvx_userData")->SetValue("{not json");
    EXPECT_EQ(PlayerProfile::avatarId(), -1);
    PlayerProfile::SetCustomDataJson(R"({"garage":[1,2]})");
    PlayerProfile::SetPlayerProfileId("dp");
    const UserData data = PlayerProfile::userData();
    EXPECT_EQ(data.dataPointId, "dp");
    EXPECT_EQ(UserData::FromString(data.ToString()).customData, data.customData);
    // Text without the separator gives a record of default values and does not throw.
    EXPECT_EQ(UserData::FromString("no separator").avatarId, -1);
}

TEST_F(ProfileTest, RecordsTravelAsJsonAndTheLeagueWeekIsKept) {
    engine::TypeRegistry::Add<GarageNote>();
    // Nothing stored reads as none, not as a record with zero laps and no car.
    EXPECT_FALSE(PlayerProfile::GetSmallCustomData<GarageNote>());
    GarageNote note;
    note.laps = 3;
    note.car = "vehicle02";
    PlayerProfile::SetSmallCustomData(note);
    PlayerProfile::SetCustomData(note);
    for (const auto& read :
         {PlayerProfile::GetSmallCustomData<GarageNote>(), PlayerProfile::GetCustomData<GarageNote>()}) {
        ASSERT_TRUE(read);
        EXPECT_EQ(read->laps, 3);
        EXPECT_EQ(read->car, "vehicle02");
    }
    // Custom data that is not one JSON value is refused, as it would break the record that holds it.
    PlayerProfile::SetAvatarId(4);
    // The whole record for comparison: a refused text must leave the avatar as well as the custom
    // data untouched.
    const std::string held = PlayerProfile::userData().ToJson();
    // Pasted into the record as it stands, 1,"A":9 would close the custom data after the 1 and add
    // an avatar key "A" of its own.
    for (const char* text : {"{\"laps\": 3,", "", "1,\"A\":9", "{} {}"}) {
        PlayerProfile::SetCustomDataJson(text);
        EXPECT_EQ(PlayerProfile::userData().ToJson(), held) << text;
        // Each refusal logs one error. Take also empties the log, so the next text starts with
        // none.
        EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::ElementsAre(testing::HasSubstr("custom data"))) << text;
    }
    ASSERT_TRUE(PlayerProfile::GetCustomData<GarageNote>());
    // A stored small record that does not read gives none and a logged error, and stays stored as it was.
    PlayerProfile::SetSmallCustomDataJson("garbage");
    EXPECT_FALSE(PlayerProfile::GetSmallCustomData<GarageNote>());
    EXPECT_EQ(PlayerProfile::smallCustomDataJson(), "garbage");
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                testing::ElementsAre(testing::HasSubstr("GarageNote of the player's profile is unreadable")));

    EXPECT_FALSE(PlayerProfile::previousWeekResults());
    PlayerProfile::SetPreviousWeekResults(std::make_shared<LeagueResult>(LeagueResult{2, "g7", 4, 31, 120.5f}));
    // Restarts between writing and reading, so the result must come from storage and not from
    // memory.
    Restart();
    ASSERT_TRUE(PlayerProfile::previousWeekResults());
    EXPECT_EQ(*PlayerProfile::previousWeekResults(), (LeagueResult{2, "g7", 4, 31, 120.5f}));
}

TEST_F(ProfileTest, AUserDataCarriesStatisticsAndACustomRecord) {
    engine::TypeRegistry::Add<GarageNote>();
    UserData data;
    EXPECT_FALSE(data.GetStats());
    EXPECT_FALSE(data.GetCustomData<GarageNote>());
    Stats stats;
    stats.wins = 4;
    stats.consecutiveLoses = 2;
    data.SetStats(stats);
    GarageNote note;
    note.laps = 3;
    note.car = "vehicle02";
    data.SetCustomData(note);
    // Both travel in the record's text form and read back on the other side.
    const UserData sent = UserData::FromString(data.ToString());
    const auto read = sent.GetStats();
    ASSERT_TRUE(read);
    EXPECT_EQ(std::tie(read->wins, read->consecutiveLoses), std::make_tuple(4, 2));
    const auto custom = sent.GetCustomData<GarageNote>();
    ASSERT_TRUE(custom);
    EXPECT_EQ(std::tie(custom->laps, custom->car), std::make_tuple(3, std::string("vehicle02")));
    // Values that are no record read as none.
    for (const char* text : {"5", "[1,2]", "{\"laps\":"}) {
        UserData odd;
        // Sets the members directly, past the setters, to put in text that is no object: a number,
        // a list and a cut-off one.
        odd.stats = odd.customData = text;
        EXPECT_FALSE(odd.GetStats()) << text;
        EXPECT_FALSE(odd.GetCustomData<GarageNote>()) << text;
    }
}

} // namespace
} // namespace QORVX
