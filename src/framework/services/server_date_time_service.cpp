/*
 * Keeps a date and time obtained from a server and carries it on with a monotonic span source. The
 * service runs one request at a time; the presence of `requestConfiguration` marks it as pending.
 * A request is a chain of attempts, each an `ITimeRequest` created from a type name in the
 * settings: NTP first if enabled, then the HTTPS processor, with a routine waiting between
 * attempts. An attempt reports back through `Completed`, which leads either to storing the date
 * and making a new span source, or to the retry logic. Callbacks that may outlive their object
 * hold a `Life()` token and test it before touching `this`.
 */
#include "framework/services/server_date_time_service.h"

#include "engine/core/job_pool.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/net/host_lookup.h"
#include "engine/net/http.h"
#include "engine/net/udp_socket.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/services/web_request.h"
#include "framework/util/reflection_utility.h"
#include "framework/util/thread_utility.h"
#include "platform/server_clock.h"

#include <chrono>

namespace Velmoran::ServerTime {

namespace {

constexpr std::string_view PlatformClockProcessor = "Velmoran.ServerTime.PlatformClockTimeRequest";

/// The node of the running configuration, or one with the defaults.
std::shared_ptr<ServerDateTimeConfigNode> Settings() {
    // `Core::Config` wins when it is set; otherwise the configuration loaded by the tools is used.
    std::shared_ptr<Config::Config> config = Core::Config ? Core::Config : Config::ConfigTools::LoadedConfig();
    if (config)
        if (auto node = config->GetConfigNode<ServerDateTimeConfigNode>(ServerDateTimeConfigNode::ConfigKey))
            return node;
    // A fresh node instead of null, so callers dereference the result without a check.
    return std::make_shared<ServerDateTimeConfigNode>();
}

/// The request goes on over HTTPS after this; only its final failure is reported as such.
void LogNtpFailure(std::string_view server, std::string_view reason) {
    Log::ErrorFormat("{0} Can't get time from NTP server: '{1}'. {2}", LogPrefix, server, reason);
}

// Null when the name matches no type, current or former; `RequestDateTime` then counts that as a
// failed attempt.
template <class T>
std::shared_ptr<T> Create(std::string_view typeName) {
    const TypeInfo* type = ReflectionUtility::GetTypeIncludingFormerNames(typeName);
    if (!type)
        return nullptr;
    return std::static_pointer_cast<T>(ReflectionUtility::CreateInstance(*type, engine::TypeOf<T>()));
}

} // namespace

bool ServerDateTimeConfigNode::Validate() {
    bool changed = false;
    if (httpsRequestProcessor == "Velmoran.ServerTime.CoreWebRequestTimeRequest") {
        httpsRequestProcessor = "Velmoran.HttpClientTimeRequest";
        changed = true;
    }
    // An empty address is left alone, because it has a meaning of its own: with NTP switched off,
    // `ProcessorName` then picks the platform's clock.
    if (!httpsRequestURL.empty() && httpsRequestURL.find("https") == std::string::npos) {
        if (const std::size_t at = httpsRequestURL.find("http"); at != std::string::npos)
            httpsRequestURL.replace(at, 4, "https");
        Log::WarningFormat("{0} Service Date Time does not support http.", LogPrefix);
        changed = true;
    }
    return changed;
}

void ServerDateTimeConfigNode::Describe(engine::TypeBuilder<ServerDateTimeConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("useNtpServerDateTimeRequest", &ServerDateTimeConfigNode::useNtpServerDateTimeRequest);
    type.Field("httpsRequestURL", &ServerDateTimeConfigNode::httpsRequestURL);
    type.Field("dateEndpointHost", &ServerDateTimeConfigNode::dateEndpointHost);
    type.Field("httpsRequestProcessor", &ServerDateTimeConfigNode::httpsRequestProcessor);
    type.Field("spanSource", &ServerDateTimeConfigNode::spanSource);
    type.Field("startupRetryInterval", &ServerDateTimeConfigNode::startupRetryInterval);
    type.Field("startupRetryAttempts", &ServerDateTimeConfigNode::startupRetryAttempts);
    type.Field("manualRetryInterval", &ServerDateTimeConfigNode::manualRetryInterval);
    type.Field("manualRequestRetryAttempts", &ServerDateTimeConfigNode::manualRequestRetryAttempts);
    type.Field("timeout", &ServerDateTimeConfigNode::timeout);
    type.Field("updateOnBackFromBackground", &ServerDateTimeConfigNode::updateOnBackFromBackground);
    type.Field("ntpRequestProcessor", &ServerDateTimeConfigNode::ntpRequestProcessor);
}

// Needs no socket or request state, so the worker in `Send` can call it. `whyNot` is written only
// on refusal. The mode sits in the low three bits: 0x24 gives 4 and passes, while an echo of the
// request's own 0x23 gives 3 and is refused.
std::optional<engine::DateTime> NtpServerTimeRequest::Decode(std::span<const std::uint8_t> answer,
                                                             std::string* whyNot) {
    const auto refuse = [&](std::string reason) -> std::optional<engine::DateTime> {
        if (whyNot)
            *whyNot = std::move(reason);
        return std::nullopt;
    };
    if (answer.empty())
        return refuse("Received null content.");
    // The exact length also keeps the fixed offsets below in range: the last byte read is 40 + 4 +
    // 3 = 47.
    if (answer.size() != ExpectedReceivedDataByteArrayLength)
        return refuse(fmt::format("Wrong received content length: {}.", answer.size()));
    // A server answers in mode 4; stratum 0 is a refusal ("kiss of death"), whose stamps mean nothing.
    if ((answer[0] & 7) != 4)
        return refuse(fmt::format("Not a server's answer (mode {}).", answer[0] & 7));
    if (answer[1] == 0)
        return refuse("The server refused to answer (stratum 0).");
    // Reads four bytes in network order, the highest first: 00 00 01 02 gives 258. Each byte is
    // widened before its shift, so a high bit never lands in the sign of an int.
    const auto word = [&](int at) {
        return std::uint32_t(answer[at]) << 24 | std::uint32_t(answer[at + 1]) << 16 |
               std::uint32_t(answer[at + 2]) << 8 | std::uint32_t(answer[at + 3]);
    };
    // Held in 64 bits, as is the fraction, because the multiplication by 1000 below would overflow
    // 32.
    const std::uint64_t seconds = word(OffTime);
    const std::uint64_t fraction = word(OffTime + 4);
    if (seconds == 0 && fraction == 0)
        return refuse("The answer has no time stamp.");
    // The fraction counts 1/2^32 of a second: 0x80000000 gives 500 ms, and the largest value,
    // 0xFFFFFFFF, gives 999, so it never carries into the seconds.
    const std::int64_t milliseconds = static_cast<std::int64_t>((fraction * 1000) >> 32);
    // NTP counts seconds from the start of 1900, not 1970: a stamp of 2208988800 seconds is
    // 1970-01-01 00:00:00.
    return engine::DateTime(1900, 1, 1, 0, 0, 0, 0, engine::DateTime::Kind::Utc)
        .AddTicks(static_cast<std::int64_t>(seconds) * engine::TimeSpan::ticksPerSecond +
                  milliseconds * engine::TimeSpan::ticksPerMillisecond);
}

// Goes through three stages: host lookup, the exchange on a worker, and the result on the main
// thread. Each later stage works on captured copies and checks `alive` before it uses the
// request's members.
bool NtpServerTimeRequest::Send() {
    // The setting is in seconds, the wait in milliseconds: 5 becomes 5000.
    timeout = Settings()->timeout * 1000;
    // The atomic counter is shared by the process, so successive attempts take servers 0, 1, 2, 3,
    // then 0 again, even across request objects. The test for an empty list avoids a modulo by
    // zero.
    const std::string server = Servers.empty() ? std::string() : Servers[serverIndex++ % Servers.size()];
    engine::Task<std::vector<engine::SocketAddress>> lookup = engine::LookUpHost(server, Port);
    // The lambda holds its own copy of the task to read the result from, and copies `timeout` so
    // that the worker need not read it from a request that may be gone.
    lookup.Then([this, alive = Life(), lookup, server, wait = timeout] {
        // The result is read in any case, so that a failure is never left unseen.
        std::vector<engine::SocketAddress> addresses;
        std::optional<std::string> failure;
        try {
            addresses = lookup.Result();
        } catch (const std::exception& error) {
            failure = error.what();
        }
        if (!alive.IsAlive())
            return;
        if (failure) {
            LogNtpFailure(server, fmt::format("Exception type: {}, '{}'.", "HostNotFound", *failure));
            Finish(std::nullopt);
            return;
        }
        if (addresses.empty()) {
            LogNtpFailure(server, "Exception type: HostNotFound, 'no address'.");
            Finish(std::nullopt);
            return;
        }
        // Only the first address is tried; another attempt moves on to another server, not to the
        // next address of this one.
        const engine::SocketAddress address = addresses.front();
        // The exchange waits for the answer, so it runs on a worker and hands its result to the main thread.
        engine::Engine::Jobs().Submit([this, alive, address, server, wait] {
            // Holds the latest reason for failure; each step overwrites it, and it is logged only
            // if no time comes out.
            std::string whyNot;
            std::optional<engine::DateTime> time;
            if (auto socket = engine::UdpSocket::Open(0, &whyNot)) {
                std::array<std::uint8_t, ExpectedReceivedDataByteArrayLength> asked{};
                asked[0] = 0x23; // version 4, client
                // Connected, so that a host with no time server on the port says so at once instead of leaving the
                // question to time out.
                if (!socket->Connect(address) || !socket->SendTo(address, asked)) {
                    whyNot = "Exception type: SocketException, 'the request could not be sent'.";
                } else {
                    // One fixed deadline for the whole exchange, so that stray datagrams cannot
                    // prolong the wait by restarting it.
                    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
                    // Set beforehand: it stands if the loop runs out without an answer, and is
                    // replaced when a more exact reason is known.
                    whyNot = "Timeout occurred.";
                    for (auto now = std::chrono::steady_clock::now(); now < until;
                         now = std::chrono::steady_clock::now()) {
                        // What remains, in seconds: with a wait of 5000 ms and 2 s gone, `Receive`
                        // gets 3.0.
                        const auto left = std::chrono::duration<float>(until - now).count();
                        auto datagram = socket->Receive(left);
                        if (!datagram && socket->Refused()) {
                            whyNot = "Connection refused.";
                            break;
                        }
                        // Whatever else arrives on the port is no answer to this question.
                        if (!datagram || !(datagram->from == address))
                            continue;
                        // The first datagram from the asked server settles the attempt, even if
                        // `Decode` refuses it; `whyNot` then carries the reason.
                        time = Decode(datagram->data, &whyNot);
                        break;
                    }
                }
            } else {
                whyNot = fmt::format("Exception type: SocketException, '{}'.", whyNot);
            }
            // The request may have been destroyed while the worker waited, so `alive` is tested
            // again before anything is logged or finished.
            ThreadUtility::ExecuteOnMainThread([this, alive, server, time, whyNot] {
                if (!alive.IsAlive())
                    return;
                if (!time)
                    LogNtpFailure(server, whyNot);
                Finish(time);
            });
        });
    });
    // True even though nothing has been sent yet: a lookup or socket failure arrives later as a
    // completion without a time.
    return true;
}

// The state is set before the event is raised, because the service's handler reads `Success()` and
// `ReceivedDate()` during the call.
void NtpServerTimeRequest::Finish(std::optional<engine::DateTime> time) {
    received = time;
    completed = true;
    Completed.Raise(this);
}

// Trims both ends first, so that a body such as "2024-05-01T12:00:00Z\n" reaches the parser
// without its line break. The cast matters: `std::isspace` is undefined for the negative values a
// plain char can hold.
std::optional<engine::DateTime> HttpClientTimeRequest::ParseBody(std::string_view body) {
    while (!body.empty() && std::isspace(static_cast<unsigned char>(body.back())))
        body.remove_suffix(1);
    while (!body.empty() && std::isspace(static_cast<unsigned char>(body.front())))
        body.remove_prefix(1);
    return engine::DateTime::Parse(body);
}

// In both failing cases `received` stays empty, so `Success()` is false and the service treats the
// attempt as failed; only unreadable text also raises a parse report.
void HttpClientTimeRequest::ReadBody(const std::string& body) {
    if (body.empty())
        return;
    received = ParseBody(body);
    if (!received && reportParseError)
        reportParseError("Error with server response when parsing date & time.\n Received data: " + body + ".");
}

bool HttpClientTimeRequest::Send() {
    const auto settings = Settings();
    engine::HttpRequest request = engine::HttpRequest::Get(settings->httpsRequestURL);
    // This client takes seconds, unlike the NTP and framework requests, which multiply the setting
    // by 1000.
    request.timeout = static_cast<float>(settings->timeout);
    engine::Http::Shared().Send(std::move(request), [this, alive = Life()](engine::HttpResponse response) {
        if (!alive.IsAlive())
            return;
        // Status 0 together with an error means that no answer came at all, so there is no body to
        // look at.
        if (response.error != engine::HttpResponse::Error::None && response.status == 0) {
            Log::WarningFormat("{0} ServerDateTime request result. Response is null. Error message: {1}.", LogPrefix,
                               response.errorMessage);
        } else if (response.error != engine::HttpResponse::Error::None) {
            // The server answered, but the transfer broke off: its body, if it was a success, may still be whole.
            if (response.status >= 200 && response.status < 300)
                ReadBody(response.body);
            Log::WarningFormat("{0} ServerDateTime request result. Response code: {1}. Error message: {2}.", LogPrefix,
                               response.status, response.errorMessage);
        } else if (!response.Succeeded()) {
            Log::WarningFormat("{0} ServerDateTime request result. Response code: {1}.", LogPrefix, response.status);
        } else {
            ReadBody(response.body);
        }
        // Reached from every branch above: a failure is also a completion, told apart only by the
        // empty `received`. Without it the service would stay pending.
        completed = true;
        Completed.Raise(this);
    });
    return true;
}

// The address and timeout are read when the object is made, not in `Send`. That suits one object
// per attempt: a changed setting takes effect with the next attempt.
EngineWebRequestTimeRequest::EngineWebRequestTimeRequest() {
    const auto settings = Settings();
    request = std::make_unique<Web::WebRequest>(settings->httpsRequestURL);
    request->Timeout = settings->timeout * 1000;
}

// Defined here because the header only forward-declares `WebRequest`, and `unique_ptr` needs the
// complete type to delete it.
EngineWebRequestTimeRequest::~EngineWebRequestTimeRequest() = default;

bool EngineWebRequestTimeRequest::Send() {
    if (!request) {
        Log::ErrorFormat("{0} Can't send request. The internal handler failed to create.", LogPrefix);
        return false;
    }
    // Keeps no result of its own: `IsCompleted`, `Success` and `ReceivedDate` all read the web
    // request's response, so this object must hold `request` for as long as it is asked.
    request->Send([this, alive = Life()] {
        if (!alive.IsAlive())
            return;
        const Web::WebResponse& response = *request->Response;
        if (response.success)
            Log::InfoFormat("{0} ServerDateTime request result. Response code: {1}", LogPrefix, response.code);
        else
            Log::InfoFormat("{0} ServerDateTime request result. Response code: {1} Error message: {2}", LogPrefix,
                            response.code, response.message);
        Completed.Raise(this);
    });
    return true;
}

bool EngineWebRequestTimeRequest::IsCompleted() const {
    return !request || request->HasResponse();
}

// Speaks of the transfer only. A successful response with an unreadable body is still true here
// and fails later in `ReceivedDate`.
bool EngineWebRequestTimeRequest::Success() const {
    return request && request->HasResponse() && request->Response->success;
}

// Parses the body anew on each call, and gives a default date when there was no success. An
// unreadable body is first passed to `reportParseError`, then thrown, which makes
// `OnRequestCompleted` count the attempt as failed.
engine::DateTime EngineWebRequestTimeRequest::ReceivedDate() {
    if (!Success())
        return {};
    const Web::WebResponse& response = *request->Response;
    if (auto time = HttpClientTimeRequest::ParseBody(response.Text()))
        return *time;
    const std::string message =
        fmt::format("Error with server response when parsing date & time.\nStatusCode: {}\nReceived data: {}",
                    response.code, response.Text());
    if (reportParseError)
        reportParseError(message);
    throw std::runtime_error(message);
}

// Has no failing outcome: completion and success are the same flag, set when the clock's callback
// arrives.
bool PlatformClockTimeRequest::Send() {
    holdvane::platform::IServerClock::Shared().RequestUtcNow([this, alive = Life()](engine::DateTime now) {
        if (!alive.IsAlive())
            return;
        received = now;
        completed = true;
        Completed.Raise(this);
    });
    return true;
}

// The construction itself takes the reference reading, so the service makes a new source for each
// received date instead of resetting the old one.
EngineTimeSpanSource::EngineTimeSpanSource() : receivedTimestamp(engine::Time::PreciseUnscaledNow()) {}

double EngineTimeSpanSource::SecondsSinceReceived() const {
    return engine::Time::PreciseUnscaledNow() - receivedTimestamp;
}

// The cast keeps the low 32 bits of the steady clock's milliseconds; only differences between two
// readings mean anything.
std::uint32_t TickCount::Now() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

TickCount::TickCount() : ticksWhenReceived(Now()) {}

// For example, received at 4294967000 and read at 704 after the wrap: the difference is 1000
// ticks, hence 1.0 s.
double TickCount::SecondsSinceReceived() const {
    // Unsigned, so that the difference is right across the wrap.
    return static_cast<std::int32_t>(Now() - ticksWhenReceived) / 1000.0;
}

// Adds the elapsed time to the unchanged `received` on every call, so rounding does not build up.
// Without a span source, as before the first answer or when its configured name is unknown, the
// elapsed time is 0 and `received` itself is returned.
engine::DateTime ServerDateTimeService::Current() const {
    const double seconds = SecondsSinceTimeReceived();
    // A sum outside the range of dates falls back to the received time without the elapsed part.
    try {
        return received.AddTicks(static_cast<std::int64_t>(seconds * engine::TimeSpan::ticksPerSecond));
    } catch (const std::out_of_range&) {
        return received;
    }
}

void ServerDateTimeService::OnInitialize() {
    wasReceived = false;
    received = {};
    configNode = Settings();
    // Subscribed only if the setting asks for it, so `OnApplicationPause` needs no check of its
    // own.
    if (configNode->updateOnBackFromBackground && Core::EngineHost)
        Core::EngineHost->ApplicationPause.Add(this, &ServerDateTimeService::OnApplicationPause);
    // The first flag keeps what was configured; the second is switched off when NTP fails and set
    // back from the first once the request ends.
    defaultShouldTryUsingNtpServer = shouldTryUsingNtpServer = configNode->useNtpServerDateTimeRequest;
    // No callbacks: the outcome of the start-up request is seen through the events. With the
    // defaults it retries every 5 s without limit.
    RequestDateTime({{}, {}, configNode->startupRetryInterval, configNode->startupRetryAttempts});
}

// Drops a pending request without calling its failure callback. A completion that still arrives
// finds no `requestConfiguration` and is ignored by `OnRequestCompleted`.
void ServerDateTimeService::OnDeinitialize() {
    if (Core::EngineHost) {
        Core::EngineHost->ApplicationPause.RemoveAll(this);
        if (currentResendRequest)
            Core::EngineHost->StopRoutine(currentResendRequest);
    }
    currentResendRequest = {};
    requestConfiguration.reset();
    attempt.reset();
}

// Both refusals, a pending request and a time already received, fall through to the end, where the
// failure callback runs at once, before this method returns.
void ServerDateTimeService::ResendDateTimeSetRequest(std::function<void()> success, std::function<void()> failure) {
    if (IsDateTimeRequestPending()) {
        Log::WarningFormat("{0} Another request for is already pending", LogPrefix);
    } else if (wasReceived) {
        Log::WarningFormat("{0} The time was already received. Use `RefreshDateTimeFromServer` to force refresh",
                           LogPrefix);
    } else {
        RequestDateTime({std::move(success), std::move(failure), configNode->manualRetryInterval,
                         configNode->manualRequestRetryAttempts});
        return;
    }
    if (failure)
        failure();
}

void ServerDateTimeService::RefreshDateTimeFromServer(std::function<void()> success, std::function<void()> failure) {
    if (IsDateTimeRequestPending()) {
        Log::WarningFormat("{0} Another request for is already pending", LogPrefix);
        if (failure)
            failure();
        return;
    }
    // The earlier time stays in use while this runs and also if it fails, since `received`,
    // `wasReceived` and `spanSource` change only on success.
    RequestDateTime({std::move(success), std::move(failure), configNode->manualRetryInterval,
                     configNode->manualRequestRetryAttempts});
}

void ServerDateTimeService::RequestDateTime(RequestConfiguration configuration) {
    if (IsDateTimeRequestPending()) {
        Log::WarningFormat("{0} Another request is already pending.", LogPrefix);
        if (configuration.failureCallback)
            configuration.failureCallback();
        return;
    }
    // Lets a request made before `OnInitialize` find its settings; `ProcessorName` dereferences
    // the node unchecked.
    if (!configNode)
        configNode = Settings();
    // From here on the request counts as pending, and further ones are turned away until it is
    // reset.
    requestConfiguration = std::move(configuration);
    // A routine still waiting from before would otherwise start a second attempt alongside this
    // one.
    if (currentResendRequest && Core::EngineHost)
        Core::EngineHost->StopRoutine(currentResendRequest);
    currentResendRequest = {};
    RequestDateTime();
}

// Tests the configured flag, not the temporary one, so an NTP failure alone does not select the
// platform's clock. Relies on `currentRequestProcessorIsNtp` being set for this attempt.
std::string ServerDateTimeService::ProcessorName() const {
    if (currentRequestProcessorIsNtp)
        return configNode->ntpRequestProcessor;
    // With no time server configured at all, the platform's clock stands in for one.
    if (!defaultShouldTryUsingNtpServer && configNode->httpsRequestURL.empty())
        return std::string(PlatformClockProcessor);
    return configNode->httpsRequestProcessor;
}

void ServerDateTimeService::RequestDateTime() {
    // Fixed for the whole attempt and set before the name is chosen; the completion handlers read
    // it to know which kind of attempt ended.
    currentRequestProcessorIsNtp = shouldTryUsingNtpServer;
    const std::string name = ProcessorName();
    std::shared_ptr<ITimeRequest> request = Create<ITimeRequest>(name);
    if (!request) {
        Log::ErrorFormat("{0} Could not create request of type '{1}'.", LogPrefix, name);
        OnRequestFailed();
        return;
    }
    // Stored before `Send`, because `OnRequestCompleted` accepts only the request held here and a
    // completion might come during the call. It also keeps the request alive and lets go of the
    // previous one.
    attempt = request;
    request->reportParseError = [this, alive = Life()](const std::string& text) {
        if (alive.IsAlive())
            ParseError.Raise(text);
    };
    request->Completed.Add(this, &ServerDateTimeService::OnRequestCompleted);
    // A request that could not start never raises `Completed`, so its failure has to be passed on
    // here.
    if (!request->Send())
        OnRequestFailed();
}

// Ignores a late completion: one that arrives after the request ended, or from an attempt that has
// since been replaced.
void ServerDateTimeService::OnRequestCompleted(ITimeRequest* request) {
    if (!requestConfiguration || request != attempt.get())
        return;
    if (!request->Success()) {
        OnRequestFailed();
        return;
    }
    engine::DateTime date;
    // `EngineWebRequestTimeRequest` throws for an unreadable body; this turns the exception into
    // an ordinary failed attempt.
    try {
        date = request->ReceivedDate();
    } catch (const std::exception& error) {
        Log::ErrorFormat("{0} {1} caught {2} with a message: '{3}'.", LogPrefix,
                         engine::TypeOf<ServerDateTimeService>().name, "FormatException", error.what());
        OnRequestFailed();
        return;
    }
    received = date;
    // The callback is moved out and the request closed before it runs, so it sees the service as
    // no longer pending and may itself ask for a new time.
    const std::function<void()> success = std::move(requestConfiguration->successCallback);
    requestConfiguration.reset();
    wasReceived = true;
    // Its making is the moment of receipt.
    spanSource = Create<ISpanSource>(configNode->spanSource);
    // After a success over HTTPS the next request starts with NTP again, provided that it is
    // configured.
    if (currentRequestProcessorIsNtp)
        NtpSucceeded.Raise();
    else if (defaultShouldTryUsingNtpServer)
        shouldTryUsingNtpServer = true;
    if (success)
        success();
    ReceivedSuccessfully.Raise();
}

// Decides what follows a failed attempt. With NTP on and 2 retries: NTP fails and leaves 2, the
// first HTTPS failure leaves 1, the second leaves 0, and the third ends the request, so four
// attempts in all. A count of -1 matches none of the branches, stays as it is and always leads to
// another attempt.
void ServerDateTimeService::OnRequestFailed() {
    if (!requestConfiguration)
        return;
    if (currentRequestProcessorIsNtp) {
        // A failed NTP attempt costs no retry: the rest of the request goes over HTTPS.
        shouldTryUsingNtpServer = false;
        NtpFailed.Raise();
    } else if (requestConfiguration->retryAttemptsLeft > 0) {
        --requestConfiguration->retryAttemptsLeft;
    } else if (requestConfiguration->retryAttemptsLeft != -1) {
        // As on success, the request is closed before the callback and the event, so either may
        // start another.
        const std::function<void()> failure = std::move(requestConfiguration->failureCallback);
        requestConfiguration.reset();
        Log::InfoFormat("{0} Server Date Time request failed.", LogPrefix);
        if (defaultShouldTryUsingNtpServer)
            shouldTryUsingNtpServer = true;
        if (failure)
            failure();
        FailedToReceive.Raise();
        return;
    }
    if (!Core::EngineHost) {
        Log::ErrorFormat("{0} No engine host runs, so the request cannot be retried.", LogPrefix);
        requestConfiguration->retryAttemptsLeft = 0;
        return;
    }
    // The fallback from NTP to HTTPS waits for this interval too. The handle is kept so that
    // `OnDeinitialize` can stop the routine.
    currentResendRequest = Core::EngineHost->StartRoutine(ResendAfter(requestConfiguration->retryInterval));
}

engine::Routine ServerDateTimeService::ResendAfter(float seconds) {
    co_await engine::RealSeconds(seconds);
    // Cleared before the new attempt, which may fail at once and store the handle of the next
    // routine; clearing afterwards would lose that one.
    currentResendRequest = {};
    RequestDateTime();
}

// Acts on resuming only, and leaves a running request to finish. It refreshes even a time already
// received, using the manual retry settings.
void ServerDateTimeService::OnApplicationPause(bool paused) {
    if (!paused && !IsDateTimeRequestPending())
        RefreshDateTimeFromServer();
}

void ServerDateTimeService::Describe(engine::TypeBuilder<ServerDateTimeService>& type) {
    type.Base<CoreService>();
    // `OnInitialize` subscribes to `Core::EngineHost` and retries start routines on it, hence the
    // order after the host service.
    type.Attribute(InitializeAfterServices{{"Velmoran.IEngineHostService"}});
}

void Describe(engine::TypeBuilder<ITimeRequest>&) {}
void Describe(engine::TypeBuilder<ISpanSource>&) {}
void Describe(engine::TypeBuilder<NtpServerTimeRequest>& type) {
    type.Base<ITimeRequest>();
}
void Describe(engine::TypeBuilder<HttpClientTimeRequest>& type) {
    type.Base<ITimeRequest>();
    // Lets settings that hold this name, including those rewritten by `Validate`, still resolve in
    // `Create`.
    type.FormerName("Velmoran.HttpClientTimeRequest");
}
void Describe(engine::TypeBuilder<CoreWebRequestTimeRequest>& type) {
    type.Base<HttpClientTimeRequest>();
}
void Describe(engine::TypeBuilder<EngineWebRequestTimeRequest>& type) {
    type.Base<ITimeRequest>();
}
void Describe(engine::TypeBuilder<PlatformClockTimeRequest>& type) {
    type.Base<ITimeRequest>();
}
void Describe(engine::TypeBuilder<EngineTimeSpanSource>& type) {
    type.Base<ISpanSource>();
}
void Describe(engine::TypeBuilder<TickCount>& type) {
    type.Base<ISpanSource>();
}

// Processors and span sources are created by name from the settings, so a new one must be added
// here and given a `Describe`, or `Create` may not find it.
void RegisterServerTimeTypes() {
    engine::TypeRegistry::Add<ServerDateTimeConfigNode, ServerDateTimeConfig, ITimeRequest, NtpServerTimeRequest,
                              HttpClientTimeRequest, CoreWebRequestTimeRequest, EngineWebRequestTimeRequest,
                              PlatformClockTimeRequest, ISpanSource, EngineTimeSpanSource, TickCount,
                              ServerDateTimeService>();
}

} // namespace Velmoran::ServerTime
