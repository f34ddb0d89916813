/*
 * Holds sent notifications in a list and logs each one's text in the first frame at or after its
 * fire time. Shown entries stay listed, flagged against a second log line, until CancelAll.
 */
#include "platform/local_notifications.h"

#include "engine/core/log.h"

#include <algorithm>

namespace holdvane::platform {

ILocalNotifications& ILocalNotifications::Shared() {
    return engine::Engine::System<DesktopNotifications>();
}

void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) {
    const auto same = std::ranges::find(channels, channel.id, &NotificationChannel::id);
    // A known id is overwritten in place, which keeps ids unique in the list.
    if (same != channels.end())
        *same = channel;
    else
        channels.push_back(channel);
}

std::int32_t DesktopNotifications::Send(const LocalNotification& notification, const std::string& channelId) {
    // An unknown channel only warns; the notification is still scheduled.
    if (std::ranges::find(channels, channelId, &NotificationChannel::id) == channels.end())
        engine::LogWarning("A notification was sent to the unknown channel \"{}\"", channelId);
    scheduled.push_back({nextId, channelId, notification, false});
    return nextId++;
}

void DesktopNotifications::CancelAll() {
    // `nextId` runs on, so a cancelled id is not given out again.
    scheduled.clear();
}

void DesktopNotifications::BeginFrame() {
    if (scheduled.empty())
        return;
    const engine::DateTime now = engine::DateTime::Now();
    for (Scheduled& entry : scheduled)
        if (!entry.shown && entry.notification.fireTime <= now) {
            entry.shown = true;
            engine::LogInfo("Notification: {}", entry.notification.text);
        }
}

} // namespace holdvane::platform
