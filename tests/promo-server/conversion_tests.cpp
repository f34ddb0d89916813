/*
 * Converts queue items into waterfall entries and checks which assets are paired, which fields are
 * filled and which items are dropped. Item writes a small JSON text and reads it with the JSON
 * deserializer; ConvertToWaterfallEntry then gives an entry, or nullopt with a log line. Store
 * selection comes from a configuration node reached through Core, so a change to that node affects
 * the static helpers and sources that already exist.
 */
#include "ads/crosspromo/waterfall_source.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/serialization/json.h"
#include "promo_fixture.h"

namespace Velmoran::CrossPromo::WaterfallSource {
namespace {

using ConversionTest = PromoTest;

/// An item with these assets, given as `"format:address"` or `"format:address:split"`.
std::shared_ptr<QueueItem> Item(std::vector<std::string> assets, std::string extra = {}) {
    std::string list;
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const std::size_t colon = assets[i].find(':');
        const std::string format = assets[i].substr(0, colon);
        std::string address = assets[i].substr(colon + 1);
        const bool split = address.ends_with(":split");
        if (split)
            address.resize(address.size() - 6);
        // Ids and names follow the position, so the first asset is a0 and n0 and the second a1 and
        // n1. The comma goes before every asset but the first, and an empty list leaves a valid
        // empty array.
        list += (i ? "," : "") + fmt::format(R"({{"url":"{}","adUnitFormat":"{}","assetId":"a{}","originalName":"n{}",)"
                                             R"("isSplitScreen":{}}})",
                                             address, format, i, i, split ? "true" : "false");
    }
    // The extra text lands after the closing brace of clickTargets, at the level of the item
    // itself, so it has to begin with a comma when it isn't empty.
    const std::string json =
        R"({"productName":"Racer","productId":"com.racer","creativeId":"c1","creativeName":"cn","assets":[)" + list +
        R"(],"clickTargets":{"googlePlay":{"url":"https://s/racer","bundleId":"com.racer","utmSource":""},)"
        R"("web":{"url":"https://w/racer"}})" +
        extra + "}";
    return Json::DeserializeFromString<QueueItem>(json);
}

// Gives one string per content, in order, with "-" where there is no video. Comparing the lists
// therefore checks the number of contents and their order as well as the addresses.
std::vector<std::string> VideoAddresses(const WaterfallEntry& entry) {
    std::vector<std::string> addresses;
    for (const auto& content : entry.contents)
        addresses.push_back(content.VideoAsset() ? content.VideoAsset()->RemoteUri : "-");
    return addresses;
}

// Each case offers a unit one or more assets and lists the videos expected in the entry. The
// banner and icon cases show that a better format displaces the lesser one instead of being listed
// beside it.
TEST_F(ConversionTest, PicksTheAssetsOfTheUnitAndPairsThem) {
    CrossPromoWaterfallSource source;
    struct Case {
        const char* name;
        AdUnit unit;
        std::shared_ptr<QueueItem> item;
        std::vector<std::string> videos; ///< the video of each content, "-" for none
    };
    const Case cases[] = {
        {"sd banners when there is no hd one", AdUnit::Banner, Item({"sdBannerFormat:https://a/sd"}), {"https://a/sd"}},
        {"only hd banners beside sd ones",
         AdUnit::Banner,
         Item({"sdBannerFormat:https://a/sd", "hdBannerFormat:https://a/hd"}),
         {"https://a/hd"}},
        {"big icons before small ones",
         AdUnit::InteractiveIcon,
         Item({"smallInteractiveIconsFormat:https://a/s", "bigInteractiveIconsFormat:https://a/b"}),
         {"https://a/b"}},
        {"landscape page with a portrait video",
         AdUnit::Interstitial,
         Item({"htmlInterstitialFormatLandscape:https://a/hl", "videoInterstitialFormat:https://a/v"}),
         {"https://a/v"}},
        {"a paired split page is listed again alone",
         AdUnit::Rewarded,
         Item({"htmlRewardedFormat:https://a/h1:split", "htmlRewardedFormat:https://a/h2",
               "videoRewardedFormat:https://a/v"}),
         {"https://a/v", "-"}},
        {"embedded videos", AdUnit::EmbeddedSquare, Item({"hdEmbeddedFormat:https://a/e"}), {"https://a/e"}},
    };
    for (const auto& test : cases) {
        const auto entry = source.ConvertToWaterfallEntry(test.item.get(), test.unit, "w-1", "default");
        // Stops the test on a dropped item, since the next line dereferences the entry.
        ASSERT_TRUE(entry) << test.name;
        EXPECT_EQ(VideoAddresses(*entry), test.videos) << test.name;
    }
}

TEST_F(ConversionTest, FillsTheEntryFromTheItemAndTheStore) {
    CrossPromoWaterfallSource source;
    // The item is a temporary that dies at the end of this statement, while the entry is read
    // below. The entry must therefore own what it took from the item.
    const auto banner =
        source.ConvertToWaterfallEntry(Item({"hdBannerFormat:https://a/hd"}).get(), AdUnit::Banner, "w-9", "offline");
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->creationId, Base() + "/assets/banner-container.html");
    // The item has only an image address for the banner; the page that shows it comes from the
    // server's container, and the same address serves as the creation id.
    EXPECT_EQ(banner->contents[0].HtmlAsset()->RemoteUri, banner->creationId);
    EXPECT_EQ(banner->utmSource, "quarnel_crosspromo");
    EXPECT_EQ(banner->vendorBundleId, "com.android.vending");
    EXPECT_EQ(banner->internalId, "com.racer");
    EXPECT_EQ(banner->storeUrl, "https://s/racer");
    EXPECT_EQ(banner->webUrl, "https://w/racer");
    EXPECT_EQ(banner->campaignId, "w-9");
    EXPECT_EQ(banner->targetPlacement, "offline");
    // Without analytics in the item the addresses are nullopt. The tracked item below has an empty
    // onClick list and yields an empty vector instead, so the two cases stay distinguishable.
    EXPECT_EQ(banner->impressionUrls, std::nullopt);

    const auto tracked = source.ConvertToWaterfallEntry(
        Item({"hdEmbeddedFormat:https://a/e"}, R"(,"analytics":{"onImpression":[{"uri":"https://t/i"}],"onClick":[]})")
            .get(),
        AdUnit::EmbeddedSquare, "w-9", "default");
    ASSERT_TRUE(tracked);
    EXPECT_EQ(tracked->creationId, "");
    EXPECT_EQ(tracked->impressionUrls, std::vector<std::string>{"https://t/i"});
    EXPECT_EQ(tracked->clickUrls, std::vector<std::string>{});
}

// An item that can't be shown gives nullopt and a log line naming the reason; a null item is
// accepted as input and treated the same way.
TEST_F(ConversionTest, DropsItemsThatCannotBeShown) {
    CrossPromoWaterfallSource source;
    struct Case {
        const char* name;
        AdUnit unit;
        std::shared_ptr<QueueItem> item;
        const char* line;
    };
    const Case cases[] = {
        {"missing item", AdUnit::Interstitial, nullptr, "Queue returned missing element"},
        {"no assets", AdUnit::Interstitial, Item({}), "The ad does not contain assets"},
        {"only a video", AdUnit::Interstitial, Item({"videoInterstitialFormat:https://a/v"}),
         "does not have video content"},
        {"video without address", AdUnit::EmbeddedSquare, Item({"hdEmbeddedFormat:"}), "has malformed data"},
        {"more games", AdUnit::MoreGames, Item({"hdEmbeddedFormat:https://a/e"}), "does not have video content"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(source.ConvertToWaterfallEntry(test.item.get(), test.unit, "w", "default"), std::nullopt)
            << test.name;
        EXPECT_TRUE(log.Contains(test.line)) << test.name;
    }
    // Only the web target is left after the reset, and that alone isn't enough for an entry.
    auto storeless = Item({"hdEmbeddedFormat:https://a/e"});
    storeless->clickTargets->googlePlay.reset();
    EXPECT_EQ(source.ConvertToWaterfallEntry(storeless.get(), AdUnit::EmbeddedSquare, "w", "default"), std::nullopt);
    // The missing store is told as an error.
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);
}

// Converts three unusable items 300 times each. All 900 calls must give nullopt, while the log
// stays at a handful of lines.
TEST_F(ConversionTest, HundredsOfItemsThatCannotBeShownAreToldOnceAKind) {
    CrossPromoWaterfallSource source;
    auto storeless = Item({"hdEmbeddedFormat:https://a/e"});
    storeless->clickTargets->googlePlay.reset();
    const std::pair<AdUnit, std::shared_ptr<QueueItem>> kinds[] = {
        {AdUnit::Interstitial, Item({"videoInterstitialFormat:https://a/v"})},
        {AdUnit::EmbeddedSquare, Item({"hdEmbeddedFormat:"})},
        {AdUnit::EmbeddedSquare, storeless},
    };
    for (int i = 0; i < 300; ++i)
        for (const auto& [unit, item] : kinds)
            EXPECT_EQ(source.ConvertToWaterfallEntry(item.get(), unit, "w", "default"), std::nullopt);
    // Each kind whole once, then once more with how many came since.
    EXPECT_LE(log.Take(engine::LogLevel::Warning).size(), 4u);
    // With at most two lines a kind, the two kinds that warn make up to 4 warnings and the
    // storeless kind up to 2 errors.
    EXPECT_LE(log.Take(engine::LogLevel::Error).size(), 2u);
}

} // namespace
} // namespace Velmoran::CrossPromo::WaterfallSource

namespace Velmoran::CrossPromo::WaterfallSource {
namespace {

// Walks one configuration node through no emulation, Samsung, Amazon and an unknown store. The
// order matters, because each step builds on the node and the item as the previous one left them.
TEST_F(ConversionTest, AnEmulatedStoreChoosesThePlatformAndTheClickTarget) {
    const auto node = Core::Config->GetConfigNode<CrossPromoWaterfallSourceConfigNode>(
        CrossPromoWaterfallSourceConfigNode::ConfigNodeKey);
    // Emulation is still off here, so these are the values of the plain Android platform.
    EXPECT_EQ(CrossPromoWaterfallSourceUtils::GetPlatformID(), "android");
    EXPECT_EQ(CrossPromoWaterfallSourceUtils::GetSupportedClickTargets(), (std::vector<std::string>{"android", "web"}));

    node->emulateTargetStore = true;
    node->emulatedTargetStore = EmulatedStore::SamsungGalaxy;
    // Samsung adds its own target to the Android ones and doesn't replace them.
    EXPECT_EQ(CrossPromoWaterfallSourceUtils::GetSupportedClickTargets(),
              (std::vector<std::string>{"android", "samsung", "web"}));
    CrossPromoWaterfallSource source;
    auto item = Item({"hdEmbeddedFormat:https://a/e"});
    // The separate bundle id shows which target was used: "com.racer.galaxy" can only come from
    // the Samsung one, as Google Play's is "com.racer".
    item->clickTargets->samsungStore = std::make_shared<CrossPromoAndroidTarget>();
    item->clickTargets->samsungStore->bundleId = "com.racer.galaxy";
    const auto samsung = source.ConvertToWaterfallEntry(item.get(), AdUnit::EmbeddedSquare, "w", "default");
    ASSERT_TRUE(samsung);
    EXPECT_EQ(samsung->vendorBundleId, "com.sec.android.app.samsungapps");
    EXPECT_EQ(samsung->bundleId, "com.racer.galaxy");

    // An Amazon device whose item names only the Google Play store falls back to it.
    node->emulatedTargetStore = EmulatedStore::AmazonApps;
    // The source and item are the same as before, so the new store is picked up at conversion
    // time. The item still carries the Samsung target set above, yet the fallback goes to Google
    // Play.
    const auto amazon = source.ConvertToWaterfallEntry(item.get(), AdUnit::EmbeddedSquare, "w", "default");
    ASSERT_TRUE(amazon);
    EXPECT_EQ(amazon->vendorBundleId, "com.android.vending");
    EXPECT_TRUE(log.Contains("Source platform is amazon, but click targets for this platform were not included"));

    // A value outside the known stores must throw, not pass silently as some default platform.
    node->emulatedTargetStore = static_cast<EmulatedStore>(7);
    EXPECT_THROW(CrossPromoWaterfallSourceUtils::GetPlatformID(), std::invalid_argument);
    // Turned off again so that the unknown store doesn't stay in force in the shared node.
    node->emulateTargetStore = false;
}

} // namespace
} // namespace Velmoran::CrossPromo::WaterfallSource
