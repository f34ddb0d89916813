#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/task.h"
#include "engine/net/http.h"
#include "framework/util/file_utility.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The framework's small web layer over the engine's HTTP client: file downloads with progress, idle time-outs and
/// numeric failure codes, and single HTTP calls with headers and a payload.
namespace Velmoran::Web {

/// How a file download ended; codes of 100 and up are the local side's.
enum class FileDownloaderStatusCode : std::int32_t {
    Success = 0,
    UnknownError = 1,
    Timeout = 2,
    FileSaveFailed = 100,
    NoSpaceOnDisk = 101,
    FileAlreadyExist = 102,
    BadWebRequest = 400,
    WebRequestCanceled = 401,
    ServerError = 500,
};

/// The text of a known code; empty for any other.
std::string_view GetMessage(int statusCode);
/// 0 for a success status, 500 for a server error, 400 for everything else.
FileDownloaderStatusCode AnalyzeHttpStatusCode(int httpStatusCode);

/// Fetches one file at a time into a path, and keeps what the last transfer answered.
class CoreWebClient {
public:
    static constexpr int DefaultTimeout = 60000; ///< ms

    /// ms without progress before a download is given up; also the time-out of connecting.
    int timeout = DefaultTimeout;

    /// `progress` is 0 to 100. Both callbacks come on the main thread; `done` once, unless the engine stops first.
    void DownloadFileAsync(const std::string& url, const std::string& path, std::function<void(int)> progress,
                           std::function<void(const engine::HttpResponse&)> done);
    /// The running transfer then completes as cancelled.
    void CancelAsync();
    bool IsBusy() const { return busy; }

    /// The HTTP status of the last response; 400 when none arrived.
    int StatusCode() const;
    const std::optional<engine::HttpResponse>& LastResponse() const { return lastResponse; }

private:
    std::optional<engine::HttpResponse> lastResponse;
    engine::Cancellation cancellation;
    bool busy = false;
    engine::Tracked life;
};

/// Saves a remote file to a local path. Exactly one of `Succeded` and `Failed` follows a start, then `Executed`;
/// `StatusCode` and `Error` say why it failed.
class FileDownloadRequest : public engine::Tracked {
public:
    /// The initial `DispatchEventsInMainThread` of each new request.
    static inline bool DispatchEventsToMainThreadByDefault = false;

    /// A `timeout` below 1 keeps the client's 60000 ms.
    FileDownloadRequest(std::string fileUrl, std::string destinationPath, int timeout = 0);
    FileDownloadRequest(std::string fileUrl, std::string_view destinationPath, TargetDirectory target, int timeout = 0);
    /// Into the URL's file name under that folder.
    FileDownloadRequest(std::string fileUrl, TargetDirectory target, int timeout = 0);
    FileDownloadRequest(const FileDownloadRequest&) = delete;
    FileDownloadRequest& operator=(const FileDownloadRequest&) = delete;

    /// Fails at once, without any traffic, when the file exists and may not be overwritten or its folder cannot be
    /// made; otherwise the result comes in a later frame. A request is started once.
    void StartDownload();
    /// Ends the download as cancelled (401).
    void CancelDownload();
    /// Ends the download as timed out (2), at once.
    void CancelDownloadOnTimeout();

    const std::string& FileUrl() const { return fileUrl; }
    const std::string& DestinationPath() const { return destinationPath; }
    CoreWebClient& Client() { return request; }

    float DownloadProgress() const { return downloadProgress; } ///< 0 to 1
    bool Completed() const { return completed; }
    const std::string& Error() const { return error; }
    /// A `FileDownloaderStatusCode`.
    int StatusCode() const { return statusCode; }

    bool OverwriteIfExists = false;
    bool DispatchEventsInMainThread = DispatchEventsToMainThreadByDefault;

    engine::Event<float> DownloadProgressChangedTo;
    engine::Event<> DownloadProgressChanged;
    engine::Event<> Succeded;
    engine::Event<> Failed;
    engine::Event<> Executed;

private:
    void OnProgress(int percentage);
    void OnCompleted(const engine::HttpResponse& response);
    void FailRequest(std::string errorMessage, int code);
    void Dispatch(engine::Event<>& event);

    std::string fileUrl;
    std::string destinationPath;
    CoreWebClient request;
    float downloadProgress = 0;
    bool completed = false;
    bool started = false;
    bool listening = false; ///< to the client's completion
    std::string error;
    int statusCode = 0;
};

/// What a call sends beside its address.
class IWebRequestPayload {
public:
    virtual ~IWebRequestPayload() = default;
    virtual std::string Payload() const = 0;
    virtual std::string ContentType() const = 0;
    virtual std::string DefaultMethod() const = 0;
    /// Whether the payload's text follows the address rather than going in the body.
    virtual bool AttachToUri() const = 0;
    virtual std::optional<std::string> BinaryData() const = 0;
};

/// A query string, sent with GET.
class UrlEncodedPayload : public IWebRequestPayload {
public:
    UrlEncodedPayload() = default;
    explicit UrlEncodedPayload(std::string query) : query(std::move(query)) {}

    /// "?name=value&..." in the pairs' order, each value percent-encoded outside the unreserved characters.
    static std::shared_ptr<UrlEncodedPayload>
    CreateFromDictionary(std::span<const std::pair<std::string, std::string>> parameters);

    std::string Payload() const override { return query; }
    std::string ContentType() const override { return "application/x-www-form-urlencoded"; }
    std::string DefaultMethod() const override { return "GET"; }
    bool AttachToUri() const override { return true; }
    std::optional<std::string> BinaryData() const override { return std::nullopt; }

private:
    std::string query;
};

struct WebResponse {
    std::string cachedText;
    std::string message;
    int code = 0;
    bool success = false;

    const std::string& Text() const { return cachedText; }
};

/// One HTTP call, which may be sent again. Each send ends with `Succeeded` or `Failed`, then `Executed`, then the
/// send's callback.
class WebRequest : public engine::Tracked {
public:
    static inline bool DispatchEventsToMainThreadByDefault = false;
    /// The headers that have a meaning of their own to the client; the others go out as they are.
    static const std::vector<std::string_view>& RestrictedHeaders();

    /// With an empty query string.
    explicit WebRequest(std::string url);
    /// A payload is required: null is refused through the exceptions switch, and an empty query taken instead.
    WebRequest(std::string url, std::shared_ptr<IWebRequestPayload> payload);
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    /// Sets or replaces a header of the next send; names match in any case.
    void SetRequestHeader(std::string_view name, std::string value);
    void Send(std::function<void()> callback = {});
    void Abort();
    /// Of the current response; nothing without one or without such a header.
    std::optional<std::string> GetResponseHeader(std::string_view name) const;
    /// Every header of the current response, in the order it came; none without one.
    engine::HttpHeaders ResponseHeaders() const;

    /// What a send asks of the HTTP client. A restricted header whose text does not fit its kind is left out with
    /// an error.
    engine::HttpRequest BuildRequest() const;

    /// `Url`, followed by the payload's text when it belongs to the address.
    std::string FullUrl() const;
    bool HasResponse() const { return Response.has_value(); }

    std::string Url;
    std::string ContentType;
    std::string Method;
    int Timeout = 10000; ///< ms
    /// bytes: a longer answer is refused as too large, without being read whole.
    std::size_t MaxResponseSize = engine::HttpRequest().maxBodySize;
    /// Whether a redirect is followed; a call that must reach one server alone follows none.
    bool FollowRedirects = true;
    std::string Authorization;
    bool DispatchEventsInMainThread = DispatchEventsToMainThreadByDefault;
    bool AutomaticDecompression = false;
    std::shared_ptr<IWebRequestPayload> Payload;
    std::optional<WebResponse> Response;
    bool Sent = false;

    engine::Event<> Succeeded;
    engine::Event<> Failed;
    engine::Event<> Executed;

private:
    void FinalizeRequest(WebResponse response);

    std::vector<std::pair<std::string, std::string>> customHeaders;
    std::function<void()> sendCallback;
    std::optional<engine::HttpResponse> internalResponse;
    std::optional<engine::Cancellation> internalRequest;
};

} // namespace Velmoran::Web
