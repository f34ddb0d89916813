#pragma once

#include <functional>
#include <string>

namespace holdvane {

/// What a player sees of the mediation SDK's desktop stand-in: a full-screen ad with a countdown and a close button,
/// and a strip of a banner at the bottom of the screen, both plainly marked as stand-in ads. Only the stand-in calls
/// these, and only while its windows are shown (`platform::StandIn::WindowsShown`).
class StandInAdWindows {
public:
    struct Fullscreen {
        std::string format;  ///< "Interstitial" or "Rewarded", in the window's title
        std::string network; ///< the ad network that filled it
        std::string placement;
        float countdownSeconds = 5; ///< before the close button ends the ad as watched
    };

    /// Opens the full-screen ad. `closed` hears once, on the frame the player closes it: true when the countdown had
    /// run out (a rewarded video then earns its reward), false when it was closed early. False, and nothing shown,
    /// when a full-screen ad is open already or the window cannot be made.
    static bool ShowFullscreen(const Fullscreen& ad, std::function<void(bool watched)> closed);
    /// Closes it as the player would, before or after the countdown.
    static void CloseFullscreen();
    static bool FullscreenShown();
    /// Seconds of the countdown left; 0 once the ad may be closed as watched.
    static float CountdownLeft();

    /// Shows the banner strip at the bottom of the screen; shown again, it only names the new network.
    static void ShowBanner(const std::string& network, const std::string& placement);
    static void HideBanner();
    static bool BannerShown();
    /// Clicks the banner strip, as the player would; false when none is shown.
    static bool ClickBanner();
    /// Heard when the player clicks the banner strip.
    static inline std::function<void()> BannerClicked;
    /// Heard when the player clicks the full-screen ad's body.
    static inline std::function<void()> FullscreenClicked;
};

} // namespace holdvane
