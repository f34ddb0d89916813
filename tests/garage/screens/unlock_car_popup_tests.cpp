/*
 * Runs the launched game and checks the window that sells the missing chunks of a partly collected
 * car. The fixture starts the game, marks five chunks of the first obtainable car as held, puts
 * that car on show in the garage and fetches the window. Each test then sets the coin balance,
 * shows the window, calls its purchase methods directly and reads the outcome from the store, the
 * car's entry and the window. The car has to be on show before the window opens, and frames have
 * to run between an action and its checks.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "engine/canvas/controls.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/smart_bool_array.h"
#include "framework/core/core.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/currency_helper.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicles_list.h"
#include "garage/screens/unlock_car_popup.h"
#include "progression/items/items_group.h"
#include "progression/live/features.h"
#include "progression/loot/car_chunk_handler.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

/// The shipped game at its menu, the garage showing a car of which five chunks are held.
class UnlockCarPopupTest : public LaunchedGameTest {
protected:
    void SetUp() override {
        LaunchedGameTest::SetUp();
        LaunchGame();
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use the car,
        // entry and popup without checking them again.
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        ASSERT_FALSE(CarChunkHandler::ObtainableCars().empty());
        car = CarChunkHandler::ObtainableCars().front();
        entry = VoxelModelDividerData::Instance()->GetCar(car);
        ASSERT_TRUE(entry && entry->obtainedChunks);
        // Five chunks are marked as held below, so the car needs a sixth for the offer to have
        // something to sell.
        ASSERT_GT(entry->chunksCount, 5);
        for (int chunk = 0; chunk < 5; ++chunk)
            entry->ChunkObtained(chunk);
        ASSERT_TRUE(GarageVehiclesList::Instance() && GarageVehiclesList::Instance()->TryShowSpecificVehicle(car));
        ASSERT_TRUE(GarageManager::CurrentCar());
        ASSERT_EQ(GarageManager::CurrentCar()->ID(), car);
        popup = Velmoran::UI::UIService::Current()->GetWindow<UnlockCarPopup>();
        ASSERT_TRUE(popup) << "the offer to complete a car is one of the game's windows";
        log.Take(engine::LogLevel::Error);
    }
    // A window on its way out already counts as down, so checks after a purchase need not wait for
    // the hiding to end.
    bool Up() const { return !popup->IsHidden() && !popup->IsHiding(); }
    static std::int64_t Coins() {
        return Velmoran::Core::Store->GetCurrencyCount(std::string(CurrencyHelper::SoftCurrency));
    }

    std::string car;
    std::shared_ptr<VoxelModelDividerDataEntry> entry;
    // Borrowed from the UI service; the fixture does not delete it.
    UnlockCarPopup* popup = nullptr;
};

TEST_F(UnlockCarPopupTest, TheMissingPartsArePricedAndBoughtOnlyWithEnoughCoins) {
    // Follows from the five chunks held in SetUp: a car of 20 chunks would have to show "15".
    const int missing = entry->chunksCount - 5;
    // Read once, before anything is bought, and used for every balance below.
    const int price = entry->GetSoftCurrencyPrice();
    ASSERT_GT(price, 0);
    popup->Show();
    RunFrames(20);
    ASSERT_TRUE(Up());
    EXPECT_EQ(popup->MissingPartsLabel->LocalizedStringKey(), "mPopupDesc_UnlockCar");
    EXPECT_EQ(popup->MissingPartsLabel->Parameters(), std::vector<std::string>{std::to_string(missing)});
    EXPECT_EQ(popup->SoftCurrencyPrice->Shown(), std::to_string(price));
    EXPECT_TRUE(popup->SoftCurrencyButton->Object().ActiveSelf());
    // The second button depends on its own price: at 0 it has to be hidden.
    EXPECT_EQ(popup->HardCurrencyButton->Object().ActiveSelf(), entry->GetHardCurrencyPrice() > 0);

    // Short of coins: nothing is paid, the car stays locked and the offer stays open.
    Velmoran::Core::Store->SetCurrencyCount(std::string(CurrencyHelper::SoftCurrency), price - 1);
    popup->TryToUnlockForSoftCurrency();
    log.Take(engine::LogLevel::Error);
    RunFrames(5);
    EXPECT_EQ(Coins(), price - 1);
    EXPECT_FALSE(entry->Info()->IsOwned());

    // The same window is used again without another Show(), so the refused attempt must have left
    // it working. Of price + 10 coins exactly 10 may remain.
    Velmoran::Core::Store->SetCurrencyCount(std::string(CurrencyHelper::SoftCurrency), price + 10);
    popup->TryToUnlockForSoftCurrency();
    RunFrames(30);
    EXPECT_EQ(Coins(), 10);
    EXPECT_TRUE(entry->Info()->IsOwned());
    EXPECT_EQ(entry->MissingChunksCount(), 0);
    EXPECT_FALSE(GarageManager::CurrentCar()->IsNew());
    EXPECT_FALSE(Up());
}

TEST_F(UnlockCarPopupTest, TheDemoSellsOnlyTheFirstTenCarsOfTheUnlockOrder) {
    const std::shared_ptr<VehicleInfo> info = Velmoran::Items::ItemsGroup<VehicleInfo>::GetItem(car);
    ASSERT_TRUE(info);
    // The item is altered for the test, so its place is kept here and put back at the end.
    const std::int32_t orderBefore = info->unlockOrder;
    Features::Demo()->SetForceOn(true);
    // The order counts from 0: 10 is the eleventh place, the first one the demo does not sell.
    info->unlockOrder = 10;
    EXPECT_FALSE(info->IsPurchasable());
    const int price = entry->GetSoftCurrencyPrice();
    // With more coins than the price, a lack of money cannot be the reason for the refusal.
    Velmoran::Core::Store->SetCurrencyCount(std::string(CurrencyHelper::SoftCurrency), price + 10);
    popup->Show();
    RunFrames(20);
    ASSERT_TRUE(Up());
    EXPECT_FALSE(popup->SoftCurrencyButton->Object().ActiveSelf());
    EXPECT_FALSE(popup->HardCurrencyButton->Object().ActiveSelf());
    // Called directly although both buttons are hidden: the methods have to refuse by themselves.
    popup->TryToUnlockForSoftCurrency();
    popup->TryToUnlockForHardCurrency();
    RunFrames(5);
    EXPECT_EQ(Coins(), price + 10);
    EXPECT_FALSE(entry->Info()->IsOwned());

    // 9 is the tenth place, the last one still sold in the demo.
    info->unlockOrder = 9;
    EXPECT_TRUE(info->IsPurchasable());
    // Out of the demo every car is sold.
    Features::Demo()->SetForceOn(false);
    info->unlockOrder = 10;
    EXPECT_TRUE(info->IsPurchasable());
    info->unlockOrder = orderBefore;
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
