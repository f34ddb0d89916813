/*
 * Opens the wheel view of the launched game's garage and checks how the row of wheel cells, the
 * fit button, the scrap button and the car on the platform follow one another. The fixture wins
 * two wheels, opens the garage, switches to the wheels and keeps pointers to the live controls.
 * Tests bring a cell to the middle with Preview(), then fit or scrap it, and read the result from
 * the car's state, the owner records and the store. Views may catch up some frames later, so most
 * steps are followed by RunFrames or RunUntil. Other tests cover the badges, view effects, slot
 * colours, upgrade panel and hub counter.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/item_usage_manager.h"
#include "garage/scene/garage_manager.h"
#include "garage/scene/garage_vehicles_list.h"
#include "garage/screens/car_stat_upgrade_panel.h"
#include "garage/screens/car_upgrade_ui.h"
#include "garage/screens/new_item_manager.h"
#include "garage/screens/select_button.h"
#include "garage/widgets/garage_item_identifiers.h"
#include "garage/widgets/upgrade_panel.h"
#include "menus/carousel/item_scroll_rect_snap.h"
#include "menus/commands/common_commands.h"
#include "progression/items/destroy_item_buttons.h"
#include "progression/items/enchantment_manager.h"
#include "progression/items/randomized_item_counter_label.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/wheels_handler.h"
#include "store/store_service_interface.h"
#include "ui/service/ui_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace holdvane {
namespace {

/// The shipped game in its garage with two wheels won besides the starter ones, in the wheel view.
class WheelRowsTest : public LaunchedGameTest {
protected:
    void SetUp() override {
        LaunchedGameTest::SetUp();
        LaunchGameAfterTodaysReward();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        ui = Velmoran::UI::UIService::Current();
        ASSERT_TRUE(ui);
        // Reaching the "menu" key is not enough: the next window is opened only when the main menu
        // is visible and neither the window history nor the focus is still changing.
        ASSERT_TRUE(RunUntil(
            [&] {
                Velmoran::UI::Window* main = ui->GetWindow("MainMenu");
                return main && main->IsVisible() && !ui->IsHistoryInTransition() && !ui->IsFocusInTransition();
            },
            5));
        // Both wheels are won before the garage opens, so the row already has them at its first
        // showing.
        good = Win(1);
        best = Win(3);
        Velmoran::UI::UICommands::ShowWindow("PlayGarage");
        // The same wait as for the main menu, because the screen's controls are used right after
        // it.
        ASSERT_TRUE(RunUntil(
            [&] {
                Velmoran::UI::Window* upgrades = ui->GetWindow("CarUpgrades");
                return upgrades && upgrades->IsVisible() && !ui->IsHistoryInTransition() && !ui->IsFocusInTransition();
            },
            5));
        screen = CarUpgradeUI::Instance().Get();
        ASSERT_TRUE(screen);
        screen->ShowWheels();
        RunFrames(3);
        row = screen->wheelsRectSnap.Get();
        ASSERT_TRUE(row);
        // Inactive objects are searched too, since the fit button is hidden while the car shows
        // its own wheels. The view type picks the right one among the select buttons.
        for (const auto& button : engine::Scenes::FindComponents<SelectButton>(engine::Inactive::Include))
            if (button->type == CarUpgradeUI::View::WheelsView)
                fit = button.Get();
        ASSERT_TRUE(fit);
        scrap = engine::Scenes::FindComponent<DestroyRandomizedItemButton>(engine::Inactive::Include).Get();
        ASSERT_TRUE(scrap);
        // The confirmation is static and so outlives a single test; clearing it gives each test a
        // fresh start.
        DestroyRandomizedItemButton::confirmation = {};
    }
    /// A wheel won in a crate: one modifier and one free slot.
    static std::string Win(int tier) {
        // EXPECT is used because ASSERT cannot return from a function with a result. On failure
        // the test is marked as failed and the caller gets an empty ID.
        const auto item = RandomizedItemDataBase::GenerateRandomItem(
            RandomizedItemTypes::Wheel, tier, 1, 1, "Offroad", std::string(RandomizedItemDataBase::PlayerContainer));
        EXPECT_TRUE(item);
        return item ? item->ItemUniqueID() : std::string();
    }
    // Gives null both when the row has no object for the ID and when that object carries no cell
    // component.
    GarageWornItemTypeID* Cell(const std::string& id) const {
        engine::SceneObject* object = row->GetItemObject(id);
        return object ? object->GetComponent<GarageWornItemTypeID>().Get() : nullptr;
    }
    /// Taps the cell of `id`, and lets the car try it on.
    void Preview(const std::string& id) {
        // A failed ASSERT only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test as well.
        GarageWornItemTypeID* cell = Cell(id);
        ASSERT_TRUE(cell) << id;
        ASSERT_TRUE(cell->rect);
        // Making the cell the row's current element is what starts the preview; the car's
        // previewed wheels are read after the two frames that follow.
        row->SetCurrentElementAndMove(*cell->rect);
        RunFrames(2);
    }
    // Looks up the car on the platform at every call. After the garage moves on it refers to
    // another car, so a test that compares two cars has to keep its own reference to the first.
    static CarSettingsState& Shown() { return *GarageManager::CurrentCar(); }

    // These pointers are borrowed from the running game and are found anew for each test.
    Velmoran::UI::UIService* ui = nullptr;
    CarUpgradeUI* screen = nullptr;
    ItemScrollRectSnap* row = nullptr;
    SelectButton* fit = nullptr;
    DestroyRandomizedItemButton* scrap = nullptr;
    // Item IDs of the tier-1 and the tier-3 wheel won in SetUp.
    std::string good, best;
};

TEST_F(WheelRowsTest, TheRowListsEveryWheelBestFirstWithTheWornOneMarkedAndTheSparesWithoutAWearer) {
    const std::string starter = WheelsHandler::DefaultWheelsItem();
    EXPECT_EQ(row->ItemIDs().size(), 3u);
    std::vector<std::string> order;
    // The order is read from the children of the row's content, skipping those without a cell:
    // tier 3, then tier 1, then the starter wheels.
    for (int i = 0; i < row->content->ChildCount(); ++i)
        if (const auto cell = row->content->Child(i).Object().GetComponent<GarageWornItemTypeID>())
            order.push_back(cell->ID());
    EXPECT_EQ(order, (std::vector<std::string>{best, good, starter}));
    // Selected() is the marked cell and CurrentElement() the one in the middle. They are checked
    // apart because a preview moves the middle while the car still wears its old wheels.
    ASSERT_TRUE(row->Selected());
    EXPECT_EQ(row->Selected()->ID(), starter) << "the worn wheels are marked from the row's first showing";
    ASSERT_TRUE(row->CurrentElement());
    EXPECT_EQ(&row->CurrentElement()->Object(), row->GetItemObject(starter)) << "and stand in the middle";
    for (const std::string& spare : {good, best}) {
        ASSERT_TRUE(Cell(spare));
        EXPECT_FALSE(Cell(spare)->inUseIcon->Enabled()) << "a spare shows no wearer";
        EXPECT_EQ(Cell(spare)->Tier(), spare == best ? 3 : 1);
        // Win() asks for one modifier and one free slot, so two slots are on and the third is off.
        EXPECT_EQ(Cell(spare)->slots[0].gameObject->ActiveSelf(), true) << "its modifier";
        EXPECT_EQ(Cell(spare)->slots[1].gameObject->ActiveSelf(), true) << "its free slot";
        EXPECT_EQ(Cell(spare)->slots[2].gameObject->ActiveSelf(), false);
    }
    EXPECT_FALSE(fit->Object().ActiveSelf()) << "nothing to fit while the car shows its own";
}

TEST_F(WheelRowsTest, OnlyTheTabsWhoseRowHoldsSomethingNewCarryTheNewBadge) {
    const engine::Ref<NewItemManager> badges = NewItemManager::Instance();
    ASSERT_TRUE(badges);
    // All three badges have to be there before any of them is read.
    ASSERT_TRUE(badges->carsNewItem && badges->wheelsNewItem && badges->hubsNewItem);
    EXPECT_TRUE(badges->wheelsNewItem->Enabled()) << "two wheels won and not looked at";
    EXPECT_FALSE(badges->hubsNewItem->Enabled());
    EXPECT_FALSE(badges->carsNewItem->Enabled()) << "a new player owns no car that is new to him";
    RandomizedItemDataBase::GenerateRandomItem(RandomizedItemTypes::WheelHub, 1, 1, 1, "",
                                               std::string(RandomizedItemDataBase::PlayerContainer));
    // No frame runs after the hub is won, so the badge has to change within the call that creates
    // the item.
    EXPECT_TRUE(badges->hubsNewItem->Enabled()) << "a hub won while the garage is open";
}

TEST_F(WheelRowsTest, APreviewIsFittedOrPutBackAndWheelsAnotherCarWearsChangePlaces) {
    const std::string starter = WheelsHandler::DefaultWheelsItem();
    // Kept as a reference, because Shown() gives the second car once the garage has moved on.
    CarSettingsState& first = Shown();
    ASSERT_NO_FATAL_FAILURE(Preview(good));
    // Previewed and worn wheels are separate values: the preview is now the tier-1 wheel while the
    // starter wheels stay on the car.
    EXPECT_EQ(first.GetPreviewWheelsID(), good);
    EXPECT_EQ(first.GetWheelsID(), starter);
    EXPECT_TRUE(fit->Object().ActiveSelf());
    // Nobody wears this wheel, so fitting it would not take it from another car.
    EXPECT_FALSE(fit->IsSwap());
    EXPECT_TRUE(scrap->Object().ActiveSelf()) << "a spare on show can be scrapped";

    // Leaving the view puts the worn wheels back.
    screen->CarlView();
    screen->ShowCarUpgrades();
    RunFrames(2);
    EXPECT_EQ(first.GetPreviewWheelsID(), starter);

    screen->ShowWheels();
    RunFrames(2);
    ASSERT_NO_FATAL_FAILURE(Preview(best));
    // Fits the wheels on preview. Worn and previewed wheels are then the same, which hides the fit
    // button again.
    fit->SetWheels();
    RunFrames(2);
    EXPECT_EQ(first.GetWheelsID(), best);
    EXPECT_EQ(ItemUsageManager::GetOwner(best), first.ID());
    EXPECT_FALSE(fit->Object().ActiveSelf());
    EXPECT_TRUE(Cell(best)->inUseIcon->Enabled()) << "the cell shows its wearer";
    EXPECT_EQ(first.GetCarGameplaySetup().WheelTier, 3) << "the next match's car stands on them";

    // The next car takes them: the two cars change wheels, and the row follows the car on the platform.
    GarageVehiclesList::Instance()->ShowNext();
    // The addresses of the two car states are compared, so the wait ends once another car is the
    // current one.
    ASSERT_TRUE(RunUntil([&] { return &Shown() != &first; }, 3));
    RunFrames(2);
    CarSettingsState& second = Shown();
    ASSERT_TRUE(CarSettingsHandler::IsCarObtained(second.ID()));
    // Must be read before the swap, as afterwards the first car wears these wheels.
    const std::string secondsOwn = second.GetWheelsID();
    ASSERT_TRUE(row->CurrentElement());
    EXPECT_EQ(&row->CurrentElement()->Object(), row->GetItemObject(secondsOwn));
    ASSERT_NO_FATAL_FAILURE(Preview(best));
    // The tier-3 wheel belongs to the first car, so the button now offers an exchange.
    EXPECT_TRUE(fit->IsSwap());
    EXPECT_FALSE(scrap->Object().ActiveSelf()) << "worn wheels are not for scrapping";
    fit->SetWheels();
    RunFrames(2);
    // Before the swap the first car wears the tier-3 wheel and the second its own; afterwards each
    // has the other's. The owner record has to move along with them.
    EXPECT_EQ(second.GetWheelsID(), best);
    EXPECT_EQ(first.GetWheelsID(), secondsOwn);
    EXPECT_EQ(ItemUsageManager::GetOwner(best), second.ID());
    // The swap changes wearers only and removes no item, so the count stays at 3.
    EXPECT_EQ(row->ItemCount(), 3) << "wheels that any car wears stay in the row";
    EXPECT_TRUE(Cell(best)->inUseIcon->Enabled());
}

TEST_F(WheelRowsTest, AScrappedSpareIsPaidForLeavesTheRowAndTheCarStandsOnItsOwnWheelsAgain) {
    const std::string starter = WheelsHandler::DefaultWheelsItem();
    ASSERT_NO_FATAL_FAILURE(Preview(good));
    ASSERT_TRUE(scrap->Object().ActiveSelf());
    // Both balances are read before scrapping, because only the growth of the two together is
    // checked below.
    const std::int64_t coins = Velmoran::Core::Store->GetCurrencyCount("Coins");
    const std::int64_t parts = Velmoran::Core::Store->GetCurrencyCount("WheelUpgrades_Grip");
    scrap->OnClick();
    // The click only opens the question. The window has to be visible before the answer is given,
    // and until then the wheel is still there.
    ASSERT_TRUE(RunUntil([&] { return ui->GetWindow("ScrapItemConfirm")->IsVisible(); }, 3));
    ItemScrapButton::AnswerOK();
    // The item goes a few frames after its cell, once the refund shows.
    EXPECT_TRUE(RunUntil([&] { return !RandomizedItemDataBase::GetItem(good, false); }, 3));
    // Of three wheels the tier-3 one and the starter ones remain.
    EXPECT_EQ(row->ItemIDs().size(), 2u);
    EXPECT_EQ(row->ItemCount(), 2);
    EXPECT_FALSE(row->GetItemObject(good));
    ASSERT_TRUE(scrap->effect);
    EXPECT_TRUE(scrap->isVisible);
    EXPECT_TRUE(scrap->effect->Object().ActiveInHierarchy()) << "the refund stays in sight without the button";
    // The scrapped wheel was the one on preview, so the car has to fall back to the wheels it
    // wears, and the row has to move to their cell.
    EXPECT_EQ(Shown().GetPreviewWheelsID(), starter);
    ASSERT_TRUE(row->CurrentElement());
    EXPECT_EQ(&row->CurrentElement()->Object(), row->GetItemObject(starter));
    // Adds the growth of both currencies, so a refund in either will do: 0 coins and 2 parts give
    // 2, which passes.
    EXPECT_GT(Velmoran::Core::Store->GetCurrencyCount("Coins") - coins +
                  Velmoran::Core::Store->GetCurrencyCount("WheelUpgrades_Grip") - parts,
              0)
        << "a tier-1 wheel pays a refund";
}

TEST_F(WheelRowsTest, BackToTheCarsTheCarButtonPlaysTheEffectsOfTheViewLeftAndTheViewShown) {
    ASSERT_TRUE(screen->carButtonCollider);
    using Velmoran::Effects::Effect;
    using Velmoran::Effects::EffectState;
    using View = CarUpgradeUI::View;
    // Filled in the order of the table below: 0 for the wheels, 1 for the cars, 2 for the hubs.
    std::vector<Effect*> played;
    PlayEffectsOnClick& effects =
        screen->carButtonCollider->Object().AddComponent<PlayEffectsOnClick>([&](PlayEffectsOnClick& added) {
            // Each entry pairs a view with a direction: true plays the effect backwards when that
            // view is left, false plays it forwards when that view is shown.
            for (const auto& [view, reverse] : {std::pair{View::WheelsView, true}, std::pair{View::CarView, false},
                                                std::pair{View::WheelHubsView, false}}) {
                Effect& effect = engine::SceneObject::Create("ViewEffect").AddComponent<Effect>();
                played.push_back(&effect);
                added.effects.push_back({engine::Ref<Effect>(&effect), reverse, view});
            }
        });
    // From the wheels back to the cars: the wheels' effect runs back, the cars' forward, the hubs' not at all.
    ASSERT_EQ(CarUpgradeUI::CurrentView(), View::WheelsView);
    screen->ShowVehiclesRect();
    EXPECT_EQ(CarUpgradeUI::CurrentView(), View::CarView);
    EXPECT_EQ(played[0]->State(), EffectState::Reverse);
    EXPECT_EQ(played[1]->State(), EffectState::Forward);
    EXPECT_EQ(played[2]->State(), EffectState::Idle);
    // Stopped so that the last check can tell a new start from the earlier one; without this the
    // cars' effect could still read Forward.
    for (Effect* effect : played)
        effect->Stop();
    // Once the car view is shown again over itself, nothing changed and nothing plays.
    screen->CarlView();
    effects.Invoke();
    EXPECT_EQ(played[1]->State(), EffectState::Idle);
}

/// The colours of the highlights of a row of modifier slots.
std::vector<engine::Color> Highlights(const EnchantmentManager& row) {
    // Empty slots and slots without a highlight image are left out, so the result can be shorter
    // than the row, or empty.
    std::vector<engine::Color> colours;
    for (const auto& slot : row.slots)
        if (slot && slot->highlightImage)
            colours.push_back(slot->highlightImage->GetColor());
    return colours;
}

TEST_F(WheelRowsTest, EachViewsModifierSlotsTakeTheColourOfTheirOwnRule) {
    const auto tyres = engine::Scenes::FindComponent<TireUpgradeUI>(engine::Inactive::Include);
    ASSERT_TRUE(tyres && tyres->enchantmentManager && screen->enchantmentManager);
    // The two views need separate managers, or the two colour rules below would be checked on one
    // and the same row.
    ASSERT_NE(tyres->enchantmentManager.Get(), screen->enchantmentManager.Get());
    // all_of is true for an empty list, so without this check the wheel slots' colour tests could
    // pass with nothing to compare.
    ASSERT_FALSE(Highlights(*tyres->enchantmentManager).empty());
    const auto all = [](const std::vector<engine::Color>& colours, const engine::Color& wanted) {
        return std::ranges::all_of(colours, [&](const engine::Color& colour) { return colour == wanted; });
    };
    // Wheels tried on but not worn: the wheel slots say so, while the car's slots keep the sequence's colour.
    ASSERT_NO_FATAL_FAILURE(Preview(good));
    EXPECT_TRUE(all(Highlights(*tyres->enchantmentManager), screen->garageSeletedColor));
    EXPECT_TRUE(all(Highlights(*screen->enchantmentManager), screen->CurrentSelectionColor()));
    // Previewing the worn wheels ends the difference between tried on and worn, and the colour has
    // to change back.
    ASSERT_NO_FATAL_FAILURE(Preview(Shown().GetWheelsID()));
    EXPECT_TRUE(all(Highlights(*tyres->enchantmentManager), screen->currentSelectedColor)) << "the worn wheels again";
}

TEST_F(WheelRowsTest, TheWheelsTabShowsTheTierOfTheWheelsFitted) {
    engine::Image& tier = engine::SceneObject::Create("Tier").AddComponent<engine::Image>();
    // The button gets an image made by the test, so the sprite it sets can be read directly.
    fit->tier = tier;
    const std::shared_ptr<engine::Sprite> bestMark = EnchantmentManager::GetTierICon(3);
    ASSERT_TRUE(bestMark);
    // If both tiers had the same sprite, the final check could not tell the fitted tier 3 from
    // tier 1.
    ASSERT_NE(bestMark, EnchantmentManager::GetTierICon(1));
    ASSERT_NO_FATAL_FAILURE(Preview(best));
    fit->SetWheels();
    RunFrames(1);
    EXPECT_EQ(tier.Sprite(), bestMark);
}

TEST_F(WheelRowsTest, TheUpgradePanelSelectsTheRouteThatThePlayerCanPay) {
    screen->ShowCarUpgrades();
    RunFrames(3);
    // Makes sure the coin route can be paid, as the panel is expected to select a route the player
    // can afford.
    Velmoran::Core::Store->AddCurrency("Coins", 1'000'000);
    CarStatUpgradePanel* health = nullptr;
    for (const auto& stat : engine::Scenes::FindComponents<CarStatUpgradePanel>())
        if (stat->type == CarUpgradeType::Health)
            health = stat.Get();
    ASSERT_TRUE(health);
    const engine::Ref<UpgradePanel> panel = UpgradePanel::Panel();
    ASSERT_TRUE(panel && panel->coinsCurrencyButton);
    const engine::Ref<engine::EventSystem> events = engine::EventSystem::Current();
    ASSERT_TRUE(events);
    // Starts with nothing selected, so a selected coin button at the end was chosen after this
    // point.
    events->SetSelected({});
    health->ShowUpgradeOptions();
    ASSERT_TRUE(panel->coinsCurrencyButton->IsInteractable()) << "a million coins buy the next stage";
    // The selection comes in a later frame than the opening, hence one check before and one after
    // the two frames.
    EXPECT_NE(events->CurrentSelected().Get(), &panel->coinsCurrencyButton->Object()) << "not in the same frame";
    RunFrames(2);
    EXPECT_EQ(events->CurrentSelected().Get(), &panel->coinsCurrencyButton->Object());
}

TEST_F(WheelRowsTest, TheHubCounterCountsBeforeTheHubViewWasEverShown) {
    RandomizedItemCounterLabel* hubs = nullptr;
    // The counter is taken from the screen's own list, which gives it even while its view is
    // inactive.
    for (const auto& counter : screen->randomizedItemCounterLabels)
        if (counter && counter->type == RandomizedItemTypes::WheelHub)
            hubs = counter.Get();
    ASSERT_TRUE(hubs);
    ASSERT_FALSE(hubs->Object().ActiveInHierarchy()) << "the hub view has not been opened";
    // Only the difference is checked, so the test does not depend on how many hubs a new player
    // has.
    const int before = hubs->Count();
    RandomizedItemDataBase::GenerateRandomItem(RandomizedItemTypes::WheelHub, 1, 1, 1, "",
                                               std::string(RandomizedItemDataBase::PlayerContainer));
    // The hub view is still closed and no frame has run, so Count() has to be right without the
    // label ever being shown.
    EXPECT_EQ(hubs->Count(), before + 1);
}

} // namespace
} // namespace holdvane
