/*
 * Gets the current time for callers in two ways: from the framework's ServerDateTimeService, or by
 * an HTTP request to a configured date endpoint. The HTTP way runs as a routine that fills a
 * shared TimeRequest and ends each attempt in Finish, whether it succeeded or not.
 * PersistantRequest repeats such attempts until one succeeds. TimerTracker separately passes a
 * remaining time on to its listeners.
 */
#include "progression/live/server_time_handler.h"

#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/net/http.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "framework/services/server_date_time_service.h"

namespace holdvane {

void ServerTimeHandler::RequestServerTime(const engine::Tracked& owner, Callback success, Callback failed) {
    // Captures the callback by copy, because the subscriptions below keep this lambda after the
    // call has returned. lastResult is written first, so the callback can already read the new
    // value there.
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
        // With no service there is no time to offer, so the failure callback gets a default
        // DateTime.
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
    // A failure still passes on the service's current time, unlike the missing-service case above.
    service->FailedToReceive.Add(&owner, [weak, fail] {
        if (const auto current = weak.lock())
            fail(current->Current());
    });
}

namespace {

// Empty when there is no configuration, no node or no host; RunTimeRequest takes that as a failure
// and sends nothing.
std::string DateEndpoint() {
    const auto node = Velmoran::Core::Config
                          ? Velmoran::Core::Config->GetConfigNode<Velmoran::ServerTime::ServerDateTimeConfigNode>(
                                Velmoran::ServerTime::ServerDateTimeConfigNode::ConfigKey)
                          : nullptr;
    return node && !node->dateEndpointHost.empty() ? "http://" + node->dateEndpointHost + "/date.php" : std::string();
}

// Sets the flag before the callback runs, so the callback can tell success from failure by the
// request it is handed.
void Finish(const std::shared_ptr<ServerTimeHandler::TimeRequest>& request,
            const ServerTimeHandler::RequestCallback& callBack, bool received) {
    request->timeRecived = received;
    if (callBack)
        callBack(request);
}

// Both parameters are taken by value, so the coroutine keeps the request and callback alive across
// its waits, even after the caller has dropped them.
engine::Routine RunTimeRequest(std::shared_ptr<ServerTimeHandler::TimeRequest> request,
                               ServerTimeHandler::RequestCallback callBack) {
    const std::string url = DateEndpoint();
    if (url.empty()) {
        engine::LogError("RequestServerTime: no date endpoint is set");
        Finish(request, callBack, false);
        co_return;
    }
    engine::HttpRequest get = engine::HttpRequest::Get(url);
    get.timeout = request->timeout;
    // Taken out before `get` is moved into Send, as it is still needed to cancel on timeout.
    const engine::Cancellation cancellation = get.cancellation;
    engine::Task<engine::HttpResponse> answer = engine::Engine::System<engine::Http>().Send(std::move(get));
    const double start = engine::Time::PreciseNow();
    while (!answer.IsDone()) {
        co_await engine::RealSeconds(0.05f);
        // Asks IsDone again after the wait, so an answer that came in meanwhile is used even past
        // the limit. Time is checked about every 0.05 s, so a timeout is noticed slightly late.
        if (!answer.IsDone() && engine::Time::PreciseNow() - start > request->timeout) {
            cancellation.Cancel();
            Finish(request, callBack, false);
            co_return;
        }
    }
    const engine::HttpResponse response = answer.Result();
    if (!response.Succeeded()) {
        Finish(request, callBack, false);
        co_return;
    }
    // The endpoint may end its line.
    std::string_view text = response.body;
    // A body ending in "\r\n" loses both characters before parsing. The view points into
    // `response`, which must therefore outlive it.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.remove_suffix(1);
    const auto date = engine::DateTime::Parse(text);
    if (!date) {
        engine::LogError("RequestServerTime Exception caught: www.text :{}", response.body);
        Finish(request, callBack, false);
        co_return;
    }
    // Stored before Finish, since the callback may read it at once.
    request->timeFromServer = *date;
    Finish(request, callBack, true);
}

} // namespace

void ServerTimeHandler::RequestServerTime(RequestCallback callBack, float timeout) {
    auto request = std::make_shared<TimeRequest>();
    request->timeout = timeout;
    if (!Velmoran::Core::EngineHost) {
        // Without a host no routine can run, so the failure is reported before this call returns.
        Finish(request, callBack, false);
        return;
    }
    Velmoran::Core::EngineHost->StartRoutine(RunTimeRequest(std::move(request), std::move(callBack)));
}

engine::Routine ServerTimeHandler::PersistantRequest(RequestCallback callBack, float timeout) {
    auto request = std::make_shared<TimeRequest>();
    request->timeout = timeout;
    if (!Velmoran::Core::EngineHost)
        co_return;
    Velmoran::Core::EngineHost->StartRoutine(RunTimeRequest(request, {}));
    engine::LogError("PersistantRequest start");
    while (true) {
        co_await engine::RealSeconds(0.1f);
        engine::LogError("PersistantRequest ping");
        if (request->timeRecived == false) {
            // A new object for each attempt: the earlier routine holds its own pointer and cannot
            // write into this one. The number of attempts has no limit.
            request = std::make_shared<TimeRequest>();
            request->timeout = timeout;
            Velmoran::Core::EngineHost->StartRoutine(RunTimeRequest(request, {}));
        } else if (request->timeRecived == true) {
            if (callBack)
                callBack(request);
            co_return;
        }
    }
}

// Keeps the raw value but raises a clamped one: for -3 seconds the field holds -3 while listeners
// get zero.
void TimerTracker::UpdateTimer(engine::TimeSpan value) {
    this->value = value;
    TimerUpdated.Raise(value.TotalSeconds() <= 0 ? engine::TimeSpan{} : value);
}

} // namespace holdvane
