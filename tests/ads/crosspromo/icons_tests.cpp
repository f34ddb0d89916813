/*
 * Runs interactive icons against the test server, from taking them off the queue to their decoded
 * frames, the components that show them and the clicks that open store pages. The fixture brings
 * up a host and a service and lets a test begin once the default queue has its picture files, so
 * tests can take icons straight away. Icons come either from the service directly or through
 * displays and an overlay built in code, and both draw on the same pool of games. An icon that is
 * held keeps its game out of that pool until it is unloaded, so the order of taking, destroying
 * and clicking decides what the later checks see.
 */
#include "ads/crosspromo/crosspromo_service.h"
#include "ads/crosspromo/gif_builder.h"
#include "ads/crosspromo/icons/icons_ui.h"
#include "ads/crosspromo/icons/interactive_icons.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "framework/util/engine_host_service.h"
#include "platform/crosspromo_web_view.h"
#include "platform/social_sharing.h"
#include "promo-server/promo_fixture.h"

#include <fstream>
#include <map>
#include <set>

namespace Velmoran::CrossPromo {
namespace {

using InteractiveIcons::InteractiveIcon;
using InteractiveIconsUI::IconDisplay;
using InteractiveIconsUI::InteractiveIconsUiSingleDisplay;

/// The cross-promotion service of a game filled from the test server, whose icon queue promotes five games.
class IconsTest : public PromoTest {
protected:
    // The host is installed and initialized, and reachability and page interception are set,
    // before the service is created, so the service starts up with all of them in place.
    void SetUp() override {
        PromoTest::SetUp();
        host = std::make_shared<Ombrel::EngineHostService>();
        Core::EngineHost = host;
        host->Initialize();
        engine::Engine::System<holdvane::platform::DesktopSocialSharing>().SimulateReachability(true);
        view().InterceptOpener(true);
        service = std::make_shared<CrossPromoService>();
        service->Initialize();
        // A fatal failure here makes googletest skip the test body but still run TearDown, which
        // is why host and service are both assigned before the first assertion.
        ASSERT_TRUE(RunUntilReally([&] { return service->IsAdAvailable(AdUnit::InteractiveIcon); }, 20));
        // Every game's icon fetched, whatever the unit's own plan for fetching ahead.
        auto& controller = dynamic_cast<AdUnitControllerBase&>(*service->GetAdUnitController(AdUnit::InteractiveIcon));
        AdQueue* queue = controller.FindQueue("default");
        ASSERT_TRUE(queue);
        queue->StartDownloadingAssets(queue->Size());
        ASSERT_TRUE(RunUntilReally(
            [&] {
                // Readiness is asked of the whole queue on each poll, and one missing file makes
                // the poll fail. An empty queue would pass at once, so the wait above for an
                // available ad has to come first.
                for (int i = 0; i < queue->Size(); ++i)
                    if (!queue->At(i)->ContentAssetReady())
                        return false;
                return true;
            },
            20));
    }
    void TearDown() override {
        // Takes things down in the reverse of SetUp: the service goes while its host is still
        // running, and the base fixture goes last.
        service->Deinitialize();
        service.reset();
        host->Deinitialize();
        Core::EngineHost.reset();
        host.reset();
        PromoTest::TearDown();
    }
    static holdvane::platform::DesktopCrossPromoWebView& view() {
        return engine::Engine::System<holdvane::platform::DesktopCrossPromoWebView>();
    }
    // Null has two causes that callers can't tell apart: the unit gave no ad, or it gave one that
    // is not an InteractiveIcon.
    std::shared_ptr<InteractiveIcon> TakeIcon() {
        return std::dynamic_pointer_cast<InteractiveIcon>(service->GetAd(AdUnit::InteractiveIcon));
    }
    /// Takes icons until the unit gives none for a while, letting the files of the next ones arrive.
    std::vector<std::shared_ptr<InteractiveIcon>> TakeAll() {
        std::vector<std::shared_ptr<InteractiveIcon>> icons;
        std::shared_ptr<InteractiveIcon> icon;
        // The predicate stores the icon as well as testing it. The 3 second limit starts afresh
        // for each icon, so a call ends with one full wait that finds nothing. The vector holds on
        // to the icons, which keeps their games taken meanwhile.
        while (RunUntilReally([&] { return (icon = TakeIcon()) != nullptr; }, 3))
            icons.push_back(icon);
        return icons;
    }
    /// A display made by hand on the engine's host, for a file of the test's own.
    std::unique_ptr<IconDisplay> Display(const std::string& path, std::optional<bool>& shown) {
        // The callback writes through a reference, so the caller's flag must outlive the display.
        // The flag stays empty until the load has an outcome, which lets a test tell "refused"
        // from "not answered yet".
        return std::make_unique<IconDisplay>(host, "test", path, [&shown](bool success) { shown = success; });
    }

    std::shared_ptr<Ombrel::EngineHostService> host;
    std::shared_ptr<CrossPromoService> service;
};

TEST_F(IconsTest, EachIconPromotesAGameNoOtherIconShowsUntilItIsDestroyed) {
    auto icons = TakeAll();
    std::set<std::string> games;
    // The set drops repeated ids, so its size equals the number of icons only if no game came
    // twice.
    for (const auto& icon : icons)
        games.insert(icon->Snapshot()->promotedAppId);
    EXPECT_EQ(icons.size(), 5u);
    EXPECT_EQ(games.size(), icons.size()) << "a game shown twice";
    EXPECT_FALSE(TakeIcon()) << "every game has an icon";

    // Once an icon goes, its game may be shown again, and only its game.
    const std::string freed = icons[1]->Snapshot()->promotedAppId;
    // The vector still holds the other four icons, so the freed game is the one candidate for the
    // next take.
    icons[1]->Destroy();
    EXPECT_TRUE(icons[1]->IsUnloaded());
    std::shared_ptr<InteractiveIcon> again;
    ASSERT_TRUE(RunUntilReally([&] { return (again = TakeIcon()) != nullptr; }, 3));
    EXPECT_EQ(again->Snapshot()->promotedAppId, freed);
    EXPECT_FALSE(TakeIcon());
}

TEST_F(IconsTest, AnAnimatedIconShowsEachFrameForItsOwnDelayAndCountsOneImpression) {
    // The builder's icon: frames of 300, 300, 400 and 1200 ms.
    std::shared_ptr<InteractiveIcon> icon;
    // Keeps the builder's icon alive past the loop; the other pointers are released with the
    // temporary vector when the loop ends.
    for (auto& taken : TakeAll())
        if (taken->Snapshot()->promotedAppId == "com.holdvane.promoted.builder")
            icon = taken;
    ASSERT_TRUE(icon);
    int shown = 0;
    struct Listener : engine::Tracked {
    } listener;
    icon->Shown.Add(&listener, [&] { ++shown; });
    icon->Show();
    ASSERT_TRUE(RunUntilReally([&] { return icon->IsReady(); }, 10));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(icon->IsVisible());
    const IconDisplay& display = *icon->Display();
    ASSERT_EQ(display.Frames().size(), 4u);
    EXPECT_EQ(display.Frames()[3].delayInMilliseconds, 1200);
    EXPECT_EQ(display.Frames()[0].texture->Width(), 32);

    // Times of each change of frame, on the simulated clock.
    std::vector<std::pair<int, double>> changes;
    // Sampling starts partway through frame 0, so the first recorded change serves as a time mark
    // and not as a measured delay.
    int last = display.CurrentFrame();
    const double start = engine::Time::PreciseUnscaledNow();
    // Five changes need up to 0.3 s for the rest of frame 0 and then 0.3 + 0.4 + 1.2 + 0.3 = 2.2
    // s, about 2.5 s in all, so the limit of 5 s leaves room and still ends the loop if the
    // animation stalls.
    while (changes.size() < 5 && engine::Time::PreciseUnscaledNow() - start < 5) {
        RunFrames(1);
        if (display.CurrentFrame() != last) {
            last = display.CurrentFrame();
            changes.emplace_back(last, engine::Time::PreciseUnscaledNow());
            EXPECT_EQ(icon->Tex(), display.Frames()[static_cast<std::size_t>(last)].texture);
        }
    }
    ASSERT_EQ(changes.size(), 5u);
    const int expected[] = {1, 2, 3, 0, 1};
    const double held[] = {0.3, 0.4, 1.2, 0.3}; // how long frames 1, 2, 3 and 0 stayed
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(changes[i].first, expected[i]);
    for (std::size_t i = 1; i < 5; ++i) {
        // A frame's stay runs from its own change to the next one. For i = 3 that is from frame 3
        // appearing to frame 0 appearing, compared with held[2], 1.2 s.
        const double stayed = changes[i].second - changes[i - 1].second;
        // The lower bound forgives 1 ms of rounding. The upper one allows 50 ms because a change
        // is noticed only after a whole engine frame has run: 1.2 s may be measured as 1.199 up to
        // just under 1.25.
        EXPECT_GE(stayed, held[i - 1] - 1e-3) << "frame " << changes[i - 1].first;
        EXPECT_LT(stayed, held[i - 1] + 0.05) << "frame " << changes[i - 1].first;
    }

    ASSERT_TRUE(RunUntilReally([&] { return server->HitsUnder("/track/impression/icon-builder") > 0; }, 10));
    // Hiding and showing the same icon again must bring it back to ready without a second
    // impression.
    icon->Hide();
    icon->Show();
    ASSERT_TRUE(RunUntilReally([&] { return icon->IsReady(); }, 10));
    // The predicate can't succeed, so this is a plain wait of half a second that gives a surplus
    // impression time to reach the server before the count is compared.
    EXPECT_FALSE(RunUntilReally([] { return false; }, 0.5f));
    EXPECT_EQ(server->HitsUnder("/track/impression/icon-builder"), 1);
}

TEST_F(IconsTest, HostileIconsAreRefusedBeforeTheirPixelsAreMadeAndNamed) {
    engine::TemporaryFolder folder;
    // A GIF that asks for a canvas of 65535 x 65535, and a PNG whose header says 5000 x 5000.
    const std::string gif =
        folder.Write("huge.gif", std::string("GIF89a\xff\xff\xff\xff\x80\0\0\0\0\0\0\0\0;", 20)).string();
    // The length is passed explicitly because the header contains zero bytes, at which a plain C
    // string would end. It is 8 bytes of signature, 4 of chunk length, 4 of chunk type and 13 of
    // header data, 29 together.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x13\x88\0\0\x13\x88\x08\x06\0\0\0", 29);
    png += std::string("\0\0\0\0", 4) + std::string("\0\0\0\x0aIDAT", 8) + std::string(10, '\0');
    const std::string picture = folder.Write("huge.png", png).string();
    // A GIF of 28 bytes whose one image, with no pixel data, names a canvas of 4000 x 4000: 64 MB a frame.
    const std::string named = folder
                                  .Write("named.gif", std::string("GIF89a\xa0\x0f\xa0\x0f\0\0\0"
                                                                  "\x2c\0\0\0\0\xa0\x0f\xa0\x0f\0"
                                                                  "\x02\x01\x2c\0;",
                                                                  28))
                                  .string();
    for (const std::string& path : {gif, picture, named}) {
        // The flag is declared before the display and so is destroyed after it, as the display's
        // callback refers to it. Both are new for each file, so one file's answer can't pass for
        // the next one's.
        std::optional<bool> shown;
        const auto display = Display(path, shown);
        ASSERT_TRUE(RunUntilReally([&] { return shown.has_value(); }, 10)) << path;
        EXPECT_FALSE(*shown) << path;
        EXPECT_FALSE(display->IsReady());
    }
    // The messages must give the file's name and the size it claims, which shows that the refusal
    // came from the declared size and not from some other read error.
    EXPECT_TRUE(log.Contains("huge.gif is no GIF that can be read whole: a picture of 65535 x 65535 px"));
    EXPECT_TRUE(log.Contains("huge.png is a picture of 5000 x 5000 px, larger than 512 x 512"));
    EXPECT_TRUE(log.Contains("named.gif is no GIF that can be read whole: a picture of 4000 x 4000 px, larger than "
                             "512 x 512"));

    // A GIF cut off after its first image still shows that image.
    std::ifstream file(HOLDVANE_PROMO_ASSETS "/icon-digger.gif", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(file), {}};
    // The inner search finds the first 0x2c byte, which opens an image in a GIF, and the outer one
    // finds the next graphic control header after it. Keeping 40 bytes from there includes that
    // control block and the start of the second image but not its end, so one complete frame is
    // left.
    const std::size_t second = bytes.find("\x21\xf9\x04", bytes.find("\x2c"));
    const std::string cut = folder.Write("cut.gif", bytes.substr(0, second + 40)).string();
    std::optional<bool> shown;
    const auto display = Display(cut, shown);
    ASSERT_TRUE(RunUntilReally([&] { return shown.has_value(); }, 10));
    EXPECT_TRUE(*shown);
    EXPECT_EQ(display->Frames().size(), 1u);
    EXPECT_TRUE(log.Contains("cut.gif is no GIF that can be read whole: Invalid data"));
}

TEST_F(IconsTest, ALongAnimationKeepsEveryFrame) {
    // Seventy frames, more than the lists are first made for: the count is a capacity, the animation is not cut.
    holdvane::testing::GifBuilder gif(1, 1, {{0, 0, 0}, {255, 0, 0}});
    // The pixel's colour index alternates between 0 and 1, so no frame looks like the one before
    // it.
    for (int frame = 0; frame < 70; ++frame)
        gif.Control(0, 2).Image(0, 0, 1, 1, {frame % 2});
    const std::vector<std::uint8_t> bytes = gif.End();
    engine::TemporaryFolder folder;
    const std::string path = folder.Write("long.gif", std::string(bytes.begin(), bytes.end())).string();
    std::optional<bool> shown;
    const auto display = Display(path, shown);
    ASSERT_TRUE(RunUntilReally([&] { return shown.has_value(); }, 10));
    EXPECT_TRUE(*shown);
    EXPECT_EQ(display->Frames().size(), 70u);
}

/// A canvas with single displays of the given priorities, in the order given.
struct DisplayRow {
    // Kept in the order the pairs were given, not by priority: displays[i] belongs to the i-th
    // pair.
    std::vector<engine::Ref<InteractiveIconsUiSingleDisplay>> displays;
    engine::Ref<InteractiveIconsUI::IconContainer> container;
};

DisplayRow MakeRow(std::initializer_list<std::pair<int, bool>> priorities) {
    DisplayRow row;
    engine::SceneObject& canvas = engine::SceneObject::Create("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    engine::SceneObject& holder = engine::SceneObject::Create("Icons", canvas.GetTransform());
    // The holder stays inactive until its displays and the container have been added, so that
    // activation at the end finds a complete row with priorities already set.
    holder.SetActive(false);
    holder.AddComponent<engine::RectTransform>();
    holder.AddComponent<engine::CanvasGroup>();
    for (const auto& [priority, atStart] : priorities) {
        engine::SceneObject& object = engine::SceneObject::Create("Icon", holder.GetTransform());
        object.AddComponent<engine::RectTransform>();
        object.AddComponent<engine::RawImage>();
        object.AddComponent<engine::CanvasGroup>();
        row.displays.emplace_back(
            object.AddComponent<InteractiveIconsUiSingleDisplay>([&](InteractiveIconsUiSingleDisplay& display) {
                display.priority = priority;
                display.loadAdAtStart = atStart;
            }));
    }
    row.container = holder.AddComponent<InteractiveIconsUI::IconContainer>();
    holder.SetActive(true);
    return row;
}

TEST_F(IconsTest, DisplaysLoadByPriorityAndAClickOpensTheStoreAndBringsAnotherGame) {
    // Indexes and priorities differ on purpose of the check: displays[1] has priority 1,
    // displays[2] has 2, displays[0] has 3, and displays[3] is not loaded at start.
    DisplayRow row = MakeRow({{3, true}, {1, true}, {2, true}, {4, false}});
    auto& displays = row.displays;
    ASSERT_TRUE(RunUntilReally(
        [&] { return displays[0]->IsVisible() && displays[1]->IsVisible() && displays[2]->IsVisible(); }, 20));
    // The queue hands its games out in order, so the lowest priority value has the first game.
    EXPECT_EQ(displays[1]->Ad()->Snapshot()->promotedAppId, "com.holdvane.promoted.racer");
    EXPECT_EQ(displays[2]->Ad()->Snapshot()->promotedAppId, "com.holdvane.promoted.builder");
    EXPECT_EQ(displays[0]->Ad()->Snapshot()->promotedAppId, "com.holdvane.promoted.skipper");
    EXPECT_FALSE(displays[3]->Ad()) << "not loaded at start";
    EXPECT_FALSE(displays[3]->IsVisible());
    EXPECT_EQ(row.container->GetComponent<engine::CanvasGroup>()->Alpha(), 1.f);
    // An animated icon's image follows its frames.
    EXPECT_EQ(displays[2]->GetComponent<engine::RawImage>()->texture, displays[2]->Ad()->Tex());

    // A click follows the icon's tracking links, opens its game's store page, and puts the one game left in its
    // place.
    const auto clicked = displays[2]->Ad();
    engine::PointerEventData pointer;
    displays[2]->OnPointerClick(pointer);
    ASSERT_TRUE(RunUntilReally([&] { return !view().OpenedPages().empty(); }, 20));
    EXPECT_EQ(view().OpenedPages().front(), Base() + "/store/builder-web");
    EXPECT_EQ(server->HitsUnder("/redirect/chain/2?cid=w-101&icon=builder"), 1) << server->CountsJson();
    // The pointer was copied before the click because the display goes on to another icon; asking
    // the display now could give the replacement.
    EXPECT_TRUE(clicked->IsUnloaded());
    ASSERT_TRUE(RunUntilReally([&] { return displays[2]->IsVisible(); }, 20));
    EXPECT_EQ(displays[2]->Ad()->Snapshot()->promotedAppId, "com.holdvane.promoted.digger");

    // Hidden on request, a display stays hidden when its next icon arrives, until it is shown again.
    std::map<std::string, int> shown{{"builder", 1}, {"skipper", 1}, {"digger", 1}};
    const auto game = [](const InteractiveIconsUiSingleDisplay& display) {
        // Takes the part after the last dot: "com.holdvane.promoted.racer" gives "racer". An id
        // without a dot comes back whole, since npos + 1 wraps to 0.
        const std::string id = display.PromotedGame();
        return id.substr(id.rfind('.') + 1);
    };
    displays[1]->Hide();
    displays[1]->NextAd();
    ASSERT_TRUE(RunUntilReally([&] { return displays[1]->Ad() && displays[1]->Ad()->IsReady(); }, 20));
    // Indexing the map adds a game that is not there yet with a count of 0, so a new game ends at
    // 1 and one that was already shown goes up by one.
    ++shown[game(*displays[1])];
    // Gives the display two frames in which it could wrongly reveal the icon that has just become
    // ready.
    RunFrames(2);
    EXPECT_FALSE(displays[1]->IsVisible());
    displays[1]->Show();
    EXPECT_TRUE(displays[1]->IsVisible());

    // The display left out at start loads when shown, with a game that no other display shows.
    displays[3]->Show();
    ASSERT_TRUE(RunUntilReally([&] { return displays[3]->IsVisible(); }, 20));
    ++shown[game(*displays[3])];
    std::set<std::string> onScreen;
    for (const auto& display : displays)
        onScreen.insert(display->PromotedGame());
    EXPECT_EQ(onScreen.size(), 4u);

    // Each icon that came on screen was counted once (the racer's icon has no tracking links).
    EXPECT_FALSE(RunUntilReally([] { return false; }, 0.5f));
    // The racer's icon can have been handed out again after its display moved on, which would have
    // put it in the map; without tracking links there is no hit to compare it with.
    shown.erase("racer");
    for (const auto& [game, count] : shown)
        EXPECT_EQ(server->HitsUnder(std::string("/track/impression/icon-") + game), count) << game;
}

TEST_F(IconsTest, AnOverlayTakesItsCountFromItsLayoutAndShowsOneGamePerElement) {
    engine::SceneObject& canvas = engine::SceneObject::Create("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    engine::SceneObject& row = engine::SceneObject::Create("Row", canvas.GetTransform());
    row.SetActive(false);
    row.AddComponent<engine::RectTransform>();
    row.AddComponent<engine::CanvasGroup>();
    for (int i = 0; i < 6; ++i) {
        engine::SceneObject& element = engine::SceneObject::Create("Element", row.GetTransform());
        element.SetTag("icon");
        element.AddComponent<engine::RectTransform>();
        element.AddComponent<engine::RawImage>();
        element.AddComponent<engine::CanvasGroup>();
    }
    auto& overlay = row.AddComponent<InteractiveIconsUI::InteractiveIconsUiOverlay>(
        [](InteractiveIconsUI::InteractiveIconsUiOverlay& made) {
            // Set to differ from the six elements built above, so the count of 6 expected below
            // can only come from the layout.
            made.iconCount = 2;
            made.showIconsOnStart = true;
            made.overrideIconSizeInLayout = true;
        });
    row.SetActive(true);
    EXPECT_EQ(overlay.IconCount(), 6);
    EXPECT_EQ(InteractiveIconsUI::InteractiveIconsUiOverlay::Instance(), &overlay);
    // The expected width is 1440 / 25.4, about 56.69. The divisor is a float, so the integer
    // product in front of it loses nothing.
    EXPECT_NEAR(overlay.Elements()[0]->GetComponent<engine::RectTransform>()->SizeDelta().x, 96 * 15 / 25.4f, 1e-3);
    ASSERT_TRUE(RunUntilReally([&] { return overlay.IsDocumentVisible(); }, 20));

    // Five games for six elements: the last one stays hidden.
    std::set<std::string> games;
    for (std::size_t i = 0; i < 6; ++i) {
        const bool shown = overlay.Elements()[i]->GetComponent<engine::CanvasGroup>()->Alpha() == 1.f;
        EXPECT_EQ(shown, i < 5) << i;
        // An element without an icon has a null entry here, so it adds no game to the set.
        if (overlay.Ads()[i])
            games.insert(overlay.Ads()[i]->Snapshot()->promotedAppId);
    }
    EXPECT_EQ(games.size(), 5u);

    engine::PointerEventData pointer;
    overlay.Elements()[1]->GetComponent<InteractiveIconsUI::OverlayIconElement>()->OnPointerClick(pointer);
    ASSERT_TRUE(RunUntilReally([&] { return !view().OpenedPages().empty(); }, 20));
    // The slot is read after the page has opened, so the check relies on the overlay still holding
    // the clicked icon there, whereas a single display replaces its icon on a click.
    EXPECT_EQ(view().OpenedPages().front(), overlay.Ads()[1]->Snapshot()->webUrl);

    overlay.UnloadAll();
    EXPECT_FALSE(overlay.IsDocumentVisible());
    std::shared_ptr<InteractiveIcon> again;
    // The icon is taken through the fixture's own service, which can succeed only once the overlay
    // has given its games back.
    EXPECT_TRUE(RunUntilReally([&] { return (again = TakeIcon()) != nullptr; }, 3)) << "the games are free again";
}

TEST_F(IconsTest, TheMockFullScreenViewClosesOnItsButton) {
    engine::SceneObject& object = engine::SceneObject::Create("Mock");
    object.SetActive(false);
    engine::SceneObject& button = engine::SceneObject::Create("Button", object.GetTransform());
    button.AddComponent<engine::RectTransform>();
    button.AddComponent<engine::Image>();
    auto& pressed = button.AddComponent<engine::Button>();
    auto& mock = object.AddComponent<MockUI::FullScreenHideMoreGamesMock>();
    object.SetActive(true);
    int clicked = 0;
    struct Listener : engine::Tracked {
    } listener;
    mock.Clicked.Add(&listener, [&] { ++clicked; });
    // A tracked reference, taken before the click, turns false when the object is destroyed, so it
    // can still be tested afterwards where a plain reference could not.
    const engine::Ref<engine::SceneObject> view(object);
    engine::ExecuteEvents::Click(pressed.Object());
    // The object is checked two frames after the click, which leaves time for its destruction to
    // be carried out.
    RunFrames(2);
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(view) << "closed";
}

} // namespace
} // namespace Velmoran::CrossPromo
