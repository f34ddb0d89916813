#pragma once

#include "framework/config/config_node.h"
#include "services/consent/consent_types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Velmoran::Privacy::Usercentrics {

enum class UsercentricsPopupLayout : std::int32_t { Default = 0, Sheet = 1, BottomPopup = 2, CenterPopup = 3, Fullscreen = 4 };
enum class UsercentricsLoggerLevel : std::int32_t { None = 0, Error = 1, Warning = 2, Debug = 3 };

/// The settings under "usercentrics", read again at every call of the consent platform.
class UsercentricsConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "usercentrics";
    std::string Key() const override { return std::string(ConfigKey); }

    std::string settingsId;
    std::string ruleSetId;
    std::string alternativeRuleSetId;
    UsercentricsPopupLayout popupLayout = UsercentricsPopupLayout::Default;
    bool shouldPauseOmbrel = true;
    UsercentricsLoggerLevel loggerLevel = UsercentricsLoggerLevel::None;
    bool forcePopupDisplay = false;

    static void Describe(engine::TypeBuilder<UsercentricsConfigNode>& type);
};

/// The consent platform's answer: the decision for every outside service it manages.
struct UsercentricsConsent {
    std::string templateId;
    bool status = false;
};
struct UsercentricsConsentResult {
    std::vector<UsercentricsConsent> consents;
    bool shouldCollectConsent = false;

    /// Throws `engine::ContentError` for a text that is no such answer.
    static UsercentricsConsentResult Parse(std::string_view json);
    /// One legal consent per service, in order.
    ConsentViewResult ToConsentViewResult() const;
};

/// The road to the consent platform, whatever the device.
class UsercentricsNativeProxyWrapper {
public:
    using Callback = std::function<void(const ConsentViewResult&)>;
    virtual ~UsercentricsNativeProxyWrapper() = default;
    virtual void ShowFirstLayerIfNeeded(Callback callback) = 0;
    virtual void ShowSecondLayer(Callback callback) = 0;
    virtual void ReinitializeConsent() = 0;
};

/// The consent platform of the device. Its answers reach the callback of the latest show on the main thread; a late
/// or repeated answer goes to that callback too.
class AndroidUsercentricsNativeProxyWrapper : public UsercentricsNativeProxyWrapper {
public:
    void ShowFirstLayerIfNeeded(Callback callback) override;
    void ShowSecondLayer(Callback callback) override;
    void ReinitializeConsent() override;

    /// What the platform answered, as JSON text, or that it failed.
    void OnResponseReceived(const std::string& responseJson);
    void OnResponseFailed(const std::string& errorMessage);

    static void Describe(engine::TypeBuilder<AndroidUsercentricsNativeProxyWrapper>& type);

private:
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    Callback showCallback;
};

/// Asks for the legal consents through the consent platform: its banner, or its detailed screen for management.
class UsercentricsConsentView : public IConsentView {
public:
    ConsentType SupportedConsentTypes() const override { return ConsentType::Legal; }
    engine::Task<ConsentViewResult> Show() override;
    engine::Task<ConsentViewResult> ShowLegalConsentManagement() override;
    void ReinitializeConsent();

    /// For tests: the bridge to use in place of the registered one.
    void UseBridge(std::shared_ptr<UsercentricsNativeProxyWrapper> bridge) { this->bridge = std::move(bridge); }
    bool IsBusy() const { return pending.has_value(); }

    static void Describe(engine::TypeBuilder<UsercentricsConsentView>& type);

private:
    engine::Task<ConsentViewResult> ShowLayer(bool management);
    UsercentricsNativeProxyWrapper& Bridge();

    std::shared_ptr<UsercentricsNativeProxyWrapper> bridge;
    std::optional<engine::TaskSource<ConsentViewResult>> pending;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

void Describe(engine::TypeBuilder<UsercentricsPopupLayout>& type);
void Describe(engine::TypeBuilder<UsercentricsLoggerLevel>& type);
void Describe(engine::TypeBuilder<UsercentricsNativeProxyWrapper>& type);

} // namespace Velmoran::Privacy::Usercentrics
