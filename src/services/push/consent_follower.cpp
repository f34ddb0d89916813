/*
 * Answers consent questions from the optional consent service and lets other services follow
 * changes. The service is looked up anew for each question and its status is translated into
 * ConsentAnswer; with no service the answers come out as Unknown or false. Followers are
 * registered under an owner, which is also the key for removing them. FollowAnalyticsConsent joins
 * both halves: it applies the present answer, then asks again at each legal change.
 */
#include "services/push/consent_follower.h"

#include "framework/core/core.h"
#include "services/consent/consent_service.h"

namespace holdvane {

using Velmoran::Privacy::ConsentStatus;
using Velmoran::Privacy::ConsentType;
using Velmoran::Privacy::IConsentService;

namespace {

std::shared_ptr<IConsentService> Consent() {
    return Velmoran::Core::GetService<IConsentService>();
}

ConsentAnswer AnswerOf(ConsentStatus status) {
    switch (status) {
    case ConsentStatus::Granted: return ConsentAnswer::Granted;
    case ConsentStatus::Denied: return ConsentAnswer::Denied;
    case ConsentStatus::Unavailable: return ConsentAnswer::Unavailable;
    case ConsentStatus::Unknown: break;
    }
    // Reached for Unknown and for a value outside the enumeration, so callers get an answer in
    // either case.
    return ConsentAnswer::Unknown;
}

} // namespace

bool ConsentServiceExists() {
    return Consent() != nullptr;
}

ConsentAnswer LegalConsentOf(const std::string& serviceId) {
    const auto consent = Consent();
    return consent ? AnswerOf(consent->GetConsentStatus(serviceId)) : ConsentAnswer::Unknown;
}

bool AskedForAllConsents() {
    const auto consent = Consent();
    return consent && consent->DidAskForConsent(ConsentType::All);
}

ConsentAnswer AdvertisingIdConsent() {
    const auto consent = Consent();
    if (!consent)
        return ConsentAnswer::Unknown;
    const auto consents = consent->GetConsents(ConsentType::AdvertisingIdentifier);
    // With several consents the first one decides; none at all counts as Unknown, not as a
    // refusal.
    return consents.empty() ? ConsentAnswer::Unknown : AnswerOf(consents.front().Status);
}

void OnConsentChanged(engine::Tracked* owner, std::function<void(bool legal)> changed) {
    if (const auto consent = Consent())
        consent->ConsentChanged.Add(owner, [changed = std::move(changed)](ConsentType type) {
            // A change to several types at once still counts as legal when Legal is among them.
            changed(Velmoran::Privacy::Contains(type, ConsentType::Legal));
        });
}

void StopFollowingConsent(engine::Tracked* owner) {
    if (const auto consent = Consent())
        consent->ConsentChanged.RemoveAll(owner);
}

void FollowAnalyticsConsent(engine::Tracked* owner, const std::string& serviceId, std::function<void(bool)> apply) {
    if (!ConsentServiceExists())
        return;
    // Captures copies, since this closure outlives the call inside the subscription. Unknown and
    // Unavailable do not call `apply`, so the collection stays as it was last set.
    const auto applyKnown = [serviceId, apply] {
        switch (LegalConsentOf(serviceId)) {
        case ConsentAnswer::Granted: apply(true); break;
        case ConsentAnswer::Denied: apply(false); break;
        default: break;
        }
    };
    applyKnown();
    // Followed also when the answer was known at start: a withdrawal later must stop collection at once.
    OnConsentChanged(owner, [applyKnown](bool legal) {
        if (legal)
            applyKnown();
    });
}

} // namespace holdvane
