#pragma once

#include "engine/core/event.h"
#include "framework/config/config_node.h"
#include "framework/core/core_service.h"
#include "platform/stand_in_settings.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace holdvane {

using AttributionMap = std::map<std::string, std::string>;

/// The store a build is published in.
enum class Store { invalid = 0, google_play = 1, app_store = 2, amazon = 3, samsung = 4, huawei = 5, xiaomi = 6 };

/// The settings under "appsFlyer". The developer key is an account credential of the build; the shipped file
/// leaves it empty.
class AppsFlyerConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "appsFlyer";
    std::string Key() const override { return std::string(ConfigKey); }
    bool IsValid() const override;

    std::string devKey;
    bool startAutomatically = true;
    /// With `startAutomatically`, the start waits for `SetCustomUserId`.
    bool startRequiresCustomUserId = false;
    bool usePurchaseConnector = true;
    bool userInviteAttribution = false;
    std::string oneLinkId; ///< exactly four characters
    bool debugMode = false;
    bool purchaseConnectorSandbox = false;
    Store storeVariant = Store::invalid;
    /// How the desktop stand-in answers.
    platform::StandInSettings standIn;

    static void Describe(engine::TypeBuilder<AppsFlyerConfigNode>& type);
};

enum class ConversionStatus { Unspecified = 0, Received = 1, Failed = 2 };
enum class AdRevenueMediation { OmbrelLevelPlay = 0, AppLovinMax = 1, Custom = 2, Direct = 3, Other = 4 };

/// The install-attribution service. The ad mediation waits for `AttributionProviderStarted` and takes
/// `UniqueDeviceId` as its user id.
class IAttributionService : public virtual Velmoran::ICoreService {
public:
    engine::Event<const AttributionMap&> ConversionDataReceived;
    engine::Event<const std::string&> ConversionDataFailed;
    engine::Event<> AttributionProviderStarted;

    virtual ConversionStatus ConversionDataStatus() const = 0;
    virtual bool IsAttributionProviderStarted() const = 0;
    virtual std::string UniqueDeviceId() const = 0;
    /// The last conversion data of this process; none until some arrived.
    virtual std::optional<AttributionMap> ConversionData() const = 0;
    virtual void StartAttributionProvider() = 0;
    virtual void SetCustomUserId(const std::string& customUserId) = 0;
    void SendEvent(const std::string& eventName) { SendEvent(eventName, {}); }
    virtual void SendEvent(const std::string& eventName, const AttributionMap& parameters) = 0;
    virtual void TrackPurchase(double revenue, const std::string& currency, const std::string& contentId) = 0;
    virtual void LogAdRevenue(const std::string& monetizationNetwork, AdRevenueMediation mediation, double revenue,
                              const std::string& revenueCurrency, const AttributionMap& revenueParameters) = 0;
    virtual void SetAdditionalData(const AttributionMap& additionalData) = 0;
};

/// Receives the attribution SDK's callbacks by name and passes the conversion ones on.
class AppsFlyerListener {
public:
    engine::Event<const std::string&> ConversionDataSuccess;
    engine::Event<const std::string&> ConversionDataFail;
    engine::Event<const std::string&> AppOpenAttribution;
    engine::Event<const std::string&> AppOpenAttributionFailure;

    /// The callback of that name; an unknown name is logged and dropped.
    void Receive(const std::string& method, const std::string& text);
    /// Made once per process.
    static AppsFlyerListener& Instance();
    static bool Exists();
};

class AppsFlyerService : public Velmoran::CoreService, public IAttributionService {
public:
    ConversionStatus ConversionDataStatus() const override { return conversionStatus; }
    bool IsAttributionProviderStarted() const override { return providerStarted; }
    std::string UniqueDeviceId() const override;
    std::optional<AttributionMap> ConversionData() const override;
    void StartAttributionProvider() override;
    void SetCustomUserId(const std::string& customUserId) override;
    using IAttributionService::SendEvent;
    void SendEvent(const std::string& eventName, const AttributionMap& parameters) override;
    void TrackPurchase(double revenue, const std::string& currency, const std::string& contentId) override;
    void LogAdRevenue(const std::string& monetizationNetwork, AdRevenueMediation mediation, double revenue,
                      const std::string& revenueCurrency, const AttributionMap& revenueParameters) override;
    void SetAdditionalData(const AttributionMap& additionalData) override;

    /// Whether the SDK was started in this process; never reset.
    static bool SdkStarted();
    /// Forgets the process-wide state, for tests that start the game anew.
    static void ResetProcessState();

    void OnConversionDataSuccess(const std::string& conversionData);
    void OnConversionDataFail(const std::string& error);

    static void Describe(engine::TypeBuilder<AppsFlyerService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    bool HasRequiredConsents() const;
    void OnConsentChanged();
    void InitPurchaseConnector();
    void SetupUninstall();

    std::shared_ptr<AppsFlyerConfigNode> node;
    bool hasCustomUserId = false;
    ConversionStatus conversionStatus = ConversionStatus::Unspecified;
    bool providerStarted = false;
};

void Describe(engine::TypeBuilder<IAttributionService>& type);

} // namespace holdvane
