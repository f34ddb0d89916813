#include "ads/crosspromo/ad_data.h"
#include "ads/crosspromo/ad_filter.h"
#include "ads/crosspromo/android_bridges.h"
#include "ads/crosspromo/crosspromo_service.h"
#include "engine/io/crypto.h"
#include "engine/net/browser.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "game_types.h"
#include "platform/store_pages.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

namespace Velmoran::CrossPromo {
namespace {

using holdvane::platform::DesktopStorePages;

class StoreBridgesTest : public engine::EngineTest {
protected:
    void SetUp() override {
        holdvane::RegisterGameTypes();
        EngineTest::SetUp();
        // The hook goes in after the base set-up and stays for the whole test, so an address
        // opened by the code under test lands in the list.
        engine::InterceptBrowser([this](std::string_view url) { opened.emplace_back(url); });
    }
    void TearDown() override {
        // The hook captures this fixture, so it is replaced by an empty one before the fixture and
        // its list are destroyed.
        engine::InterceptBrowser({});
        EngineTest::TearDown();
    }
    // Looked up on each call rather than kept, so no test holds a reference from before its engine
    // was started.
    static DesktopStorePages& pages() { return engine::Engine::System<DesktopStorePages>(); }

    std::vector<std::string> opened;
};

TEST(AdFilterArgsTest, AreTheSameGameByPackageAndNumericIdWhateverTheirName) {
    const AdFilterArgs racer("com.a.racer", "12", "Racer");
    EXPECT_EQ(racer, AdFilterArgs("com.a.racer", "12", "Another name"));
    // Equal values must hash alike; here the name is missing altogether and the hash still agrees.
    EXPECT_EQ(racer.Hash(), AdFilterArgs("com.a.racer", "12").Hash());
    EXPECT_FALSE(racer == AdFilterArgs("com.a.racer", "13"));
    EXPECT_FALSE(racer == AdFilterArgs("com.a.Racer", "12")) << "compared exactly, case too";
    LocalAdFilter filter;
    // The numeric id is appended to a fixed prefix: an empty id leaves the prefix alone, and "12"
    // becomes its ending.
    EXPECT_EQ(filter.GetIosSchema(AdFilterArgs("x", "")), "ZodAvirorOvezuza");
    EXPECT_EQ(filter.GetIosSchema(racer), "ZodAvirorOvezuza12");
    // An addition to the local filter throws, so a caller cannot believe that the game was
    // recorded.
    EXPECT_THROW(filter.AddToFilter(racer), NotSupportedError);
}

TEST_F(StoreBridgesTest, AGameIsInstalledOnlyWithALaunchIntentAndABrokenBridgeNeverBlocksIt) {
    // The stand-in's list stands for the packages with a launcher; any other package, installed or not, has none.
    pages().SetInstalledPackages({"com.a.installed"});
    LocalAdFilter local;
    AdFilterAndroid android;
    const AdFilterArgs installed("com.a.installed", ""), absent("com.a.absent", ""), added("com.a.added", "");
    android.AddToFilter(added);
    // Package and numeric id match the entry above, so the different name makes no second entry
    // and the size stays 1.
    android.AddToFilter(AdFilterArgs("com.a.added", "", "twice"));
    EXPECT_EQ(android.AdditionalFilter().size(), 1u);
    // The question is put in the negative: false means that the game is there.
    EXPECT_FALSE(local.IsTargetAppNotInstalled(installed));
    EXPECT_TRUE(local.CanShowAd(absent));
    EXPECT_FALSE(android.IsTargetAppNotInstalled(installed));
    EXPECT_TRUE(android.IsTargetAppNotInstalled(absent));
    EXPECT_FALSE(android.IsTargetAppNotInstalled(added));
    EXPECT_TRUE(local.IsTargetAppNotInstalled(added)) << "the local filter has no list of its own";
    EXPECT_FALSE(android.CanShowAd(absent)) << "the platform filter is asked only whether a game is installed";

    pages().SetBridgeFails(true);
    // The package is still listed as installed, yet both filters now answer "not installed": a
    // failing bridge costs a needless promotion, not a missing one.
    EXPECT_TRUE(local.IsTargetAppNotInstalled(installed));
    EXPECT_TRUE(android.IsTargetAppNotInstalled(installed));
    EXPECT_TRUE(log.Contains("Caught exception in AdFilterAndroid"));
    pages().SetBridgeFails(false);
}

TEST_F(StoreBridgesTest, StoreLinksNameTheGameAndItsSourceForEachStore) {
    struct Case {
        std::string vendor, utm, link;
    };
    // An empty source leaves the parameter out entirely, as the first row shows; the second
    // differs only in its source and ends in "&utm_source=cp".
    const Case cases[] = {
        {"com.android.vending", "", "https://play.google.com/store/apps/details?id=com.a.racer"},
        {"com.android.vending", "cp", "https://play.google.com/store/apps/details?id=com.a.racer&utm_source=cp"},
        {"com.amazon.venezia", "cp", "https://www.amazon.com/gp/mas/dl/android?p=com.a.racer&utm_source=cp"},
        {"com.sec.android.app.samsungapps", "cp", "samsungapps://ProductDetail/com.a.racer&utm_source=cp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AndroidStore::GetStoreLink("com.a.racer", c.vendor, c.utm), c.link) << c.vendor;
    // A vendor outside the three above gets no default link; the lookup throws, and callers have
    // to expect that.
    EXPECT_THROW(AndroidStore::GetStoreLink("com.a.racer", "com.other.store", ""), ArgumentError);

    // Web links open in the browser; a store app's own scheme only reaches the store bridge.
    const std::string noSource;
    AndroidStore::OpenStore("com.a.racer", "com.android.vending", noSource);
    AndroidStore::OpenStore("com.a.racer", "com.sec.android.app.samsungapps", noSource);
    AndroidStore::OpenStore("com.sec.android.app.samsungapps", "samsungapps://deep", true);
    AndroidStore::OpenAppDirectly("com.a.racer");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.a.racer"}));
    // The browser saw one address but the bridge counted two Open calls, so reaching Open does not
    // by itself mean that a page was opened.
    EXPECT_EQ(pages().CountOf("Open"), 2);
    EXPECT_EQ(pages().CountOf("OpenAppDirectly"), 1);
    EXPECT_EQ(pages().CountOf("OpenDeeplinkWithIntent"), 1);
}

TEST_F(StoreBridgesTest, TheServiceShowsNoPromotionOfAnInstalledGameUnlessItIgnoresTheFilter) {
    // A configuration without a "CrossPromo" node: the service starts on the node's defaults.
    const std::string config = R"({"servicesFacade": {"initializeCoreAutomatically": false}})";
    // Configuration and hash are written before the engine and the core start. The hash is
    // computed from the very string written, so the two agree whatever the text becomes.
    WriteContent("Core/config.json", config);
    WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
    StartEngine();
    Core::Setup();
    // Locals are destroyed in reverse order: the service goes first, then this resets the core and
    // drops the cached configuration. It also runs when an ASSERT leaves the test early.
    struct ResetCore {
        ~ResetCore() {
            Core::Reset();
            Config::ConfigTools::ResetConfigCache();
        }
    } resetCore;
    CrossPromoService service;
    service.Initialize();
    // The cast fails for a null filter as well as for one of another type, so the checks below are
    // known to run against the platform filter.
    ASSERT_TRUE(std::dynamic_pointer_cast<AdFilterAndroid>(service.AdFilter()));
    pages().SetInstalledPackages({"com.a.installed"});
    AdData ad;
    // One ad is changed from check to check: installed is refused, installed with ignoreWhitelist
    // set is allowed, and another package is allowed without the flag.
    ad.internalIdentifier = "com.a.installed";
    EXPECT_FALSE(service.CanShowAd(ad));
    ad.ignoreWhitelist = true;
    EXPECT_TRUE(service.CanShowAd(ad));
    ad.ignoreWhitelist = false;
    ad.internalIdentifier = "com.a.other";
    EXPECT_TRUE(service.CanShowAd(ad));
    // The phone's store target is the more-games page's alone: the desktop's promotions open their web address.
    for (const auto& target : service.ClickTargets())
        EXPECT_FALSE(std::dynamic_pointer_cast<ClickTargetAndroid>(target));
    service.Deinitialize();
    EXPECT_FALSE(service.AdFilter());
}

TEST(ClickTargetAndroidTest, StopsOnlyAtAStorePageOnTheStoresOwnHost) {
    const ClickTargetAndroid target;
    const std::pair<const char*, bool> cases[] = {
        {"https://play.google.com/store/apps/details?id=a", true},
        {"https://PLAY.google.com./store/apps/details?id=a", true},
        {"https://play.google.com:443/store", true},
        {"http://play.google.com/store/apps", false},
        {"https://play.google.com/settings", false},
        {"https://play.google.com.example.org/store/apps", false},
        {"https://evilplay.google.com/store", false},
        {"https://example.org/play.google.com/store", false},
        {"https://example.org/?next=play.google.com/store", false},
        {"https://play.google.com@example.org/store", false},
        {"https://example.org@play.google.com/store", true},
        {"play.google.com/store", false},
    };
    for (const auto& [url, stops] : cases)
        EXPECT_EQ(target.MatchStoreUrl(url), stops) << url;
}

TEST_F(StoreBridgesTest, AClickWithoutLinksOpensTheStoreAddressElseTheStoreElseTheInstalledGame) {
    ClickTargetAndroid target;
    const auto info = std::make_shared<DisplayedAdInfo>();
    info->bundleId = "com.a.racer";
    info->vendorBundleId = "com.android.vending";
    info->storeUrl = "https://example.org/racer";
    // Runs one click to its end and returns its result. The info is captured by reference, so each
    // change made to it below applies to the next click.
    const auto click = [&] {
        engine::Task<bool> done = target.ExecuteClick(AdUnit::MoreGames, info);
        EXPECT_TRUE(RunUntil([&] { return done.IsDone(); }, 5));
        return done.Result();
    };
    // Three clicks show the order of choice. The store address wins while it is set; once cleared,
    // the link is built from package and vendor; once the game is installed it is launched, and
    // the browser list does not grow.
    EXPECT_TRUE(click());
    info->storeUrl.clear();
    EXPECT_TRUE(click());
    info->isInstalled = true;
    EXPECT_TRUE(click());
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/racer",
                                                "https://play.google.com/store/apps/details?id=com.a.racer"}));
    EXPECT_EQ(pages().CountOf("OpenAppDirectly"), 1);

    // An unknown store fails the click with its reason in the log.
    info->isInstalled = false;
    // Had isInstalled stayed set, the click would have launched the game as above instead of
    // building a link for this vendor.
    info->vendorBundleId = "com.other.store";
    EXPECT_FALSE(click());
    EXPECT_TRUE(log.Contains("Could not execute target on Android due to exception: Store no supported!"));

    // A game picked inside a split promotion opens its store at once.
    info->vendorBundleId = "com.android.vending";
    // The picked package takes precedence over the info's own: the link names com.a.digger
    // although bundleId still says com.a.racer.
    engine::Task<bool> split = target.ExecuteClick(AdUnit::Interstitial, info, "com.a.digger", {});
    ASSERT_TRUE(RunUntil([&] { return split.IsDone(); }, 5));
    EXPECT_TRUE(split.Result());
    EXPECT_EQ(opened.back(), "https://play.google.com/store/apps/details?id=com.a.digger");
}

TEST_F(StoreBridgesTest, ThePhonesTrackingMacrosAddTheAdvertisingIdAndTheSystem) {
    auto ad = std::make_shared<AdData>();
    ad->campaignId = "w-1";
    TrackingEventsAndroid events(ad);
    const auto map = events.BuildReplaceMap();
    EXPECT_EQ(map.at("{GAID}"), CrossPromoService::ZeroId);
    EXPECT_FALSE(map.at("{OS_VERSION}").empty());
    // The platform's macros are added to the common ones, so the value taken from the ad is still
    // in the map.
    EXPECT_EQ(map.at("{CAMPAIGN_ID}"), "w-1");
}

TEST_F(StoreBridgesTest, AShownAdsLinksHaveThePhonesMacrosFilledWithTheDesktopsOwnValues) {
    auto ad = std::make_shared<AdData>();
    ad->clickUrlsRaw = {"https://127.0.0.1/click?id={GAID}&os={OS_VERSION}"};
    // The test sets no tracking events itself: FromAdData attaches them, and Clicks returns the
    // raw links with the macros replaced.
    const auto info = DisplayedAdInfo::FromAdData(ad, "default");
    ASSERT_TRUE(info->trackingEvents);
    const auto clicks = info->Clicks();
    ASSERT_EQ(clicks.size(), 1u);
    // Looking for the bare brace also catches a macro that was left in the link because nothing
    // replaced it.
    EXPECT_EQ(clicks[0].find('{'), std::string::npos) << clicks[0];
    EXPECT_NE(clicks[0].find(std::string("id=") + std::string(CrossPromoService::ZeroId)), std::string::npos)
        << clicks[0];
    EXPECT_EQ(clicks[0].find("os=&"), std::string::npos) << "the system is named: " << clicks[0];
}

} // namespace
} // namespace Velmoran::CrossPromo
