/*
 * Keeps the pending local reminders in step with the app's pause state. Initialize subscribes to
 * the host's pause event; each pause callback first cancels what is pending, and on entering the
 * background HandleNotifications asks the reward, crate, battle and league code for their
 * remaining times. Those delays and the remotely set day counts pass through the
 * RegisterNotification overloads, which all end in the one taking an absolute fire time, where the
 * channel is ensured and the message is sent. No list of sent ids is kept, so cancelling always
 * covers everything.
 */
#include "app/agents/notifications_controller.h"

#include "async/client/multiplayer_state.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/localization/localized_text.h"
#include "framework/logging/log.h"
#include "platform/local_notifications.h"
#include "progression/daily/daily_challenge_loop_handler.h"
#include "progression/live/battle_loop_handler.h"
#include "progression/live/daily_reward_module.h"
#include "progression/live/server_time_handler.h"
#include "progression/loot/crate_opening_sequence.h"
#include "progression/loot/loot_handler.h"
#include "services/remoteconfig/plugin_manager_util.h"

#include <array>

namespace holdvane {

using Velmoran::Core;
using Velmoran::Log;

namespace {

// Without a localization service the key itself becomes the text, so callers always have something
// to send.
std::string Localized(std::string_view key) {
    return Core::Localization ? Core::Localization->GetString(key) : std::string(key);
}

platform::NotificationChannel Channel() {
    platform::NotificationChannel channel;
    channel.id = std::string(NotificationsController::ChannelId);
    channel.name = std::string(NotificationsController::ProductName);
    channel.description = std::string(NotificationsController::ChannelDescription);
    channel.importance = 4;
    channel.canBypassDoNotDisturb = false;
    channel.canShowBadge = true;
    channel.enableLights = true;
    channel.enableVibration = true;
    channel.lockScreenVisibility = 0;
    return channel;
}

} // namespace

void NotificationsController::Initialize() {
    // A true result from DelayInit ends this call before anything is cancelled or subscribed, and
    // the module is not marked initialized.
    if (DelayInit())
        return;
    ClearNotifications();
    if (Core::EngineHost) {
        Core::EngineHost->ApplicationPause.Add(this, &NotificationsController::OnApplicationPause);
        Core::EngineHost->ApplicationQuit.Add(this, &NotificationsController::OnApplicationQuit);
    }
    SetIsInitialized(true);
}

void NotificationsController::ClearNotifications() {
    platform::ILocalNotifications::Shared().CancelAll();
}

void NotificationsController::OnApplicationPause(bool paused) {
    // Cancelling comes before scheduling, so two pause callbacks in a row replace the reminders
    // instead of doubling them.
    ClearNotifications();
    if (paused)
        HandleNotifications();
}

void NotificationsController::HandleNotifications() {
    DailyRewardModule* daily = DailyRewardModule::Instance();
    engine::TimeSpan untilReward{};
    // The call fills untilReward and reports whether that delay can be used; a null module takes
    // the same fallback branch as a failed call.
    if (daily && daily->SetupNextWelcomeReward(untilReward)) {
        RegisterNotification(Localized(dailyRewardNotificationKey), untilReward);
    } else {
        // Stands in for the daily reward reminder, by default one day ahead, so at most one of the
        // two is scheduled per pause.
        ScheduleReturnReminder(PluginManagerUtil::KeyOf(RemoteParamName::PUSH6_DAYS), 1, notificationKey6, false);
        Log::Error(daily ? "dailyModule.SetupWelcomeReward failed" : "daily module null");
    }
    // A missing handler or opening sequence gives a zero time span, which fails the minimum below
    // and so schedules nothing.
    const engine::TimeSpan crateLeft = LootHandler::Instance && LootHandler::Instance->OpeningSequence()
                                           ? LootHandler::Instance->OpeningSequence()->GetTimeLeft()
                                           : engine::TimeSpan{};
    // The limit is inclusive: 2 s left still gets a reminder, 1.9 s does not.
    if (crateLeft >= engine::TimeSpan::FromSeconds(MinimumCrateTime))
        RegisterNotification(Localized(crateNotificationKey), crateLeft);
    // A running timer is not enough: its value must also be above zero, or the reminder would be
    // due at once.
    if (const BattleLoopHandler* battles = BattleLoopHandler::Instance(); battles && battles->IsTimerRunning())
        if (const auto timer = battles->GetTimer(); timer && timer->value > engine::TimeSpan{})
            RegisterNotification(Localized(battleEventNotificationKey), timer->value);
    // The daily challenge's reminder comes six hours after the league week's end.
    if (const std::int32_t leagueLeft = QORVX::MultiplayerState::remainingLeagueTime();
        DailyChallengeLoopHandler::IsDailyChallengeActive() && leagueLeft >= 1)
        RegisterNotification(Localized(dailyChallengeNotificationKey),
                             engine::TimeSpan::FromSeconds(leagueLeft) + engine::TimeSpan::FromHours(6));
    // The number is the default day count when the remote parameter gives none, and this is the
    // only reminder whose text receives the product name and the days.
    ScheduleReturnReminder(PluginManagerUtil::KeyOf(RemoteParamName::PUSH4_DAYS), 14, notificationKey4, true);
    ScheduleReturnReminder(PluginManagerUtil::KeyOf(RemoteParamName::PUSH5_DAYS), 4, notificationKey5, false);
    // With a default of -1 this reminder stays off until the remote parameter supplies at least 1.
    ScheduleReturnReminder(PluginManagerUtil::KeyOf(RemoteParamName::PUSH7_DAYS), -1, notificationKey7, false);
    ScheduleReturnReminder(PluginManagerUtil::KeyOf(RemoteParamName::PUSH8_DAYS), 2, notificationKey8, false);
    ScheduleReturnReminder(PluginManagerUtil::KeyOf(RemoteParamName::PUSH9_DAYS), 7, notificationKey9, false);
}

void NotificationsController::ScheduleReturnReminder(std::string_view parameter, std::int32_t defaultDays,
                                                     std::string_view key, bool formatted) {
    const std::int32_t days = PluginManagerUtil::GetRemoteParameterInt(parameter, defaultDays);
    // Zero or a negative count switches the reminder off, which lets the remote configuration
    // disable each one separately.
    if (days < 1)
        return;
    std::string text = Localized(key);
    if (formatted) {
        // The order matters to the localized text: the product name is the first value and the day
        // count the second, so the default of 14 gives "Holdvane" and "14".
        const std::array<std::string, 2> values{std::string(ProductName), std::to_string(days)};
        try {
            // The assignment happens only once formatting has succeeded, so after a FormatError
            // the text is still the plain localized string and the reminder goes out with it.
            text = Velmoran::Localization::FormatPlaceholders(text, values);
        } catch (const Velmoran::Localization::FormatError& error) {
            Log::ErrorFormat("The reminder text of '{0}' does not take its values: {1}", key, error.what());
        }
    }
    RegisterNotification(text, days, 0, 0);
}

std::string NotificationsController::RegisterNotification(const std::string& text, int days, int hours, int minutes) {
    // The current time is read once and the parts are added to it; a return reminder passes (4, 0,
    // 0) and therefore fires four days after the pause.
    const engine::DateTime fireTime = engine::DateTime::Now()
                                          .Add(engine::TimeSpan::FromMinutes(minutes))
                                          .Add(engine::TimeSpan::FromHours(hours))
                                          .AddDays(days);
    return RegisterNotification(text, fireTime);
}

std::string NotificationsController::RegisterNotification(const std::string& text, engine::TimeSpan delay) {
    return RegisterNotification(text, engine::DateTime::Now() + delay);
}

std::string NotificationsController::RegisterNotification(const std::string& text, engine::DateTime fireTime) {
    platform::ILocalNotifications& notifications = platform::ILocalNotifications::Shared();
    // Send below names the channel by its id, so the channel has to be registered first. The check
    // skips this once any channel exists.
    if (notifications.Channels().empty())
        notifications.RegisterChannel(Channel());
    platform::LocalNotification notification;
    notification.text = text;
    notification.smallIcon = std::string(SmallIcon);
    notification.fireTime = fireTime;
    notification.number = 1;
    notification.color = engine::Color(0, 0, 0, 1);
    return std::to_string(notifications.Send(notification, std::string(ChannelId)));
}

void NotificationsController::Describe(engine::TypeBuilder<NotificationsController>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
}

void RemotePushController::Initialize() {
    // The module never reports itself initialized: launches from a push message are not handled.
    DelayInit();
}

void RemotePushController::Describe(engine::TypeBuilder<RemotePushController>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
}

} // namespace holdvane
