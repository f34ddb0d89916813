#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane::platform {
struct MediationImpression;
}

namespace Velmoran::Advertisements {

/// Starts the ad-mediation SDK once, only after the player's consent and the attribution's device id are known,
/// passes later consent changes on to it, and turns its impression data into records for the advertisements service.
class LevelPlayUtils {
public:
    static constexpr std::string_view MediationName = "LevelPlay";
    /// The remote value that sets how every load of the desktop stand-in ends ("success", "failure" or "late"), over
    /// the configured outcomes: "failure" plays a device that no ad network fills.
    static constexpr std::string_view StandInLoadsRemote = "DESKTOP_ADS_LOADS";
    /// The same for every show of a full-screen ad: "failure" plays an ad that was loaded yet cannot be shown.
    static constexpr std::string_view StandInShowsRemote = "DESKTOP_ADS_SHOWS";

    /// `onInitialized` runs at once when the SDK is up, else after its start-up, in the order of the calls; the first
    /// call starts the sequence.
    static void EnsureIronSourceIsInitialized(std::function<void()> onInitialized);
    static bool IsInitialized() { return ironSourceInitialized; }
    static bool InitStarted() { return initStarted; }
    static bool ConsentKnown() { return consentKnown; }
    static bool AttributionKnown() { return attributionKnown; }

    static void ImpressionDataReadyEvent(const holdvane::platform::MediationImpression& impressionData);
    /// Lets go of the SDK's impression data and forgets the start, so that the next call runs the sequence again.
    static void UnbindImpressionReadyEvent();
    /// An empty list of data-processing options for the social network's audience SDK.
    static void SetFacebookCcpa();
    /// Forgets everything, as at the program's start; for a restart of the services and for tests.
    static void Reset();

    /// Gives the desktop stand-in its settings from the configuration; called at the start of the sequence.
    static void PrepareStandIn();

private:
    static void ApplyAdvertisingConsent();
    static void OnConsentChanged(int consentType);
    static void ChangeConsent(bool granted);
    static void OnAttributionKnown();
    static void StartSdk();
    static void OnSdkInitialized();

    static inline bool ironSourceInitialized = false;
    static inline bool consentKnown = false;
    static inline bool attributionKnown = false;
    static inline bool initStarted = false;
    static inline std::function<void()> firstOnInitialized;
    static inline std::vector<std::function<void()>> deferredOnInitialized;
    static inline std::string appKey;
};

} // namespace Velmoran::Advertisements
