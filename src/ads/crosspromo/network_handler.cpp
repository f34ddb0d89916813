/*
 * Sends the ad requests over HTTP: tracking GETs and JSON POSTs that retry with growing delays,
 * and a POST that is tried once. The public methods pass shared_from_this to free coroutines, so a
 * handler lives until its requests end and must be owned by a shared_ptr. A GET that finds no
 * connection is put into the handler's cache, and a later GET that gets an answer replays from it.
 * The offline flag and the trusted authority are shared by all handlers, while cancelling concerns
 * one handler.
 */
#include "ads/crosspromo/network_handler.h"

#include "engine/core/time.h"
#include "engine/net/http.h"
#include "framework/logging/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <regex>

namespace Velmoran::CrossPromo {

namespace {

// Holds the outcome of the latest GET or retrying POST that set it; the single POST leaves it
// alone.
bool offline = false;
std::string trustedAuthority;

using Error = engine::HttpResponse::Error;

/// The attempts of one request: a window in which failures are retried after a doubling delay, widened once the
/// server has failed, and a cool-off before a fresh window when the network stayed away.
struct RetryTiming {
    // Taken when the object is created, so a timing must be made right before its first attempt.
    // Widening the window later does not move this start.
    double windowStart = engine::Time::PreciseUnscaledNow();
    float window = NetworkHandler::RetryWindow;
    float delay = NetworkHandler::FirstRetryDelay;
    int attempts = 0;
    bool serverFailure = false;

    bool WindowClosed() const { return engine::Time::PreciseUnscaledNow() - windowStart >= window; }
    // Assigning a fresh object resets everything together: start, window, delay, attempt count and
    // failure mark.
    void Restart() { *this = RetryTiming(); }
    /// The delay to wait now; the next one is twice as long.
    float TakeDelay() { return std::exchange(delay, delay * 2); }
};

// Both count as the device being offline, so they are retried and do not condemn the address.
bool IsNoConnection(Error error) {
    return error == Error::Connect || error == Error::Resolve;
}

/// No retry can mend these: the address itself, its scheme, a certificate that does not verify, a redirect loop.
bool IsPermanent(Error error) {
    // Works by exclusion, so an error value that is not named here counts as permanent.
    return error != Error::None && !IsNoConnection(error) && error != Error::Timeout && error != Error::Cancelled;
}

// Called for each attempt, so a changed authority takes effect on the next retry.
engine::HttpRequest WithTrust(engine::HttpRequest request) {
    request.extraAuthority = trustedAuthority;
    return request;
}

/// A payload as it may stand in the log: the device's identifiers are left out.
std::string Loggable(const std::string& json) {
    // Static, so the pattern is compiled once. The name is kept and the value replaced: "idfa" :
    // "abc" becomes "idfa":"(hidden)".
    static const std::regex identifiers(R"re("(idfa|idfv|gaid)"\s*:\s*"[^"]*")re");
    return std::regex_replace(json, identifiers, "\"$1\":\"(hidden)\"");
}

/// An answer's body for the log, cut short: a captive portal's page can be long.
std::string Excerpt(const std::string& body) {
    constexpr std::size_t Limit = 200;
    std::string cut = body;
    if (cut.size() > Limit) {
        // Counts bytes: a body of 250 keeps its first 200 and gets the note, while one of exactly
        // 200 is left whole.
        cut.resize(Limit);
        cut += " (cut short)";
    }
    return cut;
}

/// Says why a secure connection was refused: the certificate's own fault first, such as its age or its name, and for
/// one that no trusted authority signed, which authorities were asked.
std::string RefusedServer(std::string_view logPrefix, std::string_view address, const engine::HttpResponse& response) {
    using Certificate = engine::HttpResponse::Certificate;
    // Whatever is not an untrusted signer is explained by the response's own message.
    if (response.certificate != Certificate::Untrusted)
        return fmt::format("{0} The server at {1} was refused: {2}. No ad is asked of it.", logPrefix, address,
                           response.errorMessage);
    return fmt::format("{0} The server at {1} was refused: its certificate is not signed by an authority that this "
                       "game trusts (the system's{2}). No ad is asked of it.",
                       logPrefix, address,
                       trustedAuthority.empty() ? std::string() : fmt::format(" and {}", trustedAuthority));
}

// The stop pointer refers to a member of the handler, and self keeps that member valid across the
// waits. The result tells whether the request is settled as delivered; false also covers a
// cancelled or refused one.
engine::Task<bool> GetLoop(std::shared_ptr<NetworkHandler> self, std::string url, std::string logPrefix,
                           const bool* stop) {
    RetryTiming timing;
    if (*stop)
        co_return false;
    while (true) {
        if (timing.WindowClosed()) {
            // The two kinds of failure end differently: a server that kept failing is given up,
            // while a missing network leads to a cool-off and a fresh window, repeated until an
            // answer comes or the handler is stopped.
            if (timing.serverFailure) {
                Log::Error(fmt::format(
                    "{0} Could not retrieve data from the server after {1} attempts. No further attempts will be made.",
                    logPrefix, timing.attempts));
                co_return false;
            }
            Log::Info(fmt::format(
                "{0} Could not retrieve data from the server after {1} attempts. Waiting {2} seconds to try again.",
                logPrefix, timing.attempts, NetworkHandler::CoolOff));
            co_await engine::Delay(NetworkHandler::CoolOff);
            timing.Restart();
            if (*stop)
                co_return false;
        }
        // Applied before the attempt, so the wider window already holds at the next test of
        // WindowClosed.
        if (timing.serverFailure)
            timing.window = NetworkHandler::ServerFailureWindow;
        ++timing.attempts;
        engine::HttpRequest request = WithTrust(engine::HttpRequest::Get(url));
        const engine::HttpResponse response = co_await engine::Http::Shared().Send(std::move(request));
        if (IsNoConnection(response.error) || response.error == Error::Timeout) {
            NetworkHandler::SetOffline(true);
            // Cached while this loop goes on retrying, so another GET of this handler that gets
            // through can replay it. Repeated attempts add it only once.
            self->Cache().AddRequest(url);
            if (response.error == Error::Timeout)
                Log::Warning(fmt::format("{0} The request has timed out.", logPrefix));
            else
                Log::Info("No connection to the server.");
            const float wait = timing.TakeDelay();
            co_await engine::Delay(wait);
            // Looked at after each wait, since cancelling only sets a flag and wakes nobody.
            if (*stop)
                co_return false;
            continue;
        }
        // Must come before the permanent test, which also covers Tls but would log only a general
        // message.
        if (response.error == Error::Tls) {
            Log::Error(RefusedServer(logPrefix, url, response));
            // Taken out of the cache so that it is not replayed to an address that cannot work.
            self->Cache().Remove(url);
            co_return false;
        }
        if (IsPermanent(response.error)) {
            Log::Warning(fmt::format("{0} The tracking address cannot be used: {1}", logPrefix, response.errorMessage));
            self->Cache().Remove(url);
            co_return false;
        }
        if (response.error == Error::Cancelled)
            co_return false;
        // Any HTTP answer, even an error status, proves that the network is back.
        NetworkHandler::SetOffline(false);
        // Removed before the replay starts, or the consumer could pick this very address and send
        // it a second time.
        self->Cache().Remove(url);
        // Starts one cached request without waiting for it. Its own answer comes through here
        // again and starts the next: with a and b cached, b is sent, and b's answer sends a.
        self->CachedRequestsConsumerRoutine();
        if (response.status <= 399)
            co_return true;
        // The server has rejected the request itself, so sending it again would not help.
        if (response.status < 500)
            co_return false;
        if (response.status == 500)
            co_return true;
        // A failing server is given time to recover, as the POST does, instead of a request every frame.
        timing.serverFailure = true;
        const float wait = timing.TakeDelay();
        co_await engine::Delay(wait);
        if (*stop)
            co_return false;
    }
}

// Yields the body of a successful answer, or nullopt for everything else. The unnamed first
// parameter holds the handler, and with it the flag behind stop, until the coroutine ends. The
// strings are taken by value because they must outlast the caller.
engine::Task<std::optional<std::string>> PostLoop(std::shared_ptr<NetworkHandler> /*keptAlive*/, std::string address,
                                                  std::string payloadJson, std::string logPrefix, bool returnEarly,
                                                  const bool* stop) {
    Log::Info(fmt::format("{0} Sent at {1}, payload -> {2}.", logPrefix, address, Loggable(payloadJson)));
    RetryTiming timing;
    while (true) {
        // Each continue below returns to this test, so a cancel during a delay or a cool-off takes
        // effect before anything more is sent.
        if (*stop) {
            Log::Info(fmt::format("{0} The request has been cancelled.", logPrefix));
            co_return std::nullopt;
        }
        if (timing.WindowClosed()) {
            if (timing.serverFailure) {
                Log::Error(fmt::format(
                    "{0} Could not retrieve data from the server after {1} attempts. No further attempts will be made.",
                    logPrefix, timing.attempts));
                co_return std::nullopt;
            }
            Log::Info(fmt::format(
                "{0} Could not retrieve data from the server after {1} attempts. Waiting {2} seconds to try again.",
                logPrefix, timing.attempts, NetworkHandler::CoolOff));
            co_await engine::Delay(NetworkHandler::CoolOff);
            timing.Restart();
            continue;
        }
        if (timing.serverFailure)
            timing.window = NetworkHandler::ServerFailureWindow;
        // The count is raised after this line, so the second send is logged as retry attempt 1.
        if (timing.attempts > 0)
            Log::Info(fmt::format("{0} Querying {1} on retry attempt {2}.", logPrefix, address, timing.attempts));
        ++timing.attempts;
        engine::HttpRequest request = WithTrust(engine::HttpRequest::PostJson(address, payloadJson));
        const engine::HttpResponse response = co_await engine::Http::Shared().Send(std::move(request));
        if (IsNoConnection(response.error) || response.error == Error::Timeout) {
            NetworkHandler::SetOffline(true);
            if (response.error == Error::Timeout)
                Log::Info(fmt::format("{0} The request has timed out.", logPrefix));
            else
                Log::Info(fmt::format("{0} No connection to the server.", logPrefix));
            // Applies to a missing connection or a timeout only; server failures are retried even
            // for a caller that wants to return early.
            if (returnEarly)
                co_return std::nullopt;
            const float wait = timing.TakeDelay();
            co_await engine::Delay(wait);
            continue;
        }
        if (response.error == Error::Tls) {
            // Nothing is sent to a server that cannot prove who it is; the kept answer stays as it was.
            NetworkHandler::SetOffline(true);
            Log::Error(RefusedServer(logPrefix, address, response));
            co_return std::nullopt;
        }
        // What is left here, a cancelled request included, ends the loop without a retry.
        if (response.error != Error::None) {
            NetworkHandler::SetOffline(true);
            Log::Warning(fmt::format("{0} Unknown error: {1}.", logPrefix, response.errorMessage));
            co_return std::nullopt;
        }
        NetworkHandler::SetOffline(false);
        const int status = response.status;
        if (status >= 400 && status <= 499) {
            Log::Error(fmt::format("{0} Request failed with status code {1}. No retry attempts will be made. Request "
                                   "sent:{2}. Response received:{3}",
                                   logPrefix, status, Loggable(payloadJson), Excerpt(response.body)));
            co_return std::nullopt;
        }
        if (status >= 500) {
            // Taken before the message is built so that the log can name the delay.
            const float wait = timing.TakeDelay();
            Log::Error(fmt::format("{0} Request failed with status code {1}. This failure is eligible for retry "
                                   "attempts. Request sent:{2}. Response received:{3}. Waiting {4} seconds to retry.",
                                   logPrefix, status, Loggable(payloadJson), Excerpt(response.body), wait));
            // The mark stays for the rest of this request. Later attempts use the wider window,
            // and when that closes the request is given up instead of cooling off, even if the
            // last failures were network ones.
            timing.serverFailure = true;
            co_await engine::Delay(wait);
            continue;
        }
        if (status >= 200 && status <= 299) {
            // To the caller this looks the same as a failure: there is no text to use.
            if (status == 204) {
                Log::Info(
                    fmt::format("{0} Queue request was successful, but no content has been received.", logPrefix));
                co_return std::nullopt;
            }
            Log::Info(fmt::format("{0} JSON RESPONSE {1}", logPrefix, Excerpt(response.body)));
            co_return response.body;
        }
        // Reached by statuses below 200 and from 300 to 399. They are retried without the
        // server-failure mark, so a closed window leads to a cool-off and not to giving up.
        const float wait = timing.TakeDelay();
        Log::Warning(fmt::format(
            "{0} Could not fetch data from server on attempt {1}. Http return code: {2}. Waiting {3} seconds to retry.",
            logPrefix, timing.attempts, status, wait));
        co_await engine::Delay(wait);
    }
}

// Makes one attempt and reports only through the log and the result. It takes no stop flag, so
// CancelRequests does not affect it, and it does not change the offline flag.
engine::Task<std::optional<std::string>> PostOnce(std::shared_ptr<NetworkHandler> /*keptAlive*/, std::string address,
                                                  std::string payloadJson, std::string logPrefix) {
    engine::HttpRequest request = WithTrust(engine::HttpRequest::PostJson(address, payloadJson));
    const engine::HttpResponse response = co_await engine::Http::Shared().Send(std::move(request));
    if (IsNoConnection(response.error)) {
        Log::Info(fmt::format("{0} No connection to the server.", logPrefix));
        co_return std::nullopt;
    }
    if (response.error == Error::Timeout) {
        Log::Warning(fmt::format("{0} The request has timed out.", logPrefix));
        co_return std::nullopt;
    }
    if (response.Succeeded())
        co_return response.body;
    const std::string body = Excerpt(response.body);
    if (response.status >= 500)
        Log::Warning(fmt::format("{0} Request failed due to server error {1} Status code {2}", logPrefix, body,
                                 response.status));
    else if (response.status >= 400)
        Log::Error(fmt::format("{0} Request failed due to request error {1} Status code {2}", logPrefix, body,
                               response.status));
    else
        Log::Error(fmt::format("{0} Request failed due to unknown error {1} Status code {2}", logPrefix,
                               response.error == Error::None ? body : response.errorMessage, response.status));
    co_return std::nullopt;
}

// Goes through the normal GET path, so an address that fails to connect again returns to the
// cache. The self parameter keeps the handler alive meanwhile.
engine::Task<> Replay(std::shared_ptr<NetworkHandler> self, std::string url) {
    co_await self->SendGetAsync(url, "[Cached]");
    co_await engine::Delay(0.5f);
}

} // namespace

void CachedRequests::AddRequest(const std::string& url) {
    // A full cache drops the new address and keeps the old ones; one that is already waiting is
    // not added twice.
    if (requests.size() >= Size || std::find(requests.begin(), requests.end(), url) != requests.end())
        return;
    requests.push_back(url);
}

// Takes the newest address first. It leaves the cache here, before it is sent.
std::optional<std::string> CachedRequests::ConsumeRequest() {
    if (requests.empty())
        return std::nullopt;
    std::string url = std::move(requests.back());
    requests.pop_back();
    return url;
}

// Does nothing when the address is not cached, so callers need not check.
void CachedRequests::Remove(const std::string& url) {
    std::erase(requests, url);
}

bool NetworkHandler::Offline() {
    return offline;
}

void NetworkHandler::SetOffline(bool value) {
    offline = value;
}

// Requests built from now on use the new value; one already sent is not affected.
void NetworkHandler::SetTrustedAuthority(std::string pemFile) {
    trustedAuthority = std::move(pemFile);
}

const std::string& NetworkHandler::TrustedAuthority() {
    return trustedAuthority;
}

std::string NetworkHandler::RouteAddress(const std::string& serverUrl, const std::string& apiRoute) {
    const std::size_t scheme = serverUrl.find("://");
    // Skipping past "://" keeps its slashes from being taken for the start of the path. Without a
    // scheme the host begins at 0.
    const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t pathStart = serverUrl.find_first_of("/?#", hostStart);
    std::string base = pathStart == std::string::npos ? serverUrl : serverUrl.substr(0, pathStart);
    if (apiRoute.empty() || apiRoute.front() != '/')
        base += '/';
    return base + apiRoute;
}

engine::Task<bool> NetworkHandler::SendGetAsync(std::string url, std::string logPrefix) {
    return GetLoop(shared_from_this(), std::move(url), std::move(logPrefix), &stopDownload);
}

engine::Task<std::optional<std::string>> NetworkHandler::SendJsonPostAsync(std::string serverUrl, std::string apiRoute,
                                                                           std::string payloadJson,
                                                                           std::string logPrefix, bool returnEarly) {
    return PostLoop(shared_from_this(), RouteAddress(serverUrl, apiRoute), std::move(payloadJson), std::move(logPrefix),
                    returnEarly, &stopDownload);
}

engine::Task<std::optional<std::string>> NetworkHandler::SendJsonPostAsyncNoRetries(std::string serverUrl,
                                                                                    std::string apiRoute,
                                                                                    std::string payloadJson,
                                                                                    std::string logPrefix) {
    return PostOnce(shared_from_this(), RouteAddress(serverUrl, apiRoute), std::move(payloadJson),
                    std::move(logPrefix));
}

void NetworkHandler::CancelRequests() {
    // Read between attempts: a request already on its way runs to its answer, and a GET or
    // retrying POST begun while the flag is set ends before sending.
    stopDownload = true;
}

engine::Task<> NetworkHandler::CachedRequestsConsumerRoutine() {
    std::optional<std::string> url = cachedRequests.ConsumeRequest();
    if (!url) {
        // This method is no coroutine, so with nothing cached it must build a finished task for
        // callers that await it.
        engine::TaskSource<> done;
        done.Succeed();
        return done.GetTask();
    }
    return Replay(shared_from_this(), std::move(*url));
}

} // namespace Velmoran::CrossPromo
