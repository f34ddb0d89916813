#pragma once

#include "framework/core/core_service.h"
#include "services/consent/consent_types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace Velmoran::Privacy {
class IConsentService;
}

namespace holdvane {

/// A value of an event's parameters; the absent one is sent as an empty text.
using AnalyticsValue = std::variant<std::monostate, std::int32_t, std::int64_t, float, double, std::string, bool>;
using AnalyticsParameters = std::map<std::string, AnalyticsValue>;

/// The road to the device's analytics.
class IFirebase : public Velmoran::Privacy::IConsentConsumer {
public:
    virtual bool IsInitialized() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual void LogEvent(const std::string& eventName) = 0;
    virtual void LogEvent(const std::string& eventName, const AnalyticsParameters& parameters) = 0;
    /// At most once per installation.
    virtual void LogEventOnce(const std::string& eventName) = 0;
    virtual void SetConsent(bool hasConsent) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    /// None clears the property.
    virtual void SetUserPropertyString(const std::string& name, const std::optional<std::string>& value) = 0;
    virtual void SetSessionTimeoutDuration(std::int64_t seconds) = 0;
    virtual std::string AppInstanceId() const = 0;
    virtual void SetAppInstanceId(std::string id) = 0;
};

/// Finds and makes the one analytics bridge of the program.
class FirebaseWrapper {
public:
    /// Throws `std::runtime_error` "No Firebase implementation found." when the program has none.
    static std::shared_ptr<IFirebase> Firebase();
    static void Reset();
};

/// The game's analytics: events, the user id and user properties, sent only once the player agreed.
class IFirebaseService : public virtual Velmoran::ICoreService, public Velmoran::Privacy::IConsentConsumer {
public:
    virtual void LogEvent(const std::string& eventName) = 0;
    virtual void LogEvent(const std::string& eventName, const AnalyticsParameters& parameters) = 0;
    virtual void LogEventOnce(const std::string& eventName) = 0;
    virtual void SetConsent(bool hasConsent) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    /// A value longer than the analytics allow is cut; none clears the property.
    virtual void SetUserPropertyString(const std::string& name, const std::optional<std::string>& value) = 0;
    virtual std::string AppInstanceId() const = 0;
    virtual void SetAppInstanceId(std::string id) = 0;
};

class FirebaseService : public Velmoran::CoreService, public IFirebaseService {
public:
    static constexpr std::size_t UserPropertyValueMaxLength = 36;

    FirebaseService();
    ~FirebaseService() override;

    void LogEvent(const std::string& eventName) override;
    void LogEvent(const std::string& eventName, const AnalyticsParameters& parameters) override;
    void LogEventOnce(const std::string& eventName) override;
    void SetConsent(bool hasConsent) override;
    void SetUserId(const std::string& userId) override;
    void SetUserPropertyString(const std::string& name, const std::optional<std::string>& value) override;
    std::string AppInstanceId() const override;
    void SetAppInstanceId(std::string id) override;
    bool HasConsent() const override;
    void SetSessionTimeoutDuration(std::int64_t seconds);

    /// The value as sent: none stays none, a long one is cut to the limit.
    static std::optional<std::string> TruncateIfNecessary(const std::string& name,
                                                          const std::optional<std::string>& value);

    static void Describe(engine::TypeBuilder<FirebaseService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    std::shared_ptr<IFirebase> firebase;
};

/// The analytics bridge over the device's analytics; it follows the consent service's legal consent for the
/// analytics' own service.
class AndroidFirebase : public IFirebase, public engine::Tracked {
public:
    /// The consent platform's ids of the analytics and of advertising personalisation in it.
    static constexpr std::string_view UsercentricsID = "42vRvlulK96R-F";
    static constexpr std::string_view GoogleAnalyticsUsercentricsID = "GqhZxB-iiydzEk";

    ~AndroidFirebase() override;

    bool HasConsent() const override { return hasConsent; }
    bool IsInitialized() const override { return initialized; }
    void Initialize() override;
    void Deinitialize() override;
    void LogEvent(const std::string& eventName) override;
    void LogEvent(const std::string& eventName, const AnalyticsParameters& parameters) override;
    void LogEventOnce(const std::string& eventName) override;
    void SetConsent(bool hasConsent) override;
    void SetUserId(const std::string& userId) override;
    void SetUserPropertyString(const std::string& name, const std::optional<std::string>& value) override;
    void SetSessionTimeoutDuration(std::int64_t seconds) override;
    std::string AppInstanceId() const override { return appInstanceId; }
    void SetAppInstanceId(std::string id) override { appInstanceId = std::move(id); }

    static void Describe(engine::TypeBuilder<AndroidFirebase>& type);

private:
    Velmoran::Privacy::ConsentStatus ConsentStatus();
    bool ConsentAllowsEvents();
    void CheckConsent();
    void ManageConsent();
    void CheckGoogleAnalyticsConsent();
    void OnConsentChanged(Velmoran::Privacy::ConsentType type);
    void Unsubscribe();

    bool hasConsent = false;
    bool initialized = false;
    std::string appInstanceId;
    std::shared_ptr<Velmoran::Privacy::IConsentService> consentService;
};

void Describe(engine::TypeBuilder<IFirebase>& type);
void Describe(engine::TypeBuilder<IFirebaseService>& type);

void RegisterFirebaseTypes();

} // namespace holdvane
