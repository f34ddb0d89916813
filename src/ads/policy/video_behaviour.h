#pragma once

#include "engine/core/event.h"
#include "foundation/modules/delayed_core_module.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Velmoran::Advertisements {
class IRewardedController;
class IRewardedAdResult;

/// How a rewarded video ended for the player.
enum class VideoPlaybackResult : std::int32_t {
    Finished = 0, ///< watched to the end: the reward is due
    Failed = 1,
    Canceled = 2,
};
} // namespace Velmoran::Advertisements

namespace holdvane {

/// The game's way to rewarded videos: offers ask whether one is available, show it with a callback that hears the
/// offer's key and the outcome, and listen for availability. A video pays (`Finished`) only when its reward was
/// earned; one shown and closed before that is `Canceled`. A shown video pushes the next interstitial back.
/// Without an advertisements service every show still answers, with `Failed`.
class VideoBehaviour : public Velmoran::DelayedCoreModule {
public:
    using Result = Velmoran::Advertisements::VideoPlaybackResult;
    using Callback = std::function<void(const std::string& key, Result result)>;

    /// The one placement shown and prepared.
    static constexpr std::string_view DefaultPlacement = "videoForCoins";

    void Initialize() override;
    void Deinitialize() override;

    /// True when a video can be shown now (or every video is free); otherwise asks for one and answers false.
    static bool IsAvailable(std::string_view key = {});
    /// Whether the advertisements service has a rewarded unit at all.
    static bool HasRewardedUnit() { return rc != nullptr; }
    /// Asks the rewarded unit to load a video when it has none.
    static void Cache(std::string_view placement = DefaultPlacement);
    /// Shows a video for the offer `key`. `callback` hears the outcome once, maybe before this returns; it is
    /// dropped unheard only when another fullscreen ad is on screen. After success the next interstitial waits
    /// `interstitialCooldown` seconds, or the remote default when none is given.
    static void Show(const std::string& key, Callback callback, std::optional<float> interstitialCooldown = {});
    static void Show(Callback callback, std::optional<float> interstitialCooldown = {});
    /// As `Show`, and on failure tells the player through the countdown popup or the not-available window. The
    /// cooldown after success is always the remote default.
    static void ShowWithFailInfo(const std::string& key, Callback callback,
                                 std::optional<float> interstitialCooldown = {});
    /// Tells the player why a video paid nothing: a cancelled one through the window "VideoAdCanceled", one that
    /// could not be shown through "VideoAdNotAvailableMenu". A finished video shows nothing.
    static void TellPlayer(Result result);

    /// Raised with an empty key when availability may have changed.
    static inline engine::Event<const std::string&, bool> AvailabilityChanged;

    /// Takes the rewarded unit to use, or none; the module start passes the service's own.
    static void UseController(std::shared_ptr<Velmoran::Advertisements::IRewardedController> controller);

    /// The offer key of the video on screen; empty when no video was asked for through this class.
    static const std::string& ShowingKey() { return pendingCallback ? pendingKey : NoKey; }

    /// Forgets the unit and the pending show, as a new start of the program.
    static void Reset();

    static void Describe(engine::TypeBuilder<VideoBehaviour>& type);

private:
    static void NotifyAvailability();
    static void NotifyAvailabilityAfterShow(std::shared_ptr<Velmoran::Advertisements::IRewardedAdResult> result);
    static void Completed(const std::shared_ptr<Velmoran::Advertisements::IRewardedAdResult>& result);

    static inline std::shared_ptr<Velmoran::Advertisements::IRewardedController> rc;
    // The one show on screen; the display lock keeps a second one out.
    static inline std::optional<float> pendingCooldown;
    static inline std::string pendingKey;
    static inline const std::string NoKey;
    static inline Callback pendingCallback;
};

} // namespace holdvane
