#pragma once

#include "platform/stand_in.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace holdvane::platform {

/// The device's analytics SDK. Events reach it only while collection is allowed (`SetConsent(true)`).
class IAnalyticsPlatform {
public:
    virtual ~IAnalyticsPlatform() = default;
    /// The SDK's id of this installation, on a later frame.
    virtual void GetAppInstanceId(std::function<void(const std::string&)> answer) = 0;
    /// Parameters as texts already put in the form the SDK takes, "name" → "kind:value".
    virtual void LogEvent(const std::string& eventName, const std::map<std::string, std::string>& bundle) = 0;
    virtual void SetConsent(bool hasConsent) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetUserProperty(const std::string& name, const std::optional<std::string>& value) = 0;
    virtual void SetSessionTimeoutDuration(std::int64_t milliseconds) = 0;

    static IAnalyticsPlatform& Instance();
};

/// One event that the analytics received.
struct DeliveredEvent {
    std::string name;
    std::map<std::string, std::string> bundle;
};

/// The desktop stand-in: it records every call and delivers the events that come while collection is allowed; those
/// that come before are dropped, as the SDK does.
class DesktopAnalytics : public StandIn, public IAnalyticsPlatform {
public:
    DesktopAnalytics();
    void GetAppInstanceId(std::function<void(const std::string&)> answer) override;
    void LogEvent(const std::string& eventName, const std::map<std::string, std::string>& bundle) override;
    void SetConsent(bool hasConsent) override;
    void SetUserId(const std::string& userId) override;
    void SetUserProperty(const std::string& name, const std::optional<std::string>& value) override;
    void SetSessionTimeoutDuration(std::int64_t milliseconds) override;

    bool CollectionAllowed() const { return collectionAllowed; }
    const std::vector<DeliveredEvent>& Delivered() const { return delivered; }
    int DeliveredCount(const std::string& eventName) const;
    const std::map<std::string, std::optional<std::string>>& UserProperties() const { return userProperties; }

private:
    bool collectionAllowed = false;
    std::vector<DeliveredEvent> delivered;
    std::map<std::string, std::optional<std::string>> userProperties;
};

} // namespace holdvane::platform
