/*
 * Plays the launched game's menu and checks the battles page, the Challenges page and the league
 * popup against what a player would see. Two plain tests call static functions without a launch.
 * The others share a fixture that launches the game, waits for the menu and keeps the crate row
 * and event panel it finds in the scene. They act through the loot and battle handlers, widget
 * calls or canvas clicks, then run frames before reading the widgets. Four helper functions
 * combine a search over selection moves with touch raycasts to prove that each usable control can
 * be reached.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/widgets/banners.h"
#include "app/widgets/color_palettes.h"
#include "engine/canvas/canvas_driver.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/engine.h"
#include "engine/render/light.h"
#include "engine/render/window.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "menus/carousel/challenges_rect_snap.h"
#include "progression/live/battle_event_widgets.h"
#include "progression/live/battle_loop_handler.h"
#include "progression/loot/crate_opening_sequence.h"
#include "progression/loot/loot_crate_slots_ui.h"
#include "progression/loot/loot_handler.h"
#include "store/store_service_interface.h"
#include "store/video_reward_multiplier.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"
#include "worldmap/map/world.h"
#include "worldmap/map/world_car.h"
#include "worldmap/map/world_frame.h"
#include "worldmap/menu/challenges_sliding_window.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace holdvane {
namespace {

using View = LootCrateSlot::View;

// The remainder is dropped, not rounded: 3599 seconds hold 59 whole minutes and read "59m", and
// 7199 are one hour and 3599 seconds, so "1h". The pairs stand on both sides of each change of
// unit.
TEST(CrateSlotTest, OpeningTimesReadInTheirLargestWholeUnit) {
    // The first pair is spelled out because it fixes the element type; the bare braces after it
    // convert to that type.
    for (const auto& [seconds, text] :
         {std::pair{0, "0s"}, {59, "59s"}, {60, "1m"}, {3599, "59m"}, {3600, "1h"}, {7199, "1h"}})
        EXPECT_EQ(LootCrateSlot::OpeningTimeText(seconds), text) << seconds;
}

// Fill is the points divided by the points required, held to at most 1, so 9 of 7 gives 1. A
// requirement of 0 has to be answered before the division, which in floats would give infinity for
// 3 / 0 and not-a-number for 0 / 0.
TEST(BattleEventPanelTest, ABarOfNoPointsStaysEmpty) {
    EXPECT_EQ(UIBattleEventManager::Fill(3, 0), 0.f);
    EXPECT_EQ(UIBattleEventManager::Fill(0, 0), 0.f);
    EXPECT_FLOAT_EQ(UIBattleEventManager::Fill(3, 7), 3.f / 7);
    EXPECT_EQ(UIBattleEventManager::Fill(9, 7), 1.f);
}

/// Every control that the keys or a pad reach from `start` by moving the selection, `start` among them.
std::set<const engine::Selectable*> ReachedByMoves(const engine::Selectable& start) {
    // The set doubles as the visited marks of a breadth-first search. With the start in it from
    // the outset, a move back to the start is not queued again.
    std::set<const engine::Selectable*> reached{&start};
    std::deque<const engine::Selectable*> next{&start};
    while (!next.empty()) {
        const engine::Selectable* at = next.front();
        next.pop_front();
        // insert reports true just for a control not seen before, so each one is queued at most
        // once and the search ends even where moves lead round in a ring.
        for (const engine::Ref<engine::Selectable>& to : {at->FindSelectableOnLeft(), at->FindSelectableOnRight(),
                                                          at->FindSelectableOnUp(), at->FindSelectableOnDown()})
            if (to && reached.insert(to.Get()).second)
                next.push_back(to.Get());
    }
    return reached;
}

/// The controls that a player can use now under the object at `path`: shown, interactable and on the screen.
std::vector<engine::Selectable*> UsableUnder(std::string_view path) {
    const engine::Vector2Int screen = engine::Engine::System<engine::Window>().Size();
    std::vector<engine::Selectable*> usable;
    for (engine::Selectable* control : engine::Selectable::All()) {
        // The path may match anywhere in the object's full path, so callers put a slash at both
        // ends; without the last one, a sibling whose name merely begins the same would count too.
        if (!control->IsInteractable() || control->Object().Path().find(path) == std::string::npos)
            continue;
        // The middle decides: a control cut by the screen's edge still counts while its middle
        // lies strictly inside, and one without a screen center is left out.
        const auto center = engine::CanvasDriver::ScreenCenter(control->Object());
        if (center && center->x > 0 && center->y > 0 && center->x < static_cast<float>(screen.x) &&
            center->y < static_cast<float>(screen.y))
            usable.push_back(control);
    }
    return usable;
}

/// Whether a finger at the control's middle presses that control, and not one over it.
bool TouchedAtItsMiddle(const engine::Selectable& control) {
    const auto center = engine::CanvasDriver::ScreenCenter(control.Object());
    // Without an event system, or without a middle to touch, the answer is no, so the caller
    // reports the control as covered.
    const engine::Ref<engine::EventSystem> events = engine::EventSystem::Current();
    if (!center || !events)
        return false;
    const auto hits = events->RaycastAll(*center);
    // Just the front hit matters, since whatever lies there takes the touch, even if the control
    // is among the hits behind it.
    if (hits.empty() || !hits.front().object)
        return false;
    // Climbs from the object hit to the nearest one that holds a Selectable. A label inside a
    // button thus counts as the button, while a control nested in another answers for itself and
    // not for the outer one.
    for (engine::Transform* at = &hits.front().object->GetTransform(); at; at = at->Parent().Get())
        if (at->Object().GetComponent<engine::Selectable>())
            return &at->Object() == &control.Object();
    return false;
}

/// Fails for each usable control under `path` that the moves from `start` or a finger do not reach.
void ExpectEveryControlReached(std::string_view path, const engine::Selectable& start) {
    const auto reached = ReachedByMoves(start);
    const auto usable = UsableUnder(path);
    // Guards against an empty pass: with a mistyped path or a page not yet built, the loop below
    // would have nothing to check.
    EXPECT_GE(usable.size(), 3u) << path;
    for (const engine::Selectable* control : usable) {
        // Controls are compared by address, so both lists must come from the same live scene; no
        // frame runs between collecting them and this check.
        EXPECT_TRUE(reached.contains(control)) << control->Object().Path() << " is out of the keys' and pad's way";
        EXPECT_TRUE(TouchedAtItsMiddle(*control)) << control->Object().Path() << " is covered for a finger";
    }
}

/// The shipped game at its menu, on the battles page.
class BattlesPageTest : public LaunchedGameTest {
protected:
    void SetUp() override {
        LaunchedGameTest::SetUp();
        // A fatal assertion inside a helper returns from that helper alone, so this wrapper is
        // what stops SetUp when the launch fails.
        ASSERT_NO_FATAL_FAILURE(LaunchGameAfterTodaysReward());
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
        // The tests and Queue() dereference both handlers without a check of their own.
        ASSERT_TRUE(LootHandler::Instance && BattleLoopHandler::Instance());
        // The condition assigns the member and yields whether anything was found, so when the wait
        // succeeds the reference is already stored. The next wait does the same for the panel.
        ASSERT_TRUE(
            RunUntil([&] { return static_cast<bool>(row = engine::Scenes::FindComponent<LootCrateSlotsUI>()); }, 5));
        ASSERT_TRUE(RunUntil(
            [&] { return static_cast<bool>(panel = engine::Scenes::FindComponent<UIBattleEventManager>()); }, 5));
        RunSeconds(0.5f);
    }
    CrateOpeningSequence& Queue() { return *LootHandler::Instance->OpeningSequence(); }
    LootCrateSlot& Slot(int i) { return *row->Slots().at(static_cast<std::size_t>(i)); }

    // Empty until SetUp has found the widgets; Slot() and the tests dereference these directly.
    engine::Ref<LootCrateSlotsUI> row;
    engine::Ref<UIBattleEventManager> panel;
};

TEST_F(BattlesPageTest, AWonCrateLandsInTheFirstFreeSlotAndTapsStartItsTimerAndOpenIt) {
    ASSERT_EQ(row->Slots().size(), 4u);
    LootHandler::Instance->AwardCrate("NormalCrate");
    LootHandler::Instance->AwardCrate("Crate_T3");
    RunSeconds(0.2f);
    EXPECT_EQ(Slot(0).CurrentView(), View::Waiting);
    EXPECT_EQ(Slot(1).CurrentView(), View::Waiting);
    for (int i : {2, 3}) {
        EXPECT_EQ(Slot(i).CurrentView(), View::Empty);
        EXPECT_FALSE(Slot(i).button->Interactable());
        EXPECT_NEAR(Slot(i).Background->GetColor().a, 0.3f, 1e-4);
    }
    EXPECT_EQ(Slot(0).openTime->Shown(), "4m");
    EXPECT_TRUE(Slot(0).unlockButton->ActiveSelf());

    // The same tap does different work by view: on a waiting crate it starts the timer, and
    // further down, on a ready one, it opens the crate.
    Slot(0).SlotClicked();
    ASSERT_TRUE(RunUntil([&] { return Slot(0).CurrentView() == View::Timer; }, 3));
    EXPECT_FALSE(Slot(1).button->Interactable()) << "one crate opens at a time";
    EXPECT_FALSE(Slot(1).unlockButton->ActiveSelf());

    // Ends the running timer at once, so the test need not run through the four minutes shown on
    // the slot.
    Queue().PaidToSkipTimer();
    RunSeconds(0.2f);
    EXPECT_EQ(Slot(0).CurrentView(), View::Ready);
    // The crate stage lights its cards alone: the map's light, were it on, goes out while the crate opens.
    const engine::Ref<engine::Light> mapLight =
        VoxelLevel::World::Instance ? VoxelLevel::World::Instance->worldLight : engine::Ref<engine::Light>();
    ASSERT_TRUE(mapLight);
    // Switched on by hand, because a light that was already off would meet the check during the
    // opening without proving anything.
    mapLight->SetEnabled(true);
    Slot(0).SlotClicked();
    // Two crates were awarded; the opened one leaves the queue and the other stays.
    ASSERT_TRUE(RunUntil([&] { return Queue().CratesInQueue.size() == 1; }, 3));
    Velmoran::UI::Window* crateWindow = Velmoran::UI::UIService::Current()->GetWindow("LootCrateWindow");
    ASSERT_TRUE(RunUntil([&] { return crateWindow->IsVisible(); }, 5));
    EXPECT_FALSE(mapLight->Enabled());
    // Closing the window ends the opening, after which the light must be back as it was before the
    // tap.
    crateWindow->Hide();
    ASSERT_TRUE(RunUntil([&] { return crateWindow->IsHidden(); }, 5));
    EXPECT_TRUE(mapLight->Enabled());
}

TEST_F(BattlesPageTest, ACrateThatTheConfigurationNoLongerHasShowsNoPictureAndOpensOnATap) {
    const std::string gone = "CrateTakenOutByAPatch";
    // The id goes straight into the queue, past AwardCrate, so the handler has to be told by hand
    // that the slots changed.
    Queue().CratesInQueue.push_back(gone);
    LootHandler::Instance->OnCrateSlotsModified();
    RunSeconds(0.2f);
    EXPECT_EQ(Slot(0).CurrentView(), View::Waiting);
    EXPECT_FALSE(Slot(0).CrateImage->Enabled());
    EXPECT_EQ(Slot(0).openTime->Shown(), "");
    Slot(0).SlotClicked();
    // A single tap empties the queue: with no configured opening time there is no timer stage,
    // unlike the known crates above.
    ASSERT_TRUE(RunUntil([&] { return Queue().CratesInQueue.empty(); }, 3));
}

TEST_F(BattlesPageTest, TheEventBarFillsAndItsClaimPaysOneCrateOnce) {
    BattleLoopHandler& module = *BattleLoopHandler::Instance();
    const int required = module.GetEventRequiredValue();
    // With at least 2 required, stopping one short leaves a bar that is neither empty nor full.
    ASSERT_GT(required, 1);
    BattleLoopHandler::AddBattleCurrency(required - 1);
    // The bar may need some frames to fill. If 5 points were required, 4 would be given and the
    // share to reach would be 4 / 5 = 0.8, less a small allowance for float rounding.
    ASSERT_TRUE(
        RunUntil([&] { return panel->progressBarNext->FillAmount() >= (required - 1.f) / required - 1e-4f; }, 5));
    EXPECT_TRUE(panel->progressBarBck->ActiveSelf());
    // Counts the active marks, as the list may hold more than are in use. There is one at each end
    // and one between neighbouring points, so 5 points would show 6 marks.
    int shown = 0;
    for (const auto& mark : panel->seperators)
        shown += mark->Object().ActiveSelf();
    EXPECT_EQ(shown, required + 1);

    BattleLoopHandler::AddBattleCurrency(1);
    RunSeconds(0.2f);
    ASSERT_TRUE(module.IsCurrentEventCompleted());
    EXPECT_TRUE(panel->rewardButton->Object().ActiveInHierarchy());
    const std::size_t before = Queue().CratesInQueue.size();
    ASSERT_TRUE(engine::CanvasDriver::Click("Event/Claim/Button"));
    // A second claim before any frame has run. Whichever of the two takes effect, the queue may
    // grow by one crate and no more.
    VoxelLevel::World::ClaimPVPReward();
    RunSeconds(0.2f);
    EXPECT_EQ(Queue().CratesInQueue.size(), before + 1);
    EXPECT_TRUE(panel->timerParent->ActiveSelf());
    EXPECT_FALSE(panel->rewardButton->Object().ActiveInHierarchy());
}

// The keys and a pad move from the tab bar to every control of both pages, and a finger presses each where it shows:
// the battles page with its crates, its event's claim and the wait's skips, the Challenges page on an open group
// and on a locked one.
TEST_F(BattlesPageTest, KeysPadAndFingerReachEveryControlOfBothPages) {
    // Gives an empty reference when the object is missing, so the caller's assertion fails instead
    // of a null being dereferenced.
    const auto tab = [](std::string_view name) {
        const engine::Ref<engine::SceneObject> object = engine::CanvasDriver::Find(name);
        return object ? object->GetComponent<engine::Selectable>() : engine::Ref<engine::Selectable>();
    };
    const engine::Ref<engine::Selectable> play = tab("Tabs/Play");
    ASSERT_TRUE(play);
    // Crates come first because the button of an empty slot is not interactable, and UsableUnder
    // would pass over it.
    LootHandler::Instance->AwardCrate("NormalCrate");
    LootHandler::Instance->AwardCrate("Crate_T3");
    RunSeconds(0.5f);
    SCOPED_TRACE("battles page, crates waiting");
    ExpectEveryControlReached("/Pages/Content/Battles/", *play);

    BattleLoopHandler::AddBattleCurrency(BattleLoopHandler::Instance()->GetEventRequiredValue());
    RunSeconds(0.5f);
    ASSERT_TRUE(panel->rewardButton->Object().ActiveInHierarchy());
    {
        // The braces end this trace together with its check, so it does not label failures of
        // later stages.
        SCOPED_TRACE("battles page, the event's claim");
        ExpectEveryControlReached("/Pages/Content/Battles/", *play);
    }
    ASSERT_TRUE(engine::CanvasDriver::Click("Event/Claim/Button"));
    RunSeconds(2);
    ASSERT_TRUE(panel->timerParent->ActiveSelf());
    // Asserted beforehand because a skip button that is not interactable would drop out of the
    // usable controls, and the reach check would pass without it.
    ASSERT_TRUE(panel->videoSkipButton->IsInteractable());
    ASSERT_TRUE(panel->currencySkipButton->IsInteractable());
    {
        SCOPED_TRACE("battles page, the event's wait");
        ExpectEveryControlReached("/Pages/Content/Battles/", *play);
    }

    ASSERT_TRUE(engine::CanvasDriver::Click("Tabs/Challenges"));
    ASSERT_TRUE(RunUntil([] { return VoxelLevel::World::Shown(); }, 5));
    // The map can be shown before its pages are built, so both are waited for before any control
    // is collected.
    ASSERT_TRUE(RunUntil(
        [] { return VoxelLevel::WorldFrame::Instance && VoxelLevel::WorldFrame::Instance->PagesBuilt(); }, 10));
    RunSeconds(1);
    const engine::Ref<engine::Selectable> challenges = tab("Tabs/Challenges");
    ASSERT_TRUE(challenges);
    {
        SCOPED_TRACE("Challenges page, the first group");
        ExpectEveryControlReached("/Pages/Content/Challenges/", *challenges);
    }
    ASSERT_TRUE(engine::CanvasDriver::Click("Frame/Next"));
    // Turning the page sets the car driving. Middles and raycasts are read at a single moment, so
    // the check waits until the car stands and a further second has passed.
    ASSERT_TRUE(
        RunUntil([] { return VoxelLevel::WorldCar::Instance && !VoxelLevel::WorldCar::Instance->Moving(); }, 8));
    RunSeconds(1);
    {
        SCOPED_TRACE("Challenges page, a locked group");
        ExpectEveryControlReached("/Pages/Content/Challenges/", *challenges);
    }
}

TEST_F(BattlesPageTest, WithoutAnEventTheBarIsEmptyAndUnmarked) {
    // Gives the bar some points first, so that an empty bar afterwards comes from the missing
    // event and not from a lack of points.
    BattleLoopHandler::AddBattleCurrency(3);
    RunSeconds(0.5f);
    BattleLoopHandler::Instance()->CurrentEvent.reset();
    // The event was removed behind the panel's back, so the panel is made to read the handler
    // again.
    panel->Initialize();
    EXPECT_EQ(panel->progressBarNext->FillAmount(), 0.f);
    EXPECT_EQ(panel->progressBarCurrent->FillAmount(), 0.f);
    for (const auto& mark : panel->seperators)
        EXPECT_FALSE(mark->Object().ActiveSelf());
    log.Take(engine::LogLevel::Error);
}

TEST_F(BattlesPageTest, APromotionShowsTheLeaguePopupAndALeagueOutOfRangeShowsTheFirst) {
    auto* popup = dynamic_cast<NewLeaguePopup*>(Velmoran::UI::UIService::Current()->GetWindow("NewLeaguePopup"));
    // The cast gives null both for a missing window and for one of another type, so this covers
    // the two cases.
    ASSERT_TRUE(popup);
    BattleLoopHandler::Instance()->RewardTierUpdate(1);
    ASSERT_TRUE(RunUntil([&] { return popup->IsVisible(); }, 3)) << "a promotion in the menu shows at once";
    EXPECT_TRUE(popup->promotedContent->ActiveSelf());
    EXPECT_EQ(popup->banner->Index(), 1);
    popup->HidePopup();
    // Waits until the popup is fully hidden; otherwise the next wait for visibility could be met
    // by the showing that is just ending.
    ASSERT_TRUE(RunUntil([&] { return popup->IsHidden(); }, 3));

    // League 7 is out of range: the banner falls back to index 0, while the promotion content
    // still follows the first argument.
    popup->Show(true, 7);
    ASSERT_TRUE(RunUntil([&] { return popup->IsVisible(); }, 3));
    EXPECT_TRUE(popup->promotedContent->ActiveSelf());
    EXPECT_FALSE(popup->demotedContent->ActiveSelf());
    ASSERT_TRUE(popup->banner);
    EXPECT_EQ(popup->banner->Index(), 0);
    popup->HidePopup();
    ASSERT_TRUE(RunUntil([&] { return popup->IsHidden(); }, 3));
}

TEST_F(BattlesPageTest, TheLeaguePopupTintsItsPlateWithTheColoursOfTheLeagueChangePalette) {
    auto* popup = dynamic_cast<NewLeaguePopup*>(Velmoran::UI::UIService::Current()->GetWindow("NewLeaguePopup"));
    ASSERT_TRUE(popup && popup->popUpImage);
    const auto palette = UIColorPaletteConfig::Config()->GetPalette("LeagueChanges");
    ASSERT_TRUE(palette);
    // Runs both directions on the same popup, so the second pass also proves that the colour and
    // content of the first are replaced and not left over.
    for (const bool promotion : {true, false}) {
        popup->Show(promotion, 2);
        ASSERT_TRUE(RunUntil([&] { return popup->IsVisible(); }, 3));
        EXPECT_EQ(popup->popUpImage->GetColor(), palette->GetColor(promotion ? "Promotion" : "Demotion"));
        EXPECT_EQ(popup->demotedContent->ActiveSelf(), !promotion);
        popup->HidePopup();
        ASSERT_TRUE(RunUntil([&] { return popup->IsHidden(); }, 3));
    }
}

TEST_F(BattlesPageTest, TheDoubleRewardVideoPaysTheRestOfTheMultipliedReward) {
    EXPECT_EQ(VideoRewardMultiplier::GetMultiplier("doubleReward"), 2.f);
    // An unknown offer is told by -1, a value that cannot be mistaken for a real multiplier.
    EXPECT_EQ(VideoRewardMultiplier::GetMultiplier("noSuchOffer"), -1.f);
    EXPECT_EQ(VideoRewardMultiplier::GetCurrency("doubleReward"), "LootCrate");
    const auto& store = Velmoran::Core::Store;
    const std::int64_t before = store->GetCurrencyCount("LootCrate");
    std::vector<VideoPlaybackResult> heard;
    // The multiplier of 2 makes a reward of 3 worth 6 in all; the video pays just the part beyond
    // the base reward, 3 * (2 - 1) = 3. The callback fills a local list by reference, which is why
    // the test waits for both answers.
    VideoRewardMultiplier::Show("doubleReward", 3, [&](VideoPlaybackResult result) { heard.push_back(result); });
    VideoRewardMultiplier::Show("noSuchOffer", 3, [&](VideoPlaybackResult result) { heard.push_back(result); });
    EXPECT_TRUE(heard.empty()) << "the answers come on a later frame";
    EXPECT_EQ(store->GetCurrencyCount("LootCrate"), before);
    ASSERT_TRUE(RunUntil([&] { return heard.size() == 2; }, 3));
    // The answers keep the order of the calls, and the unknown offer is answered with a failure,
    // not with silence. The extra parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(heard, (std::vector{VideoPlaybackResult::Finished, VideoPlaybackResult::Failed}));
    EXPECT_EQ(store->GetCurrencyCount("LootCrate"), before + 3);
}

// A finger drawn over the map carries the pages with it and rests when it rests; let go short of half a page, they
// come back, and past it, the next group's page snaps in and the car drives there.
TEST_F(BattlesPageTest, AFingerDragsTheChallengesPagesAndPastHalfAPageTurnsThem) {
    RunSeconds(3);
    ASSERT_TRUE(engine::CanvasDriver::Click("Tabs/Challenges"));
    ASSERT_TRUE(RunUntil(
        [] { return VoxelLevel::WorldFrame::Instance && VoxelLevel::WorldFrame::Instance->PagesBuilt(); }, 10));
    RunSeconds(1);
    const engine::Ref<SlidingWindows::ChallengesScreenSwipe> swipe =
        engine::Scenes::FindComponent<SlidingWindows::ChallengesScreenSwipe>();
    ASSERT_TRUE(swipe && swipe->target && swipe->scrollRectSnap);
    engine::Transform& pages = swipe->target->GetTransform();
    // Later positions are measured from here, as the pages' own resting place depends on the
    // layout.
    const float rest = pages.Position().x;
    engine::PointerEventData finger;
    // Reuses one event object for the whole gesture, changing just its position, as a real finger
    // would between press and release.
    const auto to = [&](float x) {
        finger.position = {x, 520};
        swipe->OnDrag(finger);
    };
    finger.position = {1000, 520};
    swipe->OnPointerDown(finger);
    // Two drags fall within one frame and must add up: 40 and then 60 to the left make the 100
    // checked below.
    to(960);
    to(900);
    RunFrames(1);
    EXPECT_NEAR(pages.Position().x, rest - 100, 0.5f);
    // These frames bring no new drag, so the last movement must not be applied again.
    RunFrames(5);
    EXPECT_NEAR(pages.Position().x, rest - 100, 0.5f) << "the pages rest with the finger";
    // Drawing back by 50 leaves the pages 50 from rest, well short of a turn when the finger lets
    // go.
    to(950);
    RunFrames(1);
    EXPECT_NEAR(pages.Position().x, rest - 50, 0.5f);
    swipe->OnPointerUp(finger);
    RunSeconds(1.5f);
    EXPECT_EQ(swipe->scrollRectSnap->SnapIndex(), 0);
    EXPECT_NEAR(pages.Position().x, rest, 1);
    // The car's index is checked as well, since a page that springs back must not send the car to
    // the next group.
    EXPECT_EQ(VoxelLevel::WorldCar::Instance->setIndex, 0);

    finger.position = {1000, 520};
    swipe->OnPointerDown(finger);
    // Draws the pages 400 to the left in four steps, with a frame after each so that the pages
    // follow as they would under a moving finger.
    for (const float x : {900.f, 800.f, 700.f, 600.f}) {
        to(x);
        RunFrames(1);
    }
    swipe->OnPointerUp(finger);
    // The index is awaited before the standstill: a car that has not yet set off is not moving
    // either, and would end the second wait too early.
    ASSERT_TRUE(RunUntil([] { return VoxelLevel::WorldCar::Instance->setIndex == 1; }, 3));
    ASSERT_TRUE(RunUntil([] { return !VoxelLevel::WorldCar::Instance->Moving(); }, 8));
    EXPECT_EQ(swipe->scrollRectSnap->SnapIndex(), 1);
}

} // namespace
} // namespace holdvane
