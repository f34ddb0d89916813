#pragma once

#include "engine/math/date_time.h"
#include "foundation/modules/delayed_core_module.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace holdvane {

/// The local reminders: scheduled each time the app goes to the background and all cancelled each time it pauses
/// or comes back, so they exist only while the player is away. Up to nine: the next daily reward, the crate being
/// opened, the battle event's reset, the daily challenge, and come-back reminders some remotely set days later.
class NotificationsController : public Velmoran::DelayedCoreModule {
public:
    static constexpr std::string_view ChannelId = "tumbrix";
    static constexpr std::string_view ChannelDescription = "Generic notifications";
    static constexpr std::string_view SmallIcon = "icon_0";
    static constexpr std::string_view ProductName = "Holdvane";
    /// s: a crate that opens sooner gets no reminder
    static constexpr double MinimumCrateTime = 2;

    static constexpr std::string_view notificationKey4 = "notificationLocal_Return";
    static constexpr std::string_view notificationKey5 = "notificationLocal_Return";
    static constexpr std::string_view notificationKey6 = "notificationLocal_Return";
    static constexpr std::string_view notificationKey7 = "notificationLocal_Return";
    static constexpr std::string_view notificationKey8 = "notificationLocal_Return";
    static constexpr std::string_view notificationKey9 = "notificationLocal_Return";
    static constexpr std::string_view dailyRewardNotificationKey = "notificationLocal_Gift";
    static constexpr std::string_view crateNotificationKey = "notificationLocal_Crate";
    static constexpr std::string_view battleEventNotificationKey = "notificationLocal_Battle";
    static constexpr std::string_view dailyChallengeNotificationKey = "notificationLocal_Daily";

    void Initialize() override;
    void Deinitialize() override { SetIsInitialized(false); }

    static void ClearNotifications();
    /// Schedules every reminder that is due.
    void HandleNotifications();
    /// At now plus the minutes, then the hours, then the days, on the local clock.
    static std::string RegisterNotification(const std::string& text, int days, int hours, int minutes);
    static std::string RegisterNotification(const std::string& text, engine::TimeSpan delay);
    /// The platform's id of the notification, in decimal.
    static std::string RegisterNotification(const std::string& text, engine::DateTime fireTime);

    static void Describe(engine::TypeBuilder<NotificationsController>& type);

private:
    void OnApplicationPause(bool paused);
    void OnApplicationQuit() {}
    void ScheduleReturnReminder(std::string_view parameter, std::int32_t defaultDays, std::string_view key,
                                bool formatted);
};

/// Meant for the launch of the app from a remote push message; the game does not handle those launches, so it
/// never reports itself initialized.
class RemotePushController : public Velmoran::DelayedCoreModule {
public:
    void Initialize() override;

    static void Describe(engine::TypeBuilder<RemotePushController>& type);
};

} // namespace holdvane
