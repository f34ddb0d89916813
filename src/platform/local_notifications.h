#pragma once

#include "engine/engine.h"
#include "engine/math/color.h"
#include "engine/math/date_time.h"

#include <cstdint>
#include <string>
#include <vector>

namespace holdvane::platform {

/// A notification channel: how the device presents the notifications sent to it.
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    std::string group;
    /// none 0, low 2, default 3, high 4
    std::int32_t importance = 3;
    bool canBypassDoNotDisturb = false;
    bool canShowBadge = true;
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<std::int64_t> vibrationPattern;
    /// secret -1, private 0, public 1
    std::int32_t lockScreenVisibility = 0;
};

/// One reminder for the player, shown at `fireTime` whether the game runs or not.
struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;
    engine::DateTime fireTime;
    std::int32_t number = 0;
    engine::Color color{0, 0, 0, 0};
};

/// The device's local notifications: channels, notifications sent to a channel for a later time, and cancelling.
class ILocalNotifications {
public:
    virtual ~ILocalNotifications() = default;

    virtual std::vector<NotificationChannel> Channels() const = 0;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    /// The notification's id, unique among those of this run.
    virtual std::int32_t Send(const LocalNotification& notification, const std::string& channelId) = 0;
    /// Every scheduled notification, and those already shown.
    virtual void CancelAll() = 0;

    /// The one that the game uses: the desktop stand-in of the running engine.
    static ILocalNotifications& Shared();
};

/// The desktop stand-in. A desktop has no notifications that outlive the game, so it keeps what is scheduled and
/// writes one line per notification to the log when its time comes while the game runs.
class DesktopNotifications : public engine::EngineSystem, public ILocalNotifications {
public:
    struct Scheduled {
        std::int32_t id = 0;
        std::string channelId;
        LocalNotification notification;
        bool shown = false;
    };

    std::vector<NotificationChannel> Channels() const override { return channels; }
    void RegisterChannel(const NotificationChannel& channel) override;
    std::int32_t Send(const LocalNotification& notification, const std::string& channelId) override;
    void CancelAll() override;

    /// What is scheduled or shown, in the order sent.
    const std::vector<Scheduled>& Pending() const { return scheduled; }

    void BeginFrame() override;

private:
    std::vector<NotificationChannel> channels;
    std::vector<Scheduled> scheduled;
    std::int32_t nextId = 1;
};

} // namespace holdvane::platform
