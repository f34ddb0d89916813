/*
 * Shows a countdown to a player whose video is unavailable and answers the requester as a video
 * would. TryShow finds the window and hands over the key and callback; the first figures are drawn
 * before it appears, and the routine starts once it is shown. Running to the end reports Finished,
 * while hiding earlier reports Failed.
 */
#include "garage/widgets/video_unavailable_popup.h"

#include "ads/policy/video_behaviour.h"
#include "engine/core/time.h"
#include "engine/reflect/boxed.h"
#include "engine/reflect/type_builder.h"
#include "services/remoteconfig/remote_parameters.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace holdvane {

using PlaybackResult = Velmoran::Advertisements::VideoPlaybackResult;

// On false the callback has been dropped without a call, so the caller must deal with the request
// itself.
bool VideoUnavailablePopup::TryShow(const std::string& key, Callback callback) {
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    VideoUnavailablePopup* popup = ui ? ui->GetWindow<VideoUnavailablePopup>(WindowKey) : nullptr;
    if (!popup)
        return false;
    popup->Show(key, std::move(callback));
    return true;
}

void VideoUnavailablePopup::Show(const std::string& key, Callback requester) {
    // A popup still open for an earlier video tells that one first: each requester hears once.
    Report(PlaybackResult::Failed);
    videoKey = key;
    callback = std::move(requester);
    Show();
}

float VideoUnavailablePopup::CountdownLength() {
    return static_cast<float>(RemoteParametersUtility::RVUnavailableCountdown());
}

// Despite its name, duration receives the reciprocal of the length: with 2 of 5 seconds left, 2 *
// 0.2 reports 0.4. The text counts begun seconds, so 4.2 shows 5.
void VideoUnavailablePopup::UpdateTime(float time, float duration) {
    if (CountdownText)
        CountdownText->SetParameter(0, std::to_string(static_cast<int>(std::trunc(time)) + 1));
    if (!ProgressChanged.empty())
        engine::InvokeAll(ProgressChanged, engine::Boxed::Of(time * duration));
}

void VideoUnavailablePopup::KillCountdown() {
    CountdownInstance.Stop();
    CountdownInstance = {};
}

void VideoUnavailablePopup::Report(PlaybackResult result) {
    // The callback is emptied before it is called, so a second report finds nothing to answer.
    if (Callback requester = std::exchange(callback, nullptr))
        requester(videoKey, result);
}

void VideoUnavailablePopup::OnWillShow() {
    const float total = CountdownLength();
    // The floor avoids dividing by zero when the configured length is 0.
    UpdateTime(total, 1 / std::max(total, 0.001f));
    ModalWindow::OnWillShow();
}

void VideoUnavailablePopup::OnShown() {
    // Stops an earlier routine first, so two countdowns cannot run side by side.
    KillCountdown();
    CountdownInstance = StartRoutine(Countdown());
    ModalWindow::OnShown();
}

engine::Routine VideoUnavailablePopup::Countdown() {
    float remaining = CountdownLength();
    const float factor = 1 / std::max(remaining, 0.001f);
    UpdateTime(remaining, factor);
    while (remaining > 0) {
        co_await engine::NextFrame();
        // Unscaled time keeps the countdown moving while the game's time scale is zero.
        remaining -= engine::Time::UnscaledDelta();
        UpdateTime(std::max(remaining, 0.f), factor);
    }
    UpdateTime(0, factor);
    // Must precede Hide, because OnWillHide reports Failed to any requester still waiting.
    Report(PlaybackResult::Finished);
    Hide();
}

void VideoUnavailablePopup::OnWillHide() {
    KillCountdown();
    Report(PlaybackResult::Failed);
    ModalWindow::OnWillHide();
}

void VideoUnavailablePopup::Describe(engine::TypeBuilder<VideoUnavailablePopup>& type) {
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("CountdownText", &VideoUnavailablePopup::CountdownText);
    type.Field("ProgressChanged", &VideoUnavailablePopup::ProgressChanged);
    type.Command("KillCountdown", &VideoUnavailablePopup::KillCountdown);
}

} // namespace holdvane
