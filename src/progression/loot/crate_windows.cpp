/*
 * Runs two popups around the crate slots. The first appears when a crate finds no free slot: it
 * waits for one to open and then awards the crate after a short delay, while crates that arrive
 * meanwhile queue up and follow one for each time it hides. The second follows the running crate
 * timer, keeps its price, time and buttons current on every tick and closes once the stage is no
 * longer Timer. Paying there ends the timer and opens the crate at once. Both attach to the loot
 * module's sequence or events when shown and let go when hidden.
 */
#include "progression/loot/crate_windows.h"

#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "garage/cars/currency_helper.h"
#include "menus/main/menu_window.h"
#include "progression/live/server_time_handler.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_crate_slots_ui.h"
#include "progression/loot/loot_handler.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/video_skip_time.h"
#include "ui/controls/label.h"

#include <fmt/format.h>

#include <algorithm>

namespace holdvane {

namespace {

/// A crate drawn without its own picture shows the popup's in the crate's colour; an unknown one changes nothing.
void ShowClosedPicture(const engine::Ref<engine::Image>& icon, const std::string& crateID) {
    if (const LootCrateConfig* crate = LootHandler::GetLootCrateConfig(crateID); icon && crate)
        ShowCratePicture(*icon, crate, false, icon->Sprite());
}

} // namespace

// The full-slots popup.

void CrateSlotsFullWindow::ShowPopup(const std::string& id) {
    if (!IsHidden()) {
        // Offered once this popup has gone, one at a time.
        if (delayedQueue.empty())
            Hidden.Add(&queueHandlers, [this] { AwardNextQueued(); });
        delayedQueue.push_back(id);
        return;
    }
    crateID = id;
    sequence = LootHandler::Instance ? LootHandler::Instance->OpeningSequence() : nullptr;
    if (!sequence)
        return;
    if (LootHandler::Instance->AreCrateSlotsAvailable()) {
        Hide();
        return;
    }
    ShowClosedPicture(crateIcon, crateID);
    // A second showing would otherwise add a second handler, and one freed slot would award the
    // crate twice.
    LootHandler::Instance->CrateSlotsModified.RemoveAll(this);
    LootHandler::Instance->CrateSlotsModified.Add(this, [this](CrateOpeningSequence&) { OnSlotsModified(); });
    Show();
}

void CrateSlotsFullWindow::AwardNextQueued() {
    if (delayedQueue.empty())
        return;
    // One crate for each hiding: with three waiting, the first two hidings leave the handler in
    // place and the third removes it.
    AwardLater(delayedQueue.front(), QueuedAwardDelay);
    delayedQueue.pop_front();
    if (delayedQueue.empty())
        Hidden.RemoveAll(&queueHandlers);
}

void CrateSlotsFullWindow::OnSlotsModified() {
    if (!LootHandler::Instance || !LootHandler::Instance->AreCrateSlotsAvailable())
        return;
    // Before the award is scheduled, so that another slot change during the delay does not
    // schedule the same crate again.
    Unsubscribe();
    AwardLater(crateID, FreedSlotAwardDelay);
    Hide();
}

void CrateSlotsFullWindow::OnHidden() {
    ModalWindow::OnHidden();
    Unsubscribe();
}

void CrateSlotsFullWindow::Unsubscribe() {
    if (LootHandler::Instance)
        LootHandler::Instance->CrateSlotsModified.RemoveAll(this);
}

void CrateSlotsFullWindow::AwardLater(std::string id, float delay) {
    if (Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(AwardAfter(std::move(id), delay));
}

// The id is taken by value because the routine must own it across the wait. The loot handler is
// looked up afterwards, as it may have gone by then.
engine::Routine CrateSlotsFullWindow::AwardAfter(std::string id, float delay) {
    co_await engine::RealSeconds(delay);
    if (LootHandler::Instance)
        LootHandler::Instance->AwardCrate(id);
}

void CrateSlotsFullWindow::Describe(engine::TypeBuilder<CrateSlotsFullWindow>& type) {
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("crateIcon", &CrateSlotsFullWindow::crateIcon);
}

// The skip popup.

std::string SkipCrateTimerWindow::FormatRemaining(engine::TimeSpan remaining) {
    const std::int64_t seconds = Velmoran::TextUtils::CountdownSeconds(remaining);
    // Hours are not wrapped into days: 93784 seconds read "26:03:04".
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string SkipCrateTimerWindow::SkipMinutesText(float videoMinutes, const CrateOpeningSequence* queue) {
    double minutes = videoMinutes;
    // A video cannot promise more than is left, and the extra minute makes a started one count.
    // With 12.5 minutes left a 30-minute video shows "13m", and with half a minute left "1m"
    // instead of "0m".
    if (queue)
        minutes = std::min(minutes, queue->GetTimeLeft().TotalMinutes() + 1);
    return fmt::format("{}m", static_cast<long long>(std::max(0.0, minutes)));
}

void SkipCrateTimerWindow::OnWillShow() {
    ModalWindow::OnWillShow();
    // A popup that cannot fill itself still shows what it has rather than breaking the menu.
    try {
        Fill();
    } catch (const std::exception& error) {
        engine::LogWarning("The crate timer popup could not be filled: {}", error.what());
    }
}

void SkipCrateTimerWindow::Fill() {
    sequence = LootHandler::Instance ? LootHandler::Instance->OpeningSequence() : nullptr;
    if (!sequence)
        return;
    // Outside the Timer stage there is nothing to skip, so the popup closes again.
    if (sequence->State() != CrateOpeningStage::Timer) {
        Hide();
        return;
    }
    // Off until Update finds time left and a price; without a tracker to follow they stay off.
    for (const engine::Ref<engine::Button>& button : {skipForCurrencyButton, skipForVideoButton})
        if (button)
            button->SetInteractable(false);
    const int index = sequence->currentOpeningIndex;
    if (index >= 0 && index < static_cast<int>(sequence->CratesInQueue.size()))
        ShowClosedPicture(crateIcon, sequence->CratesInQueue[static_cast<std::size_t>(index)]);
    // Each subscription here is removed before it is added, since the popup may be filled many
    // times for the same sequence.
    sequence->NewTimer.RemoveAll(this);
    // Every start of the countdown makes a new tracker, and without this the popup would go on
    // watching the old one.
    sequence->NewTimer.Add(this, [this](const std::shared_ptr<TimerTracker>& tracker) { Follow(tracker); });
    Follow(sequence->Timer());
    sequence->StateChanged.RemoveAll(this);
    sequence->StateChanged.Add(this, [this](CrateOpeningStage stage) { OnStageChanged(stage); });
    RefreshSkipMinutes();
    if (skipForVideo) {
        skipForVideo->timeSkipForVideo = SkipTimeVariant;
        skipForVideo->VideoWatched.RemoveAll(this);
        skipForVideo->VideoWatched.Add(this, [this](float minutes) {
            if (sequence)
                sequence->SkipTimeForVideo(minutes);
        });
    }
}

void SkipCrateTimerWindow::Follow(const std::shared_ptr<TimerTracker>& tracker) {
    if (followed)
        followed->TimerUpdated.RemoveAll(this);
    followed = tracker;
    if (!followed)
        return;
    followed->TimerUpdated.Add(this, [this](engine::TimeSpan remaining) { Update(remaining); });
    // Fills the popup from the last known value instead of leaving it stale until the next tick.
    Update(followed->value);
}

void SkipCrateTimerWindow::Update(engine::TimeSpan remaining) {
    // Priced again on every tick, because the cost falls with the time left.
    price = sequence ? sequence->GetSkipCost(SkipTimeVariant) : 0;
    const bool ticking = remaining.TotalSeconds() > 0;
    // The price is at least 1 throughout the Timer stage, so at the end of the countdown it is the
    // time that switches the buttons off.
    for (const engine::Ref<engine::Button>& button : {skipForCurrencyButton, skipForVideoButton})
        if (button)
            button->SetInteractable(ticking && price > 0);
    if (timer)
        timer->SetTextDirectly(FormatRemaining(remaining));
    if (costValue)
        costValue->SetTextDirectly(std::to_string(price));
    RefreshSkipMinutes();
}

void SkipCrateTimerWindow::RefreshSkipMinutes() {
    if (skipTimeValue)
        skipTimeValue->SetTextDirectly(SkipMinutesText(VideoSkipTime::GetSkipTime(SkipTimeVariant), sequence.get()));
}

void SkipCrateTimerWindow::OnStageChanged(CrateOpeningStage stage) {
    if (stage == CrateOpeningStage::Timer)
        return;
    Unsubscribe();
    Hide();
}

void SkipCrateTimerWindow::TrySkippingTimer() {
    using Analytics = ExponeaImplementation::ExponeaWrapper;
    Analytics::SetSpendingItem("CrateTimerSkip");
    Analytics::SetSpendingSource(ExponeaImplementation::SpendingSources::CrateTimerSkip);
    Analytics::SetSpendingLocation(ExponeaImplementation::SpendingLocations::CratePopup);
    if (!sequence)
        return;
    // Worked out afresh at the press, so the charge fits the time left now and not the last tick.
    const int cost = sequence->GetSkipCost(SkipTimeVariant);
    // If the payment fails, the popup stays subscribed and goes on counting.
    if (!CurrencyHelper::TryPayWithCurrencyAndOpenStoreIfFailed(std::string(SkipCurrency), cost, ""))
        return;
    // Before the timer is ended, because that changes the stage and would call OnStageChanged in
    // the middle of this method.
    Unsubscribe();
    const std::shared_ptr<CrateOpeningSequence> paid = sequence;
    paid->PaidToSkipTimer();
    Hide();
    // The stage is ClaimReward by now, so this opens the crate; while the timer still ran, the
    // same call would bring this popup up again.
    paid->TryOpenCrate(paid->currentOpeningIndex);
}

void SkipCrateTimerWindow::OnHidden() {
    ModalWindow::OnHidden();
    Unsubscribe();
}

// Can run twice in a row, as it does when a stage change hides the popup. The sequence and the
// video handler are kept, so a video that ends after the popup has closed still takes its minutes
// off a running timer.
void SkipCrateTimerWindow::Unsubscribe() {
    if (sequence) {
        sequence->StateChanged.RemoveAll(this);
        sequence->NewTimer.RemoveAll(this);
    }
    if (followed)
        followed->TimerUpdated.RemoveAll(this);
    followed.reset();
}

void SkipCrateTimerWindow::Describe(engine::TypeBuilder<SkipCrateTimerWindow>& type) {
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("timer", &SkipCrateTimerWindow::timer);
    type.Field("costValue", &SkipCrateTimerWindow::costValue);
    type.Field("skipTimeValue", &SkipCrateTimerWindow::skipTimeValue);
    type.Field("crateIcon", &SkipCrateTimerWindow::crateIcon);
    type.Field("skipForVideo", &SkipCrateTimerWindow::skipForVideo);
    type.Field("skipForCurrencyButton", &SkipCrateTimerWindow::skipForCurrencyButton);
    type.Field("skipForVideoButton", &SkipCrateTimerWindow::skipForVideoButton);
    // One variant sets the price, the minutes shown and the video control's skip, so the three
    // change together.
    type.Field("SkipTimeVariant", &SkipCrateTimerWindow::SkipTimeVariant);
    type.Command("TrySkippingTimer", &SkipCrateTimerWindow::TrySkippingTimer);
}

} // namespace holdvane
