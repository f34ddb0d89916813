#pragma once

#include "engine/core/task.h"
#include "engine/net/http.h"
#include "framework/core/exceptions.h"
#include "framework/serialization/json.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>

namespace Velmoran::CrossPromo::WaterfallSource::ApiConnector::Networking {

/// A path with named placeholders, "api/Whitelists/{productId}", and their values keyed by the whole placeholder.
class Route {
public:
    explicit Route(std::string pattern, std::map<std::string, std::string> parameters = {})
        : Pattern(std::move(pattern)), Parameters(std::move(parameters)) {}

    std::string Pattern;
    std::map<std::string, std::string> Parameters;

    /// The pattern with each placeholder replaced by its value. Throws `ArgumentError` (the missing key) for a
    /// placeholder without one.
    std::string Build() const;
    std::string ToString() const { return Build(); }

    /// A brace, word characters and a brace; one for every route.
    static const std::regex& RegexProcessor();
};

/// How a finished request came out, as the engine's request reports it.
enum class RequestResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

/// One GET to a base address joined with a route, sent once. Failures never throw: they are judged, logged and
/// leave `HasSucceeded` false.
class ApiGetRequest : public std::enable_shared_from_this<ApiGetRequest> {
public:
    static constexpr std::string_view LOGPrefix = "[ApiConnector]";

    ApiGetRequest(const std::string& url, const Route& route);
    virtual ~ApiGetRequest() = default;

    bool HasSucceeded = false;
    /// Waits for the answer on the calling thread, pumping the engine's requests, instead of awaiting it.
    bool BlockThread = false;

    /// Sends the request; a second call only warns. Make the request with `std::make_shared`.
    engine::Task<> SendAsync();
    /// Sends, and calls back with the finished request. Throws `ArgumentError` without a callback.
    void Send(std::function<void(const ApiGetRequest&)> requestCallback);
    /// Judges the finished request, logging why it failed.
    bool RequestSucceeded() const;

    const std::string& Url() const { return url; }
    bool IsDone() const { return done; }
    std::int64_t ResponseCode() const { return response.status; }
    bool IsSent() const { return sent; }
    float Progress() const { return done ? 1.f : 0.f; }
    std::string Error() const;
    /// None without a download buffer: the answer's body is kept only for a success status.
    std::optional<std::string> DownloadHandlerError() const;
    std::optional<std::string> DownloadedText() const;
    RequestResult Result() const;
    int Timeout() const { return timeout; }
    /// Whole seconds, 0 for none; throws `std::out_of_range` naming "value" when negative.
    void SetTimeout(int value);
    const engine::HttpHeaders& Headers() const { return headers; }

protected:
    void SetHeader(std::string name, std::string value);

private:
    void Start(std::function<void()> finished);
    void Finish(engine::HttpResponse answer);

    std::string url;
    engine::HttpHeaders headers;
    int timeout = 0;
    bool sent = false;
    bool done = false;
    engine::HttpResponse response;
    std::vector<std::function<void()>> waiting;
};

/// A GET whose answer is read as JSON into a T.
template <class T>
class JsonApiGetRequest : public ApiGetRequest {
public:
    JsonApiGetRequest(const std::string& url, const Route& route) : ApiGetRequest(url, route) {
        RequestHeaders["accept"] = "application/json";
    }
    JsonApiGetRequest(const std::string& url, const Route& route,
                      const std::map<std::string, std::string>& additionalRequestHeaders)
        : JsonApiGetRequest(url, route) {
        for (const auto& [name, value] : additionalRequestHeaders)
            RequestHeaders[name] = value;
        for (const auto& [name, value] : RequestHeaders)
            SetHeader(name, value);
    }

    std::map<std::string, std::string> RequestHeaders;

    /// The answer read into a T when the request succeeded; T's default otherwise or when it does not read.
    T Data() const {
        if (!HasSucceeded)
            return T{};
        const std::optional<std::string> text = DownloadedText();
        if (!text)
            return T{};
        try {
            const std::shared_ptr<T> value = Json::DeserializeFromString<T>(*text);
            return value ? *value : T{};
        } catch (const std::exception&) {
            return T{};
        }
    }
    /// Sends, as the base does, and yields `Data`.
    engine::Task<T> SendAsync() {
        const auto self = std::static_pointer_cast<JsonApiGetRequest>(shared_from_this());
        co_await ApiGetRequest::SendAsync();
        co_return self->Data();
    }
    /// Throws `ArgumentError` without a callback.
    void Send(std::function<void(T)> callback) {
        if (!callback)
            throw ArgumentError("Cannot be null:callback");
        const auto self = std::static_pointer_cast<JsonApiGetRequest>(shared_from_this());
        ApiGetRequest::Send([self, callback = std::move(callback)](const ApiGetRequest&) { callback(self->Data()); });
    }
};

} // namespace Velmoran::CrossPromo::WaterfallSource::ApiConnector::Networking
