/*
 * Plays through the garage's modifiers in the launched game: fitting one into a car slot,
 * scrapping one for a refund, the counter of owned items, and the views that show or compare
 * items. The fixture brings the game to the car view and finds the window and the scrap button
 * there. Tests grant items through the inventory, pick an entry, act on the window and answer the
 * popups by calling their handlers. Windows open and close over several frames, so most steps wait
 * for a window to be visible or hidden before the next one.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/graphic.h"
#include "engine/canvas/image.h"
#include "engine/canvas/layout.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/text_utils.h"
#include "garage/cars/car_gameplay_setup.h"
#include "garage/cars/car_settings_state.h"
#include "garage/scene/garage_manager.h"
#include "menus/main/menu_window.h"
#include "progression/items/destroy_item_buttons.h"
#include "progression/items/enchantment_manager.h"
#include "progression/items/enchantments_window.h"
#include "progression/items/modifiable_property_data.h"
#include "progression/items/player_gameplay_properties.h"
#include "progression/items/randomized_item_counter_label.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/randomized_item_ui.h"
#include "progression/items/upgrade_compare_views.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_crate_card_3d.h"
#include "progression/loot/loot_handler.h"
#include "progression/loot/timed_booster.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace holdvane {
namespace {

// A short way to the core's store, so that the balance checks stay readable.
inline auto& Store() {
    return Velmoran::Core::Store;
}

/// The shipped game in its garage, whose car view holds the car's modifier row, the modifiers window behind it and
/// the count of modifier items.
class ModifiersTest : public LaunchedGameTest {
protected:
    // The steps depend on each other: the menu must be active before its window can settle, and
    // the garage is asked for after that. Waiting for the history and focus transitions keeps the
    // request from landing in the middle of another window change.
    void SetUp() override {
        LaunchedGameTest::SetUp();
        LaunchGame();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        ui = Velmoran::UI::UIService::Current();
        ASSERT_TRUE(ui);
        ASSERT_TRUE(RunUntil(
            [&] {
                Velmoran::UI::Window* main = ui->GetWindow("MainMenu");
                return main && main->IsVisible() && !ui->IsHistoryInTransition() && !ui->IsFocusInTransition();
            },
            5));
        // The car's modifier row stands in the garage's car view.
        Velmoran::UI::UICommands::ShowWindow("PlayGarage");
        ASSERT_TRUE(RunUntil(
            [&] {
                Velmoran::UI::Window* upgrades = ui->GetWindow("CarUpgrades");
                return upgrades && upgrades->IsVisible() && !ui->IsHistoryInTransition() && !ui->IsFocusInTransition();
            },
            5));
        window = EnchantmentsWindow::Instance();
        ASSERT_TRUE(window);
        ASSERT_TRUE(EnchantmentManager::Active()) << "the garage's car view shows the car's modifier row";
        // The button stands in a window that is not open yet, so inactive objects are searched as
        // well.
        scrap = engine::Scenes::FindComponent<DestroyModifierButton>(engine::Inactive::Include).Get();
        ASSERT_TRUE(scrap);
        ASSERT_TRUE(GarageManager::CurrentCar());
        // The skip toggle lasts for the run of the app; each test starts as a fresh one.
        DestroyModifierButton::confirmation = {};
    }

    /// A modifier item of the player, with its entry in the window.
    std::string Grant(int tier) {
        const auto item = RandomizedItemDataBaseUtility::GetRandomModifierItem(tier);
        // An EXPECT and not an ASSERT, since the fatal checks of GoogleTest work in void functions
        // alone. A failed grant gives an empty ID.
        EXPECT_TRUE(item);
        return item ? item->ItemUniqueID() : std::string();
    }
    // Gives null when the window has no entry for the ID, which the tests use to see that an entry
    // was removed.
    Enchantment* Entry(const std::string& id) {
        auto found = window->enchantmentsObjects.find(id);
        return found == window->enchantmentsObjects.end() ? nullptr : found->second.Get();
    }
    // Asks the inventory and not the window, so a stale entry cannot pass for an owned item.
    static bool Owned(const std::string& id) {
        const auto ids = EnchantmentManager::ModifiersUniqueIDs();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    /// Opens the window on the car's first slot and picks the entry of `id`.
    void OpenAndPick(const std::string& id) {
        // A fatal check in here leaves this helper alone, so the tests call it inside
        // ASSERT_NO_FATAL_FAILURE to stop with it. The window must be visible before an entry is
        // picked.
        EnchantmentManager::SetEnchantmentSlot(0);
        ASSERT_TRUE(RunUntil([&] { return window->IsVisible(); }, 3));
        Enchantment* entry = Entry(id);
        ASSERT_TRUE(entry) << id;
        entry->SetEnchantment();
        ASSERT_EQ(EnchantmentManager::SelectedEnchantment(), entry);
    }
    Velmoran::UI::Window& Popup(std::string_view key) {
        Velmoran::UI::Window* popup = ui->GetWindow(key);
        EXPECT_TRUE(popup) << key;
        return *popup;
    }
    /// The two currencies that a scrap may pay, and their yields.
    static std::map<std::string, std::int64_t> Balances() {
        return {{"Coins", Store()->GetCurrencyCount("Coins")},
                {"WheelUpgrades_Grip", Store()->GetCurrencyCount("WheelUpgrades_Grip")}};
    }
    /// What was paid since `before`, as yield units: one of the two currencies, by its yield.
    static std::vector<std::int64_t> PaidUnits(const std::map<std::string, std::int64_t>& before) {
        // The refund currency is drawn at random, so the tests compare units instead of amounts.
        // One unit is 100 coins or one grip point: 600 coins give {6, 0}, and 6 points give {0,
        // 6}.
        const auto after = Balances();
        return {(after.at("Coins") - before.at("Coins")) / 100,
                after.at("WheelUpgrades_Grip") - before.at("WheelUpgrades_Grip")};
    }

    Velmoran::UI::UIService* ui = nullptr;
    EnchantmentsWindow* window = nullptr;
    DestroyModifierButton* scrap = nullptr;
};

// Follows a modifier from the inventory into the car: picked, confirmed, removed from the
// inventory, and then found in the slot, in the car's stored item and in the record for the next
// match.
TEST_F(ModifiersTest, AModifierFittedAfterItsConfirmationIsUsedUpAndStaysInTheCarsSlot) {
    EnchantmentSlot& first = *EnchantmentManager::Active()->slots.at(0);
    ASSERT_TRUE(first.Active()) << "the car has a modifier slot";
    // The slot has to be empty at the start, or the plus sign and the hidden preview would not be
    // what is tested.
    ASSERT_FALSE(first.Modifier());
    const std::string id = Grant(2);
    EXPECT_TRUE(first.slotUpgradePlus->ActiveSelf()) << "an empty slot invites as soon as a modifier is owned";
    for (const auto& slot : EnchantmentManager::Active()->slots)
        EXPECT_TRUE(slot->Active() || !slot->slotUpgradePlus->ActiveSelf()) << "a collapsed slot shows no plus";
    // Taken before the fitting, because the item is gone from the inventory afterwards and the
    // checks still need its modifier.
    const auto mod = RandomizedItemDataBase::GetItem(id, false)->TryGetModInstance(0);
    ASSERT_TRUE(mod);

    ASSERT_NO_FATAL_FAILURE(OpenAndPick(id));
    EXPECT_FALSE(window->currentSelected->Object().ActiveSelf()) << "the preview of an empty slot is hidden";
    // This opens the question and changes nothing yet.
    window->UseSelected();
    ASSERT_TRUE(RunUntil([&] { return Popup("EnchantmentConfirm").IsVisible(); }, 3));
    EXPECT_TRUE(Owned(id)) << "nothing is used before the confirmation";
    // Acts as the popup's yes: it fits the modifier and closes the question, but not the window
    // behind it.
    window->ProceedAndHide();
    RunFrames(2);

    EXPECT_FALSE(Owned(id));
    EXPECT_FALSE(Entry(id));
    EXPECT_TRUE(window->IsVisible()) << "the window stays open";
    EXPECT_FALSE(EnchantmentManager::SelectedEnchantment());
    ASSERT_TRUE(first.Modifier());
    EXPECT_EQ(first.Modifier()->InstanceToString(), mod->InstanceToString());
    EXPECT_EQ(first.description->Shown(), mod->GetDisplayText());
    EXPECT_FALSE(first.slotUpgradePlus->ActiveSelf());
    // The car keeps its fitted modifiers in an item of its own, separate from the one that was
    // used up.
    const auto carMods = GarageManager::CurrentCar()->GetCarModsItem();
    ASSERT_TRUE(carMods);
    ASSERT_TRUE(carMods->TryGetModInstance(0));
    EXPECT_EQ(carMods->TryGetModInstance(0)->InstanceToString(), mod->InstanceToString());
    EXPECT_NE(RandomizedItemDataBase::GetItem(carMods->ItemUniqueID(), false), nullptr)
        << "the car's slots are stored with the inventory";
    // The next match builds the car from its record, which carries the modifier.
    const CarGameplaySetup record = GarageManager::CurrentCar()->GetCarGameplaySetup();
    EXPECT_EQ(record.Mods[0], (NetworkModifier{mod->ID, mod->Value, mod->Tier}));
}

TEST_F(ModifiersTest, ATapFillsTheLowestFreeSlotAndReplacesAFilledOneOnlyWithNoFreeSlotBelow) {
    // Three open slots, as a car with three modifier slots has.
    auto& row = EnchantmentManager::Active()->slots;
    // Opens the first three slots and leaves the fourth collapsed for the last check.
    for (int i = 0; i < 3; ++i)
        row[i]->PlayReverse(true);
    // One modifier serves as the filling for any slot, and the other is the one that gets picked.
    const auto a = RandomizedItemDataBase::GetItem(Grant(1), false)->TryGetModInstance(0);
    const std::string id = Grant(2);
    struct Case {
        std::vector<bool> filled;
        int tapped, selected;
        bool replaces;
    };
    // With all slots free a tap on 2 goes to 0. With slot 1 free between two filled ones it goes
    // to 1. A tap on the filled slot 0 replaces it, although 1 and 2 are free, because no free
    // slot lies below it. In a full row the tapped slot itself is replaced.
    for (const Case& c : std::vector<Case>{{{false, false, false}, 2, 0, false},
                                           {{true, false, true}, 2, 1, false},
                                           {{true, false, false}, 0, 0, true},
                                           {{true, true, true}, 1, 1, true}}) {
        // Sets all three slots anew for the case, so nothing is left over from the case before.
        for (int i = 0; i < 3; ++i)
            row[i]->AssignValue(c.filled[i] ? a : std::nullopt);
        EnchantmentManager::SetEnchantmentSlot(c.tapped);
        ASSERT_TRUE(RunUntil([&] { return window->IsVisible(); }, 3));
        EXPECT_EQ(EnchantmentManager::SelectedSlot(), row[c.selected].Get()) << "tapped " << c.tapped;
        EXPECT_EQ(EnchantmentManager::SelectedSlot()->Index, c.selected);
        Entry(id)->SetEnchantment();
        window->UseSelected();
        ASSERT_TRUE(RunUntil([&] { return Popup("EnchantmentConfirm").IsVisible(); }, 3));
        // The two labels exclude each other: one asks about replacing a modifier, the other about
        // filling an empty slot.
        EXPECT_EQ(window->popUpLabelOverrideEnchantment->Object().ActiveSelf(), c.replaces) << "tapped " << c.tapped;
        EXPECT_EQ(window->popUpLabelApplyEnchantment->Object().ActiveSelf(), !c.replaces);
        // Cancelling leaves the slots as the case set them, and the item stays owned for the next
        // case.
        window->CancelAndHide();
        ASSERT_TRUE(RunUntil([&] { return Popup("EnchantmentConfirm").IsHidden(); }, 3));
        EXPECT_FALSE(EnchantmentManager::SelectedEnchantment()) << "a cancel clears the pick";
        // The window is closed between the cases, so that the next tap has to open it and select
        // its slot again.
        window->Hide();
        ASSERT_TRUE(RunUntil([&] { return window->IsHidden(); }, 3));
    }
    // A collapsed slot opens nothing.
    EnchantmentManager::SetEnchantmentSlot(3);
    RunFrames(3);
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(ModifiersTest, TheWindowListsTheHighestTierFirstAndEqualTiersInTheOrderTheyCame) {
    // The tiers 3, 1, 3, 0 hold one pair of equals, the first and the third. They must stay in
    // that order, and so the list reads first, third, second, fourth.
    const std::vector<std::string> ids = {Grant(3), Grant(1), Grant(3), Grant(0)};
    EnchantmentManager::SetEnchantmentSlot(0);
    ASSERT_TRUE(RunUntil([&] { return window->IsVisible(); }, 3));
    std::vector<std::string> shown;
    // The list is reached through the parent of a known entry, whose children stand in the order
    // shown.
    const engine::Transform& list = *Entry(ids[0])->GetTransform().Parent();
    // Children without an entry component, and hidden entries, are left out of the comparison.
    for (int i = 0; i < list.ChildCount(); ++i)
        if (const auto entry = list.Child(i).Object().GetComponent<Enchantment>())
            if (entry->Object().ActiveSelf())
                shown.push_back(entry->ID);
    EXPECT_EQ(shown, (std::vector<std::string>{ids[0], ids[2], ids[1], ids[3]}));
}

// A back must close the top question and stop there. Both questions are tried, the scrap and the
// fitting, and after each one the window is still open and the item still owned.
TEST_F(ModifiersTest, TheBackKeyInTheGarageClosesTheOpenQuestionAndKeepsTheWindow) {
    const std::string id = Grant(1);
    ASSERT_NO_FATAL_FAILURE(OpenAndPick(id));
    scrap->OnClick();
    ASSERT_TRUE(RunUntil([&] { return Popup("ScrapModifierConfirm").IsVisible(); }, 3));
    Velmoran::UI::UICommands::Back();
    ASSERT_TRUE(RunUntil([&] { return Popup("ScrapModifierConfirm").IsHidden(); }, 3));
    RunFrames(3);
    EXPECT_TRUE(Owned(id)) << "a back is a cancel";
    EXPECT_TRUE(window->IsVisible());

    // The cancel has cleared the pick, so the entry is picked again before the second question.
    Entry(id)->SetEnchantment();
    window->UseSelected();
    ASSERT_TRUE(RunUntil([&] { return Popup("EnchantmentConfirm").IsVisible(); }, 3));
    Velmoran::UI::UICommands::Back();
    ASSERT_TRUE(RunUntil([&] { return Popup("EnchantmentConfirm").IsHidden(); }, 3));
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(Owned(id));
}

TEST_F(ModifiersTest, AModifierWonWhileTheWindowIsClosedWaitsHiddenAndIsMarkedNewUntilTheWindowHasShownIt) {
    // Opens and closes the window once before the grant, so that the item arrives in a window that
    // has already been used.
    EnchantmentManager::SetEnchantmentSlot(0);
    ASSERT_TRUE(RunUntil([&] { return window->IsVisible(); }, 3));
    window->Hide();
    ASSERT_TRUE(RunUntil([&] { return window->IsHidden(); }, 3));
    const std::string id = Grant(2);
    // The same entry object is watched through the whole test: hidden at first, then shown with
    // its mark, then without it.
    Enchantment* entry = Entry(id);
    ASSERT_TRUE(entry) << "the entry is made at once";
    EXPECT_FALSE(entry->Object().ActiveSelf());
    ASSERT_TRUE(RandomizedItemDataBase::GetItem(id, false)->IsNew());
    ASSERT_NO_FATAL_FAILURE(OpenAndPick(id));
    EXPECT_TRUE(entry->Object().ActiveSelf());
    EXPECT_TRUE(entry->newIcon->Object().ActiveSelf());
    // The mark goes away with the closing and not with the opening, so the player has had the time
    // to see it.
    window->Hide();
    ASSERT_TRUE(RunUntil([&] { return window->IsHidden(); }, 3));
    EXPECT_FALSE(EnchantmentManager::SelectedEnchantment());
    EXPECT_FALSE(entry->newIcon->Object().ActiveSelf());
    EXPECT_FALSE(RandomizedItemDataBase::GetItem(id, false)->IsNew()) << "stored as seen";
    EXPECT_FALSE(EnchantmentManager::Active()->slots[0]->highlightImage->Object().ActiveSelf());
}

// Calls the refund directly with a tier, so no item is picked or lost and the payment can be
// checked alone.
TEST_F(ModifiersTest, AScrapPaysByTierAndShowsEachRefundInTurn) {
    EnchantmentManager::SetEnchantmentSlot(0);
    ASSERT_TRUE(RunUntil([&] { return window->IsVisible(); }, 3));
    // Yield × tier × (tier + 1) of one of the refund currencies.
    int last = 0;
    // Tier 0 gives 0 × 1 = 0 units, tier 2 gives 2 × 3 = 6, and tier 3 gives 3 × 4 = 12.
    for (const auto& [tier, units] : std::vector<std::pair<int, std::int64_t>>{{0, 0}, {2, 6}, {3, 12}}) {
        const auto before = Balances();
        last = scrap->CollectRefund(tier);
        const auto paid = PaidUnits(before);
        // Either currency is right, but the whole refund must come in one of them.
        EXPECT_TRUE(paid == (std::vector<std::int64_t>{units, 0}) || paid == (std::vector<std::int64_t>{0, units}))
            << "tier " << tier << ": " << paid[0] << " / " << paid[1];
    }
    // The three refunds came at once: the first shows, the rest wait for the panel in turn.
    EXPECT_TRUE(scrap->isVisible);
    // The refund of nothing at tier 0 takes its turn too, which makes one on show and two waiting.
    EXPECT_EQ(scrap->showQueue.size(), 2u);
    ASSERT_TRUE(RunUntil([&] { return scrap->showQueue.empty(); }, 10));
    EXPECT_EQ(scrap->currenctyLabel->Shown(), Velmoran::TextUtils::NumberFormat(last)) << "the last refund shows last";
    // The panel closes by itself once the queue is empty.
    ASSERT_TRUE(RunUntil([&] { return !scrap->isVisible; }, 10));
}

// The store doubles what it adds while a booster runs. The panel must show that doubled amount
// without the refund being doubled a second time.
TEST_F(ModifiersTest, WhileTheBoostersRunARefundIsDoubledOnceAndThePanelShowsWhatArrives) {
    EnchantmentManager::SetEnchantmentSlot(0);
    ASSERT_TRUE(RunUntil([&] { return window->IsVisible(); }, 3));
    // The drawn currency is not known beforehand, so the boosters for coins and for upgrade points
    // are both started.
    for (const auto& booster : {LootHandler::Instance->CoinBooster(), LootHandler::Instance->UpgradeBooster()})
        booster->BoosterTimeAquired(1.0);
    ASSERT_TRUE(RunUntil(
        [] {
            return LootHandler::Instance->CoinBooster()->IsActive() &&
                   LootHandler::Instance->UpgradeBooster()->IsActive();
        },
        5));
    // Read after the boosters are active, so the difference is the boosted refund alone.
    const auto before = Balances();
    const int shown = scrap->CollectRefund(2);
    const auto paid = PaidUnits(before);
    // Twice yield × 2 × 3, whichever currency was drawn.
    EXPECT_TRUE(paid == (std::vector<std::int64_t>{12, 0}) || paid == (std::vector<std::int64_t>{0, 12}))
        << paid[0] << " / " << paid[1];
    // The returned amount is what arrived: 1200 coins for twelve units, or 12 grip points.
    EXPECT_EQ(shown, paid[0] ? paid[0] * 100 : paid[1]);
    EXPECT_EQ(scrap->currenctyLabel->Shown(), Velmoran::TextUtils::NumberFormat(shown));
}

// Scraps the same item twice, first with a cancel and then with an OK, so the second half also
// shows that a cancel leaves the scrap usable.
TEST_F(ModifiersTest, AScrapAsksFirstAndACancelKeepsTheItemAndClearsThePick) {
    const std::string id = Grant(2);
    ASSERT_NO_FATAL_FAILURE(OpenAndPick(id));
    EXPECT_TRUE(scrap->scrapButton->Interactable());
    scrap->OnClick();
    ASSERT_TRUE(RunUntil([&] { return Popup("ScrapModifierConfirm").IsVisible(); }, 3));
    // The answers are static calls, as the popup's buttons know no particular scrap button.
    ItemScrapButton::AnswerCancel();
    RunFrames(3);
    EXPECT_TRUE(Owned(id));
    EXPECT_FALSE(EnchantmentManager::SelectedEnchantment());
    EXPECT_FALSE(scrap->scrapButton->Interactable()) << "nothing picked, nothing to scrap";
    EXPECT_TRUE(window->IsVisible());

    // A new pick is needed, since the cancel cleared the first one and disabled the button.
    Entry(id)->SetEnchantment();
    const auto before = Balances();
    scrap->OnClick();
    ASSERT_TRUE(RunUntil([&] { return Popup("ScrapModifierConfirm").IsVisible(); }, 3));
    ItemScrapButton::AnswerOK();
    RunFrames(3);
    EXPECT_FALSE(Owned(id));
    EXPECT_FALSE(Entry(id));
    // Tier 2 pays 2 × 3 = 6 units.
    const auto paid = PaidUnits(before);
    EXPECT_TRUE(paid == (std::vector<std::int64_t>{6, 0}) || paid == (std::vector<std::int64_t>{0, 6}));
}

// Guards against a scrap that is still waiting after its popup has gone: a late OK could then take
// whatever item is picked at that moment.
TEST_F(ModifiersTest, APopupClosedWithoutAnAnswerCountsAsCancelSoALaterAnswerScrapsNothing) {
    const std::string kept = Grant(1);
    ASSERT_NO_FATAL_FAILURE(OpenAndPick(kept));
    scrap->OnClick();
    ASSERT_TRUE(RunUntil([&] { return Popup("ScrapModifierConfirm").IsVisible(); }, 3));
    // Closed by another way than its two answers, as the back key does.
    ui->HideWindow("ScrapModifierConfirm");
    ASSERT_TRUE(RunUntil([&] { return Popup("ScrapModifierConfirm").IsHidden(); }, 3));
    RunFrames(3);
    // An answer that comes after that, a tap on the fading OK, finds no scrap waiting for it.
    Entry(kept)->SetEnchantment();
    // The entry is picked again first, so a scrap that was still waiting would have an item to
    // take and the check would notice it.
    const auto unpaid = Balances();
    ItemScrapButton::AnswerOK();
    RunFrames(3);
    EXPECT_TRUE(Owned(kept));
    EXPECT_EQ(Balances(), unpaid);

    // A second scrap asks again; its one OK scraps the picked item once, and pays once.
    const std::string scrapped = Grant(2);
    // Another item of another tier, so the payment tells which of the two was scrapped: tier 2
    // pays 6 units, tier 1 would pay 2.
    Entry(scrapped)->SetEnchantment();
    const auto before = Balances();
    scrap->OnClick();
    ASSERT_TRUE(RunUntil([&] { return Popup("ScrapModifierConfirm").IsVisible(); }, 3));
    ItemScrapButton::AnswerOK();
    RunFrames(3);
    EXPECT_FALSE(Owned(scrapped));
    // A leftover request would have been answered by the same OK and would have cost the first
    // item.
    EXPECT_TRUE(Owned(kept)) << "the first, unanswered scrap ended with its popup";
    const auto paid = PaidUnits(before);
    EXPECT_TRUE(paid == (std::vector<std::int64_t>{6, 0}) || paid == (std::vector<std::int64_t>{0, 6}))
        << paid[0] << " / " << paid[1];
}

// The choice to skip holds from the next scrap on. The popup in which it is made still waits for
// its own OK.
TEST_F(ModifiersTest, WithTheQuestionSkippedAScrapHappensAtTheFirstTap) {
    const std::string first = Grant(1);
    ASSERT_NO_FATAL_FAILURE(OpenAndPick(first));
    scrap->OnClick();
    ASSERT_TRUE(RunUntil([&] { return Popup("ScrapModifierConfirm").IsVisible(); }, 3));
    ItemScrapButton::AnswerDontShowAgain();
    EXPECT_TRUE(scrap->okSprite->Object().ActiveSelf()) << "the box shows its tick";
    ItemScrapButton::AnswerOK();
    RunFrames(3);
    EXPECT_FALSE(Owned(first));

    const std::string second = Grant(1);
    Entry(second)->SetEnchantment();
    scrap->OnClick();
    // Two frames are enough here, as there is no popup to wait for.
    RunFrames(2);
    EXPECT_FALSE(Owned(second));
    EXPECT_FALSE(Popup("ScrapModifierConfirm").IsVisible());
}

TEST_F(ModifiersTest, WithoutRefundEntriesTheScrapGoesOnAndPaysNothing) {
    // The refund is drawn from this crate's entries. The lookup hands the configuration out as
    // const, so the cast is needed to empty the list in place for this test.
    auto* refunds = const_cast<LootCrateConfig*>(LootHandler::GetLootCrateConfig("ItemScrapReward"));
    ASSERT_TRUE(refunds);
    refunds->items.clear();
    const std::string id = Grant(3);
    ASSERT_NO_FATAL_FAILURE(OpenAndPick(id));
    // The balances before and after must be equal, even though a tier 3 scrap would otherwise pay
    // 12 units.
    const auto before = Balances();
    scrap->OnClick();
    ASSERT_TRUE(RunUntil([&] { return Popup("ScrapModifierConfirm").IsVisible(); }, 3));
    ItemScrapButton::AnswerOK();
    RunFrames(3);
    EXPECT_FALSE(Owned(id));
    EXPECT_EQ(Balances(), before);
    EXPECT_FALSE(scrap->isVisible) << "no refund panel for nothing";
    log.Take(engine::LogLevel::Error);
}

// Takes the counter from 5 to 6 to 8 and back to 7 items. On the way it checks the colours, the
// running-out warning, the switch that silences it, and the warning for a full inventory.
TEST_F(ModifiersTest, TheCounterColoursTheCountAsTheLimitNearsAndWarnsOnEntering) {
    auto* counter = engine::Scenes::FindComponent<RandomizedItemCounterLabel>(engine::Inactive::Include).Get();
    ASSERT_TRUE(counter);
    ASSERT_EQ(counter->type, RandomizedItemTypes::Modifier);
    // A low limit keeps the number of grants small.
    counter->max = 8;
    const engine::Color white{1, 1, 1, 1};
    // 5 / 8 is below the near-limit share, 6 / 8 is at it, 8 is the limit.
    for (const auto& [owned, colour] :
         std::vector<std::pair<int, engine::Color>>{{5, white}, {6, counter->nearMaxColor}, {8, counter->maxColor}}) {
        // Grants one item at a time and tells the counter about each, so the near limit is reached
        // by a step and not by a jump.
        while (counter->Count() < owned) {
            Grant(0);
            counter->CheckItemsCountOnEnter();
        }
        EXPECT_EQ(counter->label->Shown(), std::to_string(owned) + "/8");
        EXPECT_EQ(counter->label->GetColor(), colour) << owned;
        // Stops at 6 to look at the running-out warning first. The colour at 8 is checked further
        // down, after two more grants.
        if (owned == 6)
            break;
    }
    // While another counter's warning is up, this one waits its turn.
    RandomizedItemCounterLabel::maxReachedPopupShown = true;
    // The flag is shared by the counters, and while it is set a whole second passes without a
    // popup.
    RunSeconds(1);
    EXPECT_FALSE(Popup("ItemsRunningOut").IsVisible());
    RandomizedItemCounterLabel::maxReachedPopupShown = false;
    ASSERT_TRUE(RunUntil([&] { return Popup("ItemsRunningOut").IsVisible(); }, 3));
    // The message names the present count, here 6.
    EXPECT_NE(counter->runningOutOfSlotsLabel->Shown().find('6'), std::string::npos);
    // Switched off for modifiers, the running-out warning stays away; the full one comes all the same.
    RandomizedItemCounterLabel::SetRadial();
    counter->HideRuningOutOfSlotsHUD();
    ASSERT_TRUE(RunUntil([&] { return Popup("ItemsRunningOut").IsHidden(); }, 3));
    // The count is still 6, so without the switch this check would bring the warning up again.
    counter->CheckItemsCountOnEnter();
    RunFrames(5);
    EXPECT_FALSE(Popup("ItemsRunningOut").IsVisible());
    // The choice is stored by item type, so other counters keep their warnings.
    EXPECT_TRUE(RandomizedItemCounterLabel::DontShowAgain()->Value().at(RandomizedItemTypes::Modifier));
    // Two more make 8 of 8, which calls for the other popup.
    Grant(0);
    Grant(0);
    counter->CheckItemsCountOnEnter();
    EXPECT_EQ(counter->label->GetColor(), counter->maxColor);
    ASSERT_TRUE(RunUntil([&] { return Popup("ItemsFull").IsVisible(); }, 3));

    // Using one up lowers the count at once, without a warning.
    counter->HidePopupMax();
    ASSERT_TRUE(RunUntil([&] { return Popup("ItemsFull").IsHidden(); }, 3));
    // Destroys an item without an entering check after it, which shows that the label follows the
    // inventory by itself.
    RandomizedItemDataBase::DestroyItem(EnchantmentManager::ModifiersUniqueIDs().front());
    EXPECT_EQ(counter->label->Shown(), "7/8");
    RunFrames(3);
    EXPECT_FALSE(Popup("ItemsFull").IsVisible());
}

TEST_F(ModifiersTest, AnItemPanelShowsTitleStatBarsAndEntriesAndReusesItsRowsForTheNextItem) {
    // One text serves for the three kinds of row. The first placeholder takes the row's component,
    // the second its additional fields.
    const std::string row = R"({"components": {"RectTransform": {}, "%s": {"description": "@Text:Velmoran.UI.Label"%s}},
        "children": [{"name": "Text", "components": {"RectTransform": {}, "Velmoran.UI.Label": {}}},
                     {"name": "Now", "components": {"RectTransform": {}, "Image": {}}},
                     {"name": "Max", "components": {"RectTransform": {}, "Image": {}}}]})";
    const auto write = [&](const char* name, const char* component, const char* extra) {
        std::string text = row;
        // The search runs from the start each time, so the component must be filled in first; the
        // next search then finds the second placeholder.
        text.replace(text.find("%s"), 2, component);
        text.replace(text.find("%s"), 2, extra);
        WriteContent(std::string("Test/") + name + ".template", text);
    };
    write("TitleRow", "RandomizedItemTitleUI", R"(, "icon": "@Now:Image")");
    write("BarRow", "RandomizedItemBarUI", R"(, "slider": "@Now:Image", "sliderMax": "@Max:Image")");
    write("SlotRow", "RandomizedItemSlotUI", R"(, "icon": "@Now:Image")");
    WriteContent("Test/ItemPanel.template", R"({"components": {"RectTransform": {},
        "RandomizedItemUI": {"layoutGroup": "@Rows", "titleTemplate": "Test/TitleRow", "barTemplate": "Test/BarRow",
                             "slotTemplate": "Test/SlotRow"}},
        "children": [{"name": "Rows", "components": {"RectTransform": {}}}]})");
    // The panel is made after its row templates have been written, since it refers to them by
    // path.
    engine::SceneObject& object = engine::Instantiate(engine::Resources::RequireTemplate("Test/ItemPanel"));
    RandomizedItemUI& panel = *object.GetComponent<RandomizedItemUI>();
    const engine::Transform& rows = *object.GetTransform().Find("Rows");
    // Reads the text of the active rows in their order. Rows kept for reuse are inactive and must
    // not count.
    const auto shown = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < rows.ChildCount(); ++i)
            if (rows.Child(i).Object().ActiveSelf())
                texts.push_back(rows.Child(i).Find("Text")->Object().GetComponent<Velmoran::UI::Label>()->Shown());
        return texts;
    };
    const auto mod = RandomizedItemDataBase::GetItem(Grant(2), false)->TryGetModInstance(0);
    // One modifier and one empty entry, so that both forms of a slot row appear.
    const std::vector<std::optional<ModifiablePropertyInstance>> entries = {mod, std::nullopt};
    const auto wheels = RandomizedItemDataBase::GenerateRandomItem(RandomizedItemTypes::Wheel, 1, entries, "", "");
    ASSERT_TRUE(wheels);
    panel.DisplayItem(wheels);
    // The order is title, the three stat bars, the filled slot and the empty one.
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"Wheel", "Grip", "Heal", "Jump", mod->GetDisplayText(), "Empty Slot"}));

    const std::vector<std::optional<ModifiablePropertyInstance>> one = {mod};
    const auto hubs = RandomizedItemDataBase::GenerateRandomItem(RandomizedItemTypes::WheelHub, 1, one, "", "");
    ASSERT_TRUE(hubs);
    panel.DisplayItem(hubs);
    EXPECT_EQ(shown(), (std::vector<std::string>{"WheelHub", mod->GetDisplayText()})) << "a hub has no stat bars";
    EXPECT_EQ(panel.InstanceCount(panel.titleTemplate), 1u);
    // The hub needs a single slot row, so one of the two made for the wheels stays hidden, and
    // none is added.
    EXPECT_EQ(panel.InstanceCount(panel.slotTemplate), 2u) << "the rows of the first item are reused";
}

// The card's name label carries the effect of the modifier instead of a name, and the tier mark
// must be the sprite that the manager gives for the item's tier.
TEST_F(ModifiersTest, AModifiersCrateCardShowsItsTierMarkAndSaysWhatItDoes) {
    const auto item = RandomizedItemDataBase::GetItem(Grant(3), false);
    const auto card = LootCrateCard3D::PrepareCard("RandomizedItem", 1, "", nullptr,
                                                   LootCrateCard3D::CardType::Card_Randomized_Mod, item, nullptr);
    ASSERT_TRUE(card);
    std::string shown = card->displayNameLabel->Shown();
    std::replace(shown.begin(), shown.end(), '\n', ' '); // the card wraps a long effect
    EXPECT_EQ(shown, item->TryGetModInstance(0)->GetDisplayText());
    ASSERT_TRUE(card->tier);
    EXPECT_TRUE(card->tier->Object().ActiveSelf());
    EXPECT_EQ(card->tier->Sprite(), EnchantmentManager::GetTierICon(3));
}

TEST_F(ModifiersTest, EveryShippedModifierKindShowsTheIconItsSpriteReferenceNames) {
    const auto config = ModifiersDataConfig::Current();
    ASSERT_FALSE(config->modifiers.empty());
    // Goes over the shipped configuration, so a kind added with a wrong sprite reference is found
    // here and named by its ID.
    for (const auto& kind : config->modifiers) {
        ASSERT_TRUE(kind);
        const auto icon = kind->GetSprite();
        ASSERT_TRUE(icon) << kind->ID();
        EXPECT_EQ(icon, SpriteHandler::GetSprite(kind->spriteRef.atlasID, kind->spriteRef.spriteID)) << kind->ID();
        // A modifier item's view shows its kind's icon.
        EXPECT_EQ(ModifierItemData(kind->GetInstance(0)).GetSprite(), icon) << kind->ID();
    }
    // A kind with only the authoring tools' icon name shows none.
    ModifiablePropertyData unnamed;
    unnamed.iconID = "mod_DD";
    EXPECT_FALSE(unnamed.GetSprite());
}

/// A compare row of four slots, as the compare views hold.
class CompareRowTest : public ModifiersTest {
protected:
    void MakeRow() {
        // Uses the slot template of the garage, so that heights and labels behave as they do in
        // the game.
        for (int i = 0; i < 4; ++i) {
            engine::SceneObject& slot =
                engine::Instantiate(engine::Resources::RequireTemplate("UI/Garage/ModifierSlot"));
            row.slots.emplace_back(slot.GetComponent<EnchantmentSlot>());
            ASSERT_TRUE(row.slots.back());
        }
        // Lets the new slots run for a frame before a test assigns values to them.
        RunFrames(1);
    }
    // A slot opens and collapses by its minimum height, so this tells the two states apart.
    static float Height(const EnchantmentSlot& slot) { return slot.layoutElement->minHeight; }

    SlotCompareManagemnt row;
};

// The row does not copy the item's layout. It moves the modifiers together at the front and shows
// as many open slots as the item has entries.
TEST_F(CompareRowTest, ModifiersFillTheFirstSlotsTheEmptySlotsFollowAndTheRestCollapse) {
    ASSERT_NO_FATAL_FAILURE(MakeRow());
    const auto a = RandomizedItemDataBase::GetItem(Grant(1), false)->TryGetModInstance(0);
    const auto b = RandomizedItemDataBase::GetItem(Grant(2), false)->TryGetModInstance(0);
    // The empty entry stands between the two modifiers, so b must move from position 1 + 1 of the
    // item to slot 1 of the row.
    const std::vector<std::optional<ModifiablePropertyInstance>> entries = {a, std::nullopt, b};
    const auto hubs = RandomizedItemDataBase::GenerateRandomItem(RandomizedItemTypes::WheelHub, 1, entries, "", "");
    ASSERT_TRUE(hubs);
    row.LoopSlots(hubs.get());
    EXPECT_EQ(row.slots[0]->Modifier()->InstanceToString(), a->InstanceToString());
    EXPECT_EQ(row.slots[1]->Modifier()->InstanceToString(), b->InstanceToString());
    EXPECT_FALSE(row.slots[2]->Modifier());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Height(*row.slots[i]), row.slots[i]->startY) << "slot " << i << " is open";
    // Three entries open three slots; the fourth has no entry and collapses.
    EXPECT_EQ(Height(*row.slots[3]), EnchantmentSlot::ClosedHeight);

    // Without a worn item every slot shows empty, none keeps what it showed.
    row.LoopSlots(nullptr);
    for (const auto& slot : row.slots) {
        EXPECT_FALSE(slot->Modifier());
        EXPECT_EQ(slot->description->Shown(), "");
    }
}

// Both compare views must cope with IDs that lead to no item. The slots and bars are given
// contents beforehand, so that a view that does nothing would fail the checks.
TEST_F(CompareRowTest, WithoutWornWheelsOrHubsTheCompareViewsShowEmptySlotsAndBars) {
    // The car's wheels and hubs name items that the inventory does not hold.
    const CarSettingsState& car = *GarageManager::CurrentCar();
    // Destroying the items leaves the car's own IDs in place, which gives the state that the test
    // needs.
    RandomizedItemDataBase::DestroyItem(car.GetWheelHubsID());
    RandomizedItemDataBase::DestroyItem(car.GetWheelsID());
    ASSERT_FALSE(RandomizedItemDataBase::GetItem(car.GetWheelHubsID(), false));
    ASSERT_FALSE(RandomizedItemDataBase::GetItem(car.GetWheelsID(), false));
    ASSERT_NO_FATAL_FAILURE(MakeRow());
    const auto a = RandomizedItemDataBase::GetItem(Grant(1), false)->TryGetModInstance(0);
    for (const auto& slot : row.slots)
        slot->AssignValue(a);

    engine::SceneObject& hubsObject = engine::SceneObject::Create("HubsCompare");
    auto& hubs = hubsObject.AddComponent<RandomizedItemCompare>();
    // The view gets a copy of the row, but the copy refers to the same slot objects, so the test
    // can watch them through its own row.
    hubs.slotComparer = row;
    hubs.Show();
    for (const auto& slot : row.slots)
        EXPECT_FALSE(slot->Modifier());

    engine::SceneObject& wheelsObject = engine::SceneObject::Create("WheelsCompare");
    auto& wheels = wheelsObject.AddComponent<WheelsUpgradeCompare>();
    std::vector<engine::Ref<engine::Image>> bars;
    // Nine bars in all, three for each of the three stats, each half full at first.
    for (ProgressCompareManagement* stat : {&wheels.grip, &wheels.heal, &wheels.jump})
        for (engine::Ref<engine::Image>* bar :
             {&stat->currentProgressBar, &stat->nextProgressBar, &stat->maxProgressBar}) {
            *bar = engine::SceneObject::Create("Bar").AddComponent<engine::Image>();
            (*bar)->SetFillAmount(0.5f);
            bars.push_back(*bar);
        }
    // The hubs view has emptied the slots, so they are filled again before the wheels view is
    // shown.
    for (const auto& slot : row.slots)
        slot->AssignValue(a);
    wheels.slotComparer = row;
    wheels.Show();
    for (const auto& bar : bars)
        EXPECT_EQ(bar->FillAmount(), 0.f);
    for (const auto& slot : row.slots)
        EXPECT_FALSE(slot->Modifier());
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
