/*
 * Checks what the number of owned cars opens and how the garage orders and remembers cars. A
 * generated store with twelve cars feeds each test, and StartModules brings up the services with
 * the first three cars owned. The tests then buy cars, deliver remote parameters or restart the
 * services, and read the mode locks, the sorted list and the last unlocked car and scenery.
 */
#include "foundation/modules/delayed_core_module.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/game_mode_progression.h"
#include "garage/cars/track_last_unlocked_car_and_scenery.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/store_test.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

/// Twelve cars; the first three cost nothing.
std::string Cars() {
    std::string items, cars;
    for (int i = 1; i <= 12; ++i) {
        // The number ties the three names together: 7 gives store item "vehicle07", car "Car7" and
        // index 6 in the configured order. Doubled braces are literal ones in a format string.
        items += fmt::format(R"({}{{"itemID": "vehicle{:02}"{}}})", i > 1 ? ", " : "", i,
                             i > 3 ? R"(, "costs": [{"currencyID": "Coins", "amount": 1}])" : "");
        cars += fmt::format(R"({}{{"id": "Car{}", "vehicleStoreItemKey": "vehicle{:02}", "visibleInGarage": true}})",
                            i > 1 ? ", " : "", i, i);
    }
    // The result is a run of members without outer braces, made to be appended to FeatureSet().
    // The 100 coins cover all nine paid cars at 1 coin each.
    return fmt::format(R"("store": {{"currencies": [{{"id": "Coins", "initialCount": 100}}],
        "items": [{}, {{"itemID": "sceneryNewYork"}}, {{"itemID": "sceneryDesert"}}]}},
        "holdvane_vehiclesInfo": {{"items": [{}]}})",
                       items, cars);
}

class GarageProgressionTest : public StoreTest {
protected:
    // The nodes are filled in the constructor because the test framework runs it before SetUp.
    GarageProgressionTest() { nodes = FeatureSet() + Cars(); }
    void StartModules(bool tutorialCompleted) {
        // The flag must be set before the modules start, since the first check of the progression
        // reads it and its outcome lasts.
        Velmoran::Core::Data->GetProperty<bool>("Tutorial_Menu_Completed", false)->SetValue(tutorialCompleted);
        Velmoran::DelayedCoreModule::InitializeNow();
        for (const char* car : {"vehicle01", "vehicle02", "vehicle03"})
            Store().UnlockStoreItem(car);
        // A failed assertion here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(GameModeProgression::Instance());
    }
};

TEST_F(GarageProgressionTest, ModesUnlockWithOwnedCars) {
    StartModules(false);
    const GameModeProgression& modes = *GameModeProgression::Instance();
    // Race asks for ten cars: with three owned, 10 - 3 = 7 remain.
    EXPECT_EQ(modes.GetRemainingCount(GameModeType::Race), 7);
    EXPECT_TRUE(modes.IsModeLocked(GameModeType::Race));
    EXPECT_FALSE(modes.IsModeLocked(GameModeType::DeathMatch));
    EXPECT_EQ(modes.GetRequiredText(GameModeType::Race), "7");
    for (int i = 4; i <= 12; ++i)
        Store().TryItemPurchaseForCurrency(fmt::format("vehicle{:02}", i));
    EXPECT_FALSE(modes.IsModeLocked(GameModeType::Race));
    // Twelve cars are owned against ten required, and the text stops at 0 instead of going below
    // it.
    EXPECT_EQ(modes.GetRequiredText(GameModeType::Race), "0");
    // Score stays locked even with all twelve cars, which makes it the mode to use when testing
    // the tutorial exemption.
    EXPECT_TRUE(modes.IsModeLocked(GameModeType::Score));
}

TEST_F(GarageProgressionTest, APositiveRemoteCountReplacesTheModesOwnAndAnyOtherValueKeepsIt) {
    StartModules(false);
    const GameModeProgression& modes = *GameModeProgression::Instance();
    // Spaces round a number are ignored, so " 5 " leaves 5 - 3 = 2. Zero, a negative number and a
    // word fall back to the built-in ten, hence 7. Only the first pair is spelled out, because it
    // gives the list its element type.
    for (const auto& [text, remaining] : {std::pair{" 5 ", 2}, {"0", 7}, {"-2", 7}, {"many", 7}}) {
        RemoteParametersUtility::ReceivedParameters({{"GAME_MODE_REQUIRED_COUNT_RACE", text}});
        EXPECT_EQ(modes.GetRemainingCount(GameModeType::Race), remaining) << text;
    }
    // Received parameters are static and would otherwise change the counts in later tests.
    RemoteParametersUtility::Reset();
}

TEST_F(GarageProgressionTest, ARemoteCountLocksAModeThatHasNoneOfItsOwn) {
    StartModules(false);
    const GameModeProgression& modes = *GameModeProgression::Instance();
    RemoteParametersUtility::ReceivedParameters({{"GAME_MODE_REQUIRED_COUNT_DEATHMATCH", "5"}});
    EXPECT_EQ(modes.GetRemainingCount(GameModeType::DeathMatch), 2);
    EXPECT_TRUE(modes.IsModeLocked(GameModeType::DeathMatch));
    RemoteParametersUtility::Reset();
    // The count is looked up on each query, so the mode opens again as soon as the remote value is
    // gone, without a restart.
    EXPECT_FALSE(modes.IsModeLocked(GameModeType::DeathMatch));
}

TEST_F(GarageProgressionTest, APlayerPastTheTutorialAtTheFirstCheckKeepsEveryModeForGood) {
    StartModules(true);
    EXPECT_FALSE(GameModeProgression::Instance()->IsModeLocked(GameModeType::Score));
    // With the flag taken back before the restart, Score can stay open only through what the first
    // check recorded.
    Velmoran::Core::Data->GetProperty<bool>("Tutorial_Menu_Completed", false)->SetValue(false);
    Restart();
    Velmoran::DelayedCoreModule::InitializeNow();
    EXPECT_FALSE(GameModeProgression::Instance()->IsModeLocked(GameModeType::Score));
}

TEST_F(GarageProgressionTest, TheGarageListsOwnedCarsFirst) {
    StartModules(true);
    EXPECT_EQ(CarSettingsHandler::GetIndexFromSortedList("Car1"), -1) << "no list before the first sort";
    EXPECT_FALSE(CarSettingsHandler::CanAffordANewCar());
    Store().TryItemPurchaseForCurrency("vehicle07");
    CarSettingsHandler::SortCars();
    const auto& sorted = CarSettingsHandler::SortedCarsList();
    ASSERT_TRUE(sorted);
    // Guards the begin() + 4 below, which would run past the end of a shorter list.
    ASSERT_GE(sorted->size(), 4u);
    EXPECT_EQ(std::vector<std::string>(sorted->begin(), sorted->begin() + 4),
              (std::vector<std::string>{"Car1", "Car2", "Car3", "Car7"}))
        << "owned cars first, in the configured order";
    // The index is a place in the sorted list: Car7 comes fourth there, while its configured index
    // is 6.
    EXPECT_EQ(CarSettingsHandler::GetIndexFromSortedList("Car7"), 3);
    EXPECT_EQ(CarSettingsHandler::GetIndexFromSortedList("CarX"), -1);
    EXPECT_FALSE(CarSettingsHandler::CanAffordANewCar()) << "cars without chunk prices cannot be paid";
}

TEST_F(GarageProgressionTest, ServicesStartedAgainInTheProcessBrowseTheConfiguredOrderUntilTheirOwnSort) {
    StartModules(true);
    Store().TryItemPurchaseForCurrency("vehicle07");
    CarSettingsHandler::SortCars();
    ASSERT_TRUE(CarSettingsHandler::SortedCarsList());
    // A reset of the services, as clearing the player's data does: the old sort named the old run's cars.
    Restart();
    Velmoran::DelayedCoreModule::InitializeNow();
    // The sorted list is static, so starting the services has to clear it. Without a list, the
    // lookup answers -1 as it does for an unknown car.
    EXPECT_FALSE(CarSettingsHandler::SortedCarsList());
    EXPECT_EQ(CarSettingsHandler::GetIndexFromSortedList("Car7"), -1);
}

TEST_F(GarageProgressionTest, TheLastCarAndSceneryFollowPurchases) {
    StartModules(true);
    auto& tracker = *TrackLastUnlockedCarAndScenery::Instance();
    Store().TryItemPurchaseForCurrency("vehicle07");
    // The index counts from zero in the configured order and is found by store item key, so
    // "vehicle07" gives 6.
    EXPECT_EQ(tracker.LastCar(), 6);
    tracker.SetLastCar("vehicle01");
    EXPECT_EQ(tracker.LastCar(), 0);
    EXPECT_EQ(TrackLastUnlockedCarAndScenery::GetLastVehicleIndex("vehicleX"), -1);
    // New York counts only while the remote configuration opens it.
    Store().UnlockStoreItem("sceneryNewYork");
    EXPECT_EQ(tracker.LastScenery(), "");
    Store().UnlockStoreItem("sceneryDesert");
    EXPECT_EQ(tracker.LastScenery(), "sceneryDesert");
}

} // namespace
} // namespace holdvane
