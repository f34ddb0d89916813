#pragma once

#include "engine/core/routine.h"
#include "ui/core/back_request_handler.h"
#include "ui/core/window.h"

#include <string>
#include <string_view>

namespace Velmoran::UI {
class Label;
}
namespace holdvane::platform {
struct StandInAdView;
}

namespace holdvane {

/// What a player sees of the mediation SDK's desktop stand-in: a full-screen ad with a countdown and a close button,
/// and a strip of a banner at the bottom of the screen, both plainly marked as stand-in ads. Once installed, the
/// stand-in's ads open these windows while its windows are shown (`platform::StandIn::WindowsShown`); otherwise they
/// play unseen.
class StandInAdWindows {
public:
    static constexpr std::string_view FullscreenKey = "StandInFullscreenAd";
    static constexpr std::string_view BannerKey = "StandInBanner";

    /// Listens to the stand-in's full-screen ads and banner. Installing twice changes nothing.
    static void Install();
    static void Uninstall();
    static bool FullscreenShown();
    static bool BannerShown();
};

/// The full-screen stand-in ad. The player may close an interstitial once its countdown has run out; a rewarded video
/// may be closed at any time, but pays its reward only when the countdown had run out.
class StandInFullscreenAdWindow : public Velmoran::UI::ModalWindow, public Velmoran::UI::IBackRequestHandler {
public:
    void Open(const platform::StandInAdView& view);
    /// Over the activity window that covers the game while an ad is up, as an SDK's ad lies over the whole game.
    int RenderLayer() const override;
    /// The close button: ends the ad, unless an interstitial is still counting down.
    void Close();
    /// The ad's body, as a player clicks an ad.
    void Click();
    void ProcessBackRequest() override { Close(); }
    /// Seconds until the ad counts as watched.
    float CountdownLeft() const { return remaining; }
    bool Rewarded() const { return rewarded; }

    engine::Ref<Velmoran::UI::Label> Title;     ///< "Stand-in ad: interstitial"
    engine::Ref<Velmoran::UI::Label> Detail;    ///< network and placement
    engine::Ref<Velmoran::UI::Label> Countdown; ///< the seconds left as its first parameter
    /// Shown only while the ad may be closed.
    engine::Ref<engine::SceneObject> CloseButton;

    static void Describe(engine::TypeBuilder<StandInFullscreenAdWindow>& type);

protected:
    void OnShown() override;
    void OnWillHide() override;

private:
    /// Counts on the unscaled clock, as the stand-in times the ad.
    engine::Routine CountDown();
    void ShowRemaining();

    engine::Routine counting;
    float remaining = 0;
    bool rewarded = false;
    bool closing = false;
};

/// The stand-in banner: a strip at the bottom that names itself a stand-in ad and its network. It takes no input.
class StandInBannerWindow : public Velmoran::UI::FreeWindow {
public:
    /// Over every screen and popup, as an SDK's banner view lies over the game's own.
    int RenderLayer() const override { return 8; }
    void SetNetwork(const std::string& network, const std::string& placement);

    engine::Ref<Velmoran::UI::Label> Detail;

    static void Describe(engine::TypeBuilder<StandInBannerWindow>& type);
};

} // namespace holdvane
