#pragma once

#include "engine/core/routine.h"
#include "engine/math/date_time.h"
#include "progression/loot/crate_opening_sequence.h"
#include "ui/core/window.h"

#include <deque>
#include <memory>
#include <string>

namespace engine {
class Button;
class Image;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class SkipTimeForVideo;

/// The popup offered when a crate is won with every slot taken: it waits for a slot to free and then awards the
/// crate again. Crates won while it is up queue behind it and are offered one after the other; a crate whose popup
/// the player closes is dropped.
class CrateSlotsFullWindow : public Velmoran::UI::ModalWindow {
public:
    static constexpr float FreedSlotAwardDelay = 0.1f; ///< s of real time
    static constexpr float QueuedAwardDelay = 0.85f;   ///< s of real time after the popup has hidden

    void ShowPopup(const std::string& id);

    engine::Ref<engine::Image> crateIcon;
    std::string crateID;

    static void Describe(engine::TypeBuilder<CrateSlotsFullWindow>& type);

protected:
    void OnHidden() override;

private:
    void OnSlotsModified();
    void AwardNextQueued();
    void Unsubscribe();
    /// On the engine host, so that it runs while the game's time stands still and after the popup has gone.
    static void AwardLater(std::string id, float delay);
    static engine::Routine AwardAfter(std::string id, float delay);

    std::shared_ptr<CrateOpeningSequence> sequence;
    std::deque<std::string> delayedQueue;
    /// Owns the one-off handlers of the popup's own hide.
    engine::Tracked queueHandlers;
};

/// The popup of the crate whose opening timer runs: the time left, the "Stars" that open it at once, and a video
/// that takes minutes off. It closes itself when the timer is over or the crate is claimed.
class SkipCrateTimerWindow : public Velmoran::UI::ModalWindow {
public:
    static constexpr std::string_view SkipCurrency = "Stars";

    /// The price button's click: pays, ends the timer and opens the crate.
    void TrySkippingTimer();
    /// The price shown last.
    int Price() const { return price; }

    engine::Ref<Velmoran::UI::Label> timer;
    engine::Ref<Velmoran::UI::Label> costValue;
    engine::Ref<Velmoran::UI::Label> skipTimeValue;
    engine::Ref<engine::Image> crateIcon;
    engine::Ref<SkipTimeForVideo> skipForVideo;
    engine::Ref<engine::Button> skipForCurrencyButton;
    engine::Ref<engine::Button> skipForVideoButton;
    /// The video skip offer that prices the minutes and gives the skipped time.
    std::string SkipTimeVariant = "CrateSkip";

    /// "01:05:09"; a day or more counts on in hours.
    static std::string FormatRemaining(engine::TimeSpan remaining);
    /// The minutes one video skips, no more than the time left and one minute: "5m".
    static std::string SkipMinutesText(float videoMinutes, const CrateOpeningSequence* sequence);

    static void Describe(engine::TypeBuilder<SkipCrateTimerWindow>& type);

protected:
    void OnWillShow() override;
    void OnHidden() override;

private:
    void Fill();
    void Follow(const std::shared_ptr<TimerTracker>& tracker);
    void Update(engine::TimeSpan remaining);
    void RefreshSkipMinutes();
    void OnStageChanged(CrateOpeningStage stage);
    void Unsubscribe();

    std::shared_ptr<CrateOpeningSequence> sequence;
    std::shared_ptr<TimerTracker> followed;
    int price = 0;
};

} // namespace holdvane
