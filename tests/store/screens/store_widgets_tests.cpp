/*
 * Checks widgets that sell and vary looks. The first fixture launches the whole game and taps the
 * mesh buttons of the VisualOptions window, where the balance decides between buying a look and
 * being sent to the coin store, and an owned look is chosen. The second needs just the engine: it
 * builds buttons with several looks by hand and feeds the manager a remote list that picks one for
 * each.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "engine/canvas/image.h"
#include "engine/io/preferences.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "garage/widgets/store_item_displays.h"
#include "garage/widgets/variants.h"
#include "garage/widgets/visual_option_buttons.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/store_service_interface.h"
#include "support/engine_test.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"
#include "voxel/storage/chunk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace holdvane {
namespace {

class StoreWidgetsTest : public LaunchedGameTest {
protected:
    void ReachMenu() {
        LaunchGame();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        auto* ui = Velmoran::UI::UIService::Current();
        looks = ui->GetWindow("VisualOptions");
        ASSERT_NE(looks, nullptr);
    }
    void ShowLooks() {
        looks->Show();
        ASSERT_TRUE(RunUntil([&] { return looks->IsVisible(); }, 3));
        RunFrames(2);
    }
    // Returns the first button of type T with exactly this object name, inactive ones included. A
    // reference can't be empty, so a missing button is recorded as a failure and then thrown out
    // of the test.
    template <class T>
    T& Find(const std::string& name) const {
        for (const auto& button : looks->Object().GetComponentsInChildren<T>(engine::Inactive::Include))
            if (button->Object().Name() == name)
                return *button;
        ADD_FAILURE() << "no " << name;
        throw std::runtime_error(name);
    }
    static void SetCoins(std::int64_t count) { Velmoran::Core::Store->SetCurrencyCount("Coins", count); }
    // A window still opening counts as shown; a null window counts as not shown.
    bool StoreShown() const {
        const auto* store = Velmoran::UI::UIService::Current()->GetWindow("CoinsStore");
        return store && (store->IsVisible() || store->IsShowing());
    }

    Velmoran::UI::Window* looks = nullptr;
};

TEST_F(StoreWidgetsTest, ACostTurnsRedWhileTheBalanceDoesNotPayIt) {
    ReachMenu();
    ShowLooks();
    // The hexagons cost 6,000 coins.
    auto& cost = *Find<MeshTypeButton>("Hex").displayIAPCurrencyCost;
    // The edge is at the exact price: 5,999 is one short, 6,000 pays. No frame is run between the
    // change of balance and the check, so the colour has to follow at once.
    for (const auto& [coins, colour] : {std::pair{5999, DisplayStoreItemCurrencyCost::TooExpensive},
                                        std::pair{6000, DisplayStoreItemCurrencyCost::Affordable}}) {
        SetCoins(coins);
        EXPECT_EQ(cost.label->GetColor(), colour) << coins;
    }
    EXPECT_EQ(cost.label->Shown(), "6,000");
}

TEST_F(StoreWidgetsTest, ALookIsBoughtWithOneTapAndChosenWithTheNext) {
    ReachMenu();
    ShowLooks();
    // Smooth costs 4,000 and starts locked, Hex stays unbought for comparison, and Cubes is the
    // free look in use at the start.
    auto& smooth = Find<MeshTypeButton>("Smooth");
    auto& hex = Find<MeshTypeButton>("Hex");
    auto& standard = Find<MeshTypeButton>("Cubes");
    ASSERT_TRUE(smooth.IsLocked());
    // The chosen look shows neither its price nor its tick, only a lighter ground.
    EXPECT_FALSE(standard.lockedObject->ActiveSelf());
    EXPECT_FALSE(standard.unlockedObject->ActiveSelf());
    EXPECT_NE(standard.background->GetColor(), standard.defaultColor);

    // Too few coins: the coin store opens and nothing changes.
    SetCoins(3999);
    smooth.OnButtonClick();
    EXPECT_TRUE(RunUntil([&] { return StoreShown(); }, 2));
    EXPECT_TRUE(smooth.IsLocked());
    EXPECT_EQ(Velmoran::Core::Store->GetCurrencyCount("Coins"), 3999);
    Velmoran::UI::UIService::Current()->HideWindow("CoinsStore");
    RunFrames(30);

    // Enough: bought and shown as owned, but the chosen look stays until the second tap.
    SetCoins(4000);
    smooth.OnButtonClick();
    RunFrames(2);
    EXPECT_FALSE(smooth.IsLocked());
    EXPECT_EQ(Velmoran::Core::Store->GetCurrencyCount("Coins"), 0);
    EXPECT_FALSE(smooth.lockedObject->ActiveSelf());
    EXPECT_TRUE(smooth.unlockedObject->ActiveSelf());
    EXPECT_EQ(GameplayVisualSettings::MeshType(), MeshTypeOverride::None);
    // Another look's purchase leaves this one for sale.
    EXPECT_TRUE(hex.IsLocked());
    EXPECT_TRUE(hex.lockedObject->ActiveSelf());

    // The balance is 0 by now, so this tap can succeed only by choosing the owned look, not by
    // paying.
    smooth.OnButtonClick();
    EXPECT_EQ(GameplayVisualSettings::MeshType(), MeshTypeOverride::MarchingSmooth);
    EXPECT_FALSE(smooth.unlockedObject->ActiveSelf());
    EXPECT_TRUE(standard.unlockedObject->ActiveSelf()) << "the free look it replaced shows its tick again";
    EXPECT_EQ(standard.background->GetColor(), standard.defaultColor);
}

class VariantsTest : public engine::EngineTest {
protected:
    // Received parameters go through a static call and could reach the next test, so both lists
    // are replaced with an empty text.
    void TearDown() override {
        RemoteParametersUtility::ReceivedParameters({{"SET_MENU_VARIANT", ""}, {"SET_GAME_VARIANT", ""}});
        EngineTest::TearDown();
    }
    // Builds a button object with its looks as children. Their order in ButtonVariants is the
    // number a remote list uses, so a button with 3 looks takes 0 to 2.
    Variants& Button(const std::string& name, int looks) {
        auto& object = engine::SceneObject::Create(name);
        auto& button = object.AddComponent<Variants>();
        for (int i = 0; i < looks; ++i) {
            auto& look = engine::SceneObject::Create(name + "Look" + std::to_string(i));
            look.GetTransform().SetParent(&object.GetTransform());
            button.ButtonVariants.emplace_back(&look);
        }
        return button;
    }
    static std::vector<bool> Shown(const Variants& button) {
        std::vector<bool> shown;
        for (const auto& look : button.ButtonVariants)
            shown.push_back(look->ActiveSelf());
        return shown;
    }
};

TEST_F(VariantsTest, TheRemoteListNamesTheLookOfEachButtonAndIsKeptPerScreenType) {
    auto& manager = engine::SceneObject::Create("Manager").AddComponent<VariantsManager>();
    manager.ExperimentsTable = {&Button("Coins", 3), &Button("Crates", 3), &Button("Wheels", 3)};
    // Skipped entries don't use up a button: in "1;x;;3" the first button takes 1, the second
    // takes 3, held to 2, and the third finds none and takes 0.
    const struct {
        SceneType type;
        const char* parameter;
        std::vector<int> looks;
    } cases[] = {
        {SceneType::menu, "2;0;1", {2, 0, 1}},
        // Blank and unreadable entries are skipped; a button without an entry shows its first look.
        {SceneType::game, "1;x;;3", {1, 2, 0}},
    };
    for (const auto& c : cases) {
        RemoteParametersUtility::ReceivedParameters(
            {{std::string(VariantsManager::ParameterName(c.type)), c.parameter}});
        // The type decides both the parameter read and the preference written, so it is set before
        // GetVariants.
        manager.type = c.type;
        manager.GetVariants();
        for (std::size_t i = 0; i < c.looks.size(); ++i) {
            const Variants& button = *manager.ExperimentsTable[i];
            // Look 3 of three is past the end: the last look shows.
            EXPECT_EQ(button.index, c.looks[i]) << c.parameter << " " << i;
            // The default of -1 matches none of the expected looks, so a value that was not stored
            // fails the check.
            EXPECT_EQ(engine::Preferences::Shared().GetInt(button.PreferencesKey(c.type), -1), c.looks[i]);
        }
    }
    // The key is the object name followed by the screen type, so the menu's choice and the game's
    // choice do not overwrite each other.
    EXPECT_EQ(manager.ExperimentsTable[0]->PreferencesKey(SceneType::game), "Coinsgame");
    EXPECT_EQ(Shown(*manager.ExperimentsTable[1]), (std::vector<bool>{false, false, true}));

    // A negative look hides them all and keeps the index.
    auto& button = *manager.ExperimentsTable[0];
    // The index is still 1 from the game list, the last case run.
    button.SetVariantEnable(-1, SceneType::menu);
    EXPECT_EQ(Shown(button), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(button.index, 1);
}

} // namespace
} // namespace holdvane
