#pragma once

#include "framework/config/config_node.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Velmoran::Advertisements {

/// One kind of ad in the configuration: which selector chooses its provider, and whether its unit prepares by itself.
struct AdvertisementsAdUnitConfiguration {
    std::string adUnitName;       ///< "Interstitial"
    std::string adUnitResultType; ///< "IInterstitialAdResult", compared exactly
    /// The stored name of the selector class, with its generic mark.
    std::string selectorType = "Velmoran.Advertisements.Selectors.JvsdkSelector`1";
    /// Prepare at start, after every finished ad and after every failed preparation.
    bool autoPrepare = true;
    bool AutoPrepareOnFinished() const { return autoPrepare; }

    static void Describe(engine::TypeBuilder<AdvertisementsAdUnitConfiguration>& type);
};

/// The settings of the advertisements service, its units and its providers.
class AdvertisementsConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "AdvertisementsConfigNode";
    static constexpr std::string_view DefaultSelector = "Velmoran.Advertisements.Selectors.JvsdkSelector`1";
    static constexpr std::string_view DefaultFallbackSelector =
        "Velmoran.Advertisements.Selectors.FirstReadySelector`1";
    /// The name a first-ready selector was once stored under.
    static constexpr std::string_view OldFirstReadySelector = "Velmoran.Advertisements.FirstReadySelector`1";

    std::string Key() const override { return std::string(ConfigKey); }

    /// The entry of the kind; a new default entry, not kept, when there is none.
    AdvertisementsAdUnitConfiguration GetConfigForAdUnit(std::string_view resultName) const;
    template <class T>
    AdvertisementsAdUnitConfiguration GetConfigForAdUnit() const {
        return GetConfigForAdUnit(T::ResultName);
    }
    /// The stored name of the kind's selector, resolved: an unknown name gives the first-ready selector, with an
    /// error in the log. Throws `std::runtime_error` when the kind has no entry or its entry names no selector.
    std::string GetSelectorTypeForAdUnit(std::string_view resultName) const;
    /// Completes the entry list, once per node: every kind with a controller gets an entry, and the old first-ready
    /// name is rewritten. Reading the node runs it.
    void InitializeTypes();
    bool InitializeTypesRun() const { return initializeTypesRun; }
    /// The selector of that stored name when one is registered, else empty.
    static std::string FindType(std::string_view typeName);

    /// After the node is read: completes the entries.
    void FinishReading() { InitializeTypes(); }

    std::vector<AdvertisementsAdUnitConfiguration> adUnitConfigs;
    /// ms after which a shown banner is fetched and shown anew.
    std::int32_t bannerRefreshTimeMs = 25000;
    /// ms that one provider may take to prepare.
    std::int32_t timeoutPrepareAfterMs = 10000;
    /// Also make the providers that are meant for test builds.
    bool useDummyProvidersOnDevice = false;
    /// Take the banner away while the game has no focus, and bring it back with the focus when it was up.
    bool destroyBannersOnFocusLost = false;
    /// Log every state a provider reports, and every change of a unit's current provider.
    bool debugProviderStateChanges = false;
    /// Advertising runs on a desktop build, through the stand-in of the mediation SDK. Off in the shipped
    /// configuration; the remote flag "DESKTOP_ADS" switches it on as well.
    bool desktopStandIn = false;

    static void Describe(engine::TypeBuilder<AdvertisementsConfigNode>& type);

private:
    bool initializeTypesRun = false;
};

} // namespace Velmoran::Advertisements
