/*
 * Runs the special offer from draw to end. CheckSpecialOffer, called at start-up and on each
 * return to the game once the tutorial is done, waits for the server's time and hands it to
 * OnCheckTime, which continues the stored offer, ends it or draws a new one. StartTimer then
 * launches the Track routine, which counts down through a TimerTracker shared with the screens.
 * Time-out, purchase and the premium pass all end in ClearOffer, which stores the date that holds
 * back the next draw. Changed properties are saved by name right after they are set.
 */
#include "progression/live/special_offer_module.h"

#include "data/properties/value_codecs.h"
#include "data/service/data_service_interface.h"
#include "data/service/stored_property.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/smart_property.h"
#include "progression/live/daily_reward_module.h"
#include "progression/live/play_pass.h"
#include "progression/live/server_time_handler.h"
#include "progression/loot/loot_crate_item.h"
#include "services/remoteconfig/remote_parameters.h"
#include "services/statistics/cohort_controller.h"
#include "store/special_offer_config.h"
#include "store/special_offer_popup.h"
#include "tutorial/tutorial_handler.h"
#include "ui/service/ui_service.h"

#include <cmath>

namespace holdvane {

using namespace Velmoran;

namespace {

// Null without a UI service or without the window. Callers mark the offer as displayed only when
// they get a popup, so a missing one leaves its turn open.
SpecialOfferPopup* Popup() {
    UI::UIService* ui = UI::UIService::Current();
    return ui ? ui->GetWindow<SpecialOfferPopup>() : nullptr;
}

} // namespace

void ActiveSpecialOffer::Describe(engine::TypeBuilder<ActiveSpecialOffer>& type) {
    type.Field("offerID", &ActiveSpecialOffer::offerID);
    type.Field("TimeOutTarget", &ActiveSpecialOffer::TimeOutTarget);
    type.Field("wasDisplayed", &ActiveSpecialOffer::wasDisplayed);
}

// The lookup goes through the live module, so it also gives null while there is no module instance
// or no configuration.
std::shared_ptr<SpecialOfferData> ActiveSpecialOffer::GetOfferData() const {
    const auto* module = SpecialOfferModule::Instance();
    return module && module->config ? module->config->Find(offerID) : nullptr;
}

void SpecialOfferModule::Describe(engine::TypeBuilder<SpecialOfferModule>& type) {
    type.Base<DelayedCoreModule>();
    // The check at start-up asks whether the tutorial is done, which the level sequences decide.
    type.Attribute(InitializeAfterServices{{"LevelSequencesHandler"}});
    type.Command("PurchaseCurrentOffer", &SpecialOfferModule::PurchaseCurrentOffer);
    type.Command("ShowCurrentOffer", &SpecialOfferModule::ShowCurrentOffer);
}

void SpecialOfferModule::Initialize() {
    if (DelayInit())
        return;
    // Instance and config must be set before the check below: a time already held is answered
    // within that call, and OnCheckTime looks the running offer up through Instance(). Without
    // them a valid stored offer would seem unconfigured and be ended.
    instance = this;
    if (Core::Config)
        config = Core::Config->GetConfigNode<SpecialOfferConfigNode>(SpecialOfferConfigNode::ConfigKey);
    Log::Error("Special Offer Init");
    CacheProperties();
    if (Core::EngineHost)
        Core::EngineHost->ApplicationPause.Add(this, &SpecialOfferModule::OnApplicationPause);
    SpecialOfferItemBinding::ItemPurchasedOrRestored.Add(this, &SpecialOfferModule::OnItemPurchasedOrRestored);
    PlayPassModule::PlayPassActiveChanged.Add(this, &SpecialOfferModule::OnPlayPassActiveChanged);
    if (TutorialHandler::TutorialCompleted())
        CheckSpecialOffer();
    else
        Log::Info("Daily Check disabled, Tutorial not completed");
    SetIsInitialized(true);
}

SpecialOfferModule::~SpecialOfferModule() {
    // The menu's offer widgets outlive the modules when the game shuts down; they must find no module then.
    if (instance == this)
        instance = nullptr;
}

void SpecialOfferModule::Deinitialize() {
    SetIsInitialized(false);
    if (Core::EngineHost)
        Core::EngineHost->ApplicationPause.RemoveAll(this);
    SpecialOfferItemBinding::ItemPurchasedOrRestored.RemoveAll(this);
    PlayPassModule::PlayPassActiveChanged.RemoveAll(this);
    // The routine holds its own reference to the tracker, so dropping the pointer alone would not
    // end it. The stored offer is not cleared and OfferEnded is not raised: the next start picks
    // the offer up again.
    if (timer)
        timer->StopTimer = true;
    timer.reset();
    if (instance == this)
        instance = nullptr;
}

void SpecialOfferModule::CacheProperties() {
    dailyDelay = engine::TimeSpan::FromMinutes(RemoteParametersUtility::DailyRewardInterval());
    nextOfferAvailability = CloudProperty<std::map<std::string, engine::DateTime>>("NextOfferAvailability", {});
    activeOffer = CloudProperty<std::shared_ptr<ActiveSpecialOffer>>("ActiveSpecialOffer", nullptr);
    welcomeOfferDone = CloudProperty<bool>("WelcomeOfferDone", false);
    // The two dates need a server time, as the first one's default is counted from it; until an
    // answer comes both stay null. With a delay of 120 minutes and a time of 10:00, that default
    // is 12:00.
    ServerTimeHandler::RequestServerTime(*this, [this](engine::DateTime now) {
        nextSpecialOfferDate = CloudProperty<engine::DateTime>("NextSpecialOfferDate", now + dailyDelay);
        lastSpecialRewardDate = CloudProperty<engine::DateTime>("LastSpecialOfferDate", engine::DateTime{});
    });
}

std::shared_ptr<ActiveSpecialOffer> SpecialOfferModule::ActiveOffer() const {
    return activeOffer ? activeOffer->Value() : nullptr;
}

bool SpecialOfferModule::IsOfferActive() const {
    return ActiveOffer() != nullptr;
}

std::shared_ptr<SpecialOfferData> SpecialOfferModule::GetOfferData() const {
    const auto offer = ActiveOffer();
    return offer ? offer->GetOfferData() : nullptr;
}

// Writes out the object the property holds, including a flag changed in place. The name must stay
// the same as the key used in CacheProperties.
void SpecialOfferModule::SaveOffer() {
    SaveStoredProperty("ActiveSpecialOffer");
}

void SpecialOfferModule::CheckSpecialOffer() {
    // The time source calls again after each refresh; one check acts on the first answer only.
    auto answered = std::make_shared<bool>(false);
    // The flag is shared so that copies of the callback see the same one. Each check makes its
    // own, so a later check is answered again.
    ServerTimeHandler::RequestServerTime(*this, [this, answered](engine::DateTime now) {
        if (std::exchange(*answered, true))
            return;
        OnCheckTime(now);
    });
}

void SpecialOfferModule::OnCheckTime(engine::DateTime now) {
    // Covers a time that reaches this check before the request in CacheProperties was answered;
    // `nextSpecialOfferDate` serves as the sign that the dates were fetched.
    if (!nextSpecialOfferDate)
        CacheProperties();
    // A purchase cut short by the game closing is settled before anything else; a paid offer ends with it.
    if (config)
        if (const std::string settled = config->SettleInterruptedPurchase(); !settled.empty())
            if (const auto offer = ActiveOffer(); offer && offer->offerID == settled)
                ClearOffer();
    if (const auto offer = ActiveOffer()) {
        // An offer that the configuration no longer has can be neither shown nor bought: it ends here.
        if (offer->TimeOutTarget > now && offer->GetOfferData()) {
            // After a restart the stored offer has no countdown yet, so one starts here with the
            // original end time. On a return to the game the running countdown is kept.
            if (!timer)
                StartTimer(now);
            return;
        }
        Log::Error(offer->GetOfferData() ? "Previous offer expired." : "The running offer is no longer configured.");
        ClearOffer();
    }
    // Without a stored date the zero date stands in, which lies before any real day and so lets an
    // offer start.
    const engine::DateTime last = lastSpecialRewardDate ? lastSpecialRewardDate->Value() : engine::DateTime{};
    // The interval test comes first on purpose of order: its first call counts as used even when
    // one of the other conditions then stops the draw.
    if (!CheckDatesForOfferInterval(last, now) || !config || !nextOfferAvailability || !activeOffer)
        return;
    std::shared_ptr<SpecialOfferData> picked;
    const bool welcome = !(welcomeOfferDone && welcomeOfferDone->Value());
    // A working copy, stored only after a successful pick, so a draw that finds nothing leaves the
    // stored cooldowns as they were.
    auto cooldowns = nextOfferAvailability->Value();
    if (!config->TryPickOffer(picked, welcome, now, cooldowns))
        return;
    nextOfferAvailability->SetValue(cooldowns);
    auto started = std::make_shared<ActiveSpecialOffer>();
    started->offerID = picked->id;
    // The duration is in minutes: 90 from 10:00 gives an end at 11:30.
    started->TimeOutTarget = now + engine::TimeSpan::FromMinutes(picked->duration);
    // The offer must be in the property before StartTimer, which reads the end time from it and
    // passes it to the listeners of OfferStarted.
    activeOffer->SetValue(started);
    StartTimer(now);
    // The first offer that starts uses up the welcome draw, and later picks are made with
    // `welcome` false.
    if (welcomeOfferDone && !welcomeOfferDone->Value()) {
        welcomeOfferDone->SetValue(true);
        SaveStoredProperty("WelcomeOfferDone");
    }
    SaveOffer();
    SaveStoredProperty("NextOfferAvailability");
    // Stored before the event below, so its listeners already read the new offer's cohort.
    // NewOfferStarted is raised for fresh draws only, while OfferStarted also comes when a stored
    // offer resumes.
    KeepCohortOfOffer();
    NewOfferStarted.Raise(started);
}

std::int32_t SpecialOfferModule::OfferCohort() {
    const auto cohort = CloudProperty<std::int32_t>(std::string(OfferCohortKey), -1);
    return cohort ? cohort->Value() : -1;
}

// Without a cohort controller the value of the previous offer stays.
void SpecialOfferModule::KeepCohortOfOffer() {
    const auto cohorts = Core::GetModule<Cohort::CohortController>();
    const auto stored = CloudProperty<std::int32_t>(std::string(OfferCohortKey), -1);
    if (!cohorts || !stored)
        return;
    stored->SetValue(static_cast<std::int32_t>(cohorts->CurrentCohortType()));
    SaveStoredProperty(OfferCohortKey);
}

// The first call returns true whatever the dates are. After that, 1 May 23:50 to 2 May 00:05 is
// enough, though only 15 minutes passed, while a `now` before `last` is refused.
bool SpecialOfferModule::CheckDatesForOfferInterval(engine::DateTime last, engine::DateTime now) {
    if (!testReward) {
        testReward = true;
        return true;
    }
    // A later calendar day: comparing the day of the year alone would let a new offer start on the last day of a
    // year after an offer that ran into the next one.
    return now.Date() > last.Date();
}

// A new tracker is made each time instead of reusing the old one, so the stop flag ends the
// previous routine without touching the new countdown.
void SpecialOfferModule::StartTimer(engine::DateTime startTime) {
    if (timer)
        timer->StopTimer = true;
    timer = std::make_shared<TimerTracker>();
    timer->startTime = startTime;
    // The time left from the start on, so that the countdowns have it to show before their first tick.
    if (const auto offer = ActiveOffer())
        timer->value = offer->TimeOutTarget - startTime;
    // The routine gets the module as a weak pointer, so a running countdown does not keep the
    // module alive.
    if (Core::EngineHost)
        Core::EngineHost->StartRoutine(Track(weak_from_this(), timer));
    Log::Info("###### OnOfferStarted");
    // Raised last, because the countdown widget fetches the new tracker and its value from within
    // this event.
    OfferStarted.Raise(ActiveOffer());
}

// Ends the countdown at the routine's next step; the offer itself keeps running.
void SpecialOfferModule::StopTimer() {
    if (timer)
        timer->StopTimer = true;
}

engine::Routine SpecialOfferModule::Track(std::weak_ptr<DelayedCoreModule> module,
                                          std::shared_ptr<TimerTracker> tracker) {
    // Time left is computed from this one starting point, so late wake-ups do not add up. With ten
    // minutes to go, waking after 1.02 s truncates to 1 and shows 9:59.
    const double started = engine::Time::PreciseUnscaledNow();
    engine::DateTime target{};
    if (const auto self = std::dynamic_pointer_cast<SpecialOfferModule>(module.lock()))
        if (const auto offer = self->ActiveOffer())
            target = offer->TimeOutTarget;
    for (;;) {
        {
            // The strong pointer lives only in this inner block. Held across the wait, it would
            // keep the module alive while the routine sleeps.
            const auto self = std::dynamic_pointer_cast<SpecialOfferModule>(module.lock());
            if (!self || !self->ActiveOffer() || tracker->StopTimer)
                co_return;
        }
        co_await engine::RealSeconds(1);
        // Everything is tested again, since the module, the offer or the tracker may have ended
        // during the second.
        const auto self = std::dynamic_pointer_cast<SpecialOfferModule>(module.lock());
        if (!self || !self->ActiveOffer() || tracker->StopTimer)
            co_return;
        const double elapsed = std::trunc(engine::Time::PreciseUnscaledNow() - started);
        const engine::TimeSpan left = target - (tracker->startTime + engine::TimeSpan::FromSeconds(elapsed));
        // Reported before the offer is cleared, so that the screens get the final zero.
        tracker->UpdateTimer(left);
        if (left.TotalSeconds() <= 0) {
            if (self->timer == tracker)
                self->timer.reset();
            self->ClearOffer();
            co_return;
        }
    }
}

// Does nothing without an offer, so a second caller neither moves the stored date nor raises
// OfferEnded again.
void SpecialOfferModule::ClearOffer() {
    const auto offer = ActiveOffer();
    if (!offer)
        return;
    if (timer)
        timer->StopTimer = true;
    timer.reset();
    if (lastSpecialRewardDate) {
        // The planned end is stored, not the moment of the call. An offer due to end on 2 May at
        // 18:00 but bought on 1 May still holds back the next one until 3 May within the same run.
        lastSpecialRewardDate->SetValue(offer->TimeOutTarget);
        SaveStoredProperty("LastSpecialOfferDate");
    }
    // Emptied before the event, so listeners that ask the module find no offer running; the
    // event's argument is null.
    activeOffer->SetValue(nullptr);
    SaveOffer();
    OfferEnded.Raise(ActiveOffer());
}

void SpecialOfferModule::Purchase() {
    const auto data = GetOfferData();
    if (!data) {
        // A running offer that is no longer configured cannot be sold.
        if (IsOfferActive())
            ClearOffer();
        return;
    }
    // The answer may come after the module is gone or another offer has begun. The reference
    // covers the first case, the copied id the second.
    engine::Ref<SpecialOfferModule> self(this);
    const std::string id = data->id;
    data->TryPurchase([self, id](bool success) {
        if (!success || !self)
            return;
        if (const auto offer = self->ActiveOffer(); offer && offer->offerID == id)
            self->ClearOffer();
    });
}

void SpecialOfferModule::PurchaseCurrentOffer() {
    if (instance)
        instance->Purchase();
}

// Shows the popup even if it was displayed before, and marks it so that TryDisplay does not show
// it again by itself.
void SpecialOfferModule::Display() {
    const auto offer = ActiveOffer();
    if (!offer)
        return;
    if (!offer->GetOfferData()) {
        ClearOffer();
        return;
    }
    if (SpecialOfferPopup* popup = Popup()) {
        popup->Show();
        offer->wasDisplayed = true;
        SaveOffer();
    }
}

void SpecialOfferModule::ShowCurrentOffer() {
    if (instance)
        instance->Display();
}

bool SpecialOfferModule::TryDisplay() {
    if (const auto offer = ActiveOffer(); offer && !offer->GetOfferData())
        ClearOffer();
    // Read again, because the step above may just have ended the offer.
    const auto offer = ActiveOffer();
    if (offer && !offer->wasDisplayed)
        if (SpecialOfferPopup* popup = Popup()) {
            popup->Show();
            offer->wasDisplayed = true;
            SaveOffer();
            return true;
        }
    if (!DrennaDisplayed && RemoteParametersUtility::ShouldShowDrenna()) {
        DrennaDisplayed = true;
        if (Core::UI)
            Core::UI->ShowWindow(PromoWindow);
        return true;
    }
    return false;
}

// While the game was in the background the offer may have run out or a new day begun, so returning
// repeats the check.
void SpecialOfferModule::OnApplicationPause(bool paused) {
    if (!paused && TutorialHandler::TutorialCompleted())
        CheckSpecialOffer();
}

void SpecialOfferModule::OnPlayPassActiveChanged() {
    if (PlayPassModule::PlayPassActive() && IsOfferActive())
        ClearOffer();
}

void SpecialOfferModule::OnItemPurchasedOrRestored(const StoreItem& item, bool restored) {
    if (!restored || !config)
        return;
    // The restored item is matched to an offer by its store key; empty entries in the list are
    // skipped.
    const auto found = std::ranges::find_if(config->offers,
                                            [&](const auto& offer) { return offer && offer->storeKey == item.itemID; });
    if (found == config->offers.end())
        return;
    // Restoring gives back the cars of a bought offer; what was spent or opened is not given again.
    for (const auto& reward : (*found)->CopyRewards()) {
        // A reward passes only if it is a crate item that wraps a store item whose id contains
        // "vehicle"; a failed cast leaves null and skips it.
        const auto crateItem = std::dynamic_pointer_cast<DailyRewardCrateItemData>(reward);
        const auto storeItem = crateItem ? std::dynamic_pointer_cast<LootCrateItemStoreItem>(crateItem->item) : nullptr;
        if (storeItem && storeItem->ItemID.find("vehicle") != std::string::npos)
            crateItem->GrantReward();
    }
    if (Core::Data)
        Core::Data->SaveAll();
}

} // namespace holdvane
