/*
 * Checks how a queue answer gets from the server, or from a file kept on disk, into the
 * controllers of the ad units. A test makes a source, initializes it with the fixture's recording
 * controllers, runs frames until the requests are done and reads how often a controller was called
 * and with which entries. The server's mode chooses the kind of answer, and stopping the server
 * leaves the kept file as the one way to fill the units. Log lines are part of the expected
 * outcome, as they show which path an answer took.
 */
#include "ads/crosspromo/network_handler.h"
#include "ads/crosspromo/waterfall_source.h"
#include "engine/core/time.h"
#include "engine/reflect/type_registry.h"
#include "framework/core/core.h"
#include "framework/util/file_utility.h"
#include "promo_fixture.h"

#include <fstream>
#include <sstream>

namespace Velmoran::CrossPromo::WaterfallSource {
namespace {

using promoserver::Mode;

// Adds to the base fixture a wait for open requests and access to the files in which answers are
// kept.
class WaterfallSourceTest : public PromoTest {
protected:
    void SetUp() override {
        // The answers held in memory are static and outlive a source. Without this, an answer from
        // an earlier test could fill the units of the next one.
        CrossPromoWaterfallSource::CachedWaterfallsResponses().clear();
        PromoTest::SetUp();
    }

    /// Runs frames until the source has no request left, or the controller of `unit` has been handed a list.
    [[nodiscard]] bool Settle(const CrossPromoWaterfallSource& source, float seconds = 20) {
        // A request that waits for its next retry still counts as pending; otherwise the tests of
        // retries would stop waiting after the first failure.
        return RunUntilReally([&] { return source.PendingRequests() == 0; }, seconds);
    }

    // Each queue name has its own file inside the data folder of the test.
    std::filesystem::path CacheFile(const std::string& queue) const {
        return dataFolder.Path() / CrossPromoWaterfallSource::CacheFileName(queue);
    }

    // A missing file gives an empty string and no error, so callers check the content before they
    // rely on it.
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(WaterfallSourceTest, TheDefaultQueueFillsEachUnitFromTheServersAnswer) {
    // The cross-promotion client makes its source by the type name in its settings.
    const engine::TypeInfo& type = engine::TypeRegistry::Require(
        "Velmoran.CrossPromo.WaterfallSource.CrossPromoWaterfallSource", engine::TypeOf<IWaterfallsSource>());
    const engine::Boxed made = type.Create();
    const auto created = made.ShareAs<CrossPromoWaterfallSource>();
    ASSERT_TRUE(created);
    CrossPromoWaterfallSource& source = *created;
    source.Initialize(Controllers());
    ASSERT_TRUE(Settle(source));
    EXPECT_TRUE(source.IsInitialized());
    // Five games have icons and three have stills for the embedded square.
    for (const auto& [unit, count] : {std::pair{AdUnit::Banner, 1u},
                                      {AdUnit::InteractiveIcon, 5u},
                                      {AdUnit::Interstitial, 1u},
                                      {AdUnit::Rewarded, 1u},
                                      {AdUnit::EmbeddedSquare, 3u}}) {
        // Asserted and not merely expected, because the next lines read the first entry, which an
        // empty list does not have.
        ASSERT_EQ(Controller(unit).last.size(), count) << static_cast<int>(unit);
        EXPECT_EQ(Controller(unit).last[0].targetPlacement, "default");
        EXPECT_EQ(Controller(unit).last[0].campaignId, "w-101");
    }

    const std::string query = server->LastQueueRequest();
    // The request is compared as raw text, so blanks and the order of the ad units matter here.
    EXPECT_NE(query.find(R"("queueName":"default")"), std::string::npos) << query;
    EXPECT_NE(query.find(R"("idfa":"00000000-0000-0000-0000-000000000000")"), std::string::npos) << query;
    EXPECT_NE(query.find(R"("adUnits":["banner","embedded","rewarded","interstitial","interactiveIcons"])"),
              std::string::npos)
        << query;
    // The device's identifier never reaches the log.
    EXPECT_FALSE(log.Contains("00000000-0000-0000-0000-000000000000"));
}

TEST_F(WaterfallSourceTest, EachAnswerModeLeavesTheUnitsSound) {
    struct Case {
        Mode mode;
        // Zero calls and a call with no entries are different outcomes: with zero, the unit keeps
        // whatever list it had before.
        int interstitialCalls;
        std::size_t interstitialEntries;
        // A piece of the log line that tells this outcome apart from others with the same counts.
        const char* line;
    };
    const Case cases[] = {
        {Mode::NoContent, 0, 0, "no content has been received"},
        {Mode::BadRequest, 0, 0, "No retry attempts will be made"},
        {Mode::Empty, 0, 0, "No Fill. Response for Interstitial"},
        {Mode::OtherProduct, 1, 1, "different app id than queried"},
        {Mode::Malformed, 1, 1, "Queue returned missing element"},
        {Mode::Slow, 1, 1, "JSON RESPONSE"},
        {Mode::Portal, 0, 0, "is not a queue answer"},
    };
    server->SetSlowDelay(0.3);
    for (const auto& test : cases) {
        const std::string name = "mode " + std::to_string(static_cast<int>(test.mode));
        controllers.clear();
        server->ResetCounts();
        server->SetMode(test.mode);
        CrossPromoWaterfallSource source;
        source.Initialize(Controllers());
        ASSERT_TRUE(Settle(source)) << name;
        // One hit in every mode: none of these answers may lead to a retry, not even the bad
        // request.
        EXPECT_EQ(server->Hits("/api/runtime/queue"), 1) << name;
        EXPECT_EQ(Controller(AdUnit::Interstitial).calls, test.interstitialCalls) << name;
        EXPECT_EQ(Controller(AdUnit::Interstitial).last.size(), test.interstitialEntries) << name;
        EXPECT_TRUE(log.Contains(test.line)) << name;
        log.Take(engine::LogLevel::Error);
    }
}

TEST_F(WaterfallSourceTest, ServerFailuresAreRetriedAfterADoublingDelay) {
    for (const Mode mode : {Mode::BadGateway, Mode::ServerError}) {
        controllers.clear();
        server->ResetCounts();
        // Three answers fail and the fourth is good, which makes the four hits expected below.
        server->SetMode(mode, 3);
        CrossPromoWaterfallSource source;
        const double start = engine::Time::PreciseUnscaledNow();
        source.Initialize(Controllers());
        ASSERT_TRUE(Settle(source, 30));
        EXPECT_EQ(server->Hits("/api/runtime/queue"), 4);
        // The waits before the second, third and fourth attempt are 0.5, 1 and 2 seconds, 3.5 in
        // all. Just the lower bound is checked, since the requests take time of their own.
        EXPECT_GE(engine::Time::PreciseUnscaledNow() - start, 0.5 + 1 + 2);
        EXPECT_EQ(Controller(AdUnit::Interstitial).last.size(), 1u);
    }
}

TEST_F(WaterfallSourceTest, AServerThatKeepsFailingIsGivenUpAfterItsWindow) {
    server->SetMode(Mode::BadGateway);
    CrossPromoWaterfallSource source;
    const double start = engine::Time::PreciseUnscaledNow();
    source.Initialize(Controllers());
    ASSERT_TRUE(RunUntilAcrossRequests([&] { return source.PendingRequests() == 0; }, 4000));
    const double took = engine::Time::PreciseUnscaledNow() - start;
    EXPECT_GE(took, NetworkHandler::ServerFailureWindow);
    // The window is looked at before each attempt, and the last wait before it is as long as all before it.
    EXPECT_LE(took, NetworkHandler::ServerFailureWindow * 2);
    // The delays double from half a second, so the window holds a dozen attempts at most.
    EXPECT_GE(server->Hits("/api/runtime/queue"), 3);
    EXPECT_LE(server->Hits("/api/runtime/queue"), 13);
    EXPECT_TRUE(log.Contains("No further attempts will be made"));
    // Giving up must not hand the units an empty list in place of what they have.
    EXPECT_EQ(Controller(AdUnit::Interstitial).calls, 0);
    log.Take(engine::LogLevel::Error);
}

TEST_F(WaterfallSourceTest, TheKeptAnswerOutlivesACaptivePortalAndFillsTheUnitsWhenTheServerIsDown) {
    {
        CrossPromoWaterfallSource first;
        first.Initialize(Controllers());
        first.PrepareQueueByName("offline", true);
        ASSERT_TRUE(Settle(first));
    }
    // The first source is gone by now, so what it leaves behind is the answer in memory and this
    // file.
    const std::string kept = Read(CacheFile("offline"));
    ASSERT_NE(kept.find("w-101"), std::string::npos);

    // Tests for an empty list before reading its first entry. The placement tells entries of the
    // offline queue from those of the default queue, which Initialize asks for by itself.
    const auto offlineEntries = [this] {
        const auto& entries = Controller(AdUnit::Interstitial).last;
        return !entries.empty() && entries[0].targetPlacement == "offline";
    };
    server->SetMode(Mode::Portal);
    controllers.clear();
    {
        CrossPromoWaterfallSource portal;
        portal.Initialize(Controllers());
        // Cleared again after Initialize, so that the entries checked below come from what happens
        // after this point.
        controllers.clear();
        portal.PrepareQueueByName("offline", true);
        ASSERT_TRUE(Settle(portal));
        EXPECT_TRUE(offlineEntries());
    }
    // The portal's page must not replace the last good answer, so the file has to be the same
    // character for character.
    EXPECT_EQ(Read(CacheFile("offline")), kept);

    // Started again with the server down.
    server->Stop();
    // Emptying the memory and starting the engine anew leaves the kept file as the one source of
    // entries.
    CrossPromoWaterfallSource::CachedWaterfallsResponses().clear();
    StartEngine();
    Core::Setup();
    controllers.clear();
    CrossPromoWaterfallSource down;
    down.Initialize(Controllers());
    down.PrepareQueueByName("offline", true);
    // Waits for the entries and not for the requests to end: with the server down the units should
    // be filled from the file without waiting for the attempts to be over.
    ASSERT_TRUE(RunUntilReally(offlineEntries, 10));
    EXPECT_TRUE(log.Contains("No connection to the server."));
    down.Deinitialize();
}

TEST_F(WaterfallSourceTest, HostileADamagedKeptAnswerIsNamedAndNotUsed) {
    server->Stop();
    const std::filesystem::path file = CacheFile("offline");
    // No source has written anything yet, so the folder may not exist.
    std::filesystem::create_directories(file.parent_path());
    // Cut off, and one that gives a key twice, which the property tree refuses with an error of its own.
    for (const std::string damaged : {"{\"queues\": [ {\"adUnit\": ", "{\"queues\": [], \"queues\": []}"}) {
        // The stream is a temporary and closes at the end of this statement, so the whole text is
        // on disk before the source reads it.
        std::ofstream(file) << damaged;
        CrossPromoWaterfallSource source;
        source.Initialize(Controllers());
        source.PrepareQueueByName("offline", true);
        ASSERT_TRUE(RunUntilReally([&] { return log.Contains("cannot be read"); }, 10)) << damaged;
        EXPECT_TRUE(log.Contains(CrossPromoWaterfallSource::CacheFileName("offline")));
        EXPECT_EQ(Controller(AdUnit::Interstitial).calls, 0);
        // The damaged file is left as it was, neither removed nor rewritten.
        EXPECT_EQ(Read(file), damaged);
        source.Deinitialize();
        for (const engine::LogLevel level :
             {engine::LogLevel::Info, engine::LogLevel::Warning, engine::LogLevel::Error})
            log.Take(level);
    }
}

TEST_F(WaterfallSourceTest, HostileAQueueOfAHundredThousandsIsCutAsItIsReadAndItsMalformedAdsAreToldOnce) {
    // Just under 1 MiB: 250,000 ads without assets, and a list of 120,000 tiny values beside it.
    server->Stop();
    const std::filesystem::path file = CacheFile("offline");
    std::filesystem::create_directories(file.parent_path());
    std::string answer = R"({"productId": "p", "waterfallId": "w", "queues": [{"adUnit": "interstitial", "queue": [)";
    for (int i = 0; i < 250'000; ++i)
        answer += i ? ",{}" : "{}";
    answer += R"(]}, {"adUnit": "rewarded", "queue": [], "extra": [)";
    for (int i = 0; i < 120'000; ++i)
        answer += i ? ",0" : "0";
    answer += "]}]}";
    // 250,000 ads of three characters and 120,000 values of two come to about 990,000, which stays
    // under the 1,048,576 checked here.
    ASSERT_LT(answer.size(), 1u << 20);
    std::ofstream(file) << answer;
    std::string why;
    const auto parsed = ParseWaterfallResponse(answer, &why);
    ASSERT_TRUE(parsed) << why;
    // The list is cut while it is parsed, so the entries beyond the limit do not reach the code
    // that handles single ads.
    EXPECT_EQ(parsed->queues.at(0).queue.size(), MaxQueueEntries);

    CrossPromoWaterfallSource source;
    source.Initialize(Controllers());
    source.PrepareQueueByName("offline", true);
    ASSERT_TRUE(RunUntilReally([&] { return Controller(AdUnit::Interstitial).calls > 0; }, 20));
    // All the ads left are without assets and get dropped, yet the controller is still called,
    // with an empty list.
    EXPECT_TRUE(Controller(AdUnit::Interstitial).last.empty());
    const auto warnings = log.Take(engine::LogLevel::Warning);
    // Up to 500 ads are malformed, but they must not write a warning each.
    EXPECT_LE(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& line) { return line.find("Malformed ad") != std::string::npos; }),
              2)
        << warnings.size() << " warnings";
    // The number in this line is the length after the cut, not the 250,000 in the file.
    EXPECT_TRUE(log.Contains("processing queue of items 500"));
    source.Deinitialize();
    log.Take(engine::LogLevel::Info);
    log.Take(engine::LogLevel::Error);
}

class SwitchedOffTest : public WaterfallSourceTest {
protected:
    // Set in the constructor because it runs before SetUp, so the settings are in place when the
    // fixture is set up.
    SwitchedOffTest() { nodeSettings = R"("useProductionServer": false, "customServerUrl": "")"; }
};

TEST_F(SwitchedOffTest, AnEmptyAddressSwitchesCrossPromotionOffWithOneLine) {
    CrossPromoWaterfallSource source;
    source.Initialize(Controllers());
    source.PrepareQueueByName("offline", true);
    // There is no event to wait for, so a full second of frames gives an unwanted request time to
    // reach the server.
    RunSeconds(1);
    EXPECT_EQ(server->Hits("/api/runtime/queue"), 0);
    EXPECT_EQ(source.PendingRequests(), 0);
    const auto lines = log.Take(engine::LogLevel::Info);
    // Two queues are asked for, the default one by Initialize and "offline" by name, but the
    // notice must appear a single time.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("switched off") != std::string::npos; }),
              1);
    EXPECT_FALSE(log.Contains("Custom server url is empty"));
}

} // namespace
} // namespace Velmoran::CrossPromo::WaterfallSource
