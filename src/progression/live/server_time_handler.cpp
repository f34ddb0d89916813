#include "progression/live/server_time_handler.h"

#include "framework/core/core.h"
#include "framework/services/server_date_time_service.h"

namespace holdvane {

void ServerTimeHandler::RequestServerTime(const engine::Tracked& owner, Callback success, Callback failed) {
    const auto deliver = [success](engine::DateTime time) {
        lastResult = time;
        if (success)
            success(time);
    };
    const auto fail = [failed](engine::DateTime time) {
        lastResult = time;
        if (failed)
            failed(time);
    };
    if (!Enabled)
        deliver(engine::DateTime::Now());
    const auto service = Velmoran::Core::GetModule<Velmoran::ServerTime::ServerDateTimeService>();
    if (!service) {
        fail(engine::DateTime{});
        return;
    }
    if (service->WasReceived())
        deliver(service->Current());
    // Weak, so that a request outliving the service does nothing.
    const std::weak_ptr<Velmoran::ServerTime::ServerDateTimeService> weak = service;
    service->ReceivedSuccessfully.Add(&owner, [weak, deliver] {
        if (const auto current = weak.lock())
            deliver(current->Current());
    });
    service->FailedToReceive.Add(&owner, [weak, fail] {
        if (const auto current = weak.lock())
            fail(current->Current());
    });
}

void TimerTracker::UpdateTimer(engine::TimeSpan value) {
    this->value = value;
    TimerUpdated.Raise(value.TotalSeconds() <= 0 ? engine::TimeSpan{} : value);
}

} // namespace holdvane
