#include "platform/server_clock.h"

#include "engine/engine.h"

#include <utility>

namespace holdvane::platform {

IServerClock& IServerClock::Shared() {
    static DeviceServerClock clock;
    return clock;
}

DeviceServerClock::DeviceServerClock() {
    engine::Engine::FrameStarted.Add(this, &DeviceServerClock::Answer);
}

// Its handler goes with it.
DeviceServerClock::~DeviceServerClock() = default;

void DeviceServerClock::RequestUtcNow(std::function<void(engine::DateTime)> answer) {
    waiting.push_back(std::move(answer));
}

void DeviceServerClock::Answer() {
    if (waiting.empty())
        return;
    // Those asked during this answer wait for the next frame.
    const auto answering = std::exchange(waiting, {});
    const engine::DateTime now = engine::DateTime::UtcNow();
    for (const auto& answer : answering)
        answer(now);
}

} // namespace holdvane::platform
