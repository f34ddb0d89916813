/*
 * Checks that the choices in GameplaySettings are properties of the data service, kept in its
 * "Cloud" container, and that they outlive a quit. The fixture starts the service with a local and
 * a cloud container; the tests then write through GameplaySettings or straight through Core::Data
 * and read the values back, partly by the other way. QuitAndStartAgain raises the quit event, lets
 * frames pass and restarts on the same data, so values seen after it have been through the saved
 * files.
 */
#include "data/data_test.h"
#include "game_types.h"
#include "match/gameplay_settings.h"
#include "platform/games_platform.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using Velmoran::Core;
using Key = Velmoran::IDataService::ContainerKey;

/// The shipped arrangement: a local container and the cloud container, the player signed in.
const std::string Containers = fmt::format(
    R"({{"defaultCloudDataContainerKey": "Cloud", "dataContainers": [{}, {{"key": "Cloud", "uniqueDataIdentifier": "1",
        "dataContainerDefinitionHistory": [{{"providerTypeName": "Velmoran.Data.CloudSaveDataProvider",
        "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter",
        "enableProfileSupport": false}}]}}]}})",
    Velmoran::Data::LocalContainer());

class GameplaySettingsTest : public Velmoran::Data::DataTest {
protected:
    // The sign-in answer has to be set before Start, because the cloud container is expected to be
    // initialized as soon as Start returns. If it is not, the fatal assertion in SetUp keeps the
    // test body from running.
    void SetUp() override {
        RegisterGameTypes();
        DataTest::SetUp();
        engine::Engine::System<platform::DesktopGamesPlatform>().SetSignInAnswer(platform::SignInStatus::Success);
        Start(Containers);
        ASSERT_TRUE(Core::Data->IsContainerInitialized("Cloud"));
    }
    /// Quitting saves every container; then the game starts again on the same data.
    void QuitAndStartAgain() {
        Core::EngineHost->ApplicationQuit.Raise();
        RunFrames(10);
        Restart();
        ASSERT_TRUE(Core::Data->IsContainerInitialized("Cloud"));
    }
    // Keeps the container's own iteration order, which the test of the default order compares.
    static std::vector<std::string> CloudKeys() {
        std::vector<std::string> keys;
        for (const auto& [key, property] : Core::Data->GetProperties("Cloud"))
            keys.push_back(key);
        return keys;
    }
};

TEST_F(GameplaySettingsTest, AFirstStartHasTheDefaultsCreatedInTheCloudContainerInTheirOrder) {
    EXPECT_EQ(GameplaySettings::LevelGroup.Value(), "Single_Race");
    EXPECT_EQ(GameplaySettings::VisualLevelGroup.Value(), "Single_Race");
    // The level and the car are the game's to choose as it starts.
    EXPECT_EQ(GameplaySettings::SceneryName.Value(), "");
    EXPECT_EQ(GameplaySettings::Difficulty.Value(), "Normal");
    EXPECT_EQ(GameplaySettings::GameplayType.Value(), GameplayType::Singleplayer);
    const std::vector<std::string> keys = {"visualLevelGroup", "levelGroup",         "levelName",   "sceneryName",
                                           "vehicleType",      "gameplayDifficulty", "gameplayType"};
    // The container may hold keys besides the seven settings, so those are passed over. A setting
    // that was not created makes the list shorter, and one created out of turn changes its order;
    // either fails the comparison.
    std::vector<std::string> ours;
    for (const std::string& key : CloudKeys())
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            ours.push_back(key);
    EXPECT_EQ(ours, keys);
    // The settings are the data service's properties, not copies of them.
    Core::Data->GetProperty<std::string>("vehicleType", Key("Cloud"))->SetValue("Buggy");
    EXPECT_EQ(GameplaySettings::VehicleType.Value(), "Buggy");
}

TEST_F(GameplaySettingsTest, WhatWasChosenBeforeAQuitIsChosenAfterTheNextStart) {
    GameplaySettings::LevelGroup.SetValue("Challenges01");
    GameplaySettings::LevelName.SetValue("level12");
    GameplaySettings::SceneryName.SetValue("scenery03");
    GameplaySettings::VehicleType.SetValue("PickupTruck");
    GameplaySettings::Difficulty.SetValue("Hard");
    GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
    // The change of level group above was logged at error level, so that expected line is taken
    // out here.
    log.Take(engine::LogLevel::Error);

    QuitAndStartAgain();
    EXPECT_EQ(GameplaySettings::LevelGroup.Value(), "Challenges01");
    // The visual group was never set by this test: it followed the level group to "Challenges01"
    // and was kept along with it.
    EXPECT_EQ(GameplaySettings::VisualLevelGroup.Value(), "Challenges01");
    EXPECT_EQ(GameplaySettings::LevelName.Value(), "level12");
    EXPECT_EQ(GameplaySettings::SceneryName.Value(), "scenery03");
    EXPECT_EQ(GameplaySettings::VehicleType.Value(), "PickupTruck");
    EXPECT_EQ(GameplaySettings::Difficulty.Value(), "Hard");
    EXPECT_EQ(GameplaySettings::GameplayType.Value(), GameplayType::Multiplayer);
    // Read back from what was saved, not from what the process still held.
    EXPECT_EQ(Core::Data->GetProperty<std::string>("levelName", Key("Cloud"))->Value(), "level12");
    // The enum is stored as its 32-bit number, so giving Multiplayer a value other than 1 would
    // change what saved data means.
    EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("gameplayType", Key("Cloud"))->Value(), 1);
}

TEST_F(GameplaySettingsTest, ALevelAndCarThatAnOlderVersionKeptInTheLocalContainerAreNotLost) {
    // Written by hand under the settings' keys, where the cloud container was missing.
    Core::Data->GetProperty<std::string>("levelName", std::string(), Key("Local"))->SetValue("level07");
    Core::Data->GetProperty<std::string>("vehicleType", std::string(), Key("Local"))->SetValue("Roadster");
    // The two names went only into "Local", past GameplaySettings, so seeing them there after the
    // restart shows that they were taken over.
    QuitAndStartAgain();
    EXPECT_EQ(GameplaySettings::LevelName.Value(), "level07");
    EXPECT_EQ(GameplaySettings::VehicleType.Value(), "Roadster");
    log.Take(engine::LogLevel::Error);

    // From then on they live in the cloud container.
    QuitAndStartAgain();
    EXPECT_EQ(GameplaySettings::LevelName.Value(), "level07");
    EXPECT_EQ(GameplaySettings::VehicleType.Value(), "Roadster");
    EXPECT_THAT(CloudKeys(), ::testing::IsSupersetOf({"levelName", "vehicleType"}));
}

TEST_F(GameplaySettingsTest, EveryRealChangeOfTheLevelGroupIsLoggedAndBecomesTheVisualGroup) {
    engine::Tracked owner;
    std::vector<std::string> heard;
    GameplaySettings::LevelGroup.ValueChanged.Add(&owner, [&](const std::string& group) { heard.push_back(group); });
    log.Take(engine::LogLevel::Error);

    GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
    EXPECT_EQ(GameplaySettings::VisualLevelGroup.Value(), "Single_DeathMatch");
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Contains("OnLevelGroupChanged Single_DeathMatch"));

    // The visual group is moved away first, so that a repeated "Single_DeathMatch" would show if
    // it counted as a change: it would overwrite "Freedrive_Visual", log a line and call the
    // listener a second time.
    GameplaySettings::VisualLevelGroup.SetValue("Freedrive_Visual");
    GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
    EXPECT_EQ(GameplaySettings::VisualLevelGroup.Value(), "Freedrive_Visual");
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::Not(::testing::Contains(::testing::HasSubstr("OnLevelGroupChanged"))));
    EXPECT_THAT(heard, ::testing::ElementsAre("Single_DeathMatch"));
    // LevelGroup outlives this test while the listener holds a reference to the local list, so it
    // must be removed before the list goes.
    GameplaySettings::LevelGroup.ValueChanged.RemoveAll(&owner);
}

} // namespace
} // namespace holdvane
