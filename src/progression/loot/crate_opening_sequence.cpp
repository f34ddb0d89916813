/*
 * Moves one crate at a time from its slot through a timer to its rewards, as the stages Idle,
 * Timer and ClaimReward. TryStartCrateTimer picks the slot and either starts the countdown or goes
 * straight to ClaimReward. The Track routine then feeds a shared tracker about once a second until
 * the target is passed, the tracker is stopped or a payment ends the wait, and TimerFinished makes
 * the crate ready. TryOpenCrate pays it out, removes it from the queue and returns to Idle. Nearly
 * every step depends on the stage, so calls that come late or twice do nothing.
 */
#include "progression/loot/crate_opening_sequence.h"

#include "data/service/data_service_interface.h"
#include "engine/canvas/event_system.h"
#include "engine/core/time.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "garage/cars/currency_helper.h"
#include "progression/live/features.h"
#include "progression/live/server_time_handler.h"
#include "progression/loot/crate_windows.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_crate_item.h"
#include "progression/loot/loot_crate_ui.h"
#include "progression/loot/loot_crate_window.h"
#include "progression/loot/loot_handler.h"
#include "progression/loot/loot_system_config_node.h"
#include "progression/loot/timed_booster.h"
#include "store/video_skip_time.h"
#include "tutorial/tutorial_handler.h"
#include "ui/service/ui_service.h"

#include <cmath>

namespace holdvane {

void CrateOpeningSequence::SetState(CrateOpeningStage value) {
    if (stage == value)
        return;
    stage = value;
    if (!StateChanged.HasHandlers())
        return;
    // Handlers run after the stage is set and before the write, so they read the new stage, and
    // what they change in the queue is still stored.
    StateChanged.Raise(value);
    Serialize();
}

int CrateOpeningSequence::OpeningTime(const std::string& crateID) const {
    const LootCrateConfig* crate = LootHandler::config ? LootHandler::config->GetCrateData(crateID) : nullptr;
    return crate ? crate->OpeningTime : 0;
}

bool CrateOpeningSequence::TryStartCrateTimer(int index) {
    if (stage != CrateOpeningStage::Idle || index < 0 || index >= static_cast<int>(CratesInQueue.size()))
        return false;
    const auto instant = LootHandler::Instance ? LootHandler::Instance->InstantCrateBooster() : nullptr;
    // A crate skips the timer if it has no opening time, if the instant crate booster runs or if
    // the feature is on. The result is then false although the crate is ready, since no timer
    // started.
    const bool needsTimer = OpeningTime(CratesInQueue[static_cast<std::size_t>(index)]) >= 1 &&
                            !(instant && instant->IsActive()) && !Features::State(Features::InstantCrateID);
    if (!needsTimer) {
        // Set before the stage, so that handlers and the write find the slot that belongs to it.
        currentOpeningIndex = index;
        SetState(CrateOpeningStage::ClaimReward);
        return false;
    }
    // Until the tutorial is completed the clock is read on the spot, so the timer has started by
    // the time this returns.
    if (!TutorialHandler::TutorialCompleted()) {
        BeginTimer(index, engine::DateTime::Now());
        return true;
    }
    // The wall clock may answer at once, later, or more than once: only the first answer while idle counts.
    const std::weak_ptr<CrateOpeningSequence> weak = weak_from_this();
    // Shared and not a plain local, because the answer may come after this method has returned.
    const auto once = std::make_shared<bool>(false);
    ServerTimeHandler::RequestServerTime(*this, [weak, once, index](engine::DateTime now) {
        const auto self = weak.lock();
        if (!self || *once || self->stage != CrateOpeningStage::Idle ||
            index >= static_cast<int>(self->CratesInQueue.size()))
            return;
        *once = true;
        self->BeginTimer(index, now);
    });
    // True only if the answer came during the request. A later answer still starts the timer, but
    // the caller has been told false.
    return *once;
}

void CrateOpeningSequence::BeginTimer(int index, engine::DateTime now) {
    if (timer)
        timer->StopTimer = true;
    TimerStartTime = now;
    TotalTimeSkipped = {};
    // The target stays fixed for the whole wait: a crate of 3600 seconds started at 12:00:00 ends
    // at 13:00:00, and skips are counted apart in TotalTimeSkipped.
    TimeOutTarget = now + engine::TimeSpan::FromSeconds(OpeningTime(CratesInQueue[static_cast<std::size_t>(index)]));
    currentOpeningIndex = index;
    // The times and the slot are complete before this call, which may write them. The stage also
    // comes before the tracker, because a skip has a price only in the Timer stage and listeners
    // ask for it as soon as they get the tracker.
    SetState(CrateOpeningStage::Timer);
    StartTimer();
}

void CrateOpeningSequence::TryOpenCrate(int index) {
    if (index != currentOpeningIndex)
        return;
    if (stage == CrateOpeningStage::ClaimReward) {
        // One crate at a time: while the crate window still presents another, this one stays in its slot.
        if (const LootCrateUI* opening = LootCrateUI::Instance.Get(); opening && opening->IsOpeningCrate())
            return;
        OpenCrate();
        return;
    }
    if (stage != CrateOpeningStage::Timer || !TutorialHandler::TutorialCompleted())
        return;
    if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current())
        if (SkipCrateTimerWindow* skip = ui->GetWindow<SkipCrateTimerWindow>())
            skip->Show();
}

void CrateOpeningSequence::OpenCrate() {
    if (currentOpeningIndex < 0 || currentOpeningIndex >= static_cast<int>(CratesInQueue.size()))
        return;
    // A copy, since the erase below destroys the string in the queue.
    const std::string crateID = CratesInQueue[static_cast<std::size_t>(currentOpeningIndex)];
    LootHandler* handler = LootHandler::Instance;
    std::shared_ptr<LootCrate> crate;
    // The crate leaves its slot and pays out in the same save, so that an opening that the app does not live to
    // finish loses nothing and can be repeated by nobody. The crate window then presents rewards already owned.
    const auto open = [&] {
        if (handler)
            handler->OnCrateOpened();
        CratesInQueue.erase(CratesInQueue.begin() + currentOpeningIndex);
        currentOpeningIndex = -1;
        crate = LootHandler::GetLootCrate(crateID, 1, 1);
        if (crate)
            for (const auto& item : crate->items)
                item->GrantReward();
        // After the erase and the rewards, so that handlers of the change already see the slot
        // gone and no crate in progress.
        SetState(CrateOpeningStage::Idle);
        if (handler)
            handler->OnCrateSlotsModified();
    };
    if (Velmoran::Core::Data)
        Velmoran::Core::Data->SaveTogether(open);
    else
        open();
    // The slot that was tapped keeps no focus behind the crate window.
    if (const engine::Ref<engine::EventSystem> events = engine::EventSystem::Current())
        events->SetSelected({});
    if (crate)
        LootCrateWindow::TryOpen(crate);
}

void CrateOpeningSequence::StartTimer() {
    if (timer)
        timer->StopTimer = true;
    timer = std::make_shared<TimerTracker>();
    // The time left from the start on, so that nothing shows zero, or prices a skip at a single star, before the
    // countdown's first tick.
    timer->value = TimeOutTarget - (TimerStartTime + TotalTimeSkipped);
    // Raised before the routine starts, so that listeners are attached for its first tick.
    NewTimer.Raise(timer);
    if (Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(Track(weak_from_this(), timer));
    if (LootHandler::Instance)
        LootHandler::Instance->OnCrateTimerStarted();
}

// Only the start moves, not the target, so a later start leaves less to wait: with the target at
// 13:00, a start of 12:20 leaves 40 minutes.
void CrateOpeningSequence::StartTimer(engine::DateTime startTime) {
    TimerStartTime = startTime;
    StartTimer();
}

// Keeps only a weak pointer across the wait, so a running countdown does not hold the sequence
// alive.
engine::Routine CrateOpeningSequence::Track(std::weak_ptr<CrateOpeningSequence> sequence,
                                            std::shared_ptr<TimerTracker> tracker) {
    const double started = engine::Time::PreciseUnscaledNow();
    // A tracker that a newer countdown replaced ends without a word.
    const auto current = [&]() -> std::shared_ptr<CrateOpeningSequence> {
        auto self = sequence.lock();
        return self && self->timer == tracker ? self : nullptr;
    };
    for (;;) {
        // Replacement is tested before StopTimer. A replaced tracker has that flag set too, and
        // would otherwise finish the countdown that took its place.
        if (const auto self = current(); !self) {
            co_return;
        } else if (self->CratesInQueue.empty() || tracker->StopTimer) {
            self->TimerFinished();
            co_return;
        }
        co_await engine::RealSeconds(1);
        const auto self = current();
        if (!self)
            co_return;
        // Measured from the start and not counted in ticks, so late wake-ups do not add up: begun
        // at 100.0 and read at 103.7, it gives 3 seconds. The skipped time is read again on each
        // pass, so a video counts from the next tick.
        const auto elapsed = engine::TimeSpan::FromSeconds(std::floor(engine::Time::PreciseUnscaledNow() - started));
        const engine::DateTime reached = self->TimerStartTime + self->TotalTimeSkipped + elapsed;
        tracker->UpdateTimer(self->TimeOutTarget - reached);
        // Strictly past the target, so zero is shown for one tick: a 60-second crate reads 0 at 60
        // and finishes at 61.
        if (reached > self->TimeOutTarget) {
            self->TimerFinished();
            co_return;
        }
    }
}

void CrateOpeningSequence::TimerFinished() {
    if (stage != CrateOpeningStage::Timer)
        return;
    // Dropping the tracker also ends its routine, which finds itself no longer current. The slot
    // index is kept, because TryOpenCrate compares against it.
    timer.reset();
    SetState(CrateOpeningStage::ClaimReward);
    if (LootHandler::Instance)
        LootHandler::Instance->OnCrateTimerFinished();
}

void CrateOpeningSequence::SkipTimeForVideo(float time) {
    if (stage != CrateOpeningStage::Timer)
        return;
    // Part minutes are lost: 10.9 takes off 10 minutes, and 0.9 nothing. The stage does not
    // change, so the write has to be asked for here.
    TotalTimeSkipped = TotalTimeSkipped + engine::TimeSpan::FromMinutes(std::trunc(time));
    Serialize();
}

void CrateOpeningSequence::StopTimer() {
    if (timer)
        timer->StopTimer = true;
}

engine::TimeSpan CrateOpeningSequence::GetTimeLeft() const {
    // The last tick can leave a value below zero, which would otherwise reach the display and the
    // price.
    if (!timer || timer->value.ticks < 0)
        return {};
    return timer->value;
}

std::string CrateOpeningSequence::GetDisplayTimeLeft() const {
    return GetTimeLeft().ToString();
}

int CrateOpeningSequence::GetSkipCost(const std::string& variant) const {
    if (stage != CrateOpeningStage::Timer)
        return 0;
    const double cost = VideoSkipTime::GetSkipTimePerMinuteCost(variant) * GetTimeLeft().TotalMinutes();
    // At 0.5 a minute, 30 minutes cost 15. At 0.4 with one minute left the price rounds to 0 and
    // is raised to 1, so a running timer is never free to skip.
    return std::max(engine::RoundToInt(cost), 1);
}

bool CrateOpeningSequence::CanAffordSkip(const std::string& variant) const {
    return CurrencyHelper::CanAfford(std::string(CurrencyHelper::HardCurrency), GetSkipCost(variant));
}

void CrateOpeningSequence::Serialize() {
    // Only the sequence that the loot module holds may write; any other would store the module's
    // queue for a change that is not in it.
    if (LootHandler::Instance && LootHandler::Instance->OpeningSequence().get() == this)
        LootHandler::Instance->SerializeSequence();
}

void CrateOpeningSequence::Describe(engine::TypeBuilder<CrateOpeningSequence>& type) {
    type.Field("stage", &CrateOpeningSequence::stage);
    type.Field("CratesInQueue", &CrateOpeningSequence::CratesInQueue);
    type.Field("currentOpeningIndex", &CrateOpeningSequence::currentOpeningIndex);
    type.Field("TimeOutTarget", &CrateOpeningSequence::TimeOutTarget);
    type.Field("TimerStartTime", &CrateOpeningSequence::TimerStartTime);
    type.Field("TotalTimeSkipped", &CrateOpeningSequence::TotalTimeSkipped);
}

} // namespace holdvane
