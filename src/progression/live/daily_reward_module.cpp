/*
 * Decides when a new login day begins, keeps the streak and the count of video rewards, and gives
 * configured rewards of several kinds. The module first caches its stored properties, two of which
 * exist only after a server time has arrived. A check then compares the last claim with the
 * current time, moves the streak, stores an announcement and tries to open the popup. That
 * announcement links the check to the screen: while it is set, no further day is counted, and it
 * is cleared once the window has been shown. The reward records work apart from the module: each
 * settles on itself or a fallback, then grants that choice.
 */
#include "progression/live/daily_reward_module.h"

#include "app/states/menu_state.h"
#include "data/properties/value_codecs.h"
#include "data/service/data_service_interface.h"
#include "data/service/stored_property.h"
#include "engine/reflect/type_builder.h"
#include "foundation/util/text_utils.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/localization/localized_text.h"
#include "framework/logging/log.h"
#include "framework/util/smart_property.h"
#include "progression/live/daily_reward_popup.h"
#include "progression/live/server_time_handler.h"
#include "progression/live/special_offer_module.h"
#include "progression/live/special_offer_widgets.h"
#include "progression/loot/loot_crate_item.h"
#include "progression/loot/loot_handler.h"
#include "progression/loot/loot_system_config_node.h"
#include "services/remoteconfig/remote_parameters.h"
#include "tutorial/tutorial_handler.h"
#include "ui/core/window.h"
#include "ui/pools/predefined_windows.h"
#include "ui/service/ui_service.h"

#include <algorithm>

namespace holdvane {

using Velmoran::CloudProperty;
using Velmoran::Core;
using Velmoran::Log;
using Velmoran::SaveStoredProperty;

namespace {

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

} // namespace

// Configured rewards.

std::shared_ptr<DailyRewardData> DailyRewardData::SelectReward() {
    // The first answer stands, even when it was null: a record that found nothing available does
    // not look again later.
    if (rewardSelected)
        return selectedReward.lock();
    rewardSelected = true;
    // If A and B are unavailable and C is not, asking A recurses through B to C, and both A and B
    // remember C. The weak pointer to this record is empty unless a shared_ptr owns it.
    if (SelfAvailable())
        selectedReward = weak_from_this();
    else if (fallbackReward)
        selectedReward = fallbackReward->SelectReward();
    return selectedReward.lock();
}

void DailyRewardData::GrantReward() {
    if (rewardGranted)
        return;
    // The hook of the chosen record is called directly, so the once-only flag is kept on the
    // record that was asked and not on the fallback that is given. With nothing to give, the flag
    // stays clear.
    if (const auto reward = SelectReward()) {
        reward->GrantRewardInternal();
        rewardGranted = true;
    }
}

std::string DailyRewardData::GetDisplayText() {
    // Asking for the text does not make the choice. Until SelectReward has run, the record answers
    // with the text of its own kind and its locale key is not used.
    const auto selected = selectedReward.lock();
    if (!selected)
        return GetDisplayTextInternal();
    if (!selected->rewardLocale.empty())
        return Velmoran::TextUtils::GetLocale(selected->rewardLocale);
    return selected->GetDisplayTextInternal();
}

std::shared_ptr<engine::Sprite> DailyRewardData::GetSprite() {
    // There is no sprite before a reward has been selected, nor when none was available.
    const auto selected = selectedReward.lock();
    return selected ? selected->icon.GetSprite() : nullptr;
}

std::string DailyRewardData::GetDisplayTextInternal() {
    // The comparison with this prevents endless recursion when the record has selected itself.
    if (const auto selected = selectedReward.lock(); selected && selected.get() != this)
        return selected->GetDisplayTextInternal();
    return "Default";
}

std::string DailyRewardCrateData::GetDisplayTextInternal() {
    return LootSystemConfigNode::GetCrateDisplayName(crateID);
}

void DailyRewardCrateData::GrantRewardInternal() {
    if (LootHandler::Instance)
        LootHandler::Instance->AwardCrate(crateID);
    else
        Log::ErrorFormat("The daily crate '{0}' cannot be given: the loot module is not running", crateID);
}

std::string DailyRewardCrateItemData::GetDisplayTextInternal() {
    return item ? item->DisplayReward() : std::string();
}

void DailyRewardCrateItemData::GrantRewardInternal() {
    if (item)
        item->GrantReward();
}

bool DailyRewardCrateItemData::SelfAvailable() {
    // A missing item counts as unavailable, which sends SelectReward on to the fallback.
    return item && item->IsAvailable(itemTier);
}

std::string DailyRewardBoostData::GetDisplayTextInternal() {
    // The argument list below points at this string, so it has to be a named local that lives
    // through the call.
    const std::string minutes = std::to_string(Duration);
    return Velmoran::Localization::FormatPlaceholders(
        Velmoran::TextUtils::GetLocale(Income ? "reward_boost_income" : "reward_boost_instant"), {&minutes, 1});
}

void DailyRewardBoostData::GrantRewardInternal() {
    if (!LootHandler::Instance) {
        Log::ErrorFormat("The daily booster '{0}' cannot be given: the loot module is not running",
                         GetDisplayTextInternal());
        return;
    }
    if (Income)
        LootHandler::Instance->AddCurrencyBoosterTimeMinutes(Duration);
    else
        LootHandler::Instance->AddInstantAccessBoosterTimeMinutes(Duration);
}

// The module.

void DailyRewardModule::Initialize() {
    // While the start is delayed nothing below may run, so there is no instance, no property and
    // no pause listener yet.
    if (DelayInit())
        return;
    // Set before the welcome check, which can lead to the wait for a message dialog; that routine
    // finds the module again through Instance().
    instance = this;
    Log::Error("Daily Reward Init");
    CacheProperties();
    if (Core::EngineHost)
        Core::EngineHost->ApplicationPause.Add(this, &DailyRewardModule::OnApplicationPause);
    // Skipping the check here does not lose it: each return from a pause asks again whether the
    // tutorial is done.
    if (TutorialHandler::TutorialCompleted())
        CheckWelcomeReward();
    else
        Log::Info("Daily Check disabled, Tutorial not completed");
    SetIsInitialized(true);
}

DailyRewardModule::~DailyRewardModule() {
    // The menu's widgets outlive the modules when the game shuts down; they must find no module then.
    if (instance == this)
        instance = nullptr;
}

void DailyRewardModule::Deinitialize() {
    SetIsInitialized(false);
    // Another module may have taken the pointer in the meantime, and the one being shut down must
    // not clear it.
    if (instance == this)
        instance = nullptr;
}

void DailyRewardModule::CacheProperties() {
    if (Core::Config)
        config = Core::Config->GetConfigNode<DailyRewardConfigNode>(DailyRewardConfigNode::ConfigKey);
    // Read before the time request below, whose callback adds it to the current time for the
    // default of the next date.
    dailyDelay = engine::TimeSpan::FromMinutes(RemoteParametersUtility::DailyRewardInterval());
    // Starting at -1 makes the first claim, which adds 1, land on streak 0.
    streak = CloudProperty<std::int32_t>("DailyRewardStreak", -1);
    grantedRewards = CloudProperty<std::map<std::int32_t, std::string>>("GrantedDailyRewardsCache", {});
    // Both dates stay null until a time arrives, since the default of the first depends on it.
    // Code that uses them must test for null, as OnWelcomeTime does.
    ServerTimeHandler::RequestServerTime(*this, [this](engine::DateTime now) {
        nextWelcomeRewardDate = CloudProperty<engine::DateTime>("NextWelcomeRewardDate", now + dailyDelay);
        lastWelcomeRewardDateClaimed =
            CloudProperty<engine::DateTime>("LastWelcomeRewardDateClaimed", engine::DateTime{});
    });
    lastDayClaimed = CloudProperty<std::int32_t>("LastDayClaimed", -1);
    // No day of the month is -1, so the first InitDailyAds on a new profile sees a change of day
    // and moves the ad streak from -1 to 0.
    lastDayAdClaimed = CloudProperty<std::int32_t>("LastDayAdClaimed", -1);
    adStreak = CloudProperty<std::int32_t>("DailyAdStreak", -1);
    announcement = CloudProperty<std::shared_ptr<DailyLoginRewardData>>("AnnounceDailyLoginReward", nullptr);
}

void DailyRewardModule::OnApplicationPause(bool paused) {
    // Only the return to the foreground counts, as the date may have changed while the game was
    // paused.
    if (!paused && TutorialHandler::TutorialCompleted())
        CheckWelcomeReward();
}

void DailyRewardModule::CheckWelcomeReward() {
    // The time source answers again after each later refresh, so a check also runs then.
    ServerTimeHandler::RequestServerTime(*this, [this](engine::DateTime now) { OnWelcomeTime(now); });
}

void DailyRewardModule::OnWelcomeTime(engine::DateTime now) {
    Log::Info("Daily Reward Timer Call");
    // Caching asks for the time again. If the answer comes within this call, both dates exist at
    // the test below and the check goes on.
    if (!nextWelcomeRewardDate)
        CacheProperties();
    // Done before the early returns, so the video count starts over on a new day even while a
    // login reward still waits.
    InitDailyAds(now);
    if (!nextWelcomeRewardDate || !lastWelcomeRewardDateClaimed) {
        Log::Error("Daily Reward failed, time not cached");
        return;
    }
    // While a reward waits to be shown, the streak stays where it is.
    if (HasAnnouncement() || !CheckDatesForDailyInterval(lastWelcomeRewardDateClaimed->Value(), now))
        return;
    // Reaching this point means the streak has already moved, because the date check above does
    // that itself. Calling it twice for one day is harmless only once the claim date below is
    // stored.
    if (lastDayClaimed)
        lastDayClaimed->SetValue(now.Day());
    // With the claim date set to now, a second check on the same day finds a gap of 0 and stops.
    lastWelcomeRewardDateClaimed->SetValue(now);
    nextWelcomeRewardDate->SetValue(now + dailyDelay);
    SaveStoredProperty("LastWelcomeRewardDateClaimed");
    SaveStoredProperty("NextWelcomeRewardDate");
    // Any non-null object marks a reward as waiting. It stays set if the popup cannot open now, so
    // a later HandleDailyReward can still show it.
    if (announcement)
        announcement->SetValue(std::make_shared<DailyLoginRewardData>());
    HandleDailyReward();
}

// A claim at 23:50 on the 3rd and a check at 00:10 on the 4th are one day apart, so a streak of 4
// becomes 5 after 20 minutes. From the 3rd to the 5th the gap is 2 and the streak returns to 0.
bool DailyRewardModule::CheckDatesForDailyInterval(engine::DateTime last, engine::DateTime now) {
    // Whole calendar days between the two dates: counting any change of year as one day would carry a run on across
    // weeks of absence. The zero date marks a player who never claimed: that claim is the first day of a run.
    const int gap = last == engine::DateTime{} ? 1 : (now.Date() - last.Date()).Days();
    // A gap of 0 is the same day and a negative one means that the time lies before the last
    // claim; neither touches the streak.
    if (gap < 1)
        return false;
    // Returning false leaves the claim date as it was, so the day can still be counted by a later
    // check.
    if (!streak)
        return false;
    if (gap == 1) {
        streak->SetValue(streak->Value() + 1);
    } else {
        streak->SetValue(0);
        // The granted rewards belong to one run of days, so they are kept from day to day and
        // dropped only when the run breaks.
        ClearRewardsCache();
    }
    SaveStoredProperty("DailyRewardStreak");
    return true;
}

void DailyRewardModule::InitDailyAds(engine::DateTime now) {
    if (!lastDayAdClaimed || !adStreak || lastDayAdClaimed->Value() == now.Day())
        return;
    lastDayAdClaimed->SetValue(now.Day());
    adStreak->SetValue(0);
    // Raised after the reset, so listeners that ask for AdRewardsLeft get the new day's number.
    DailyAdChanged.Raise();
}

namespace {

/// Whether a message dialog is up or on its way: what it says waits for the player's answer, and a window shown
/// meanwhile would cover it. Each message shows in a dialog of its own.
bool MessageDialogPending() {
    const Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    if (!ui)
        return false;
    return std::ranges::any_of(ui->GetWindows<Velmoran::UI::MessageDialog>(), [](const Velmoran::UI::MessageDialog* d) {
        return d->IsVisible() || d->IsShowing() || d->IsRegisteredInShowQueue();
    });
}

} // namespace

engine::Routine DailyRewardModule::HandleDailyRewardAfterDialog() {
    co_await engine::Until([] { return !MessageDialogPending(); });
    // The module of this wait may have gone with its game; a new one waits afresh.
    if (DailyRewardModule* daily = Instance(); daily && daily->waitingForDialog) {
        // Cleared before the retry, so that HandleDailyReward can start a new wait if another
        // dialog has come up.
        daily->waitingForDialog = false;
        daily->HandleDailyReward();
    }
}

bool DailyRewardModule::HasAnnouncement() const {
    return announcement && announcement->Value() != nullptr;
}

void DailyRewardModule::HandleDailyReward() {
    const bool waiting = HasAnnouncement();
    if (MenuState::MenuLoaded() && waiting) {
        // A message that the player has not answered yet stays in front: the reward comes once it is closed.
        if (MessageDialogPending()) {
            // The flag allows one waiting routine at a time; without it, each call during an open
            // dialog would start another.
            if (!waitingForDialog && Core::EngineHost) {
                waitingForDialog = true;
                Core::EngineHost->StartRoutine(HandleDailyRewardAfterDialog());
            }
            Log::Info("The daily reward waits for the message dialog to close");
            return;
        }
        Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
        // A missing UI service and a missing window both give null here and end in the same
        // branch, with the announcement kept.
        if (auto* window = ui ? ui->GetWindow<DailyRewardPopup>(PopupWindow) : nullptr) {
            window->Show();
            // Stored at once: the screen gives the day's reward, which must not be given again after a restart.
            announcement->SetValue(nullptr);
            SaveStoredProperty("AnnounceDailyLoginReward");
        } else {
            // The reward stays waiting for a menu that has the screen.
            Log::Error("HandleDailyReward failed, window null");
        }
        return;
    }
    // The two words tell which condition failed: "False / True" means that a reward waits but the
    // menu is not loaded.
    Log::ErrorFormat("HandleDailyReward failed, {0} / {1}", TrueFalse(MenuState::MenuLoaded()), TrueFalse(waiting));
}

bool DailyRewardModule::SetupNextWelcomeReward(engine::TimeSpan& targetTime) {
    targetTime = {};
    if (!RemoteParametersUtility::DailyRewardEnabled())
        return false;
    // The answer counts only when it comes within this call.
    bool running = true;
    engine::TimeSpan span{};
    // The request is tied to this local and not to the module, as the other requests are, because
    // its callbacks refer to variables of this call.
    engine::Tracked guard;
    ServerTimeHandler::RequestServerTime(
        guard,
        [&](engine::DateTime now) {
            if (!running)
                return;
            if (!nextWelcomeRewardDate)
                CacheProperties();
            if (!nextWelcomeRewardDate)
                return;
            // A date that has passed is moved on before the difference is taken: with a delay of 5
            // minutes, a date one hour ago becomes now plus 5 minutes and the span is 5 minutes.
            if (nextWelcomeRewardDate->Value() < now) {
                nextWelcomeRewardDate->SetValue(now + dailyDelay);
                SaveStoredProperty("NextWelcomeRewardDate");
            }
            span = nextWelcomeRewardDate->Value() - now;
        },
        [&](engine::DateTime) {
            // The zero date lies before any current time, so the next answer finds it passed and
            // sets a fresh one.
            if (running && nextWelcomeRewardDate)
                nextWelcomeRewardDate->SetValue(engine::DateTime{});
        });
    running = false;
    targetTime = span;
    // A span of zero stands for no answer within the call as well as for a date equal to now; both
    // return false.
    return targetTime != engine::TimeSpan{};
}

std::int32_t DailyRewardModule::GetStreakValue() const {
    // Without the property this is 0, whereas a cached streak that was never claimed reads -1.
    return streak ? streak->Value() : 0;
}

std::int32_t DailyRewardModule::GetAdStreakValue() const {
    return adStreak ? adStreak->Value() : 0;
}

std::int32_t DailyRewardModule::AdRewardsLeft() const {
    if (!RemoteParametersUtility::DailyAdRewardsEnabled())
        return 0;
    const auto count = static_cast<std::int32_t>(config ? config->dailyAdRewards.size() : 0);
    // The upper limit matters before the first day is counted: with 3 rewards and an ad streak of
    // -1 the difference is 4 and is held to 3. After 2 videos it is 1.
    return std::min(count, count - GetAdStreakValue());
}

void DailyRewardModule::IncreaseAdStreakValue() {
    if (!adStreak)
        return;
    adStreak->SetValue(adStreak->Value() + 1);
    DailyAdChanged.Raise();
}

// Callers edit the map in place through the reference and must call SaveGrantedRewardsCache
// afterwards to have the change stored.
std::map<std::int32_t, std::string>& DailyRewardModule::GetGrantedRewardsCache() {
    if (!grantedRewards)
        grantedRewards = CloudProperty<std::map<std::int32_t, std::string>>("GrantedDailyRewardsCache", {});
    // Stands in when there is no property, so the reference is valid; entries put here are not
    // part of the stored value.
    static std::map<std::int32_t, std::string> none;
    return grantedRewards ? grantedRewards->EditableValue() : none;
}

void DailyRewardModule::SaveGrantedRewardsCache() {
    SaveStoredProperty("GrantedDailyRewardsCache");
}

void DailyRewardModule::ClearRewardsCache() {
    GetGrantedRewardsCache().clear();
    SaveGrantedRewardsCache();
}

// Descriptions.

void DailyRewardData::Describe(engine::TypeBuilder<DailyRewardData>& type) {
    type.Field("icon", &DailyRewardData::icon)
        .Field("rewardLocale", &DailyRewardData::rewardLocale)
        .Field("fallbackReward", &DailyRewardData::fallbackReward);
}

void DailyRewardCrateData::Describe(engine::TypeBuilder<DailyRewardCrateData>& type) {
    // Base brings in the icon, locale key and fallback described for the base record, so only the
    // added field is named here.
    type.Base<DailyRewardData>().Field("crateID", &DailyRewardCrateData::crateID);
}

void DailyRewardCrateItemData::Describe(engine::TypeBuilder<DailyRewardCrateItemData>& type) {
    type.Base<DailyRewardData>()
        .Field("item", &DailyRewardCrateItemData::item)
        .Field("itemTier", &DailyRewardCrateItemData::itemTier);
}

void DailyRewardBoostData::Describe(engine::TypeBuilder<DailyRewardBoostData>& type) {
    type.Base<DailyRewardData>()
        .Field("Duration", &DailyRewardBoostData::Duration)
        .Field("Income", &DailyRewardBoostData::Income);
}

void DailyRewardConfigNode::Describe(engine::TypeBuilder<DailyRewardConfigNode>& type) {
    type.Base<Velmoran::Config::ConfigNode>()
        .Field("dailyRewards", &DailyRewardConfigNode::dailyRewards)
        .Field("dailyAdRewards", &DailyRewardConfigNode::dailyAdRewards);
}

void DailyLoginRewardData::Describe(engine::TypeBuilder<DailyLoginRewardData>& type) {
    type.Field("coins", &DailyLoginRewardData::coins)
        .Field("gems", &DailyLoginRewardData::gems)
        .Field("crateID", &DailyLoginRewardData::crateID);
}

void DailyRewardModule::Describe(engine::TypeBuilder<DailyRewardModule>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
    // The welcome check at start-up asks whether the tutorial is done, which the level sequences decide.
    type.Attribute(Velmoran::InitializeAfterServices{{"LevelSequencesHandler"}});
}

void RegisterDailyRewardTypes() {
    engine::TypeRegistry::Add<DailyRewardData, DailyRewardCrateData, DailyRewardCrateItemData, DailyRewardBoostData,
                              DailyRewardType, DailyRewardConfigNode, DailyLoginRewardData, DailyRewardModule,
                              DailyRewardPanelState, DailyRewardPanel, DailyRewardPopup, ActiveSpecialOffer,
                              SpecialOfferModule, SpecialOfferButton, SpecialOfferTimer, SpecialOfferDisplay>();
    // These two types are held by shared_ptr as stored values, as the announcement property is,
    // and get codecs in addition to their descriptions.
    Velmoran::Data::ValueCodecs::Add<std::shared_ptr<ActiveSpecialOffer>>();
    Velmoran::Data::ValueCodecs::Add<std::shared_ptr<DailyLoginRewardData>>();
}

void Describe(engine::TypeBuilder<DailyRewardType>& type) {
    type.Value("Crate", DailyRewardType::Crate)
        .Value("CrateItem", DailyRewardType::CrateItem)
        .Value("Boost", DailyRewardType::Boost);
}

} // namespace holdvane
