#pragma once

#include "engine/core/ref.h"

#include <functional>
#include <string>

namespace holdvane {

/// What the consent service knows of one consent.
enum class ConsentAnswer { Unknown, Granted, Denied, Unavailable };

/// Whether the facade has a consent service.
bool ConsentServiceExists();
/// The legal consent of a vendor's service, by the consent platform's id.
ConsentAnswer LegalConsentOf(const std::string& serviceId);
/// Whether the player has been asked for both kinds of consent.
bool AskedForAllConsents();
/// The first consent for the advertising identifier.
ConsentAnswer AdvertisingIdConsent();

/// Calls `changed` on every consent change, with whether the change touched the legal consents.
void OnConsentChanged(engine::Tracked* owner, std::function<void(bool legal)> changed);
void StopFollowingConsent(engine::Tracked* owner);

/// Switches a collection by the legal consent of `serviceId`: at once when it is known, and again at every legal
/// change after, so that a withdrawal stops collection even when the consent was given before the start.
void FollowAnalyticsConsent(engine::Tracked* owner, const std::string& serviceId, std::function<void(bool)> apply);

} // namespace holdvane
