#pragma once

#include "platform/stand_in.h"

#include <functional>
#include <string>

namespace holdvane::platform {

/// The device's advertising identifier and whether the player limited ad tracking. Answers once per call, on a later
/// frame: the limit flag, the identifier (empty when limited) and an error text (empty on success).
class IAdvertisingIdPlatform {
public:
    using IdAnswer = std::function<void(bool isLimitAdTrackingEnabled, const std::string& id, const std::string& error)>;
    virtual ~IAdvertisingIdPlatform() = default;
    virtual void FetchAdvertisingIdInfo(IdAnswer answer) = 0;

    static IAdvertisingIdPlatform& Instance();
};

/// The desktop stand-in: an identifier made once and kept in the data folder; "limitAdTracking" in its settings.
class DesktopAdvertisingId : public StandIn, public IAdvertisingIdPlatform {
public:
    DesktopAdvertisingId();
    void FetchAdvertisingIdInfo(IdAnswer answer) override;
    void SetLimitAdTracking(bool limited) { limitAdTracking = limited; }

private:
    bool limitAdTracking = false;
};

} // namespace holdvane::platform
