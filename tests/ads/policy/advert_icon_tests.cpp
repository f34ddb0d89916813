/*
 * These cases check when the advert icon manager registers and unregisters its icons as windows,
 * popups, purchases and game states come and go. Places are put into a scene in front of a camera,
 * window and store events are fed to the manager, and the result is read from its log lines. An
 * icon appears only while its screen is active and nothing hides it. The manager is a single
 * shared instance, so it is reset after each case.
 */
#include "ads/policy/advert_icon_manager.h"
#include "ads/policy/advert_icon_placement.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "store/store_service_interface.h"
#include "ui/ui_fixture.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

// The manager is reset before the UI teardown, while the UI and services it worked with are still
// there.
class AdvertIconTest : public Velmoran::UI::UiTest {
protected:
    void TearDown() override {
        AdvertIconManager::Reset();
        UiTest::TearDown();
    }
    void Begin() {
        Start();
        Look();
    }
    // Supplies the main camera for the places. They sit at depth 10, and their screen positions
    // follow their x from left to right.
    static void Look() {
        auto& camera = engine::SceneObject::Create("Camera");
        camera.SetTag("MainCamera");
        camera.AddComponent<engine::Camera>().orthographic = true;
    }
    // Variant and priority are filled in after the component is added, so cases run a frame before
    // they rely on the place.
    AdvertIconPlacement& Place(IconPlacementVariant variant, int priority, float x) {
        auto& object = engine::SceneObject::Create(fmt::format("Place {}", priority));
        object.GetTransform().SetPosition({x, 0, 10});
        auto& place = object.AddComponent<AdvertIconPlacement>();
        place.iconVariant = variant;
        place.priority = priority;
        return place;
    }
    /// How many icons were registered and unregistered since the last look.
    std::pair<int, int> Calls() {
        int registered = 0, unregistered = 0;
        for (const std::string& line : log.Take(engine::LogLevel::Info)) {
            // Each comparison adds 0 or 1. A line starting with "Unregister" does not start with
            // "Register", so no line is counted in both sums.
            registered += line.starts_with("Register interactive icon");
            unregistered += line.starts_with("Unregister interactive icon");
        }
        return {registered, unregistered};
    }
    AdvertIconManager& manager() { return AdvertIconManager::Instance(); }
};

TEST(AdvertIconScreenTest, PicksPlacesByScreenShape) {
    using enum AdIconScreenVariant;
    struct Case {
        float width, height;
        bool wide, narrow;
    };
    // The wide limit lies slightly under 16:9, which is about 1.778: a ratio of 1.7277778 still
    // counts as wide and 1.72 no longer does. 2048 by 1536 gives 1.333 and is narrow. Every ratio
    // here fits exactly one of the two shapes, and Aspect_Any fits them all.
    for (const Case& c : {Case{2340, 1080, true, false}, Case{2048, 1536, false, true},
                          Case{1.7277778f, 1, true, false}, Case{1.72f, 1, false, true}}) {
        SCOPED_TRACE(c.width);
        EXPECT_TRUE(AdvertIconManager::ScreenVariantMatch(Aspect_Any, c.width / c.height));
        EXPECT_EQ(AdvertIconManager::ScreenVariantMatch(Aspect_16x9, c.width / c.height), c.wide);
        EXPECT_EQ(AdvertIconManager::ScreenVariantMatch(Aspect_4x3, c.width / c.height), c.narrow);
    }
}

TEST_F(AdvertIconTest, ShowsTheIconsOfTheShownScreenInPriorityOrder) {
    Begin();
    // Created in the order 3, 1, 2, so that the order of creation cannot pass for the order of
    // priority.
    auto& third = Place(IconPlacementVariant::CommonSceneLevelsMenu, 3, 3);
    auto& first = Place(IconPlacementVariant::CommonSceneLevelsMenu, 1, -3);
    auto& second = Place(IconPlacementVariant::CommonSceneLevelsMenu, 2, 0);
    RunFrames(1);
    EXPECT_EQ(manager().GetVariantIconCount(IconPlacementVariant::CommonSceneLevelsMenu), 3);
    auto& play = Make<Velmoran::UI::Window>("Play", "StandardWindow");
    manager().WindowShown(play);
    EXPECT_FALSE(manager().IsVariantActive(IconPlacementVariant::MenuScenePlayMenu)) << "not in the menu state";

    auto& levels = Make<Velmoran::UI::Window>("Levels", "StandardWindow");
    log.Take(engine::LogLevel::Info);
    manager().WindowShown(levels);
    EXPECT_TRUE(manager().IsVariantActive(IconPlacementVariant::CommonSceneLevelsMenu));
    // The log names icons only by position, so each line is compared with the positions of the
    // first two places and otherwise taken for the third. The places need different positions for
    // this to work.
    std::vector<int> order;
    for (const std::string& line : log.Take(engine::LogLevel::Info))
        if (line.starts_with("Register interactive icon"))
            order.push_back(
                line == fmt::format("Register interactive icon @ ({}, {})", first.PositionX, first.PositionY)     ? 1
                : line == fmt::format("Register interactive icon @ ({}, {})", second.PositionX, second.PositionY) ? 2
                                                                                                                  : 3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_LT(first.PositionX, second.PositionX);
    EXPECT_LT(second.PositionX, third.PositionX);

    manager().WindowWillHide(levels);
    EXPECT_EQ(Calls(), std::make_pair(0, 3));
}

TEST_F(AdvertIconTest, HidingPopupsNestAndNeverCountBelowNothing) {
    Begin();
    Place(IconPlacementVariant::CommonSceneLevelsMenu, 1, 0);
    RunFrames(1);
    manager().WindowShown(Make<Velmoran::UI::Window>("Levels", "StandardWindow"));
    // Drops the registration caused by showing the window, so the counts below start from nothing.
    Calls();
    auto& settings = Make<Velmoran::UI::Window>("Settings", "ModalWindow");
    auto& cloud = Make<Velmoran::UI::Window>("CloudInfo", "ModalWindow");

    // The counter has to stop at 0. At -1 the next popup would merely bring it back to 0, and the
    // icons would stay in front of it.
    manager().WindowHidden(settings); // a close without its open
    EXPECT_EQ(manager().HidePopupCounter(), 0);
    EXPECT_EQ(Calls(), std::make_pair(0, 0));

    manager().WindowWillShow(settings);
    EXPECT_EQ(Calls(), std::make_pair(0, 1));
    // Icons change only when the counter leaves or reaches 0. It goes 1, 2, 1, 0 here, so only the
    // first opening and the last closing touch the icon.
    manager().WindowWillShow(cloud);
    EXPECT_EQ(manager().HidePopupCounter(), 2);
    manager().WindowHidden(cloud);
    EXPECT_EQ(Calls(), std::make_pair(0, 0)) << "the second popup hid nothing and shows nothing";
    manager().WindowHidden(settings);
    EXPECT_EQ(Calls(), std::make_pair(1, 0));
    EXPECT_EQ(manager().HidePopupCounter(), 0);

    // The store's own events drive the purchase steps.
    ASSERT_TRUE(Velmoran::Core::Store);
    Velmoran::Core::Store->ItemPurchaseStart.Raise("noAds");
    EXPECT_EQ(Calls(), std::make_pair(0, 1));
    // A failed purchase does not bring the icon back within the event itself, which is why frames
    // are run before the next count.
    Velmoran::Core::Store->ItemPurchaseFail.Raise("noAds");
    EXPECT_EQ(Calls(), std::make_pair(0, 0));
    RunFrames(2);
    EXPECT_EQ(Calls(), std::make_pair(1, 0)) << "back one frame later";

    // Leaving the state makes the variant inactive and unregisters the icon, even though both
    // states are null here.
    manager().StateWillChange(nullptr, nullptr);
    EXPECT_FALSE(manager().IsVariantActive(IconPlacementVariant::CommonSceneLevelsMenu));
    EXPECT_EQ(Calls(), std::make_pair(0, 1));
}

TEST_F(AdvertIconTest, AfterARestartOfTheServicesThePurchasesOfTheNewStoreHideTheIcons) {
    Begin();
    // The manager is initialised while the first store runs, so the case covers moving from one
    // store to the next rather than a first start.
    manager().InitIcons();
    const auto first = Velmoran::Core::Store;
    bool stopped = false;
    // The shutdown reports its end through a callback, so frames run until it arrives; only then
    // is the core reset and started again.
    Velmoran::Core::Deinitialize([&] { stopped = true; });
    ASSERT_TRUE(RunUntil([&] { return stopped; }, 5));
    Velmoran::Core::Reset();
    // A fatal check inside Start leaves only Start, so it is wrapped to end this case as well.
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(Velmoran::Core::Store);
    ASSERT_NE(Velmoran::Core::Store, first);
    // A second camera is made only if the first did not outlast the restart.
    if (!engine::Camera::Main())
        Look();

    Place(IconPlacementVariant::CommonSceneLevelsMenu, 1, 0);
    RunFrames(1);
    manager().WindowShown(Make<Velmoran::UI::Window>("Levels", "StandardWindow"));
    EXPECT_EQ(Calls(), std::make_pair(1, 0));
    Velmoran::Core::Store->ItemPurchaseStart.Raise("noAds");
    EXPECT_EQ(Calls(), std::make_pair(0, 1)) << "the store that runs now is heard";
}

} // namespace
} // namespace holdvane
