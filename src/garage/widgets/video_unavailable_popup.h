#pragma once

#include "engine/core/routine.h"
#include "engine/scene/command_binding.h"
#include "ui/core/back_request_handler.h"
#include "ui/core/window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velmoran::UI {
class Label;
}

namespace Velmoran::Advertisements {
enum class VideoPlaybackResult : std::int32_t;
}

namespace holdvane {

/// Stands in for a rewarded video that could not be shown: it counts a few seconds down, and a player who waits to
/// the end is rewarded as if he had watched; one who closes it first is not. The requester hears either once.
class VideoUnavailablePopup : public Velmoran::UI::ModalWindow, public Velmoran::UI::IBackRequestHandler {
public:
    static constexpr std::string_view WindowKey = "VideoAdNotAvailableMenu2";
    using Callback = std::function<void(const std::string& key, Velmoran::Advertisements::VideoPlaybackResult)>;

    /// Opens the popup for the video `key`, whose requester hears the outcome through `callback`. False when there
    /// is no popup; the caller then answers itself.
    static bool TryShow(const std::string& key, Callback callback);
    void Show(const std::string& key, Callback callback);
    using ModalWindow::Show;
    /// The back key gives the reward up, as the close button does.
    void ProcessBackRequest() override { Hide(); }

    /// The seconds left on the label (whole seconds, counted up: 6.99 shows 7), and `time * duration` to
    /// `ProgressChanged`, where `duration` is one over the whole countdown.
    void UpdateTime(float time, float duration);
    void KillCountdown();
    /// The countdown's length: the remote value, 7 s unless it says otherwise.
    static float CountdownLength();

    bool IsCountingDown() const { return static_cast<bool>(CountdownInstance) && !CountdownInstance.IsFinished(); }

    /// Shows the seconds left as its first parameter; optional.
    engine::Ref<Velmoran::UI::Label> CountdownText;
    /// Hears the share of the countdown left, from 1 down to 0.
    std::vector<engine::CommandBinding> ProgressChanged;
    std::string videoKey;
    Callback callback;

    static void Describe(engine::TypeBuilder<VideoUnavailablePopup>& type);

protected:
    void OnWillShow() override;
    void OnShown() override;
    void OnWillHide() override;

private:
    /// Counts on the real clock, so that a game standing still counts as well.
    engine::Routine Countdown();
    void Report(Velmoran::Advertisements::VideoPlaybackResult result);

    engine::Routine CountdownInstance;
};

} // namespace holdvane
