/*
 * Plays the crate flow in the launched game: a crate is awarded to a slot, its timer runs or is
 * paid off, and a click opens it on the stage that the crate window shows. The handler owns the
 * queue of slots, the stage's controller steps through the rewards, and cards then land on a grid.
 * The tests follow this by polling state frame by frame and compare currency balances before and
 * after. Statics such as the stage, the window, the cards and the time scale are shared, so tests
 * close or restore what they change.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/image.h"
#include "engine/canvas/layout.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/render/quality.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/text_utils.h"
#include "framework/effects/effect.h"
#include "garage/scene/garage_vehicle.h"
#include "garage/scene/garage_vehicles_list.h"
#include "level/props/voxel_collision_effect.h"
#include "presentation/cameras/camera_render_host.h"
#include "progression/items/enchantment_manager.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/live/features.h"
#include "progression/loot/car_chunk_handler.h"
#include "progression/loot/crate_opening_sequence.h"
#include "progression/loot/crate_windows.h"
#include "progression/loot/grid3d.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_crate_card.h"
#include "progression/loot/loot_crate_card_3d.h"
#include "progression/loot/loot_crate_controller.h"
#include "progression/loot/loot_crate_item.h"
#include "progression/loot/loot_crate_item_car_chunk.h"
#include "progression/loot/loot_crate_slots_ui.h"
#include "progression/loot/loot_crate_ui.h"
#include "progression/loot/loot_crate_visual.h"
#include "progression/loot/loot_crate_window.h"
#include "progression/loot/loot_handler.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "ui/input/entity_window.h"
#include "ui/input/player_controller.h"
#include "ui/service/ui_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

namespace holdvane {
namespace {

/// The shipped game at its menu, with its four crate slots.
class CrateWindowsTest : public LaunchedGameTest {
protected:
    void SetUp() override {
        LaunchedGameTest::SetUp();
        // A fatal assertion only leaves the function it is in. The wrapper makes a failed launch
        // end this SetUp too, before the pointers below are used.
        ASSERT_NO_FATAL_FAILURE(LaunchGameAfterTodaysReward());
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        ASSERT_TRUE(LootHandler::Instance);
        ui = Velmoran::UI::UIService::Current();
        ASSERT_TRUE(ui);
    }
    CrateOpeningSequence& Queue() { return *LootHandler::Instance->OpeningSequence(); }
    // This is the live list of the slots, not a copy. Tests erase from it to free a slot and must
    // then call OnCrateSlotsModified themselves.
    std::vector<std::string>& Crates() { return Queue().CratesInQueue; }
    bool Visible(std::string_view key) const { return ui->GetWindow(key) && ui->GetWindow(key)->IsVisible(); }
    // Not the opposite of Visible: both are false for a window that the service does not have.
    // Tests that close a window wait for this one, so the hide has really finished.
    bool Hidden(std::string_view key) const { return ui->GetWindow(key) && ui->GetWindow(key)->IsHidden(); }

    Velmoran::UI::UIService* ui = nullptr;
};

/// A crate made ready and opened from its slot, as the player does it.
class CrateOpeningTest : public CrateWindowsTest {
protected:
    using Amounts = std::map<std::string, std::int64_t>;

    /// The stage's crate, once the opening has started.
    std::shared_ptr<LootCrate> OpenReadyCrate() {
        // The first click on the slot starts the timer, the skip makes the crate ready, and the
        // second click opens it. The crate goes to the end of the queue, so with an older crate
        // waiting the clicks on slot 0 open that one.
        LootHandler::Instance->AwardCrate("NormalCrate");
        LootHandler::Instance->CrateSlotClicked(0);
        EXPECT_TRUE(RunUntil([&] { return Queue().State() == CrateOpeningStage::Timer; }, 3));
        // Calling the queue directly ends the wait without charging stars, so balances taken
        // before this helper stay comparable with those after it.
        Queue().PaidToSkipTimer();
        LootHandler::Instance->CrateSlotClicked(0);
        LootCrateUI* stage = LootCrateUI::Instance.Get();
        // Null tells the caller that nothing opened, so callers assert on the result before they
        // use the crate.
        if (!stage || !stage->Controller())
            return nullptr;
        return stage->Controller()->crate;
    }
    // Reads just the currencies named in the given map, so the two maps can be compared whole. A
    // currency missing there is not looked at.
    static Amounts Owned(const Amounts& of) {
        Amounts owned;
        for (const auto& [currency, amount] : of)
            owned[currency] = Velmoran::Core::Store->GetCurrencyCount(currency);
        return owned;
    }
    /// The currencies that the crate pays, and how much of each.
    static Amounts Paid(const LootCrate& crate) {
        // Several rewards of one currency are added up: 100 and 50 Coins give one entry of 150.
        // Rewards that are not currency are left out.
        Amounts paid;
        for (const auto& item : crate.items)
            if (const auto* currency = dynamic_cast<const LootCrateItemCurrency*>(item.get()))
                paid[currency->CurrencyID] += currency->CalculatedValue();
        return paid;
    }
    static Amounts Plus(Amounts base, const Amounts& paid) {
        // A currency that is missing in the base counts from 0. The base must therefore name each
        // currency that the crate can pay and the player may already own, or the expected balance
        // comes out too low.
        for (const auto& [currency, amount] : paid)
            base[currency] += amount;
        return base;
    }
};

TEST_F(CrateWindowsTest, TheStagesPostProcessingAndShadowsComeOnWithItsCamera) {
    ASSERT_TRUE(LootCrateUI::Instance);
    LootCrateUI& stage = *LootCrateUI::Instance;
    ASSERT_TRUE(stage.camera);
    engine::SceneObject& filming = stage.camera->Object();
    auto& volume = filming.AddComponent<engine::PostProcessVolume>();
    auto& shadows = filming.AddComponent<CameraShadowSettingsMod>();
    // An unusual distance, so that finding it in the quality settings later can only come from
    // this component.
    shadows.ShadowDistance = 37;
    // Current returns a reference that the camera changes, so a copy is kept here and written back
    // at the end.
    const engine::QualityLevel quality = engine::QualitySettings::Current();
    stage.volume = volume;
    // Switched off first, so that finding it on afterwards is the work of EnableCamera.
    volume.SetEnabled(false);

    LootCrateUI::EnableCamera();
    EXPECT_TRUE(volume.Enabled());
    EXPECT_FLOAT_EQ(engine::QualitySettings::Current().shadowDistance, 37);
    LootCrateUI::DisableCamera();
    EXPECT_FALSE(volume.Enabled());
    EXPECT_FALSE(stage.camera->Enabled());

    engine::QualitySettings::Current() = quality;
    // The stage lets go of the volume before it is destroyed, so later tests do not find a
    // reference to a dead component.
    stage.volume = {};
    engine::DestroyImmediately(volume);
    engine::DestroyImmediately(shadows);
}

TEST_F(CrateOpeningTest, AReadyCrateOpensInItsWindowAndEachRewardIsGrantedOnce) {
    Amounts before;
    // Taken before the crate opens, since the rewards may be credited as early as the opening
    // itself.
    for (const char* currency : {"Coins", "Stars", "CarUpgrades_Health", "CarUpgrades_Damage"})
        before[currency] = Velmoran::Core::Store->GetCurrencyCount(currency);
    const auto crate = OpenReadyCrate();
    ASSERT_TRUE(crate) << "the crate opens on the stage";
    ASSERT_FALSE(crate->items.empty());
    // The crate leaves the queue when it opens, not when its window closes.
    EXPECT_TRUE(Crates().empty());
    const Amounts paid = Paid(*crate);
    const Amounts expected = Plus(before, paid);
    ASSERT_TRUE(RunUntil([&] { return Visible("LootCrateWindow"); }, 3));
    EXPECT_TRUE(LootCrateUI::canvas) << "the stage films into the window's picture";

    bool finished = false;
    engine::Tracked listener;
    LootCrateUI::LootSequenceFinished.Add(&listener, [&] { finished = true; });
    ASSERT_TRUE(RunUntil([&] { return finished; }, 60));
    // The callback writes to a local variable, so it is removed as soon as the wait is over.
    LootCrateUI::LootSequenceFinished.RemoveAll(&listener);
    EXPECT_EQ(Owned(expected), expected);
    LootCrateUI& stage = *LootCrateUI::Instance;
    // Chunks of one car share a card; every other reward has its own on the grid.
    const auto chunks = std::count_if(crate->items.begin(), crate->items.end(), [](const auto& item) {
        return dynamic_cast<const LootCrateItemCarChunk*>(item.get()) != nullptr;
    });
    // Bounds, not an exact number, because the contents are random. With five rewards of which two
    // are chunks, three to five cards are right: four if both chunks belong to one car.
    EXPECT_GE(stage.grid->Count(), static_cast<int>(crate->items.size() - chunks));
    EXPECT_LE(stage.grid->Count(), static_cast<int>(crate->items.size()));
    EXPECT_TRUE(stage.grid->canDrag);
    // The top row, full or not, stands in the middle of the stage, where its camera looks.
    float top = -1e9f, sum = 0;
    int inTop = 0;
    for (const auto& [key, element] : stage.grid->Elements())
        top = std::max(top, element->LocalPosition().y);
    // Comparing floats exactly works here because the highest value was copied from one of these
    // same elements, and cards in a row share the same height.
    for (const auto& [key, element] : stage.grid->Elements())
        if (element->LocalPosition().y == top) {
            sum += element->LocalPosition().x;
            ++inTop;
        }
    ASSERT_GT(inTop, 0);
    // The average is the middle of the row however many cards it has: cards at -1, 0 and 1 give 0,
    // and so does a single card at 0.
    EXPECT_NEAR(sum / static_cast<float>(inTop), stage.camera->GetTransform().LocalPosition().x, 1e-3f)
        << inTop << " cards in the top row";
    for (const auto& item : crate->items)
        EXPECT_TRUE(item->WasRewardGranted());

    // From here on the balances must not move, although closing the window also ends the opening
    // and grants whatever is still open.
    ui->HideWindow("LootCrateWindow");
    ASSERT_TRUE(RunUntil([&] { return Hidden("LootCrateWindow"); }, 3));
    EXPECT_EQ(Owned(expected), expected) << "closing grants nothing twice";
    EXPECT_FALSE(stage.IsOpeningCrate());
    EXPECT_FALSE(LootCrateUI::canvas);
    EXPECT_TRUE(LootCrateCard3D::AllCards().empty());
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1);
    log.Take(engine::LogLevel::Error);
}

/// A crate of two chunks of one car not owned yet, opened on the stage.
class CarChunkCrateTest : public CrateOpeningTest {
protected:
    void SetUp() override {
        CrateOpeningTest::SetUp();
        ASSERT_FALSE(CarChunkHandler::ObtainableCars().empty());
        const std::string car = CarChunkHandler::ObtainableCars().front();
        vehicle = GarageVehiclesList::GetGarageVehicle(car);
        ASSERT_TRUE(vehicle);
        // The platform and the active state are remembered before the crate opens, because
        // ExpectParked compares the car with them afterwards.
        home = vehicle->GetTransform().Parent();
        wasActive = vehicle->Object().ActiveSelf();
        crate = LootHandler::GetLootCrate("NormalCrate", 1, 1);
        ASSERT_TRUE(crate);
        // The crate is a normal one with its random contents replaced, so the display has exactly
        // two chunks to show.
        crate->items.clear();
        for (int i = 0; i < 2; ++i) {
            auto chunk = std::make_shared<LootCrateItemCarChunk>();
            // Limited to one car, both chunks must pick it. That is what makes the second one meet
            // a car already on the stage.
            chunk->specificCars = {car};
            // Granted ahead of the display, since the chunk is chosen by the grant and the check
            // below needs it.
            chunk->GrantReward();
            ASSERT_TRUE(chunk->SelectedChunk());
            chunks.push_back(chunk);
            crate->items.push_back(chunk);
        }
        // Opens the crate directly, without a slot or a timer.
        ASSERT_TRUE(LootCrateWindow::TryOpen(crate));
    }
    /// The car drives on the stage: detached from its platform and shown larger.
    bool OnStage() const {
        // All the signs are needed together: a parked car has its platform as parent and a scale
        // of 1, and the reference is empty if the car has been destroyed.
        return vehicle && vehicle->Object().ActiveInHierarchy() && vehicle->GetTransform().LocalScale().x > 1.5f &&
               !vehicle->GetTransform().Parent();
    }
    void ExpectParked() {
        ASSERT_TRUE(vehicle);
        EXPECT_EQ(vehicle->GetTransform().Parent(), home) << "the car is back on its platform";
        EXPECT_FLOAT_EQ(vehicle->GetTransform().LocalScale().x, 1);
        EXPECT_EQ(vehicle->Object().ActiveSelf(), wasActive);
        for (const auto& chunk : chunks) {
            // A chunk lets go of the car when it is done with it. A reference left here would mean
            // that the car is still in use by the display.
            EXPECT_FALSE(chunk->CurrentVehicle());
            const auto piece = chunk->GetVisualInstance();
            ASSERT_TRUE(piece);
            EXPECT_EQ(piece->GetTransform().LocalPosition(), engine::Vector3(0)) << "in its place on the car";
        }
    }

    engine::Ref<GarageVehicle> vehicle;
    engine::Ref<engine::Transform> home;
    bool wasActive = false;
    std::shared_ptr<LootCrate> crate;
    std::vector<std::shared_ptr<LootCrateItemCarChunk>> chunks;
};

TEST_F(CarChunkCrateTest, ChunksOfOneCarBringTheCarOntoTheStageOnceAndParkItAfterwards) {
    int arrivals = 0;
    bool onStage = false, chunkShown = false, finished = false;
    engine::Tracked listener;
    LootCrateUI::LootSequenceFinished.Add(&listener, [&] { finished = true; });
    ASSERT_TRUE(RunUntil(
        [&] {
            const bool now = OnStage();
            // Counts only the frame on which the car appears, not the frames it stays. If it left
            // after the first chunk and came back for the second, the sum would be 2.
            arrivals += now && !onStage;
            onStage = now;
            // A piece counts as shown only while the car is on the stage too, so a piece that is
            // active on a parked car does not pass.
            for (const auto& chunk : chunks)
                if (const auto piece = chunk->GetVisualInstance(); piece && piece->ActiveInHierarchy() && now)
                    chunkShown = true;
            return finished;
        },
        60));
    LootCrateUI::LootSequenceFinished.RemoveAll(&listener);
    EXPECT_EQ(arrivals, 1) << "the second chunk of the car finds it still there";
    EXPECT_TRUE(chunkShown);
    ExpectParked();
    // The car's card shows the tier of the modifiers the car wears.
    const auto mods = chunks.front()->CarModsItem();
    ASSERT_TRUE(mods) << "every car wears its modifier slots";
    const auto cards = LootCrateCard3D::AllCards();
    // Looks the card up by the kind of its reward. The order of the cards is not relied upon, and
    // empty references are passed over.
    const auto card = std::find_if(cards.begin(), cards.end(), [](const auto& c) {
        return c && dynamic_cast<const LootCrateItemCarChunk*>(c->Item().get());
    });
    ASSERT_NE(card, cards.end());
    ASSERT_TRUE((*card)->tier);
    EXPECT_TRUE((*card)->tier->Object().ActiveSelf());
    EXPECT_EQ((*card)->tier->Sprite(), EnchantmentManager::GetTierICon(mods->Tier));
    ui->HideWindow("LootCrateWindow");
    ASSERT_TRUE(RunUntil([&] { return Hidden("LootCrateWindow"); }, 3));
    log.Take(engine::LogLevel::Error);
}

TEST_F(CarChunkCrateTest, AnOpeningCutShortWhileTheCarIsOnTheStageParksIt) {
    // Cut off at the very moment the car has left its platform, when the normal way back has not
    // run yet.
    ASSERT_TRUE(RunUntil([&] { return OnStage(); }, 30));
    LootCrateUI::Instance->FinishCurrentCrateOpeningSequence();
    RunFrames(2);
    ExpectParked();
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateOpeningTest, OpeningACrateLetsGoOfTheControlThatHadTheFocus) {
    const engine::Ref<engine::EventSystem> events = engine::EventSystem::Current();
    ASSERT_TRUE(events);
    LootHandler::Instance->AwardCrate("NormalCrate");
    LootHandler::Instance->CrateSlotClicked(0);
    ASSERT_TRUE(RunUntil([&] { return Queue().State() == CrateOpeningStage::Timer; }, 3));
    Queue().PaidToSkipTimer();
    // Stands for the slot button that the player touched last. Selecting it by hand gives the
    // click below something to let go of.
    engine::SceneObject& tapped = engine::SceneObject::Create("TappedSlot");
    events->SetSelected(&tapped);
    // Without this check the later one could pass merely because the selection had never been
    // taken.
    ASSERT_EQ(events->CurrentSelected(), &tapped);
    LootHandler::Instance->CrateSlotClicked(0);
    EXPECT_TRUE(Crates().empty()) << "the crate left its slot to open";
    EXPECT_NE(events->CurrentSelected(), &tapped);
    // Created by the test alone, so the test has to remove it from the menu's scene.
    engine::Destroy(engine::Ref<engine::SceneObject>(&tapped));
}

TEST_F(CrateOpeningTest, TheCardsFlyFromTheCrateToTheirCellsOneAfterAnotherInGridOrder) {
    ASSERT_TRUE(OpenReadyCrate());
    LootCrateUI& stage = *LootCrateUI::Instance;
    ASSERT_TRUE(stage.startCardAnimationPoint);
    // True while at least one card is in its end animation. Between two cards it may be false for
    // a moment, so it cannot prove the end by itself.
    const auto animating = [] {
        return std::ranges::any_of(LootCrateCard3D::AllCards(),
                                   [](const auto& card) { return card && card->IsAnimating(); });
    };
    ASSERT_TRUE(RunUntil(animating, 60)) << "the cards' end animation starts once every reward has shown";
    std::vector<engine::Ref<LootCrateCard3D>> cards;
    // The cards are collected in the order of the grid's keys. The rest of the test takes the
    // position in this list as the card's index.
    for (const auto& [key, element] : stage.grid->Elements())
        cards.push_back(element->GetComponent<LootCrateCard3D>());
    ASSERT_GE(cards.size(), 2u);
    const engine::Vector3 from = stage.startCardAnimationPoint->Position();
    {
        const LootCrateCard3D& first = *cards.front();
        // The card's own transform stands in its cell already, and only the anchor below it flies.
        // So the anchor's distance to the crate is compared with its distance to the cell.
        const engine::Vector3 body = first.anchor->Position();
        EXPECT_LT(engine::Distance(body, from), engine::Distance(body, first.GetTransform().Position()))
            << "the first card leaves from the crate, not from its cell";
        // The angle to the unturned rotation is 0 for a card that lies face up and 180 for one
        // that lies face down, so above 90 the back is showing.
        EXPECT_GT(engine::Angle(first.anchor->LocalRotation(), engine::Quaternion(1, 0, 0, 0)), 90.f)
            << "it flies face down";
        EXPECT_FALSE(cards.back()->IsAnimating()) << "the last card waits for its turn";
    }

    // Each card pulses once, with a note one step higher than the card before it.
    std::vector<bool> pulsed(cards.size(), false);
    std::vector<int> order;
    ASSERT_TRUE(RunUntil(
        [&] {
            // The first frame on which a card is larger than 1.05 marks its pulse. The flag keeps
            // the following frames of the same pulse from adding the card again.
            for (std::size_t k = 0; k < cards.size(); ++k)
                if (!pulsed[k] && cards[k]->anchor->LocalScale().x > 1.05f) {
                    pulsed[k] = true;
                    order.push_back(static_cast<int>(k));
                }
            // Both conditions are needed: no animation alone may be a gap between cards, and all
            // cards pulsed alone may leave the last one still shrinking.
            return !animating() && std::ranges::all_of(pulsed, [](bool p) { return p; });
        },
        20));
    std::vector<int> inGridOrder(cards.size());
    // Fills in 0, 1, 2 and so on, the order expected when the cards pulse strictly by their place
    // in the grid.
    std::iota(inGridOrder.begin(), inGridOrder.end(), 0);
    EXPECT_EQ(order, inGridOrder);
    for (std::size_t k = 0; k < cards.size(); ++k) {
        const LootCrateCard3D& card = *cards[k];
        EXPECT_EQ(card.CardIndex(), static_cast<int>(k));
        // The index starts at 0 and the sound names at 1, so card 0 asks for loot_showcard1.
        EXPECT_EQ(LootCrateCard3D::ResizeSoundID(card.CardIndex()), "loot_showcard" + std::to_string(k + 1));
        EXPECT_LT(engine::Distance(card.anchor->LocalPosition(), engine::Vector3(0)), 1e-4f) << "card " << k;
        EXPECT_LT(engine::Angle(card.anchor->LocalRotation(), engine::Quaternion(1, 0, 0, 0)), 1.f) << "card " << k;
        // Position, turn and size must all be back at rest, because the flight moves the anchor
        // away from its cell and leaves it under the card.
        EXPECT_NEAR(card.anchor->LocalScale().x, 1, 1e-3f) << "card " << k;
    }
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateOpeningTest, TheCrateSlidesInOpensItsLidForTheRewardsAndLeavesBeforeTheCardsLand) {
    const auto crate = OpenReadyCrate();
    ASSERT_TRUE(crate);
    ASSERT_TRUE(crate->crateVisual) << "the crate has its model";
    // The reference becomes empty when the model is destroyed. The test uses that further down to
    // see the crate go.
    const engine::Ref<LootCrateVisual> visual = crate->crateVisual->GetComponent<LootCrateVisual>();
    ASSERT_TRUE(visual && visual->crate && visual->crateTop);
    LootCrateUI& stage = *LootCrateUI::Instance;
    const engine::Vector3 target = stage.startPoint->Position();
    // The lid's angle from its closed position, so 0 is shut and LidAngle is fully open.
    const auto lid = [&] { return engine::Angle(visual->crateTop->LocalRotation(), engine::Quaternion(1, 0, 0, 0)); };

    // It comes in from the right, overshoots its place a little and settles on it.
    RunFrames(2);
    EXPECT_GT(visual->crate->Position().x, target.x + 1) << "the crate starts off to the side";
    EXPECT_TRUE(visual->Object().ActiveSelf());
    // The starting values are beyond anything real, so the first frame replaces them: the lowest x
    // only goes down and the widest angle only goes up.
    float leftmost = 1e9f, widest = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            // Extremes are gathered on each poll, because an overshoot lasts a few frames only and
            // would be missed by a look at the end.
            leftmost = std::min(leftmost, visual->crate->Position().x);
            widest = std::max(widest, lid());
            return stage.Controller()->CurrentItemIndex > 0 || !visual;
        },
        20));
    // The crate moves from larger to smaller x, so passing its place means an x below the target.
    EXPECT_LT(leftmost, target.x - 0.05f) << "the slide overshoots";
    EXPECT_GT(widest, LootCrateVisual::LidAngle + 1) << "the lid springs past its open angle";
    ASSERT_TRUE(visual) << "the crate stays while the rewards show";
    EXPECT_LT(engine::Distance(visual->crate->Position(), target), 1e-3f);
    EXPECT_NEAR(lid(), LootCrateVisual::LidAngle, 0.1f);
    for (const auto& light : visual->lights)
        EXPECT_TRUE(light->ActiveSelf()) << "the glow is on while the crate stands open";

    // Once every reward has shown the crate closes and goes, and only then do the cards fly.
    const auto cardsFlying = [] {
        return std::ranges::any_of(LootCrateCard3D::AllCards(),
                                   [](const auto& card) { return card && card->IsAnimating(); });
    };
    // Waits for whichever comes first. If the cards fly while the crate is still there, the wait
    // ends as well and the next check fails.
    ASSERT_TRUE(RunUntil([&] { return !visual || cardsFlying(); }, 60));
    EXPECT_FALSE(visual) << "the crate is gone before the cards fly";
    EXPECT_FALSE(PlayAudioOnCollision::Enabled);
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateOpeningTest, TheHurryHintShowsWhileRewardsCanBeHurriedAndGoesOnceTheLastCardHasLanded) {
    const auto crate = OpenReadyCrate();
    ASSERT_TRUE(crate);
    // Items are numbered from 0, so with four rewards the last index is 3. The crate must not be
    // empty, or there would be no last reward to wait for.
    const int last = static_cast<int>(crate->items.size()) - 1;
    ASSERT_GE(last, 0);
    LootCrateUI& stage = *LootCrateUI::Instance;
    // Held as a reference of its own, so that both checks look at the same object.
    const engine::Ref<engine::SceneObject> hint = LootCrateWindow::Instance->speedUp;
    ASSERT_TRUE(hint);
    // The hint has to last until the final reward is on show, since even that one can be speeded
    // up.
    ASSERT_TRUE(RunUntil([&] { return stage.Controller() && stage.Controller()->CurrentItemIndex == last; }, 60));
    EXPECT_TRUE(hint->ActiveSelf()) << "the last reward can still be hurried";

    const auto cardsFlying = [] {
        return std::ranges::any_of(LootCrateCard3D::AllCards(),
                                   [](const auto& card) { return card && card->IsAnimating(); });
    };
    ASSERT_TRUE(RunUntil(cardsFlying, 60));
    EXPECT_FALSE(hint->ActiveSelf()) << "nothing is left to hurry";
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateOpeningTest, ASkippedOpeningDisposesOfTheCrateAtOnce) {
    const auto crate = OpenReadyCrate();
    ASSERT_TRUE(crate && crate->crateVisual);
    // A reference of the test's own follows the object itself, whatever the crate does with its
    // member.
    const engine::Ref<engine::SceneObject> model = crate->crateVisual;
    RunFrames(5);
    // Skipping still owes the player all rewards: the ones not yet shown are granted in this call
    // or on the next frame, by which time the model is gone as well.
    LootCrateUI::Instance->FinishCurrentCrateOpeningSequence();
    RunFrames(1);
    EXPECT_FALSE(model);
    for (const auto& item : crate->items)
        EXPECT_TRUE(item->WasRewardGranted());
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateOpeningTest, APadHasTheSkipSelectedWhileItShowsAndTheWayBackOnceItIsUsed) {
    ASSERT_TRUE(OpenReadyCrate());
    const auto navigation = LootCrateWindow::Instance->Object().GetComponent<Velmoran::EntityWindow>();
    ASSERT_TRUE(navigation);
    ASSERT_TRUE(RunUntil([&] { return navigation->IsShown(); }, 3));
    const Velmoran::PlayerController* player = Velmoran::PlayerController::FirstOrDefault();
    ASSERT_TRUE(player && player->EventSystem());
    // Asks the player's event system again at each use, so it reports the selection after every
    // step and not the one at the start.
    const auto selected = [&] { return player->EventSystem()->CurrentSelected().Get(); };
    LootCrateWindow& window = *LootCrateWindow::Instance;
    ASSERT_TRUE(window.skipButton->Object().ActiveSelf());
    EXPECT_EQ(selected(), &window.skipButton->Object());

    // The pad's press on the selected button skips, and the selection falls to the way back.
    ASSERT_TRUE(RunUntil([&] { return window.skipButton->IsInteractable(); }, 3));
    engine::BaseEventData press;
    // This is the path of a pad's confirm button, which acts on the selected control. A pointer
    // would arrive as a click instead.
    window.skipButton->OnSubmit(press);
    EXPECT_TRUE(LootCrateWindow::Skip);
    EXPECT_FALSE(window.skipButton->Object().ActiveSelf());
    EXPECT_EQ(selected(), &window.backButton->Object());
    ui->HideWindow("LootCrateWindow");
    ASSERT_TRUE(RunUntil([&] { return Hidden("LootCrateWindow"); }, 3));
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateOpeningTest, ACurrencyCardOffersItsVideoBonusOnTheWindowAndAWatchedVideoMultipliesTheReward) {
    const auto crate = OpenReadyCrate();
    ASSERT_TRUE(crate);
    bool finished = false;
    engine::Tracked listener;
    LootCrateUI::LootSequenceFinished.Add(&listener, [&] { finished = true; });
    ASSERT_TRUE(RunUntil([&] { return finished; }, 60));
    LootCrateUI::LootSequenceFinished.RemoveAll(&listener);

    LootCrateWindow& window = *LootCrateWindow::Instance;
    engine::Ref<LootCrateCard3D> bonus;
    for (const auto& card : LootCrateCard3D::AllCards()) {
        ASSERT_TRUE(card);
        // The reward is held by its base type, and the cast yields null for anything but a
        // currency.
        const bool currency = dynamic_cast<const LootCrateItemCurrency*>(card->Item().get()) != nullptr;
        // Only currency rewards can be multiplied, and a factor of 0 is dealt too: that card offers nothing.
        EXPECT_EQ(card->VideoMoved(), currency && card->VideoMultiplierValue() > 0);
        EXPECT_EQ(card->videoMultiplier->ActiveSelf(), card->VideoMoved()) << "a badge only where a video is offered";
        // The checks below are about the button, which only a card with an offer has moved to the
        // window.
        if (!card->VideoMoved())
            continue;
        EXPECT_EQ(card->videoMultiplierText->Shown(), "x" + std::to_string(card->VideoMultiplierValue()));
        engine::Transform& button = card->videoShowEffect->GetTransform();
        // The button no longer hangs below its card but in the window's container, so its scale
        // and lifetime have to be checked separately.
        EXPECT_EQ(button.Parent().Get(), &window.buttonsContainer->GetTransform());
        EXPECT_GT(button.LocalScale().x, 0.9f) << "the button has popped in";
        // The factors are dealt to the cards in a shuffled order: take whichever currency drew more than one.
        if (card->VideoMultiplierValue() > 1 &&
            (!bonus || bonus->VideoMultiplierValue() < card->VideoMultiplierValue()))
            bonus = card;
    }
    ASSERT_TRUE(bonus) << "a currency card of the crate is dealt a factor above one";
    const auto& item = dynamic_cast<const LootCrateItemCurrency&>(*bonus->Item());
    // The crate has already paid the plain reward by now, so this balance includes it.
    const std::int64_t before = Velmoran::Core::Store->GetCurrencyCount(item.CurrencyID);
    int watched = 0;
    bonus->videoWatched.Add(&listener, [&] { ++watched; });

    // The shipped game hands the video's reward out at once.
    bonus->videoShowEffect->Object().GetComponent<engine::Button>()->Press();

    // The video adds only the missing part. A reward of 100 with a factor of 3 was paid 100
    // before, so it brings 200 more, while the label shows the full 300.
    const int factor = bonus->VideoMultiplierValue();
    EXPECT_EQ(Velmoran::Core::Store->GetCurrencyCount(item.CurrencyID), before + (factor - 1) * item.CalculatedValue());
    EXPECT_EQ(bonus->displayNameLabel->Shown(), Velmoran::TextUtils::NumberFormat(factor * item.CalculatedValue()));
    EXPECT_EQ(watched, 1);
    // Switched off after use, so the same video cannot be cashed in twice.
    EXPECT_FALSE(bonus->videoShowEffect->Object().GetComponent<engine::Button>()->Interactable());

    // The buttons on the window go with their cards.
    const engine::Ref<engine::SceneObject> button(bonus->videoShowEffect->Object());
    ui->HideWindow("LootCrateWindow");
    ASSERT_TRUE(RunUntil([&] { return Hidden("LootCrateWindow"); }, 3));
    RunFrames(1);
    EXPECT_FALSE(button);
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateOpeningTest, AFailedVideoChangesNothing) {
    // With the free grant forced off and videos forced on, the bonus has to come from a real
    // video. None can be played here, so the attempt fails.
    Features::ADS_VideoRewardForFree()->SetForceOff(true);
    Features::ADS_Video()->SetForceOn(true);
    auto item = std::make_shared<LootCrateItemCurrency>();
    item->CurrencyID = "Coins";
    // The amount is set directly, so it is fixed at 200 and not worked out from the yield.
    item->calculatedValue = 200;
    auto card = LootCrateCard3D::PrepareCard("Coins", 200, "", nullptr, LootCrateCard3D::CardType::Card_Currency_Soft,
                                             nullptr, item);
    ASSERT_TRUE(card);
    // The end animation receives the factor. If the video counted, a factor of 3 would add 400
    // Coins, which is what the unchanged balance rules out.
    card->PlayEndAnimation(3);
    const std::int64_t before = Velmoran::Core::Store->GetCurrencyCount("Coins");
    card->VideoAdBonus();
    EXPECT_EQ(Velmoran::Core::Store->GetCurrencyCount("Coins"), before);
    EXPECT_EQ(card->displayNameLabel->Shown(), "200");
    // The forces are lifted again, since features are shared by the whole process.
    Features::ADS_VideoRewardForFree()->SetForceOff(false);
    Features::ADS_Video()->SetForceOn(false);
    // The card was made outside an opening, so no window closes it and the test has to put it
    // away.
    LootCrateCard3D::DeactivateAll();
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateOpeningTest, AVideoWatchedForAFactorOfOneClosesTheOfferAndAddsNothing) {
    // Here the reward is given without a video, so the attempt succeeds at once.
    Features::ADS_VideoRewardForFree()->SetForceOn(true);
    auto item = std::make_shared<LootCrateItemCurrency>();
    item->CurrencyID = "Coins";
    item->calculatedValue = 200;
    auto card = LootCrateCard3D::PrepareCard("Coins", 200, "", nullptr, LootCrateCard3D::CardType::Card_Currency_Soft,
                                             nullptr, item);
    ASSERT_TRUE(card);
    // With a factor of 1 the extra amount is (1 - 1) * 200, which is 0. The watched event is
    // raised all the same.
    card->PlayEndAnimation(1);
    engine::Tracked listener;
    int watched = 0;
    card->videoWatched.Add(&listener, [&] { ++watched; });
    const std::int64_t before = Velmoran::Core::Store->GetCurrencyCount("Coins");
    card->VideoAdBonus();
    EXPECT_EQ(Velmoran::Core::Store->GetCurrencyCount("Coins"), before);
    EXPECT_EQ(card->displayNameLabel->Shown(), "200");
    EXPECT_EQ(watched, 1);
    EXPECT_FALSE(card->videoShowEffect->Object().GetComponent<engine::Button>()->Interactable())
        << "the video is not offered again for nothing";
    Features::ADS_VideoRewardForFree()->SetForceOn(false);
    LootCrateCard3D::DeactivateAll();
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateOpeningTest, AnOpeningCutShortLosesNothingAcrossARestart) {
    Amounts before;
    // The balances have to be read before the opening. After the restart they are compared with
    // what the store has loaded again.
    for (const char* currency : {"Coins", "Stars", "CarUpgrades_Health", "CarUpgrades_Damage"})
        before[currency] = Velmoran::Core::Store->GetCurrencyCount(currency);
    const auto crate = OpenReadyCrate();
    ASSERT_TRUE(crate);
    const Amounts expected = Plus(before, Paid(*crate));
    // A second of the display: the saves that the opening asked for report on later frames, one after another.
    RunFrames(60);
    // Still on the first reward, so the balances checked after the restart also hold rewards the
    // player never saw.
    ASSERT_EQ(LootCrateUI::Instance->Controller()->CurrentItemIndex, 0) << "the first reward is still on show";

    // The app dies in the middle of the display: no closing of the window, no save of its own.
    Velmoran::Core::Reset();
    // The cached configuration goes together with the core, so the second launch reads it again as
    // a fresh process would.
    Velmoran::Config::ConfigTools::ResetConfigCache();
    InitState::ResetForRestart();
    StartEngine();
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    // The old pointer belonged to the core that was torn down, so it is fetched again before a
    // window is asked for.
    ui = Velmoran::UI::UIService::Current();
    EXPECT_TRUE(Crates().empty()) << "the opened crate does not come back";
    // The whole payment must have been saved when the crate left its slot. Otherwise a crash would
    // cost the player either the crate or the rest of its rewards.
    EXPECT_EQ(Owned(expected), expected);
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateOpeningTest, ClosingTheWindowInTheMiddleGrantsTheRestAndGivesTheSceneBack) {
    // A scale other than 1 is set first, so the test can tell the stage's own speed from the one
    // it has to give back.
    engine::Time::SetScale(0.5f);
    const auto crate = OpenReadyCrate();
    ASSERT_TRUE(crate);
    ASSERT_TRUE(RunUntil([&] { return Visible("LootCrateWindow"); }, 3));
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1) << "the stage runs at full speed";
    LootCrateUI& stage = *LootCrateUI::Instance;
    // The speed is noted before the tap, because the tap changes it for the reward on show.
    const float normal = stage.Controller()->displaySpeed;
    LootCrateWindow& window = *LootCrateWindow::Instance;
    engine::PointerEventData tap;
    window.OnPointerDown(tap);
    EXPECT_GT(stage.Controller()->displaySpeed, normal) << "a tap hurries the reward on show";
    window.OnSkip();
    // A skip sets one fixed speed. It does not multiply the speed that the tap has already raised.
    EXPECT_FLOAT_EQ(stage.Controller()->displaySpeed, LootCrateUI::SkipSpeed);

    ui->HideWindow("LootCrateWindow");
    ASSERT_TRUE(RunUntil([&] { return Hidden("LootCrateWindow"); }, 3));
    // The display had not come to these rewards by itself, so closing the window has to grant
    // them.
    for (const auto& item : crate->items)
        EXPECT_TRUE(item->WasRewardGranted());
    EXPECT_FALSE(stage.IsOpeningCrate());
    EXPECT_FALSE(stage.Controller());
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 0.5f);
    // The time scale is global, so it is set back for the tests that follow.
    engine::Time::SetScale(1);
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateWindowsTest, TheDevelopersAwardsGiveFiveItemsOfEachKindWithinTheirTiers) {
    const auto owned = [](RandomizedItemTypes type) {
        // Only the player's own container is asked, so items kept elsewhere do not disturb the
        // count.
        return RandomizedItemDataBase::GetAllItemsOfType(type, std::string(RandomizedItemDataBase::PlayerContainer));
    };
    const auto before = [&](RandomizedItemTypes type) {
        std::set<std::string> ids;
        for (const auto& item : owned(type))
            ids.insert(item->ItemUniqueID());
        return ids;
    };
    // The player may already own items of these kinds, so their ids are noted before the awards.
    // The difference afterwards is what was added.
    const auto wheelsBefore = before(RandomizedItemTypes::Wheel);
    const auto hubsBefore = before(RandomizedItemTypes::WheelHub);
    const auto modsBefore = before(RandomizedItemTypes::Modifier);
    LootCrateSlotsUI::AwardDebugWheels();
    LootCrateSlotsUI::AwardDebugHubs();
    LootCrateSlotsUI::AwardDebugMods();
    const auto added = [&](RandomizedItemTypes type, const std::set<std::string>& old) {
        std::vector<std::shared_ptr<RandomizedItemData>> items;
        // Items are told apart by their unique id. Two wheels with the same tier and modifiers
        // still count as two.
        for (const auto& item : owned(type))
            if (!old.contains(item->ItemUniqueID()))
                items.push_back(item);
        return items;
    };
    const auto wheels = added(RandomizedItemTypes::Wheel, wheelsBefore);
    ASSERT_EQ(wheels.size(), 5u);
    for (const auto& wheel : wheels) {
        EXPECT_THAT(wheel->Tier, testing::AllOf(testing::Ge(2), testing::Le(4)));
        EXPECT_EQ(wheel->GetModCount(), 4); // three modifiers and one empty slot
    }
    const auto hubs = added(RandomizedItemTypes::WheelHub, hubsBefore);
    ASSERT_EQ(hubs.size(), 5u);
    for (const auto& hub : hubs) {
        // The tier bounds the number of slots: a hub of tier 3 may have two or three, and one of
        // tier 2 has exactly two.
        EXPECT_THAT(hub->Tier, testing::AllOf(testing::Ge(2), testing::Le(4)));
        // Modifiers and empty slots together come to 2 up to the tier; the slots are never more than all of them.
        EXPECT_THAT(hub->GetModCount(), testing::AllOf(testing::Ge(2), testing::Le(hub->Tier)));
    }
    const auto mods = added(RandomizedItemTypes::Modifier, modsBefore);
    ASSERT_EQ(mods.size(), 5u);
    for (const auto& mod : mods)
        EXPECT_THAT(mod->Tier, testing::AllOf(testing::Ge(0), testing::Le(3)));
}

TEST_F(CrateWindowsTest, AFlatCardLeavesTheGridToShowAndReturnsToItsCellOnceHidden) {
    ui->ShowWindow("LootCrateWindow");
    ASSERT_TRUE(RunUntil([&] { return Visible("LootCrateWindow"); }, 3));
    LootCrateWindow& window = *LootCrateWindow::Instance;
    ASSERT_TRUE(window.cardsAnchor && window.cardAnimationAnchor);
    const engine::Ref<engine::SceneObject> original = engine::Resources::LoadTemplate("UI/Loot/Card2D");
    ASSERT_TRUE(original);
    // Two cards share the animator's states: each hears the end of its own animation.
    std::vector<engine::Ref<LootCrateCard>> cards;
    for (int i = 0; i < 2; ++i) {
        engine::SceneObject& copy = engine::Instantiate(*original);
        copy.GetTransform().SetParent(engine::Ref<engine::Transform>(&window.cardsAnchor->GetTransform()));
        cards.push_back(copy.GetComponent<LootCrateCard>());
        ASSERT_TRUE(cards.back());
    }
    // Runs the first card through showing and hiding before the second starts. If the end of an
    // animation were reported by state alone, this one could be mistaken for the other card's.
    cards[0]->ShowAnimation();
    cards[0]->HideAnimation();
    RunSeconds(0.8f);
    LootCrateCard& card = *cards[1];
    card.ShowCard("Coins", "200", "For the next upgrade", nullptr);
    EXPECT_EQ(card.amountLabel->Shown(), "200");
    // Switched on by hand, so that finding it off after the hide shows that the card has cleaned
    // up.
    card.overlay->SetActive(true);

    card.ShowAnimation();
    // The card moves to the animation anchor, out of the grid's layout, which would otherwise keep
    // holding it in its cell.
    EXPECT_EQ(card.GetTransform().Parent().Get(), &window.cardAnimationAnchor->GetTransform());
    // Outside the grid nothing sizes the card, so it has to take over the cell size itself. Its
    // anchors go to the middle for the same reason.
    EXPECT_EQ(card.rect->SizeDelta(), window.cardsAnchor->Object().GetComponent<engine::GridLayoutGroup>()->cellSize);
    EXPECT_EQ(card.rect->AnchorMin(), engine::Vector2(0.5f));
    EXPECT_TRUE(card.anim->GetCurrentAnimatorStateInfo().IsName(LootCrateCard::ShowState));

    // A scale left over from an animation: back in the grid it has to be 1 again.
    card.GetTransform().SetLocalScale(engine::Vector3(1.4f));
    card.HideAnimation();
    // Half of the 0.8 seconds that this test allows for hiding. Going back to the grid too early
    // would cut the animation off.
    RunSeconds(0.4f);
    EXPECT_EQ(card.GetTransform().Parent().Get(), &window.cardAnimationAnchor->GetTransform()) << "still hiding";
    RunSeconds(0.4f);
    EXPECT_EQ(card.GetTransform().Parent().Get(), &window.cardsAnchor->GetTransform());
    EXPECT_FALSE(card.overlay->ActiveSelf());
    EXPECT_EQ(card.GetTransform().LocalScale(), engine::Vector3(1));
    // A stopped animator no longer writes to the card, so the scale and the place that were just
    // restored stay as they are.
    EXPECT_FALSE(card.anim->Enabled());
    ui->HideWindow("LootCrateWindow");
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateWindowsTest, ACrateWonWithEverySlotTakenWaitsForASlotAndTheNextOneWaitsBehindIt) {
    for (int i = 0; i < 4; ++i)
        LootHandler::Instance->AwardCrate("NormalCrate");
    // Four crates fill the four slots, so the next award has nowhere to go.
    ASSERT_EQ(Crates().size(), 4u);
    LootHandler::Instance->AwardCrate("Crate_T2");
    ASSERT_TRUE(RunUntil([&] { return Visible("CrateSlotsFull"); }, 3));
    // Awarded while the popup is already open for another crate, so this one has to queue behind
    // it and must not replace it.
    LootHandler::Instance->AwardCrate("Crate_T3");
    EXPECT_EQ(Crates().size(), 4u) << "neither waiting crate took a slot";

    // A slot frees: the first waiting crate takes it and the popup goes.
    Crates().erase(Crates().begin());
    // Erasing from the list tells nobody. This call announces the free slot and lets the waiting
    // crate in.
    LootHandler::Instance->OnCrateSlotsModified();
    // The size alone is not enough: the last entry must be the crate that waited first, and not
    // the one behind it.
    ASSERT_TRUE(RunUntil([&] { return Crates().size() == 4 && Crates().back() == "Crate_T2"; }, 1));
    ASSERT_TRUE(RunUntil([&] { return Hidden("CrateSlotsFull"); }, 3));
    // The second is offered again after the hide, and finds the slots full once more.
    ASSERT_TRUE(RunUntil([&] { return Visible("CrateSlotsFull"); }, 3));
    // The popup is the same window as before, so the crate id is what shows that it now speaks for
    // the second crate.
    EXPECT_EQ(ui->GetWindow<CrateSlotsFullWindow>()->crateID, "Crate_T3");

    // Closed by the player, the crate is dropped.
    ui->HideWindow("CrateSlotsFull");
    ASSERT_TRUE(RunUntil([&] { return Hidden("CrateSlotsFull"); }, 3));
    Crates().erase(Crates().begin());
    LootHandler::Instance->OnCrateSlotsModified();
    // Time enough for a crate that was wrongly kept to slip into the free slot. With the crate
    // dropped, four less one leaves three.
    RunSeconds(2);
    EXPECT_EQ(Crates().size(), 3u);
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateOpeningTest, CollisionSoundsPlayOnlyFromTheCratesLandingUntilItsWindowHides) {
    // Switched on beforehand, so that finding it off after the opening is the work of the opening.
    PlayAudioOnCollision::Enabled = true;
    ASSERT_TRUE(OpenReadyCrate());
    EXPECT_FALSE(PlayAudioOnCollision::Enabled) << "silent while the crate comes in";
    ASSERT_TRUE(RunUntil([&] { return PlayAudioOnCollision::Enabled; }, 10)) << "the landed crate's props sound";
    ASSERT_TRUE(RunUntil([&] { return Visible("LootCrateWindow"); }, 3));
    ui->HideWindow("LootCrateWindow");
    ASSERT_TRUE(RunUntil([&] { return Hidden("LootCrateWindow"); }, 5));
    EXPECT_FALSE(PlayAudioOnCollision::Enabled) << "silent again once the window is gone";
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateOpeningTest, ASecondReadyCrateStaysInItsSlotUntilTheWindowHasShownTheFirst) {
    // This crate gets slot 0 and the helper's own crate slot 1. The helper clicks slot 0, so one
    // crate remains in the queue afterwards.
    LootHandler::Instance->AwardCrate("NormalCrate");
    ASSERT_TRUE(OpenReadyCrate());
    ASSERT_EQ(Crates().size(), 1u);
    LootHandler::Instance->CrateSlotClicked(0);
    ASSERT_TRUE(RunUntil([&] { return Queue().State() == CrateOpeningStage::Timer; }, 3));
    Queue().PaidToSkipTimer();
    const auto first = LootCrateUI::Instance->Controller()->crate;
    // The second crate is ready, but the stage is taken, so the click is refused. The crate keeps
    // its slot and its state, and the stage keeps the first crate.
    LootHandler::Instance->CrateSlotClicked(0);
    EXPECT_EQ(Crates().size(), 1u) << "nothing of the second is granted unseen";
    EXPECT_EQ(Queue().State(), CrateOpeningStage::ClaimReward);
    EXPECT_EQ(LootCrateUI::Instance->Controller()->crate, first);

    ASSERT_TRUE(RunUntil([&] { return Visible("LootCrateWindow"); }, 3));
    ui->HideWindow("LootCrateWindow");
    ASSERT_TRUE(RunUntil([&] { return Hidden("LootCrateWindow"); }, 5));
    // The same click works once the window has closed. That shows the refusal was a delay and that
    // the crate was not lost.
    LootHandler::Instance->CrateSlotClicked(0);
    EXPECT_TRUE(Crates().empty());
    ASSERT_TRUE(LootCrateUI::Instance->Controller());
    EXPECT_NE(LootCrateUI::Instance->Controller()->crate, first);
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateWindowsTest, ARunningTimerOpensItsPopupAndPayingOpensTheCrateAtOnce) {
    // Two crates are awarded, so that one is left in the queue after the paid one has opened.
    LootHandler::Instance->AwardCrate("NormalCrate");
    LootHandler::Instance->AwardCrate("NormalCrate");
    LootHandler::Instance->CrateSlotClicked(0);
    ASSERT_TRUE(RunUntil([&] { return Queue().State() == CrateOpeningStage::Timer; }, 3));
    EXPECT_GT(Queue().GetTimeLeft().TotalSeconds(), 230) << "the time left is known before the countdown's first tick";
    EXPECT_FALSE(Visible("SkipCrateTimer")) << "starting the timer opens nothing";
    // A click means something different by now: with the timer already running it offers to skip
    // it.
    LootHandler::Instance->CrateSlotClicked(0);
    ASSERT_TRUE(RunUntil([&] { return Visible("SkipCrateTimer"); }, 3));
    SkipCrateTimerWindow& skip = *ui->GetWindow<SkipCrateTimerWindow>();
    // Either 00:04:00 or 00:03:59 can be on show by now, so only the part they have in common is
    // compared.
    EXPECT_EQ(skip.timer->Shown().substr(0, 4), "00:0") << "opened in the timer's first second";
    EXPECT_NE(skip.timer->Shown(), "00:00:00");
    // Four minutes at two stars each.
    EXPECT_EQ(skip.Price(), 8);
    // About 238.5 seconds are left after this. That is 3.98 minutes or 7.95 stars, which is
    // rounded up, so the price stays at 8.
    RunSeconds(1.5f); // the countdown ticks once a second
    // Nearly 240 s at 2 stars a minute.
    EXPECT_EQ(skip.Price(), 8);
    EXPECT_EQ(skip.costValue->Shown(), "8");
    EXPECT_EQ(skip.timer->Shown().substr(0, 5), "00:03");
    // A video skips 30 minutes, but no more than the four minutes left and one.
    EXPECT_TRUE(skip.skipTimeValue->Shown() == "4m" || skip.skipTimeValue->Shown() == "5m")
        << skip.skipTimeValue->Shown();

    // Three stars short of the price, so the attempt must leave the timer running.
    Velmoran::Core::Store->SetCurrencyCount("Stars", 5);
    skip.TrySkippingTimer();
    EXPECT_EQ(Queue().State(), CrateOpeningStage::Timer) << "too few stars change nothing";
    Velmoran::Core::Store->SetCurrencyCount("Stars", 100);
    skip.TrySkippingTimer();
    EXPECT_EQ(Crates().size(), 1u) << "the paid crate is opened";
    ASSERT_TRUE(LootCrateUI::Instance && LootCrateUI::Instance->Controller()) << "in its window";
    // The paid crate is opened in the same call, and its own stars are credited too. The balance
    // is therefore 100 less 8, plus what the crate held.
    std::int64_t won = 0; // the crate may hold stars itself
    for (const auto& item : LootCrateUI::Instance->Controller()->crate->items)
        if (const auto* currency = dynamic_cast<const LootCrateItemCurrency*>(item.get());
            currency && currency->CurrencyID == "Stars")
            won += currency->CalculatedValue();
    EXPECT_EQ(Velmoran::Core::Store->GetCurrencyCount("Stars"), 92 + won);
    // The crate still in the queue has not been started, so no timer runs on after the payment.
    EXPECT_EQ(Queue().State(), CrateOpeningStage::Idle);
    ASSERT_TRUE(RunUntil([&] { return Hidden("SkipCrateTimer"); }, 3));
    // The popup gives up the players' input only once its hide has played, and then to the crate window over the
    // menu, not to the menu: else every click on the crate window falls through to the menu below.
    ASSERT_TRUE(Velmoran::EntityWindow::CurrentWindow());
    EXPECT_EQ(&Velmoran::EntityWindow::CurrentWindow()->Object(), &LootCrateWindow::Instance->Object());
    if (const Velmoran::PlayerController* player = Velmoran::PlayerController::FirstOrDefault()) {
        ASSERT_TRUE(player->EventSystem() && player->EventSystem()->playerRoot);
        EXPECT_EQ(player->EventSystem()->playerRoot.Get(), &LootCrateWindow::Instance->Object());
    }
    log.Take(engine::LogLevel::Error);
}

TEST_F(CrateWindowsTest, SkippingATimerWithTooFewStarsSoundsTheRefusal) {
    LootHandler::Instance->AwardCrate("NormalCrate");
    LootHandler::Instance->CrateSlotClicked(0);
    ASSERT_TRUE(RunUntil([&] { return Queue().State() == CrateOpeningStage::Timer; }, 3));
    LootHandler::Instance->CrateSlotClicked(0);
    ASSERT_TRUE(RunUntil([&] { return Visible("SkipCrateTimer"); }, 3));
    // With no stars at all the price cannot be met, whatever seconds have passed.
    Velmoran::Core::Store->SetCurrencyCount("Stars", 0);
    // Takes out what was logged on the way here, so that the search below sees only errors from
    // the refused payment.
    log.Take(engine::LogLevel::Error);
    ui->GetWindow<SkipCrateTimerWindow>()->TrySkippingTimer();
    RunFrames(2);
    EXPECT_EQ(Queue().State(), CrateOpeningStage::Timer);
    // The sound itself cannot be heard in a test. Instead no error may mention its name.
    for (const std::string& line : log.Take(engine::LogLevel::Error))
        EXPECT_EQ(line.find("'OptionFailed'"), std::string::npos) << line;
}

TEST_F(CrateWindowsTest, APoppedCardGrantsItsRewardAtItsLargestAndEndsAtTheSizeItPoppedFrom) {
    auto coins = std::make_shared<LootCrateItemCurrency>();
    coins->CurrencyID = "Coins";
    // A fixed base makes the payment exactly 10, which the balance is checked for.
    coins->yieldValue.valueBase = 10;
    const auto controller = std::make_shared<LootCrateController>(nullptr, 2.5f);
    engine::SceneObject& card = engine::SceneObject::Create("Card");
    card.GetTransform().SetLocalScale(engine::Vector3(1));
    const std::int64_t before = Velmoran::Core::Store->GetCurrencyCount("Coins");

    // The routine is not handed to the engine but stepped by the test, which can then look at the
    // card between any two steps.
    engine::Routine pop = coins->PlayDisplay(controller, {}, &card);
    float largestBeforeGrant = 0;
    // Step returns false when the routine has ended. The limit of 1000 frames keeps a display that
    // never ends from hanging the test.
    for (int frame = 0; pop.Step() && frame < 1000; ++frame) {
        // The size is recorded only up to the grant. The peak is 1.3 * 1.25, or 1.625, so a
        // payment made early in the growth would leave the value below 1.5.
        if (!coins->WasRewardGranted())
            largestBeforeGrant = std::max(largestBeforeGrant, card.GetTransform().LocalScale().x);
        // Time has to move on between the steps, or the animation would stand still.
        RunFrames();
    }
    EXPECT_EQ(Velmoran::Core::Store->GetCurrencyCount("Coins"), before + 10);
    EXPECT_GT(largestBeforeGrant, 1.5f) << "the card grows to 1.25 of its authored 1.3 before it pays";
    EXPECT_FLOAT_EQ(card.GetTransform().LocalScale().x, 1.3f) << "and comes back to that size, with no jump at the end";
    engine::Destroy(engine::Ref<engine::SceneObject>(&card));
}

TEST(SkipCrateTimerText, ShowsTheTimeLeftAndTheMinutesAVideoSkips) {
    EXPECT_EQ(SkipCrateTimerWindow::FormatRemaining(engine::TimeSpan::FromSeconds(630)), "00:10:30");
    // Hours are not folded into days: 26 hours stay 26. A time that is already over is shown as
    // zero, not as negative.
    EXPECT_EQ(SkipCrateTimerWindow::FormatRemaining(engine::TimeSpan::FromSeconds(26 * 3600 + 5)), "26:00:05");
    EXPECT_EQ(SkipCrateTimerWindow::FormatRemaining(engine::TimeSpan::FromSeconds(-3)), "00:00:00");
    // A countdown rounds up: zero only once nothing is left.
    EXPECT_EQ(SkipCrateTimerWindow::FormatRemaining(engine::TimeSpan::FromSeconds(0.4)), "00:00:01");
    // 629.5 seconds are rounded up to 630, which is ten minutes and thirty seconds.
    EXPECT_EQ(SkipCrateTimerWindow::FormatRemaining(engine::TimeSpan::FromSeconds(629.5)), "00:10:30");
    EXPECT_EQ(SkipCrateTimerWindow::FormatRemaining(engine::TimeSpan{}), "00:00:00");
    // Without a queue there is no time left to limit the skip by, so the full 15 minutes are
    // shown.
    EXPECT_EQ(SkipCrateTimerWindow::SkipMinutesText(15, nullptr), "15m");
}

} // namespace
} // namespace holdvane
