/*
 * Writes a small game configuration for each test, starts the core from it, and checks how the
 * list of advertisement units is completed and looked up, and what the service does while
 * advertising is off. Read does the engine and core start that the empty SetUp leaves out, so it
 * has to come before anything that uses the core. TearDown then takes both down again.
 */
#include "ads/core/advertisements_config_node.h"
#include "ads/service/advertisements_service.h"
#include "ads/service/user_journey_service.h"
#include "engine/io/crypto.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/core/core_service.h"
#include "framework/core/service_interfaces.h"
#include "framework/util/reflection_utility.h"
#include "game_types.h"
#include "services/attribution/attribution_service.h"
#include "services/consent/consent_service.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace Velmoran::Advertisements {
namespace {

constexpr std::string_view Jvsdk = "Velmoran.Advertisements.Selectors.JvsdkSelector`1";
constexpr std::string_view FirstReady = "Velmoran.Advertisements.Selectors.FirstReadySelector`1";

class AdConfigTest : public engine::EngineTest {
protected:
    // The engine must not start yet: Read first writes the configuration files and then calls the
    // base SetUp itself.
    void SetUp() override {}
    std::shared_ptr<AdvertisementsConfigNode> Read(std::string_view node) {
        holdvane::RegisterGameTypes();
        // Doubled braces come out as single ones in fmt; the lone pair takes the node text, so
        // Read("{}") yields an empty AdvertisementsConfigNode object.
        const std::string config = fmt::format(
            R"({{"servicesFacade": {{"initializeCoreAutomatically": false}}, "AdvertisementsConfigNode": {}}})", node);
        WriteContent("Core/config.json", config);
        // The hash is taken from the same string that was written above, so the two files agree;
        // changing one write alone would break the pair.
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Core::Setup();
        return Core::Config->GetConfigNode<AdvertisementsConfigNode>(AdvertisementsConfigNode::ConfigKey);
    }
    void TearDown() override {
        // The core goes first, while the engine it was set up on still exists. The cache is
        // cleared so that the next test reads its own configuration.
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    static std::vector<std::string> Kinds(const AdvertisementsConfigNode& node) {
        std::vector<std::string> kinds;
        for (const auto& entry : node.adUnitConfigs)
            kinds.push_back(entry.adUnitResultType + " " + entry.adUnitName + " " + entry.selectorType);
        return kinds;
    }
};

TEST_F(AdConfigTest, ReadingTheNodeCompletesItsUnitsOnce) {
    const auto node = Read(R"({"adUnitConfigs": [
        {"adUnitName": "Videos", "adUnitResultType": "IRewardedAdResult",
         "selectorType": "Velmoran.Advertisements.FirstReadySelector`1", "autoPrepare": false}]})");
    // The given entry keeps its name and setting, under the first-ready selector's present name; the kinds
    // missing from the list follow, in the order of their controllers, under the mediation waterfall; the more-games
    // page, which has no mediation, under the first-ready selector.
    EXPECT_THAT(Kinds(*node),
                testing::ElementsAre(fmt::format("IRewardedAdResult Videos {}", FirstReady),
                                     fmt::format("IBannerAdResult Banner {}", Jvsdk),
                                     fmt::format("IInterstitialAdResult Interstitial {}", Jvsdk),
                                     fmt::format("IMoreGamesAdResult CrossPromoMoreGames {}", FirstReady)));
    // A default entry has autoPrepare on, so false here shows that the completion left the given
    // value alone.
    EXPECT_FALSE(node->GetConfigForAdUnit<IRewardedAdResult>().autoPrepare);
    // Emptying the list makes a second completion visible: if it ran again, the missing kinds
    // would be added back.
    node->adUnitConfigs.clear();
    node->InitializeTypes();
    EXPECT_TRUE(node->adUnitConfigs.empty()) << "the completion runs once per node";
}

TEST_F(AdConfigTest, UnitsAreFoundByTheirExactNameAndAnUnknownSelectorFallsBack) {
    const auto node = Read(R"({"adUnitConfigs": [
        {"adUnitResultType": "ibanneradresult", "selectorType": "Tests.NoSuchSelector`1"},
        {"adUnitResultType": "IInterstitialAdResult", "selectorType": "Tests.NoSuchSelector`1"},
        {"adUnitResultType": "IRewardedAdResult", "selectorType": ""}]})");
    EXPECT_EQ(node->GetSelectorTypeForAdUnit("IInterstitialAdResult"), FirstReady);
    EXPECT_TRUE(log.Contains("Could not find selector type Tests.NoSuchSelector`1, returning default"));
    log.Take(engine::LogLevel::Error);
    // The lower-case entry names no kind: the banner got one of its own when the node was read.
    EXPECT_EQ(node->GetConfigForAdUnit("IBannerAdResult").adUnitName, "Banner");
    // Two different reasons to throw: the rewarded entry has an empty selector, and the embedded
    // square has no entry at all. Asking for the square's whole configuration does not throw.
    EXPECT_THROW(node->GetSelectorTypeForAdUnit("IRewardedAdResult"), std::runtime_error);
    EXPECT_THROW(node->GetSelectorTypeForAdUnit("IEmbeddedSquareAdResult"), std::runtime_error);
    EXPECT_TRUE(node->GetConfigForAdUnit("IEmbeddedSquareAdResult").autoPrepare) << "a default entry";
}

TEST_F(AdConfigTest, SwitchedOffTheServiceMakesNoUnitAndSaysSoOnce) {
    Read("{}");
    EXPECT_FALSE(AdvertisementsService::SwitchedOn());
    AdvertisementsService service;
    // No explicit start comes before this: the lookup itself starts the service and still returns
    // null. That null must not be logged as a missing controller.
    EXPECT_EQ(service.GetAdUnitController("IInterstitialAdResult"), nullptr);
    EXPECT_TRUE(service.IsInitialized()) << "the first lookup starts it";
    EXPECT_EQ(service.GetAdUnitController("IBannerAdResult"), nullptr);
    EXPECT_TRUE(log.Contains("Advertising is off in this build"));
    EXPECT_FALSE(log.Contains("could not find an instance of controller"));

    // The game's outlet survives a subscriber that throws.
    service.FullscreenAdShown = [](bool) { throw std::runtime_error("a broken subscriber"); };
    // If the subscriber's exception left RaiseEvent, the test would fail here. The log must then
    // hold exactly one error, so the notice that advertising is off is not logged as one.
    service.RaiseEvent<Events::FullscreenAdShownEvent>();
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                testing::ElementsAre(testing::HasSubstr("Exception while invoking event a broken subscriber.")));
}

TEST_F(AdConfigTest, TheServiceStartsAfterTheServicesThatItsUnitsRead) {
    Read("{}");
    const auto* after = engine::TypeOf<AdvertisementsService>().attributes.Find<InitializeAfterServices>();
    ASSERT_NE(after, nullptr);
    std::vector<const engine::TypeInfo*> services;
    // The attribute names services as text, which the compiler cannot check. EXPECT rather than
    // ASSERT lets one run report every name that fails to resolve.
    for (const std::string& name : after->typeNames) {
        services.push_back(ReflectionUtility::GetTypeIncludingFormerNames(name));
        EXPECT_NE(services.back(), nullptr) << name << " names no service";
    }
    // Compares addresses of type records, so the order is free, but one service too many or too
    // few fails.
    EXPECT_THAT(services, testing::UnorderedElementsAre(
                              &engine::TypeOf<IEngineHostService>(), &engine::TypeOf<holdvane::IAttributionService>(),
                              &engine::TypeOf<Privacy::IConsentService>(), &engine::TypeOf<IUserJourneyService>()));
}

} // namespace
} // namespace Velmoran::Advertisements
