#include "ads/service/stand_in_ad_windows.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "platform/ad_mediation.h"
#include "ui/controls/label.h"
#include "ui/pools/predefined_windows.h"
#include "ui/service/ui_service.h"

#include <cmath>

namespace holdvane {

namespace {
/// Owns the handlers on the stand-in's events.
engine::Tracked& Listener() {
    // The same object is passed to Add and RemoveAll, so Uninstall takes off just the handlers
    // that Install added.
    static engine::Tracked listener;
    return listener;
}
bool installed = false;

platform::DesktopAdMediation& Mediation() {
    return engine::Engine::System<platform::DesktopAdMediation>();
}

// Null when no UI service is running, so each caller has to check the result.
template <class T>
T* WindowOf(std::string_view key) {
    auto* ui = Velmoran::UI::UIService::Current();
    return ui ? ui->GetWindow<T>(key) : nullptr;
}

void OpenFullscreen(const platform::StandInAdView& view) {
    if (auto* window = WindowOf<StandInFullscreenAdWindow>(StandInAdWindows::FullscreenKey))
        window->Open(view);
    else
        Mediation().CloseFullscreenAd(); // no window to show it in: the ad ends as if closed at once
}

void CloseFullscreen() {
    // Asking about both states lets a close take effect on a window that is still on its way in.
    if (auto* window = WindowOf<StandInFullscreenAdWindow>(StandInAdWindows::FullscreenKey))
        if (window->IsVisible() || window->IsShowing())
            window->Hide();
}

void ShowBanner(bool visible) {
    auto* window = WindowOf<StandInBannerWindow>(StandInAdWindows::BannerKey);
    if (!window || !platform::StandIn::WindowsShown())
        return;
    if (visible) {
        window->SetNetwork(Mediation().Settings().adNetwork, Mediation().BannerPlacement());
        window->Show();
    } else if (window->IsVisible() || window->IsShowing()) {
        window->Hide();
    }
}
} // namespace

void StandInAdWindows::Install() {
    // A repeated start of the service gets here again; a second set of handlers would handle every
    // event twice.
    if (std::exchange(installed, true))
        return;
    auto& mediation = Mediation();
    mediation.FullscreenAdOpened.Add(&Listener(), [](const platform::StandInAdView& view) { OpenFullscreen(view); });
    mediation.FullscreenAdClosed.Add(&Listener(), [] { CloseFullscreen(); });
    mediation.BannerVisibilityChanged.Add(&Listener(), [](bool visible) { ShowBanner(visible); });
}

void StandInAdWindows::Uninstall() {
    // Clearing the flag also lets a later Install subscribe again.
    if (!std::exchange(installed, false))
        return;
    auto& mediation = Mediation();
    mediation.FullscreenAdOpened.RemoveAll(&Listener());
    mediation.FullscreenAdClosed.RemoveAll(&Listener());
    mediation.BannerVisibilityChanged.RemoveAll(&Listener());
}

bool StandInAdWindows::FullscreenShown() {
    const auto* window = WindowOf<StandInFullscreenAdWindow>(FullscreenKey);
    return window && window->IsVisible();
}

bool StandInAdWindows::BannerShown() {
    const auto* window = WindowOf<StandInBannerWindow>(BannerKey);
    return window && window->IsVisible();
}

int StandInFullscreenAdWindow::RenderLayer() const {
    return Velmoran::UI::ActivityWindow::RenderingLayer + 1;
}

void StandInFullscreenAdWindow::Open(const platform::StandInAdView& view) {
    rewarded = view.format == platform::MediationFormat::Rewarded;
    remaining = static_cast<float>(view.seconds);
    // The window is used again for the next ad. Left set from the last one, the flag would make
    // Close return early and keep OnWillHide from ending the new ad.
    closing = false;
    if (Title)
        Title->SetText(rewarded ? "standInAd_rewarded" : "standInAd_interstitial");
    if (Detail)
        Detail->SetText("standInAd_detail", {view.adNetwork, view.placement});
    // Sets the text and the close button before the window appears, so nothing from the previous
    // ad is seen.
    ShowRemaining();
    Show();
}

void StandInFullscreenAdWindow::OnShown() {
    // Stops an earlier countdown first: two routines would both take time off the same counter,
    // and it would run at double speed.
    counting.Stop();
    counting = StartRoutine(CountDown());
    ModalWindow::OnShown();
}

engine::Routine StandInFullscreenAdWindow::CountDown() {
    while (remaining > 0) {
        co_await engine::NextFrame();
        // Unscaled time keeps the countdown going while the game's time scale is zero. The floor
        // at zero makes the last step exact: with 0.01 seconds left and a frame of 0.016, the
        // result is 0 and the loop ends.
        remaining = std::max(0.f, remaining - engine::Time::UnscaledDelta());
        ShowRemaining();
    }
}

void StandInFullscreenAdWindow::ShowRemaining() {
    // Rounding up keeps the number from reaching 0 early: 4.2 seconds left reads as 5 and 0.3 as
    // 1, and only at exactly zero does the text change to the done message.
    if (Countdown)
        Countdown->SetText(remaining > 0 ? (rewarded ? "standInAd_rewardIn" : "standInAd_closeIn") : "standInAd_done",
                           {std::to_string(static_cast<int>(std::ceil(remaining)))});
    // A rewarded ad can be closed at any moment, an interstitial only once its countdown has
    // ended; Close checks the same rule again.
    if (CloseButton)
        CloseButton->SetActive(rewarded || remaining <= 0);
}

void StandInFullscreenAdWindow::Close() {
    if (!rewarded && remaining > 0)
        return;
    // Set before the mediation is called, because its closed event hides this window and so runs
    // OnWillHide, which would otherwise end the ad a second time.
    if (std::exchange(closing, true))
        return;
    // The stand-in tells the game and closes this window through its closed event.
    Mediation().CloseFullscreenAd();
    // Hides the window itself if the closed event has left it visible.
    if (IsVisible())
        Hide();
}

void StandInFullscreenAdWindow::Click() {
    Mediation().ClickAd();
}

void StandInFullscreenAdWindow::OnWillHide() {
    // Stops the routine so that it can't go on changing the counter and the labels of a hidden
    // window.
    counting.Stop();
    counting = {};
    // Hidden by anything but its own close (a back key, a new screen): the ad is over all the same.
    if (!std::exchange(closing, true) && Mediation().FullscreenAd())
        Mediation().CloseFullscreenAd();
    ModalWindow::OnWillHide();
}

void StandInFullscreenAdWindow::Describe(engine::TypeBuilder<StandInFullscreenAdWindow>& type) {
    using W = StandInFullscreenAdWindow;
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("Title", &W::Title);
    type.Field("Detail", &W::Detail);
    type.Field("Countdown", &W::Countdown);
    type.Field("CloseButton", &W::CloseButton);
    type.Command("Close", &W::Close);
    type.Command("Click", &W::Click);
}

void StandInBannerWindow::SetNetwork(const std::string& network, const std::string& placement) {
    // The label is optional; without it the banner is shown with no network or placement text.
    if (Detail)
        Detail->SetText("standInAd_bannerDetail", {network, placement});
}

void StandInBannerWindow::Describe(engine::TypeBuilder<StandInBannerWindow>& type) {
    type.Base<Velmoran::UI::FreeWindow>();
    type.Field("Detail", &StandInBannerWindow::Detail);
}

} // namespace holdvane
