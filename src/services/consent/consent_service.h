#pragma once

#include "framework/config/config_node.h"
#include "framework/core/core_service.h"
#include "services/consent/consent_types.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
struct TypeInfo;
}

namespace Velmoran::Privacy {

/// One configured pairing of consent kinds with the view that asks for them.
struct ConsentTypeViewConfiguration {
    ConsentType consentType = ConsentType::None;
    /// The registered name of the view; empty where this build does not ask for these kinds.
    std::string consentViewTypeName;
    bool askForConsentAutomatically = false;

    static void Describe(engine::TypeBuilder<ConsentTypeViewConfiguration>& type);
};

/// The settings under "consent": which views ask for which kinds of consent.
class ConsentConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "consent";
    std::string Key() const override { return std::string(ConfigKey); }

    /// Absent: nothing is configured.
    std::optional<std::vector<ConsentTypeViewConfiguration>> consentTypeViewConfigurations;

    static void Describe(engine::TypeBuilder<ConsentConfigNode>& type);
};

/// The player's privacy consents: asks the configured views, keeps their answers for this run and tells the game.
class IConsentService : public virtual ICoreService {
public:
    /// Once per distinct single kind in an applied answer.
    engine::Event<ConsentType> ConsentChanged;
    /// Once per consent of an applied answer: its kind, its service (may be empty) and its status.
    engine::Event<ConsentType, const std::string&, ConsentStatus> ConsentStatusChanged;
    engine::Event<const std::string&> AskForConsentFailed;

    /// By one single kind; a mask logs a warning and gives nothing.
    virtual std::vector<Consent> GetConsents(ConsentType consentType) const = 0;
    /// `Unknown` for a service nobody answered for.
    virtual ConsentStatus GetConsentStatus(const std::string& serviceId) const = 0;
    /// Whether a view able to answer every kind of the mask has been shown in this run.
    virtual bool DidAskForConsent(ConsentType consentType) const = 0;
    virtual engine::Task<ConsentViewResult> AskForConsentAsync(ConsentType consentType) = 0;
    /// The legal view's management screen (the consent platform's second layer).
    virtual engine::Task<ConsentViewResult> OpenConsentManagementAsync() = 0;
};

/// What the device says of its advertising identifier.
struct AdvertisingIdInfo {
    bool IsSupported = false;
    std::string Id;
    Privacy::ConsentStatus ConsentStatus = Privacy::ConsentStatus::Unknown;
    std::string ErrorMessage;
};

/// The device's advertising identifier, asked for once per run.
class IAdvertisingIdService : public virtual ICoreService {
public:
    engine::Event<ConsentStatus> ConsentStatusChanged;

    /// Every caller receives the first answer; the device is asked once.
    virtual engine::Task<AdvertisingIdInfo> GetAdvertisingIdInfoAsync() = 0;
    /// `Unknown` until the device has answered.
    virtual ConsentStatus GetCachedConsentStatus() const = 0;
};

class AdvertisingIdService : public CoreService, public IAdvertisingIdService {
public:
    engine::Task<AdvertisingIdInfo> GetAdvertisingIdInfoAsync() override;
    ConsentStatus GetCachedConsentStatus() const override;
    /// The device's answer; a status that differs from the cached one replaces it and is announced.
    void OnAdvertisingIdInfoReceived(const AdvertisingIdInfo& info);

    static void Describe(engine::TypeBuilder<AdvertisingIdService>& type);

protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}
    virtual void FetchAdvertisingIdInfo() = 0;

private:
    std::optional<engine::TaskSource<AdvertisingIdInfo>> pending;
    std::optional<AdvertisingIdInfo> cached;
};

/// The advertising-id service over the device's platform.
class AndroidAdvertisingIdService : public AdvertisingIdService {
public:
    static void Describe(engine::TypeBuilder<AndroidAdvertisingIdService>& type);

protected:
    void FetchAdvertisingIdInfo() override;
};

/// Answers the advertising-identifier consent from the device; it has no management screen.
class AdvertisingIdentifierConsentView : public IConsentView {
public:
    ConsentType SupportedConsentTypes() const override { return ConsentType::AdvertisingIdentifier; }
    engine::Task<ConsentViewResult> Show() override;
    /// Fails: there is nothing to manage.
    engine::Task<ConsentViewResult> ShowLegalConsentManagement() override;

    static void Describe(engine::TypeBuilder<AdvertisingIdentifierConsentView>& type);
};

class ConsentService : public CoreService, public IConsentService {
public:
    std::vector<Consent> GetConsents(ConsentType consentType) const override;
    ConsentStatus GetConsentStatus(const std::string& serviceId) const override;
    bool DidAskForConsent(ConsentType consentType) const override;
    engine::Task<ConsentViewResult> AskForConsentAsync(ConsentType consentType) override;
    engine::Task<ConsentViewResult> OpenConsentManagementAsync() override;

    ConsentType SupportedConsentTypes() const { return supportedConsentTypes; }
    /// Stores and announces the consents, as an answer of the views does.
    void ApplyConsentChange(const std::vector<Consent>& consents);

    static void Describe(engine::TypeBuilder<ConsentService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    struct ConsentViewInfo {
        const engine::TypeInfo* consentViewType = nullptr;
        std::string name;
        ConsentType consentType = ConsentType::None;
    };

    engine::Task<> AskForConsentAutomatically();
    void BuildViewInfos();
    std::shared_ptr<IConsentView> CreateView(const ConsentViewInfo& info) const;

    std::shared_ptr<ConsentConfigNode> configNode;
    std::map<std::string, Consent> consents;
    std::vector<ConsentViewInfo> consentViewInfos;
    ConsentType supportedConsentTypes = ConsentType::None;
    std::map<ConsentType, bool> didAskForConsent;
};

void Describe(engine::TypeBuilder<IConsentService>& type);
void Describe(engine::TypeBuilder<IAdvertisingIdService>& type);
void Describe(engine::TypeBuilder<ConsentType>& type);
void Describe(engine::TypeBuilder<ConsentStatus>& type);

void RegisterConsentTypes();

} // namespace Velmoran::Privacy
