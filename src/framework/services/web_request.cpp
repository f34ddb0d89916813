/*
 * Runs file downloads and single HTTP calls over the engine's shared HTTP client and turns their
 * results into status codes, texts and events. A download checks its local path first, then hands
 * the transfer to its own client object, whose callbacks bring progress and the final response
 * back to it. A single call gathers its public fields, custom headers and payload into an engine
 * request at the moment of sending, then stores the answer before raising events. Callbacks that
 * may run after their owner is gone carry a life token and test it before touching members.
 */
#include "framework/services/web_request.h"

#include "engine/math/number_text.h"
#include "framework/core/exceptions.h"
#include "framework/logging/log.h"
#include "framework/util/thread_utility.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace Velmoran::Web {

namespace {

constexpr int IdleStep = 500; ///< ms between two looks at a download's progress

// The sizes are compared first because this form of `std::equal` takes no end for `b` and would
// read past it if `a` were longer.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // `std::tolower` is defined for unsigned char values and EOF, so a negative `char`
               // has to be cast first.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Comparing with `std::errc` relies on the code's category mapping to the generic one; the message
// text is a second chance for a code that has no such mapping.
bool IsDiskFull(const std::error_code& code) {
    return code == std::errc::no_space_on_device || code.message().find("No space left on device") != std::string::npos;
}

bool IsAccessDenied(const std::error_code& code) {
    return code == std::errc::permission_denied || code == std::errc::operation_not_permitted ||
           code == std::errc::read_only_file_system;
}

// The query and fragment are cut before the last slash is sought, since they may hold slashes too:
// "files/pack.zip?from=a/b" gives "pack.zip", not "b". A URL without a slash is taken whole, and
// one that ends in a slash gives an empty name.
std::string FileNameOf(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    const std::size_t slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

/// The reason of a transfer that failed, as the client words it.
std::string DescribeFailure(const engine::HttpResponse& response) {
    // Callers come here after a failure, so no transport error means that the server did answer,
    // with a status that does not count as success.
    if (response.error == engine::HttpResponse::Error::None)
        return fmt::format("The remote server returned an error: ({}).", response.status);
    return response.errorMessage.empty() ? "The request failed." : response.errorMessage;
}

} // namespace

// The switch has no default, so a number outside the enum falls through to the empty view. The
// views point at string literals and stay valid for the whole run.
std::string_view GetMessage(int statusCode) {
    switch (static_cast<FileDownloaderStatusCode>(statusCode)) {
    case FileDownloaderStatusCode::Success: return "File has been successfully downloaded.";
    case FileDownloaderStatusCode::UnknownError: return "Unknown file downloading error.";
    case FileDownloaderStatusCode::Timeout: return "Request timed out.";
    case FileDownloaderStatusCode::FileSaveFailed: return "Unknown error while saving file on disk.";
    case FileDownloaderStatusCode::NoSpaceOnDisk: return "Not enough space on disk to save file.";
    case FileDownloaderStatusCode::FileAlreadyExist:
        return "Destination target file exists. Set OverwriteIfExists to true, if you want to enable file overwrites";
    case FileDownloaderStatusCode::BadWebRequest: return "Invalid web request.";
    case FileDownloaderStatusCode::WebRequestCanceled: return "Web request has been cancelled.";
    case FileDownloaderStatusCode::ServerError: return "Unknown server error.";
    }
    return {};
}

// Redirects, client errors and anything outside the known ranges share one code: 404 and 302 both
// give 400, while 503 gives 500. The exact status can still be read from the client's last
// response.
FileDownloaderStatusCode AnalyzeHttpStatusCode(int httpStatusCode) {
    if (httpStatusCode >= 200 && httpStatusCode < 300)
        return FileDownloaderStatusCode::Success;
    if (httpStatusCode >= 500 && httpStatusCode < 600)
        return FileDownloaderStatusCode::ServerError;
    return FileDownloaderStatusCode::BadWebRequest;
}

// Sets up the engine request, then leaves the rest to two handlers: one turns byte counts into
// percent, the other records the response before passing it on.
void CoreWebClient::DownloadFileAsync(const std::string& url, const std::string& path,
                                      std::function<void(int)> progress,
                                      std::function<void(const engine::HttpResponse&)> done) {
    engine::HttpRequest http = engine::HttpRequest::Download(url, path);
    // Only a transfer that stalls is given up: one that keeps moving may take as long as it needs. The idle limit
    // counts whole steps past the time-out, as a watcher looking every half second would.
    http.timeout = 0;
    // The integer division drops the part step and the added one rounds past it: 60000 ms gives
    // 121 steps, or 60.5 s, and 1200 ms gives 3 steps, or 1.5 s.
    http.idleTimeout = static_cast<float>((timeout / IdleStep + 1) * IdleStep) / 1000.f;
    // Connecting gets at least one second, so a time-out of 200 ms still allows 1 s here.
    http.connectTimeout = std::max(1.f, static_cast<float>(timeout) / 1000.f);
    http.onProgress = [progress = std::move(progress)](const engine::HttpProgress& moved) {
        // Without a known total there is no percentage, and the test also keeps the division from
        // dividing by zero. 50 of 200 bytes reports 25.
        if (progress && moved.downloadTotal > 0)
            progress(static_cast<int>(moved.downloaded * 100 / moved.downloadTotal));
    };
    // A new token for this transfer, so that a cancel of an earlier one does not carry over.
    // `CancelAsync` acts on the token stored last.
    cancellation = engine::Cancellation();
    http.cancellation = cancellation;
    busy = true;
    engine::Http::Shared().Send(std::move(http),
                                [this, alive = life.Life(), done = std::move(done)](engine::HttpResponse response) {
                                    // The response can arrive after this client was destroyed; no
                                    // member may be used before this test.
                                    if (!alive.IsAlive())
                                        return;
                                    // The members are updated before `done` runs, because
                                    // `FileDownloadRequest::OnCompleted` asks `StatusCode()` from
                                    // inside it. `done` gets a reference to the stored response,
                                    // whose content holds until the next completion overwrites it.
                                    busy = false;
                                    lastResponse = std::move(response);
                                    if (done)
                                        done(*lastResponse);
                                });
}

void CoreWebClient::CancelAsync() {
    cancellation.Cancel();
}

// A stored response with status 0 counts as no answer too. The 400 then passes through
// `AnalyzeHttpStatusCode` as `BadWebRequest`.
int CoreWebClient::StatusCode() const {
    return lastResponse && lastResponse->status ? lastResponse->status : 400;
}

FileDownloadRequest::FileDownloadRequest(std::string fileUrl, std::string destinationPath, int timeout)
    : fileUrl(std::move(fileUrl)), destinationPath(std::move(destinationPath)) {
    if (timeout >= 1)
        request.timeout = timeout;
}

FileDownloadRequest::FileDownloadRequest(std::string fileUrl, std::string_view destinationPath, TargetDirectory target,
                                         int timeout)
    : FileDownloadRequest(std::move(fileUrl), FileUtility::GetGlobalPathToFile(destinationPath, target), timeout) {}

// `fileUrl` is copied rather than moved, since the second argument reads it as well and the order
// in which arguments are evaluated is not fixed.
FileDownloadRequest::FileDownloadRequest(std::string fileUrl, TargetDirectory target, int timeout)
    : FileDownloadRequest(fileUrl, FileUtility::GetGlobalPathToFile(FileNameOf(fileUrl), target), timeout) {}

// Settles the local conditions first and returns through `FailRequest` when one fails, so the
// transfer starts with its folder in place. `started` is not reset, so a second call just logs,
// even after a failure.
void FileDownloadRequest::StartDownload() {
    if (started) {
        Log::Warning("A file download request is started once.");
        return;
    }
    started = true;
    namespace fs = std::filesystem;
    // The overloads that take an error code report failures here instead of throwing.
    std::error_code code;
    if (!OverwriteIfExists && fs::exists(destinationPath, code)) {
        FailRequest(fmt::format("Destination target file ({}) exists. Set OverwriteIfExists to true, if you want to "
                                "enable file overwrites.",
                                destinationPath),
                    static_cast<int>(FileDownloaderStatusCode::FileAlreadyExist));
        return;
    }
    const fs::path parent = fs::path(destinationPath).parent_path();
    // A bare file name has no parent and so nothing to create. Folders that exist already are no
    // error. When there is a parent, this call resets `code`, so its own result is what the next
    // test sees.
    if (!parent.empty())
        fs::create_directories(parent, code);
    if (code) {
        // A full disk has a code of its own, 101. The other two branches both end as
        // `UnknownError` and differ in their text and in what is logged.
        if (IsDiskFull(code)) {
            Log::ErrorFormat("Can't start download, because disk is full. HResult: {0}, Message: {1} ", code.value(),
                             code.message());
            FailRequest("There is no space on the disk.", static_cast<int>(FileDownloaderStatusCode::NoSpaceOnDisk));
        } else if (IsAccessDenied(code)) {
            Log::ErrorFormat("Can't start download, because cannot create directory: Permission denied. Message: {0} ",
                             code.message());
            FailRequest("Can't start download, because cannot create directory: Permission denied.",
                        static_cast<int>(FileDownloaderStatusCode::UnknownError));
        } else {
            FailRequest("IOException: " + code.message(), static_cast<int>(FileDownloaderStatusCode::UnknownError));
        }
        return;
    }
    // Set before the transfer starts, because both callbacks ignore what reaches them while it is
    // false.
    listening = true;
    request.DownloadFileAsync(
        fileUrl, destinationPath,
        [this, alive = Life()](int percentage) {
            if (alive.IsAlive() && listening)
                OnProgress(percentage);
        },
        [this, alive = Life()](const engine::HttpResponse& response) {
            if (alive.IsAlive() && listening)
                OnCompleted(response);
        });
}

// Reports nothing itself: the outcome comes later, when the cancelled transfer completes through
// `OnCompleted`. It acts on a running transfer, as a later start takes a new token.
void FileDownloadRequest::CancelDownload() {
    request.CancelAsync();
}

void FileDownloadRequest::CancelDownloadOnTimeout() {
    if (completed)
        return;
    // Listening ends before the cancel, so that the completion the cancel causes is dropped.
    // Otherwise it would report a second outcome, 401 after 2.
    listening = false;
    request.CancelAsync();
    FailRequest(std::string(GetMessage(2)), static_cast<int>(FileDownloaderStatusCode::Timeout));
}

// Takes whole percent and stores a fraction, 37 becoming 0.37. The field is written before any
// event because `DownloadProgressChanged` carries no value and its handlers have to read
// `DownloadProgress()`.
void FileDownloadRequest::OnProgress(int percentage) {
    downloadProgress = static_cast<float>(percentage) / 100.f;
    Dispatch(DownloadProgressChanged);
    if (!DownloadProgressChangedTo.HasHandlers())
        return;
    // A copy, so that a delivery queued for the main thread reports the value of this step even if
    // the field has moved on by then.
    const float progress = downloadProgress;
    auto raise = [this, alive = Life(), progress] {
        if (alive.IsAlive())
            DownloadProgressChangedTo.Raise(progress);
    };
    if (DispatchEventsInMainThread)
        ThreadUtility::ExecuteOnMainThread(raise);
    else
        raise();
}

// Turns the client's response into one outcome. Transport errors with a meaning of their own are
// picked out first, and the HTTP status decides the remainder.
void FileDownloadRequest::OnCompleted(const engine::HttpResponse& response) {
    using Error = engine::HttpResponse::Error;
    listening = false;
    if (response.Succeeded()) {
        // The state is final before the events go out, so a handler reads the finished values, and
        // `CancelDownloadOnTimeout` called from one does nothing.
        completed = true;
        statusCode = 0;
        Dispatch(Succeded);
        Dispatch(Executed);
        return;
    }
    switch (response.error) {
    case Error::Cancelled:
        FailRequest("Request has been cancelled.", static_cast<int>(FileDownloaderStatusCode::WebRequestCanceled));
        return;
    case Error::Timeout:
        // The transfer stalled for longer than the time-out.
        FailRequest(std::string(GetMessage(2)), static_cast<int>(FileDownloaderStatusCode::Timeout));
        return;
    case Error::File:
        // `systemError` is compared as an errno value, which tells a full disk (101) from any
        // other trouble with the local file (100).
        if (response.systemError == ENOSPC) {
            Log::Error("Can't start download, because disk is full");
            FailRequest("There is no space on the disk to download the file",
                        static_cast<int>(FileDownloaderStatusCode::NoSpaceOnDisk));
        } else {
            FailRequest(fmt::format("Unhandled IO exception during file download.\n{} ", response.errorMessage),
                        static_cast<int>(FileDownloaderStatusCode::FileSaveFailed));
        }
        return;
    // Covers a bad status as well as the other transport errors. A 404 ends with code 400 and the
    // text "The remote server returned an error: (404)."; a failure without any status becomes 400
    // too.
    default: FailRequest(DescribeFailure(response), static_cast<int>(AnalyzeHttpStatusCode(request.StatusCode())));
    }
}

void FileDownloadRequest::FailRequest(std::string errorMessage, int code) {
    error = std::move(errorMessage);
    // 0 means success, so a failure may not carry it. It can turn up when a transfer breaks after
    // a 200 status, which `AnalyzeHttpStatusCode` maps to 0; the request then ends as 1,
    // `UnknownError`.
    statusCode = code == 0 ? 1 : code;
    completed = true;
    Dispatch(Failed);
    Dispatch(Executed);
}

// `event` has to be a member of this request: the queued call keeps a reference to it, and the
// life test guards both. Handlers are looked for now, so when there are none nothing is queued for
// one added later.
void FileDownloadRequest::Dispatch(engine::Event<>& event) {
    if (!event.HasHandlers())
        return;
    if (DispatchEventsInMainThread)
        ThreadUtility::ExecuteOnMainThread([&event, alive = Life()] {
            if (alive.IsAlive())
                event.Raise();
        });
    else
        event.Raise();
}

// The pairs ("q", "a b") and ("n", "7") give "?q=a%20b&n=7". Names go in as given, so they must
// already fit a URL. No pairs give an empty query, which leaves the address unchanged.
std::shared_ptr<UrlEncodedPayload>
UrlEncodedPayload::CreateFromDictionary(std::span<const std::pair<std::string, std::string>> parameters) {
    std::string query;
    for (const auto& [name, value] : parameters) {
        query += query.empty() ? '?' : '&';
        query += name;
        query += '=';
        for (const char c : value) {
            // Encoding goes byte by byte, so a UTF-8 character of two bytes becomes two triplets:
            // "é" gives "%C3%A9". The unsigned value keeps each triplet to two digits.
            const auto byte = static_cast<unsigned char>(c);
            if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~')
                query += c;
            else
                query += fmt::format("%{:02X}", byte);
        }
    }
    return std::make_shared<UrlEncodedPayload>(std::move(query));
}

// The spelling in this list is the one sent: `BuildRequest` replaces the caller's spelling with
// it.
const std::vector<std::string_view>& WebRequest::RestrictedHeaders() {
    static const std::vector<std::string_view> names{
        "Accept", "Connection", "Content-Length",    "Content-Type", "Date",
        "Expect", "Host",       "If-Modified-Since", "Keep-Alive",   "Proxy-Connection",
        "Range",  "Referer",    "Transfer-Encoding", "User-Agent"};
    return names;
}

WebRequest::WebRequest(std::string url) : WebRequest(std::move(url), std::make_shared<UrlEncodedPayload>()) {}

WebRequest::WebRequest(std::string url, std::shared_ptr<IWebRequestPayload> payload) : Url(std::move(url)) {
    if (!payload) {
        // With the exceptions switch off this call returns, and the empty query then keeps the
        // uses of `Payload` below from meeting null.
        Exceptions::Throw(ArgumentError("A web request needs a payload."));
        payload = std::make_shared<UrlEncodedPayload>();
    }
    Payload = std::move(payload);
    // Taken from the payload once. Assigning another `Payload` later leaves both fields as they
    // are, so they have to be set along with it.
    ContentType = Payload->ContentType();
    Method = Payload->DefaultMethod();
}

// Keeps one entry per name in any case; a replaced header keeps its first spelling and its place.
// Values are not checked here but in `BuildRequest`.
void WebRequest::SetRequestHeader(std::string_view name, std::string value) {
    for (auto& [existing, text] : customHeaders)
        if (SameName(existing, name)) {
            text = std::move(value);
            return;
        }
    customHeaders.emplace_back(std::string(name), std::move(value));
}

// Plain joining: the payload's text has to bring its own "?", as "items" and "?id=7" give
// "items?id=7".
std::string WebRequest::FullUrl() const {
    return Payload && Payload->AttachToUri() ? Url + Payload->Payload() : Url;
}

// Reads the public fields as they are now, so changes made up to the moment of sending count.
engine::HttpRequest WebRequest::BuildRequest() const {
    using Method = engine::HttpRequest::Method;
    // The local alias hides the member of the same name, which is why the member is written
    // `this->Method` below. Names match in any case, so "post" works.
    static const std::pair<std::string_view, engine::HttpRequest::Method> methods[]{{"GET", Method::Get},
                                                                                    {"POST", Method::Post},
                                                                                    {"PUT", Method::Put},
                                                                                    {"DELETE", Method::Delete},
                                                                                    {"HEAD", Method::Head}};
    engine::HttpRequest http;
    http.url = FullUrl();
    http.method = Method::Get;
    bool known = false;
    for (const auto& [name, value] : methods)
        if (SameName(name, this->Method)) {
            http.method = value;
            known = true;
        }
    if (!known)
        Log::ErrorFormat("The web request method {0} is not supported; sending GET", this->Method);
    http.timeout = static_cast<float>(Timeout) / 1000.f;
    http.maxBodySize = MaxResponseSize;
    http.followRedirects = FollowRedirects;
    // Needs `http.timeout` set above: connecting may not be given longer than the whole call.
    http.connectTimeout = std::min(http.connectTimeout, http.timeout);
    http.contentType = ContentType;
    if (AutomaticDecompression)
        http.headers.emplace_back("Accept-Encoding", "gzip, deflate");
    const auto& restricted = RestrictedHeaders();
    for (const auto& [name, value] : customHeaders) {
        const auto property = std::find_if(restricted.begin(), restricted.end(),
                                           [&name = name](std::string_view known) { return SameName(known, name); });
        if (property == restricted.end()) {
            http.headers.emplace_back(name, value);
            continue;
        }
        // From here the listed spelling is used, so "user-agent" goes out as "User-Agent".
        const std::string_view canonical = *property;
        // These carry a number or a flag, and a text that is neither would make a malformed request.
        if (canonical == "Content-Length" && !engine::ParseInt64(value)) {
            Log::ErrorFormat("The header {0} needs a whole number, not '{1}'", canonical, value);
        } else if ((canonical == "Expect" || canonical == "Keep-Alive") && value.empty()) {
            Log::ErrorFormat("The header {0} needs a value", canonical);
        } else if (canonical == "Content-Type") {
            // Replaces the value taken from the `ContentType` field above, so a header set by hand
            // wins. It is not added to the list, which would state the type twice.
            http.contentType = value;
        } else if (canonical == "Content-Length") {
            // The client counts the body itself.
        } else {
            http.headers.emplace_back(std::string(canonical), value);
        }
    }
    if (!Authorization.empty())
        http.headers.emplace_back("Authorization", Authorization);
    // `Payload` is a public field and may have been cleared since construction. A payload without
    // binary data, such as a query, leaves the body untouched.
    if (Payload)
        if (auto binary = Payload->BinaryData())
            http.body = std::move(*binary);
    return http;
}

// Callback, cancel token and response have one place each, so a send should have ended before the
// next one begins.
void WebRequest::Send(std::function<void()> callback) {
    sendCallback = std::move(callback);
    engine::HttpRequest http = BuildRequest();
    // Has to be taken before `http` is moved into the client; `Abort` works through it.
    internalRequest = http.cancellation;
    Sent = true;
    engine::Http::Shared().Send(std::move(http), [this, alive = Life()](engine::HttpResponse arrived) {
        if (!alive.IsAlive())
            return;
        WebResponse response;
        response.success = arrived.Succeeded();
        if (!response.success)
            response.message = DescribeFailure(arrived);
        response.code = arrived.status;
        // The body moves to the public response, while the remainder is kept for header lookups. A
        // moved-from string has no defined content, hence the clear that follows.
        response.cachedText = std::move(arrived.body);
        arrived.body.clear();
        internalResponse = std::move(arrived);
        // The call is over, so a later `Abort` finds nothing to cancel.
        internalRequest.reset();
        FinalizeRequest(std::move(response));
    });
}

void WebRequest::Abort() {
    if (internalRequest)
        internalRequest->Cancel();
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
    if (!internalResponse)
        return std::nullopt;
    if (const auto value = internalResponse->Header(name))
        return std::string(*value);
    return std::nullopt;
}

engine::HttpHeaders WebRequest::ResponseHeaders() const {
    return internalResponse ? internalResponse->headers : engine::HttpHeaders{};
}

// `Response` is set at once, even when the events wait for the main thread, so `HasResponse()` can
// be true before any handler has run.
void WebRequest::FinalizeRequest(WebResponse response) {
    Response = std::move(response);
    auto finish = [this, alive = Life()] {
        if (!alive.IsAlive())
            return;
        (Response->success ? Succeeded : Failed).Raise();
        Executed.Raise();
        // The callback is taken out before it runs, so it may call `Send` with a new callback
        // without that one being wiped afterwards.
        if (auto callback = std::exchange(sendCallback, {}))
            callback();
    };
    if (DispatchEventsInMainThread)
        ThreadUtility::ExecuteOnMainThread(finish);
    else
        finish();
}

} // namespace Velmoran::Web
