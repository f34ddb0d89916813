#include "ads/crosspromo/crosspromo_service.h"
#include "ads/crosspromo/square/embedded_square.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "framework/core/exceptions.h"
#include "platform/crosspromo_web_view.h"
#include "platform/social_sharing.h"
#include "platform/video_player.h"
#include "promo-server/promo_fixture.h"

#include <set>

namespace Velmoran::CrossPromo {
namespace {

using holdvane::platform::DesktopVideoPlayer;

/// The cross-promotion service filled from the test server, whose embedded queue holds the stills of three games;
/// the video stand-in ends each clip after a second.
class SquareTest : public PromoTest {
protected:
    void SetUp() override {
        PromoTest::SetUp();
        engine::Engine::System<holdvane::platform::DesktopSocialSharing>().SimulateReachability(true);
        engine::Engine::System<holdvane::platform::DesktopCrossPromoWebView>().InterceptOpener(true);
        player().SetClipSeconds(1);
        service = std::make_shared<CrossPromoService>();
        service->Initialize();
        ASSERT_TRUE(RunUntilReally([&] { return service->IsAdAvailable(AdUnit::EmbeddedSquare); }, 20));
        host = engine::SceneObject::Create("Square");
        target = std::make_shared<engine::RenderTexture>(64, 64, 0);
    }
    void TearDown() override {
        service->Deinitialize();
        service.reset();
        PromoTest::TearDown();
    }
    static DesktopVideoPlayer& player() { return engine::Engine::System<DesktopVideoPlayer>(); }

    std::shared_ptr<EmbeddedSquare> Take() {
        return std::dynamic_pointer_cast<EmbeddedSquare>(service->GetAd(AdUnit::EmbeddedSquare));
    }
    /// A square from the unit, shown on the test's object; `hides` counts the calls of its hide handler.
    std::shared_ptr<EmbeddedSquare> Showing(bool autoNext, bool loop) {
        auto square = Take();
        if (!square)
            return nullptr;
        square->AutoDisplayNextCreation = autoNext;
        square->LoopCreationInManualMode = loop;
        square->Show(target, host, [this](EmbeddedSquare&) { ++hides; });
        return square;
    }
    /// The game whose still is shown: "racer" for "com.holdvane.promoted.racer".
    /// How many stills of the unit's own queue are on disk.
    int ReadyStills() {
        auto* controller =
            dynamic_cast<AdUnitControllerBase*>(service->GetAdUnitController(AdUnit::EmbeddedSquare).get());
        AdQueue* queue = controller ? controller->FindQueue("default") : nullptr;
        int ready = 0;
        for (int i = 0; queue && i < queue->Size(); ++i)
            ready += queue->At(i)->ContentAssetReady() ? 1 : 0;
        return ready;
    }
    /// The game whose still is shown: "racer" for "com.holdvane.promoted.racer".
    static std::string Still(const EmbeddedSquare& square) {
        const std::string& id = square.Snapshot()->promotedAppId;
        return id.substr(id.rfind('.') + 1);
    }

    std::shared_ptr<CrossPromoService> service;
    engine::Ref<engine::SceneObject> host;
    std::shared_ptr<engine::RenderTexture> target;
    int hides = 0;
};

TEST_F(SquareTest, AShownSquareGoesFromStillToStillCountingEachOnce) {
    // The clip lasts until two stills have been fetched (the unit fetches two ahead, and the next on each advance).
    player().SetClipSeconds(1000);
    const auto square = Showing(true, true);
    ASSERT_TRUE(square);
    ASSERT_TRUE(RunUntilReally([&] { return ReadyStills() >= 2; }, 10));
    player().SetClipSeconds(1);
    // The stand-in shows the file's first frame as a still.
    ASSERT_TRUE(square->Player() && square->Player()->Frame());
    EXPECT_EQ(square->Player()->Frame()->Width(), 64);
    EXPECT_FALSE(square->Player()->isLooping);

    // Each clip's end brings the next creative in the same square and player, each shown counted once.
    int shows = 1;
    struct Counter : engine::Tracked {
    } counter;
    square->Shown.Add(&counter, [&] { ++shows; });
    const auto* player = square->Player();
    std::vector<std::string> stills{Still(*square)};
    ASSERT_TRUE(RunUntilReally(
        [&] {
            if (shows > static_cast<int>(stills.size()))
                stills.push_back(Still(*square));
            return stills.size() == 4 || square->IsDestroyed();
        },
        20));
    ASSERT_EQ(stills.size(), 4u);
    // Which game comes next is the queue's choice; the square goes on through more than one.
    EXPECT_GE(std::set<std::string>(stills.begin(), stills.end()).size(), 2u);
    EXPECT_EQ(square->Player(), player);
    EXPECT_EQ(hides, 0);
    ASSERT_TRUE(RunUntilReally([&] { return server->HitsUnder("/track/impression/square-") >= shows; }, 10));
    EXPECT_FALSE(RunUntilReally([] { return false; }, 0.3f));
    EXPECT_EQ(server->HitsUnder("/track/impression/square-"), shows);

    square->Hide();
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(square->IsDestroyed());
    EXPECT_FALSE(square->Player());
    // Shown again after it hid for good: refused, and nothing plays.
    int failed = 0;
    struct Listener : engine::Tracked {
    } listener;
    square->ShowFailed.Add(&listener, [&] { ++failed; });
    square->Show(target, host, [](EmbeddedSquare&) {});
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(square->Player());
}

TEST_F(SquareTest, WithoutAutoAdvanceTheClipLoopsOrTheSquareHides) {
    const auto looping = Showing(false, true);
    ASSERT_TRUE(looping);
    EXPECT_TRUE(looping->Player()->isLooping);
    const std::string still = Still(*looping);
    RunSeconds(2.5f);
    EXPECT_EQ(Still(*looping), still);
    EXPECT_TRUE(looping->Player()->IsPlaying());
    EXPECT_EQ(hides, 0);
    looping->Hide();
    hides = 0;

    const auto once = Showing(false, false);
    ASSERT_TRUE(once);
    EXPECT_FALSE(once->Player()->isLooping);
    RunSeconds(1.5f);
    EXPECT_TRUE(once->IsDestroyed());
    EXPECT_EQ(hides, 1);
}

TEST_F(SquareTest, ADelayedAdvanceWaitsItsDelayAndANegativeOneWarns) {
    // Two stills fetched first, so that each advance has one to go to.
    const auto square = Showing(false, true);
    ASSERT_TRUE(square);
    ASSERT_TRUE(RunUntilReally([&] { return ReadyStills() >= 2; }, 10));
    int shown = 0;
    struct Listener : engine::Tracked {
    } listener;
    square->Shown.Add(&listener, [&] { ++shown; });

    square->DelayedNext(0);
    EXPECT_EQ(shown, 1) << "at once";
    square->DelayedNext(-1);
    EXPECT_TRUE(log.Contains("[CP] Delay has been set to be less than 0!"));
    EXPECT_EQ(shown, 2) << "at once";
    RunFrames(3);
    EXPECT_EQ(shown, 2) << "once each";

    square->DelayedNext(0.5f);
    RunSeconds(0.45f);
    EXPECT_EQ(shown, 2);
    RunSeconds(0.1f);
    EXPECT_EQ(shown, 3);
    EXPECT_FALSE(square->IsDestroyed());
}

TEST_F(SquareTest, AClickWhileOneIsPendingDoesNothingAndTheSquareRefusesThePlainShow) {
    const auto square = Showing(false, true);
    ASSERT_TRUE(square);
    int clicked = 0;
    struct Listener : engine::Tracked {
    } listener;
    square->Clicked.Add(&listener, [&] { ++clicked; });
    square->Click();
    EXPECT_TRUE(square->IsClickPending());
    square->Click();
    EXPECT_EQ(clicked, 1);
    ASSERT_TRUE(RunUntilReally([&] { return !square->IsClickPending(); }, 20));
    EXPECT_TRUE(square->Snapshot()->alreadyClicked);
    EXPECT_EQ(server->HitsUnder("/redirect/chain/2?cid=w-101&square=" + Still(*square)), 1);

    EXPECT_THROW(static_cast<IAd&>(*square).Show(), NotSupportedError);
    EXPECT_THROW(Take()->Show(target, host, nullptr), ArgumentError);
}

TEST_F(SquareTest, TheSampleComponentShowsSquaresOfTheDefaultPlacementInItsImage) {
    engine::SceneObject& canvas = engine::SceneObject::Create("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    engine::SceneObject& object = engine::SceneObject::Create("Sample", canvas.GetTransform());
    object.AddComponent<engine::RectTransform>();
    auto& image = object.AddComponent<engine::RawImage>();
    auto& sample = object.AddComponent<OmbrelNativeAdVideoPlayer>(
        [](OmbrelNativeAdVideoPlayer& made) { made.renderTextureResolution = 128; });
    ASSERT_TRUE(RunUntil([&] { return sample.IsShowingAd() && image.Enabled(); }, 5));
    ASSERT_TRUE(sample.CurrentAd());
    EXPECT_EQ(sample.CurrentAd()->Snapshot()->placementIdentifier, "default");
    ASSERT_TRUE(image.texture);
    EXPECT_EQ(image.texture->Width(), 128);

    const auto square = sample.CurrentAd();
    engine::Destroy(engine::Ref<engine::SceneObject>(object));
    RunFrames(2);
    EXPECT_TRUE(square->IsDestroyed());
}

} // namespace
} // namespace Velmoran::CrossPromo
