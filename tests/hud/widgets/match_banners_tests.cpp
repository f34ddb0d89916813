/*
 * Covers the speedometer's figures, the power-up banner's queue, objects switched by the master
 * role and the window that sells extra time. The banner is animated by the framework's clock, so
 * its fixture starts the whole framework around a test and creates the banner from its template.
 * The other widgets need no more than an engine scene with the game's types registered.
 */
#include "app/persistence/sprite_handler.h"
#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_data.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/image.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/framework_fixture.h"
#include "game_types.h"
#include "hud/widgets/match_banners.h"
#include "hud/widgets/match_widgets.h"
#include "hud/windows/continue_windows.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

TEST(SpeedometerTest, SpeedReadsInTheChosenUnitWhicheverWayTheCarGoes) {
    EXPECT_EQ(Speedometer::SpeedText(20, true), 24);
    EXPECT_EQ(Speedometer::SpeedText(20, false), 40);
    EXPECT_EQ(Speedometer::SpeedText(-20, true), 24);
    // With false, 20 reads as 40. At that rate 0.4 comes to 0.8, which is cut to 0 and not rounded
    // up to 1.
    EXPECT_EQ(Speedometer::SpeedText(0.4f, false), 0);
}

/// The shipped banner; its animation runs on the framework's clock.
class PowerUpBannerTest : public Velmoran::WithFramework<> {
protected:
    void SetUp() override {
        RegisterGameTypes();
        // The configuration has to be written before StartFramework, which comes up with it.
        WriteConfig(R"({"servicesFacade": {"initializeCoreAutomatically": false}})");
        WithFramework::SetUp();
        ASSERT_TRUE(StartFramework());
        banner = engine::Instantiate(*engine::Resources::LoadTemplate("Match/HUD/PowerUpBanner"))
                     .GetComponent<PowerUpInfo>();
        // Gives the new banner a frame to start up before a test hands it a power-up.
        RunFrames(1);
    }
    void TearDown() override {
        StopFramework();
        WithFramework::TearDown();
    }
    static std::shared_ptr<PowerUp> Made(const std::string& sprite, const std::string& text,
                                         const std::string& atlas = "Ui") {
        auto data = std::make_shared<PowerUpData>();
        data->spriteRef.atlasID = atlas;
        data->spriteRef.spriteID = sprite;
        data->displayTextLocale = text;
        auto powerUp = std::make_shared<PowerUp>();
        powerUp->data = data;
        return powerUp;
    }

    engine::Ref<PowerUpInfo> banner;
};

TEST_F(PowerUpBannerTest, PowerUpsArrivingTogetherShowInTurnAndOneWithNothingToShowIsPassedOver) {
    banner->ShowPowerUp(Made("star", "Nitro"));
    ASSERT_TRUE(banner->IsVisible());
    // Kept so that the end of the test can tell the last icon from the first.
    const auto shown = banner->icon->Sprite();
    banner->ShowPowerUp(Made("missing", "Ghost"));
    banner->ShowPowerUp(Made("coin", ""));
    banner->ShowPowerUp(Made("coin", "Coins"));
    // All three wait behind the star, the incomplete ones included: queuing does not judge what a
    // power-up has to show.
    EXPECT_EQ(banner->Queued(), 3u);
    ASSERT_TRUE(RunUntil([&] { return banner->Queued() == 0; }, 4));
    EXPECT_TRUE(banner->IsVisible());
    // An empty queue with the banner still visible means that the last entry, "Coins", is on show.
    // Its icon must be a real one and not the star left over.
    EXPECT_NE(banner->icon->Sprite(), shown);
    EXPECT_TRUE(banner->icon->Sprite());
}

TEST_F(PowerUpBannerTest, AShippedPowerUpShowsItsOwnIcon) {
    // A power-up's record names its icon by the power-up's id; the atlas holds it as "m_" and the id.
    banner->ShowPowerUp(Made("Heal", "Repair", "PowerUps"));
    ASSERT_TRUE(banner->IsVisible());
    EXPECT_EQ(banner->icon->Sprite(), SpriteHandler::GetSprite("m_Heal"));
}

class MatchWidgetsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
};

TEST_F(MatchWidgetsTest, ObjectsForTheOtherDevicesHideOnTheMasterAndAnEmptyListDoesNothing) {
    // Alone on this device, it is the master.
    auto& forOthers = engine::SceneObject::Create("WaitingForHost");
    auto& forMaster = engine::SceneObject::Create("StartButton");
    forMaster.SetActive(false);
    auto& host = engine::SceneObject::Create("Switches");
    // Two components of the same class share this object and work independently: with state false
    // the listed objects go off on the master, and with the default state they come on.
    host.AddComponent<EnableIfMasterClient>([&](EnableIfMasterClient& e) {
        e.state = false;
        e.objects = {forOthers};
    });
    host.AddComponent<EnableIfMasterClient>([&](EnableIfMasterClient& e) { e.objects = {forMaster}; });
    // Guards against a component with no objects switching off the object it sits on.
    auto& idle = engine::SceneObject::Create("Idle");
    idle.AddComponent<EnableIfMasterClient>([](EnableIfMasterClient& e) { e.state = false; });
    RunFrames(1);
    EXPECT_FALSE(forOthers.ActiveSelf());
    EXPECT_TRUE(forMaster.ActiveSelf());
    EXPECT_TRUE(idle.ActiveSelf());
}

TEST_F(MatchWidgetsTest, AContinueThePlayerCannotPayForKeepsTheWindowOpenAndSaysSo) {
    auto& window =
        engine::SceneObject::Create("OutOfTime").AddComponent<OutOfTimeModalWindow>([](OutOfTimeModalWindow& w) {
            w.currencyID = "gems";
        });
    RunFrames(1);
    window.TryGetExtraTimeForCurrency();
    // Comparing with a list of one also proves that no other error was logged.
    EXPECT_EQ(log.Take(engine::LogLevel::Error), std::vector<std::string>{"Cannot get Time for Currency"});
}

} // namespace
} // namespace holdvane
