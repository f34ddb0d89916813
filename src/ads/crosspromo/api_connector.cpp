/*
 * Turns a route into a URL, sends one GET through the engine's shared HTTP service and judges the
 * answer. A request moves from unsent to sent to done: Start sets the first flag, Finish stores
 * the response and sets the second, and the getters report nothing of the response's outcome
 * before that. Both public ways of sending end in RequestSucceeded, whose verdict goes into
 * HasSucceeded before the caller hears of the result. Requests have to be owned by a shared_ptr,
 * because the pending answer finds its request through a weak pointer.
 */
#include "ads/crosspromo/api_connector.h"

#include "ads/crosspromo/network_handler.h"
#include "engine/engine.h"
#include "framework/logging/log.h"

#include <fmt/format.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace Velmoran::CrossPromo::WaterfallSource::ApiConnector::Networking {

namespace {
constexpr std::string_view P = ApiGetRequest::LOGPrefix;
} // namespace

// The regex is static because sregex_iterator keeps a pointer to it while Build walks the pattern;
// a temporary would dangle.
const std::regex& Route::RegexProcessor() {
    static const std::regex placeholder(R"(\{\w+\})");
    return placeholder;
}

// Copies the text between matches and puts a value in place of each match. Keys include the
// braces: "api/Whitelists/{productId}" with "{productId}" mapped to "42" gives
// "api/Whitelists/42". Inserted values are not scanned again, and text the regex does not match,
// such as "{}", stays as it is.
std::string Route::Build() const {
    std::string built;
    auto last = Pattern.cbegin();
    for (std::sregex_iterator match(Pattern.begin(), Pattern.end(), RegexProcessor()), end; match != end; ++match) {
        built.append(last, (*match)[0].first);
        const std::string key = match->str();
        const auto value = Parameters.find(key);
        if (value == Parameters.end())
            throw ArgumentError(fmt::format("The given key '{0}' was not present in the dictionary.", key));
        built += value->second;
        last = (*match)[0].second;
    }
    // The tail after the last placeholder; with no placeholder at all this copies the whole
    // pattern.
    built.append(last, Pattern.cend());
    return built;
}

// The slash is added unconditionally, so a base that ends in one yields two. A missing route value
// throws here, before a request exists.
ApiGetRequest::ApiGetRequest(const std::string& base, const Route& route) : url(base + "/" + route.ToString()) {}

void ApiGetRequest::SetHeader(std::string name, std::string value) {
    // A name that is already present has its value replaced, so a later setting wins and no name
    // is listed twice. Names are compared with ==.
    for (auto& [existing, old] : headers)
        if (existing == name) {
            old = std::move(value);
            return;
        }
    headers.emplace_back(std::move(name), std::move(value));
}

void ApiGetRequest::SetTimeout(int value) {
    if (value < 0)
        throw std::out_of_range("value");
    timeout = value;
}

// The order of the checks matters: the status is looked at only once the transfer is known to have
// had no error. An answer with status 404 is a ProtocolError, while 399 and below count as
// Success.
RequestResult ApiGetRequest::Result() const {
    if (!done)
        return RequestResult::InProgress;
    if (response.error != engine::HttpResponse::Error::None)
        return response.error == engine::HttpResponse::Error::TooLarge ? RequestResult::DataProcessingError
                                                                       : RequestResult::ConnectionError;
    if (response.status >= 400)
        return RequestResult::ProtocolError;
    return RequestResult::Success;
}

std::string ApiGetRequest::Error() const {
    if (!done)
        return {};
    if (response.error != engine::HttpResponse::Error::None)
        return response.errorMessage;
    if (response.status >= 400)
        return fmt::format("HTTP/1.1 {0}", response.status);
    return {};
}

std::optional<std::string> ApiGetRequest::DownloadHandlerError() const {
    if (!done || response.error != engine::HttpResponse::Error::None)
        return std::nullopt;
    return std::string();
}

// Only a transfer error withholds the body. A finished 404 still returns whatever body came with
// it, so callers that need a good answer must check HasSucceeded first, as JsonApiGetRequest::Data
// does.
std::optional<std::string> ApiGetRequest::DownloadedText() const {
    if (!done || response.error != engine::HttpResponse::Error::None)
        return std::nullopt;
    return response.body;
}

bool ApiGetRequest::RequestSucceeded() const {
    switch (Result()) {
    case RequestResult::InProgress: Log::Error(fmt::format("{0} Request has not finished yet.", P)); return false;
    case RequestResult::Success: {
        const std::optional<std::string> bufferError = DownloadHandlerError();
        if (!bufferError) {
            Log::Error(fmt::format("{0} Download handler is null. This should never happen.", P));
            return false;
        }
        if (!bufferError->empty()) {
            Log::Error(fmt::format("{0} Download handler encountered an error. Error: {1}", P, *bufferError));
            return false;
        }
        return true;
    }
    case RequestResult::ConnectionError:
        Log::Error(fmt::format("{0} A connection error occured during a network call. Error: {1}", P, Error()));
        return false;
    case RequestResult::ProtocolError:
        Log::Error(fmt::format("{0} The request succeeded in communicating with the server, but received an error "
                               "defined by connection protocol. Error: {1}.",
                               P, Error()));
        return false;
    case RequestResult::DataProcessingError:
        Log::Error(fmt::format("{0} The request succeeded in communicating with the server, but encountered an error "
                               "while processing the data. Error: {1}.",
                               P, Error()));
        return false;
    }
    // Reached only for a value outside the enumerators; each case above returns.
    return false;
}

// The flag is set before sending, so a repeated call made while the answer is pending is caught.
// Headers and timeout are copied now, and later changes do not reach this transfer.
void ApiGetRequest::Start(std::function<void()> finished) {
    sent = true;
    engine::HttpRequest request = engine::HttpRequest::Get(url);
    request.headers = headers;
    request.timeout = static_cast<float>(timeout);
    request.extraAuthority = NetworkHandler::TrustedAuthority();
    // A weak pointer leaves lifetime to the callers: if the request is gone when the answer comes,
    // both the answer and the callback are dropped. SendAsync and Send therefore each hold a
    // shared pointer.
    const std::weak_ptr<ApiGetRequest> weak = weak_from_this();
    engine::Http::Shared().Send(std::move(request),
                                [weak, finished = std::move(finished)](engine::HttpResponse answer) {
                                    if (const auto self = weak.lock()) {
                                        // Finish runs first, because the callback reads the stored
                                        // response and the done flag.
                                        self->Finish(std::move(answer));
                                        if (finished)
                                            finished();
                                    }
                                });
}

void ApiGetRequest::Finish(engine::HttpResponse answer) {
    response = std::move(answer);
    done = true;
}

engine::Task<> ApiGetRequest::SendAsync() {
    if (sent) {
        Log::Warning(fmt::format("{0} Request has already been sent. To see if the request has been finished check "
                                 "{1} property.",
                                 P, "IsDone"));
        co_return;
    }
    // Keeps the request alive across the wait. Without it, a caller dropping the last pointer
    // would destroy the request and nothing would complete the task.
    const std::shared_ptr<ApiGetRequest> self = shared_from_this();
    engine::TaskSource<bool> finished;
    Start([finished]() mutable { finished.Succeed(true); });
    if (BlockThread) {
        // The answer comes with the start of a frame: keep the frames going on this thread until it is there.
        while (!self->done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine::Engine::Instance().RunFrame();
        }
    } else {
        co_await finished.GetTask();
    }
    self->HasSucceeded = self->RequestSucceeded();
    if (self->HasSucceeded)
        Log::Info(fmt::format("{0} Api get request succeeded with code {1}. Full Url: {2}.", P, self->ResponseCode(),
                              self->url));
}

void ApiGetRequest::Send(std::function<void(const ApiGetRequest&)> requestCallback) {
    if (!requestCallback)
        throw ArgumentError("Cannot be null:requestCallback");
    if (sent) {
        Log::Warning(fmt::format("{0} Request has already been sent. To see if the request has been finished check "
                                 "{1} property.",
                                 P, "IsDone"));
        // A repeated call sends nothing; the callback runs at once if the answer is already there.
        if (done)
            requestCallback(*this);
        return;
    }
    // The request keeps itself until it has answered, as a sent request does whoever holds it.
    Start([self = shared_from_this(), requestCallback = std::move(requestCallback)] {
        // Set before the callback, since JsonApiGetRequest::Data returns a default value while
        // HasSucceeded is false.
        self->HasSucceeded = self->RequestSucceeded();
        requestCallback(*self);
    });
}

} // namespace Velmoran::CrossPromo::WaterfallSource::ApiConnector::Networking
