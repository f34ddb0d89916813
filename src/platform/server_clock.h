#pragma once

#include "engine/core/ref.h"
#include "engine/math/date_time.h"

#include <functional>
#include <memory>
#include <vector>

namespace holdvane::platform {

/// A source of the universal time that the player cannot move, as a time server gives it.
class IServerClock {
public:
    virtual ~IServerClock() = default;
    /// Calls back on a later frame on the main thread, unless the clock is gone by then.
    virtual void RequestUtcNow(std::function<void(engine::DateTime)> answer) = 0;

    /// The one that the game uses: the desktop stand-in.
    static IServerClock& Shared();
};

/// The desktop stand-in, which answers with the device's clock: a machine without a time server still runs its
/// timers.
class DeviceServerClock : public IServerClock, public engine::Tracked {
public:
    DeviceServerClock();
    ~DeviceServerClock() override;
    void RequestUtcNow(std::function<void(engine::DateTime)> answer) override;

private:
    void Answer();

    std::vector<std::function<void(engine::DateTime)>> waiting;
};

} // namespace holdvane::platform
