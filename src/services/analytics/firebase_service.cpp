/*
 * Sends analytics events, user ids and user properties to the device's analytics platform, holding
 * events back unless the consent service reports the status as granted. FirebaseService is what
 * the core starts and stops; it cuts long property values and forwards its calls to one shared
 * bridge, which FirebaseWrapper finds by reflection. AndroidFirebase, that bridge, puts its first
 * consent checks off until the core is initialised, then follows later changes. A change of
 * consent travels back from the bridge through the service's own HasConsentChanged event.
 */
#include "services/analytics/firebase_service.h"

#include "engine/io/preferences.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/reflection_utility.h"
#include "platform/analytics_platform.h"
#include "services/consent/consent_service.h"
#include "services/consent/desktop_stand_ins.h"

#include <stdexcept>

namespace holdvane {

using Velmoran::Log;
using Velmoran::Privacy::ConsentStatus;
using Velmoran::Privacy::ConsentType;

namespace {

// Returned by reference, so that Firebase() fills and Reset() empties the same slot.
std::shared_ptr<IFirebase>& Bridge() {
    static std::shared_ptr<IFirebase> bridge;
    return bridge;
}

// Flattens typed values into text with the type in front, since the platform takes a map of
// strings: an int32 of 3 becomes "int:3", true becomes "boolean:true". An absent value becomes
// "string:", exactly as an empty text does.
std::map<std::string, std::string> Bundle(const AnalyticsParameters& parameters) {
    std::map<std::string, std::string> bundle;
    for (const auto& [name, value] : parameters) {
        std::visit(
            [&, &name = name](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // The decayed type is compared because v arrives as a const reference, which would
                // match none of these plain types.
                if constexpr (std::is_same_v<V, std::monostate>)
                    bundle[name] = "string:";
                else if constexpr (std::is_same_v<V, std::int32_t>)
                    bundle[name] = fmt::format("int:{}", v);
                else if constexpr (std::is_same_v<V, std::int64_t>)
                    bundle[name] = fmt::format("long:{}", v);
                else if constexpr (std::is_same_v<V, float>)
                    bundle[name] = fmt::format("float:{}", v);
                else if constexpr (std::is_same_v<V, double>)
                    bundle[name] = fmt::format("double:{}", v);
                else if constexpr (std::is_same_v<V, std::string>)
                    bundle[name] = "string:" + v;
                else if constexpr (std::is_same_v<V, bool>)
                    bundle[name] = v ? "boolean:true" : "boolean:false";
            },
            value);
    }
    return bundle;
}

} // namespace

// Made on first use and then shared. The first inheriting type that can be instantiated wins, so
// with several registered the order of the registry decides.
std::shared_ptr<IFirebase> FirebaseWrapper::Firebase() {
    auto& bridge = Bridge();
    if (bridge)
        return bridge;
    for (const engine::TypeInfo* type : Velmoran::ReflectionUtility::GetInheritingTypes(engine::TypeOf<IFirebase>()))
        if (auto made = Velmoran::ReflectionUtility::CreateInstance(*type, engine::TypeOf<IFirebase>())) {
            bridge = std::static_pointer_cast<IFirebase>(made);
            Log::InfoFormat("Created: {0}", type->name);
            return bridge;
        }
    // This also escapes from the constructor of FirebaseService, which fetches its bridge there.
    throw std::runtime_error("No Firebase implementation found.");
}

// Drops only the shared slot: a service made earlier holds its own reference and keeps the old
// bridge, while the next Firebase() call makes a new one.
void FirebaseWrapper::Reset() {
    Bridge().reset();
}

// The service.

FirebaseService::FirebaseService() : firebase(FirebaseWrapper::Firebase()) {
    firebase->HasConsentChanged.Add(this, [this](bool consent) { HasConsentChanged.Raise(consent); });
}

FirebaseService::~FirebaseService() {
    // The bridge is shared and can outlive this service, and the handler captured this service's
    // pointer.
    firebase->HasConsentChanged.RemoveAll(this);
}

void FirebaseService::OnInitialize() {
    firebase->Initialize();
}

void FirebaseService::OnDeinitialize() {
    firebase->Deinitialize();
}

void FirebaseService::LogEvent(const std::string& eventName) {
    firebase->LogEvent(eventName);
}

void FirebaseService::LogEvent(const std::string& eventName, const AnalyticsParameters& parameters) {
    firebase->LogEvent(eventName, parameters);
}

void FirebaseService::LogEventOnce(const std::string& eventName) {
    firebase->LogEventOnce(eventName);
}

void FirebaseService::SetConsent(bool hasConsent) {
    firebase->SetConsent(hasConsent);
}

void FirebaseService::SetUserId(const std::string& userId) {
    firebase->SetUserId(userId);
}

// The limit is applied here and not in the bridge, which passes on whatever it is given.
void FirebaseService::SetUserPropertyString(const std::string& name, const std::optional<std::string>& value) {
    firebase->SetUserPropertyString(name, TruncateIfNecessary(name, value));
}

std::string FirebaseService::AppInstanceId() const {
    return firebase->AppInstanceId();
}

void FirebaseService::SetAppInstanceId(std::string id) {
    firebase->SetAppInstanceId(std::move(id));
}

bool FirebaseService::HasConsent() const {
    return firebase->HasConsent();
}

void FirebaseService::SetSessionTimeoutDuration(std::int64_t seconds) {
    firebase->SetSessionTimeoutDuration(seconds);
}

std::optional<std::string> FirebaseService::TruncateIfNecessary(const std::string& name,
                                                                const std::optional<std::string>& value) {
    if (!value) {
        Log::WarningFormat("User-property '{0}' received a null value – passing null (clears property).", name);
        return std::nullopt;
    }
    // Counted in characters rather than bytes, so that a value in another script is never cut inside a letter.
    std::size_t end = 0;
    // A byte of the form 10xxxxxx continues a UTF-8 character, so only other bytes are counted.
    // With the limit of 36, a value of 40 plain letters stops at end = 36, on the first byte of
    // the 37th character; one of exactly 36 runs to its end and is returned whole.
    for (std::size_t characters = 0; end < value->size(); ++end)
        if ((static_cast<unsigned char>((*value)[end]) & 0xC0) != 0x80 && characters++ == UserPropertyValueMaxLength)
            break;
    if (end == value->size())
        return value;
    std::string truncated = value->substr(0, end);
    Log::InfoFormat("Length of the value for '{0}' User Property exceeded {1} characters and will be truncated before "
                    "sending to Firebase. Original value: '{2}', Truncated value: '{3}'.",
                    name, static_cast<int>(UserPropertyValueMaxLength), *value, truncated);
    return truncated;
}

// The bridge.

AndroidFirebase::~AndroidFirebase() {
    Unsubscribe();
}

void AndroidFirebase::Initialize() {
    if (initialized)
        return;
    ConfigureAnalyticsStandIn();
    // The id may arrive after this bridge is gone; the token lets the callback notice that without
    // touching the bridge.
    const engine::LifeToken life = Life();
    platform::IAnalyticsPlatform::Instance().GetAppInstanceId([life](const std::string& id) {
        if (!life.IsAlive())
            return;
        // The id goes through the service, whose SetAppInstanceId hands it back to the bridge it
        // holds. With no service registered at that moment the id is dropped.
        if (const auto service = Velmoran::Core::GetService<IFirebaseService>())
            service->SetAppInstanceId(id);
    });
    if (Velmoran::Core::IsInitialized()) {
        CheckConsent();
        CheckGoogleAnalyticsConsent();
    } else {
        // The consent checks need a service from the core, so they wait for its start. The handler
        // removes itself to run once.
        Velmoran::Core::InitializationSucceeded.Add(this, [this] {
            Velmoran::Core::InitializationSucceeded.RemoveAll(this);
            CheckConsent();
            CheckGoogleAnalyticsConsent();
        });
    }
    initialized = true;
}

// Clearing the flag lets a later Initialize() run in full again; the last known consent is kept.
void AndroidFirebase::Deinitialize() {
    initialized = false;
    Unsubscribe();
}

// Runs from both Deinitialize() and the destructor, so it must cope with a consent service that
// was never found or is already released. Letting go of the pointer makes the next status query
// look the service up again.
void AndroidFirebase::Unsubscribe() {
    Velmoran::Core::InitializationSucceeded.RemoveAll(this);
    if (consentService)
        consentService->ConsentChanged.RemoveAll(this);
    consentService.reset();
}

// Looks the consent service up on first need and keeps it. While there is none the status is
// Unknown, which blocks events but leaves the stored consent alone.
ConsentStatus AndroidFirebase::ConsentStatus() {
    if (!consentService)
        consentService = Velmoran::Core::GetService<Velmoran::Privacy::IConsentService>();
    return consentService ? consentService->GetConsentStatus(std::string(UsercentricsID)) : ConsentStatus::Unknown;
}

// ManageConsent() comes first because its status query is what fills consentService. Removing
// before adding keeps a repeated call from subscribing twice.
void AndroidFirebase::CheckConsent() {
    ManageConsent();
    if (consentService) {
        consentService->ConsentChanged.RemoveAll(this);
        consentService->ConsentChanged.Add(this, &AndroidFirebase::OnConsentChanged);
    }
}

// Changes that do not touch legal consent are ignored; the others refresh both the analytics
// consent and the advertising property.
void AndroidFirebase::OnConsentChanged(ConsentType type) {
    if (!Velmoran::Privacy::SharesAny(type, ConsentType::Legal))
        return;
    ManageConsent();
    CheckGoogleAnalyticsConsent();
}

// Unavailable counts as a refusal, whereas Unknown changes nothing, so an undecided player keeps
// the previous setting.
void AndroidFirebase::ManageConsent() {
    switch (ConsentStatus()) {
    case ConsentStatus::Granted: SetConsent(true); break;
    case ConsentStatus::Denied:
    case ConsentStatus::Unavailable: SetConsent(false); break;
    case ConsentStatus::Unknown: break;
    }
}

// Only a clear answer writes the property; Unavailable and Unknown leave its last value on the
// platform.
void AndroidFirebase::CheckGoogleAnalyticsConsent() {
    if (!consentService)
        consentService = Velmoran::Core::GetService<Velmoran::Privacy::IConsentService>();
    if (!consentService)
        return;
    switch (consentService->GetConsentStatus(std::string(GoogleAnalyticsUsercentricsID))) {
    case ConsentStatus::Granted:
        platform::IAnalyticsPlatform::Instance().SetUserProperty("allow_personalized_ads", "true");
        Log::Info("Google Analytics for Firebase consent status granted.");
        break;
    case ConsentStatus::Denied:
        platform::IAnalyticsPlatform::Instance().SetUserProperty("allow_personalized_ads", "false");
        Log::Info("Google Analytics for Firebase consent status denied.");
        break;
    case ConsentStatus::Unavailable:
        Log::Warning("Google Analytics for Firebase consent status is unavailable.");
        break;
    case ConsentStatus::Unknown: break;
    }
}

// Listeners hear only of a change, but the platform is told each time: a first refusal raises no
// event, as hasConsent starts false, yet still reaches the platform. The field is set before the
// event, so a handler that reads HasConsent() sees the new value.
void AndroidFirebase::SetConsent(bool consent) {
    if (consent != hasConsent) {
        hasConsent = consent;
        HasConsentChanged.Raise(consent);
    }
    platform::IAnalyticsPlatform::Instance().SetConsent(consent);
}

// Asks for the current status instead of reading hasConsent, so calling SetConsent(true) does not
// by itself let events through.
bool AndroidFirebase::ConsentAllowsEvents() {
    const Velmoran::Privacy::ConsentStatus status = ConsentStatus();
    if (status == ConsentStatus::Granted)
        return true;
    Log::WarningFormat("Firebase Consent Status is '{0}'. Won't log Firebase events.",
                       std::string(Velmoran::Privacy::NameOf(status)));
    return false;
}

void AndroidFirebase::LogEvent(const std::string& eventName) {
    if (ConsentAllowsEvents())
        platform::IAnalyticsPlatform::Instance().LogEvent(eventName, {});
}

void AndroidFirebase::LogEvent(const std::string& eventName, const AnalyticsParameters& parameters) {
    if (ConsentAllowsEvents())
        platform::IAnalyticsPlatform::Instance().LogEvent(eventName, Bundle(parameters));
}

void AndroidFirebase::LogEventOnce(const std::string& eventName) {
    auto& preferences = engine::Preferences::Shared();
    // One mark per event name: "level_up" is kept under "event_level_up_tracked". Renaming an
    // event therefore lets it be logged once more.
    const std::string key = "event_" + eventName + "_tracked";
    if (preferences.GetInt(key, 0) != 0)
        return;
    preferences.SetInt(key, 1);
    LogEvent(eventName);
}

void AndroidFirebase::SetUserId(const std::string& userId) {
    platform::IAnalyticsPlatform::Instance().SetUserId(userId);
}

void AndroidFirebase::SetUserPropertyString(const std::string& name, const std::optional<std::string>& value) {
    platform::IAnalyticsPlatform::Instance().SetUserProperty(name, value);
}

// The platform call takes milliseconds: 1800 seconds are passed as 1800000.
void AndroidFirebase::SetSessionTimeoutDuration(std::int64_t seconds) {
    platform::IAnalyticsPlatform::Instance().SetSessionTimeoutDuration(seconds * 1000);
}

void Describe(engine::TypeBuilder<IFirebase>&) {}

void Describe(engine::TypeBuilder<IFirebaseService>& type) {
    type.Base<Velmoran::ICoreService>();
    type.Attribute(Velmoran::ServiceIdentifyingType{});
    // The game starts only with its analytics; the desktop's never fail to start.
    type.Attribute(Velmoran::ServiceInitializationConfiguration{true});
}

// The dependency is given by name as text, so it must follow if the consent service's registered
// name changes.
void FirebaseService::Describe(engine::TypeBuilder<FirebaseService>& type) {
    type.Base<Velmoran::CoreService, IFirebaseService>();
    type.Attribute(Velmoran::InitializeAfterServices{{"Velmoran.Privacy.ConsentService"}});
}

// Firebase() searches for types that inherit IFirebase, so this declared base is what lets it find
// the bridge.
void AndroidFirebase::Describe(engine::TypeBuilder<AndroidFirebase>& type) {
    type.Base<IFirebase>();
}

void RegisterFirebaseTypes() {
    engine::TypeRegistry::Add<IFirebase, AndroidFirebase, IFirebaseService, FirebaseService>();
}

} // namespace holdvane
