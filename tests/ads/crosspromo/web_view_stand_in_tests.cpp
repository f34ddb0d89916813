#include "ads/crosspromo/web_view_ads.h"
#include "engine/canvas/canvas_driver.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "engine/render/texture.h"
#include "game_types.h"
#include "platform/crosspromo_web_view.h"
#include "platform/video_player.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace Velmoran::CrossPromo {
namespace {

using holdvane::platform::DesktopCrossPromoWebView;
using holdvane::platform::StandIn;
using holdvane::platform::WebViewKind;

/// The web view's stand-in with its windows shown, as a player sees it.
class WebViewStandInTest : public engine::EngineTest {
protected:
    void SetUp() override {
        holdvane::RegisterGameTypes();
        EngineTest::SetUp();
        StandIn::SetWindowsShown(true);
        view().SetDelays(0, 0);
        view().SetAdEventListener(WebViewKind::Interstitial, Record());
        view().SetAdEventListener(WebViewKind::MoreGames, Record());
    }
    void TearDown() override {
        // The switch is static and not part of one view, so it is turned off again here; left on,
        // it would carry over into later tests.
        StandIn::SetWindowsShown(false);
        EngineTest::TearDown();
    }
    static DesktopCrossPromoWebView& view() { return engine::Engine::System<DesktopCrossPromoWebView>(); }
    // Drops the first argument and stores the event's id, a space and its data, as in "shown
    // true". Both listeners append to the same list, so the order is kept across the two kinds.
    holdvane::platform::WebViewListener Record() {
        return [this](const std::string&, const std::string& eventId, const std::string& data) {
            events.push_back(eventId + " " + data);
        };
    }
    // Reads the first text on the object or below it. A missing object and an object without text
    // both give "(none)", so a wrong path fails as a readable comparison and not as a null access.
    std::string TextOf(std::string_view path) {
        const auto object = engine::CanvasDriver::Find(path);
        const auto text = object ? object->GetComponentInChildren<engine::Text>() : nullptr;
        return text ? std::string(text->GetText()) : std::string("(none)");
    }

    std::vector<std::string> events;
};

TEST_F(WebViewStandInTest, APromotionsWindowIsTitledWithItsOwnGameNotWithTheIdsOfItsPage) {
    // The two ids in this page could be mistaken for games; the title has to come from the content
    // map passed to Show.
    const auto page = dataFolder.Write("page.html", R"(<div data-platform-id="android"><b data-platform-id="ios">)");
    view().Show(WebViewKind::Interstitial, "ad1", page.string(), FullscreenContentMap("", "Racer Rumble"));
    ASSERT_TRUE(RunUntil([&] { return view().WindowOpen(WebViewKind::Interstitial); }, 2));
    std::vector<std::string> titles;
    // The close button serves as a known point: its siblings are the window's direct parts. Only
    // texts sitting on a sibling itself are collected, so a caption nested deeper does not count
    // as a title.
    for (const auto& child : engine::CanvasDriver::Find("Page/Close")->GetTransform().Parent()->Children())
        if (const auto text = child->Object().GetComponent<engine::Text>())
            titles.emplace_back(text->GetText());
    EXPECT_EQ(titles, (std::vector<std::string>{"Racer Rumble"}));
    ASSERT_TRUE(engine::CanvasDriver::Click("Page/Close"));
    // No frame runs between the click and this check, so closing has to take effect at once.
    EXPECT_FALSE(view().WindowOpen(WebViewKind::Interstitial));
}

TEST_F(WebViewStandInTest, TheMoreGamesPageHasOneButtonPerGameAndTheInstalledOnesCannotBePressed) {
    const auto page = dataFolder.Write(
        "games.html", R"(<li data-platform-id="com.a.racer"></li><li data-platform-id="com.a.builder"></li>)");
    // The value is one list separated by commas, and the blank after a comma is not part of the
    // id. An id that the page does not contain, here com.a.gone, is still kept in installedIds.
    view().Show(WebViewKind::MoreGames, "more1", page.string(), R"({"$whitelist_0$":"com.a.builder, com.a.gone"})");
    ASSERT_TRUE(RunUntil([&] { return view().WindowOpen(WebViewKind::MoreGames); }, 2));
    const auto* shown = view().Shown(WebViewKind::MoreGames);
    EXPECT_EQ(shown->installedIds, (std::vector<std::string>{"com.a.builder", "com.a.gone"}));
    EXPECT_EQ(TextOf("Page/Content/Game 1"), "com.a.racer");
    EXPECT_EQ(TextOf("Page/Content/Game 2"), "com.a.builder  (installed)");
    EXPECT_FALSE(engine::CanvasDriver::Find("Page/Content/Game 2")->GetComponent<engine::Button>()->Interactable());
    EXPECT_FALSE(engine::CanvasDriver::Find("Page/Click")) << "a more-games page is clicked by its games";
    // An installed game and one that is not on the page are both refused. Neither leaves an event,
    // as the complete list compared below shows.
    EXPECT_FALSE(view().PressGame("com.a.builder"));
    EXPECT_FALSE(view().PressGame("com.a.elsewhere"));
    ASSERT_TRUE(engine::CanvasDriver::Click("Page/Content/Game 1"));
    // Comparing the whole list also proves that the impression came once, after "shown", and that
    // it names the installed game too.
    EXPECT_EQ(events,
              (std::vector<std::string>{
                  "shown true", R"(impression {"type":"impression","platformIds":["com.a.racer","com.a.builder"]})",
                  R"(click {"type":"click","platformId":"com.a.racer"})"}));
}

/// A PNG of `width` x `height` grey pixels, written where `file` says.
std::string Png(const std::filesystem::path& file, int width, int height) {
    engine::Texture2D picture(width, height);
    picture.SavePng(file);
    // Binary mode keeps the bytes exactly as they were saved; a translation of line ends would
    // damage the picture.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// A GIF of 28 bytes whose one image, without pixel data, names a canvas of 4000 x 4000: 64 MB once decoded.
const std::string namedHuge("GIF89a\xa0\x0f\xa0\x0f\0\0\0\x2c\0\0\0\0\xa0\x0f\xa0\x0f\0\x02\x01\x2c\0;", 28);

TEST_F(WebViewStandInTest, AContentPictureLargerThanAScreenIsRefusedByItsHeaderBeforeAnyPixelIsMade) {
    // The still decoder cannot read the 28-byte GIF at all; a real picture one pixel wider than a screen it could.
    const struct {
        const char* name;
        // Held in memory, so both PNG rows can be made through the same made.png: the list is
        // initialised in order, and the first file has been read before the second overwrites it.
        std::string bytes;
        bool shown;
        // Whether the log gives the picture's size. This is not the opposite of `shown`: the GIF
        // is neither shown nor reported.
        bool said;
    } cases[] = {
        {"screen.png", Png(dataFolder.Path() / "made.png", 2048, 1), true, false},
        {"wider.png", Png(dataFolder.Path() / "made.png", 2049, 1), false, true},
        {"named.gif", namedHuge, false, false},
    };
    // The limit is inclusive and holds for each side alone: 2048 x 1 is accepted, while 2049 x 1
    // is refused although it has very few pixels.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The content is stored under the case's own name because the log message searched for
        // below begins with it.
        const auto content = dataFolder.Write(c.name, c.bytes);
        const auto page = dataFolder.Write("page.html", "<div></div>");
        view().Show(WebViewKind::Interstitial, "ad1", page.string(), FullscreenContentMap(content.string(), "Racer"));
        ASSERT_TRUE(RunUntil([&] { return view().WindowOpen(WebViewKind::Interstitial); }, 2));
        // The window's content shows the picture, or a placeholder where it is refused.
        const auto close = engine::CanvasDriver::Find("Page/Close");
        ASSERT_TRUE(close);
        // Stays false when the window has no "Content" child at all, so the accepted picture
        // cannot pass by accident.
        bool picture = false;
        for (const auto& child : close->GetTransform().Parent()->Children())
            if (child->Object().Name() == "Content")
                picture = child->Object().GetComponent<engine::RawImage>() != nullptr;
        EXPECT_EQ(picture, c.shown);
        EXPECT_EQ(log.Contains(std::string(c.name) + " is a picture of"), c.said);
        ASSERT_TRUE(engine::CanvasDriver::Click("Page/Close"));
    }
    EXPECT_TRUE(log.Contains("wider.png is a picture of 2049 x 1 px, larger than 2048 x 2048"));
    // A video whose file is such a picture shows its placeholder, not a still of 4000 x 4000.
    const auto video = dataFolder.Write("video.gif", namedHuge);
    // The player is asked directly, without a window. The same bytes that went unreported as
    // window content are reported here with their size.
    const auto still = holdvane::platform::DesktopVideoPlayer::Shared().FirstFrame(video.string());
    ASSERT_TRUE(still);
    EXPECT_LE(still->Width(), 2048);
    EXPECT_TRUE(log.Contains("video.gif is a picture of 4000 x 4000 px, larger than 2048 x 2048"));
}

} // namespace
} // namespace Velmoran::CrossPromo
