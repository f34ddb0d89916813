#pragma once

#include "platform/stand_in.h"

#include <functional>
#include <map>
#include <string>

namespace holdvane::platform {

using TextMap = std::map<std::string, std::string>;

/// One ad impression's revenue as the attribution SDK takes it.
struct AdRevenueRecord {
    std::string monetizationNetwork;
    int mediationNetwork = 0; ///< the SDK's code of the mediation network
    std::string currency;
    double revenue = 0;
};

/// The install-attribution SDK with its purchase connector. Its callbacks come by method name
/// ("onConversionDataSuccess", "onConversionDataFail", ...), on the main thread, with one text.
class IAttributionSdk {
public:
    using Callback = std::function<void(const std::string& method, const std::string& text)>;
    virtual ~IAttributionSdk() = default;

    virtual void Initialize(const std::string& devKey, const std::string& appId, Callback receiver) = 0;
    virtual void SetDebugLogging(bool on) = 0;
    virtual void EnableConsentFrameworkCollection() = 0;
    virtual void SetCustomerUserId(const std::string& id) = 0;
    virtual void SetInviteOneLinkId(const std::string& id) = 0;
    virtual void Start() = 0;
    virtual void SendEvent(const std::string& name, const TextMap& parameters) = 0;
    virtual void LogAdRevenue(const AdRevenueRecord& record, const TextMap& parameters) = 0;
    virtual void SetAdditionalData(const TextMap& data) = 0;
    virtual void SetUninstallToken(const std::string& token) = 0;
    /// The SDK's own device id, asked anew at each call.
    virtual std::string DeviceId() = 0;
    /// A callback's JSON text as a map of texts; throws `engine::ContentError` when it cannot be read.
    virtual TextMap ParseCallbackText(const std::string& text) = 0;
    /// Whether the platform's billing library is present; without it the connector cannot run.
    virtual bool HasBillingLibrary() const = 0;
    virtual void StartPurchaseConnector(bool sandbox) = 0;

    static IAttributionSdk& Instance();
};

/// The desktop stand-in. It never reaches a server: after `Start` it answers the conversion data of an organic
/// install (its outcome "failure" answers the failure callback). Its device id is made once and kept in the data
/// folder. Settings under "appsFlyerStandIn" of the "appsFlyer" node: the stand-in's outcomes, and
/// "billingLibrary" (bool, default true).
class DesktopAttributionSdk : public StandIn, public IAttributionSdk {
public:
    DesktopAttributionSdk() : StandIn("Attribution") {}

    void Initialize(const std::string& devKey, const std::string& appId, Callback receiver) override;
    void SetDebugLogging(bool on) override;
    void EnableConsentFrameworkCollection() override;
    void SetCustomerUserId(const std::string& id) override;
    void SetInviteOneLinkId(const std::string& id) override;
    void Start() override;
    void SendEvent(const std::string& name, const TextMap& parameters) override;
    void LogAdRevenue(const AdRevenueRecord& record, const TextMap& parameters) override;
    void SetAdditionalData(const TextMap& data) override;
    void SetUninstallToken(const std::string& token) override;
    std::string DeviceId() override;
    TextMap ParseCallbackText(const std::string& text) override;
    bool HasBillingLibrary() const override { return billingLibrary; }
    void StartPurchaseConnector(bool sandbox) override;

    void SetBillingLibrary(bool present) { billingLibrary = present; }
    /// What the SDK was last given, for tests and the tool panels.
    bool Started() const { return started; }
    bool HasUninstallToken() const { return !uninstallToken.empty(); }
    const std::string& CustomerUserId() const { return customerUserId; }
    /// Answers a callback as the SDK would, by method name.
    void CallBack(const std::string& method, const std::string& text);

private:
    Callback receiver;
    bool billingLibrary = true;
    bool started = false;
    std::string customerUserId;
    std::string uninstallToken;
};

} // namespace holdvane::platform
