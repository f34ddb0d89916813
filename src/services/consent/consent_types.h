#pragma once

#include "engine/core/event.h"
#include "engine/core/task.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Velmoran::Privacy {

/// What a consent is about; a mask may combine the single kinds.
enum class ConsentType : std::int32_t {
    None = 0,
    Legal = 1,                 ///< the player's consent per outside service
    AdvertisingIdentifier = 2, ///< use of the device's advertising identifier
    All = 3,
};
constexpr ConsentType operator|(ConsentType a, ConsentType b) {
    return static_cast<ConsentType>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr ConsentType operator&(ConsentType a, ConsentType b) {
    return static_cast<ConsentType>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr ConsentType operator~(ConsentType a) {
    return static_cast<ConsentType>(~static_cast<std::int32_t>(a) & static_cast<std::int32_t>(ConsentType::All));
}
inline ConsentType& operator|=(ConsentType& a, ConsentType b) { return a = a | b; }
/// Whether `mask` holds every bit of `bits`.
constexpr bool Contains(ConsentType mask, ConsentType bits) { return (mask & bits) == bits; }
constexpr bool SharesAny(ConsentType a, ConsentType b) { return (a & b) != ConsentType::None; }
/// "Legal", "AdvertisingIdentifier", "Legal, AdvertisingIdentifier" or "None".
std::string NameOf(ConsentType type);

enum class ConsentStatus : std::int32_t { Unknown = 0, Granted = 1, Denied = 2, Unavailable = 3 };
std::string_view NameOf(ConsentStatus status);

/// One answer: the consent of one kind, for one outside service (none for the advertising identifier).
struct Consent {
    Consent() = default;
    Consent(ConsentType type, std::string serviceIdentifier, ConsentStatus status)
        : Type(type), ServiceIdentifier(std::move(serviceIdentifier)), Status(status) {}
    Consent(ConsentType type, ConsentStatus status) : Type(type), Status(status) {}

    ConsentType Type = ConsentType::None;
    std::string ServiceIdentifier;
    ConsentStatus Status = ConsentStatus::Unknown;

    bool operator==(const Consent&) const = default;
};

/// What a consent view, or an ask of the service, answered. An empty error is a success.
struct ConsentViewResult {
    ConsentViewResult() = default;
    explicit ConsentViewResult(std::vector<Consent> consents) : Consents(std::move(consents)) {}
    ConsentViewResult(std::vector<Consent> consents, std::string error, std::map<ConsentType, std::string> errors)
        : Consents(std::move(consents)), ConsentErrors(std::move(errors)), Error(std::move(error)) {}
    static ConsentViewResult Failed(std::string error) {
        ConsentViewResult result;
        result.Error = std::move(error);
        return result;
    }

    bool Succeeded() const { return Error.empty(); }

    std::vector<Consent> Consents;
    std::map<ConsentType, std::string> ConsentErrors;
    std::string Error;
};

/// Puts the consent question to the player or the device. The service makes a fresh one for every show.
class IConsentView {
public:
    virtual ~IConsentView() = default;
    virtual ConsentType SupportedConsentTypes() const = 0;
    /// Asks, showing something only when it is needed.
    virtual engine::Task<ConsentViewResult> Show() = 0;
    /// The screen where the player reviews and changes the legal consents.
    virtual engine::Task<ConsentViewResult> ShowLegalConsentManagement() = 0;
};

/// A service whose work depends on the player's consent.
class IConsentConsumer {
public:
    virtual ~IConsentConsumer() = default;
    virtual bool HasConsent() const = 0;
    engine::Event<bool> HasConsentChanged;
};

void Describe(engine::TypeBuilder<IConsentView>& type);
void Describe(engine::TypeBuilder<IConsentConsumer>& type);

} // namespace Velmoran::Privacy
