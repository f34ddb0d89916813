#pragma once

#include "engine/core/task.h"
#include "engine/engine.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// How far a transfer has come, in bytes; a total is -1 while it is unknown.
struct HttpProgress {
    std::int64_t downloaded = 0, downloadTotal = -1;
    std::int64_t uploaded = 0, uploadTotal = -1;
};

/// One part of a multipart form: a field, or a file when it has a file name.
struct MultipartField {
    std::string name;
    std::string data;
    std::string fileName;
    std::string contentType; ///< Left out when empty.
};

/// What to send. Only http and https addresses are accepted, also where a redirect leads; certificates are always
/// verified.
struct HttpRequest {
    enum class Method { Get, Post, Put, Delete, Head };

    std::string url;
    Method method = Method::Get;
    HttpHeaders headers;
    std::string body;
    std::string contentType; ///< of the body; left out when empty
    /// When not empty, these are sent as "multipart/form-data" in place of the body.
    std::vector<MultipartField> multipart;

    float timeout = 30;        ///< s for the whole transfer; 0 for none
    float connectTimeout = 10; ///< s
    /// s without a byte arriving before giving up as `Timeout`, however long the whole may take; 0 for no limit.
    float idleTimeout = 0;
    bool followRedirects = true;
    int maxRedirects = 10;
    /// More than this many bytes of body end the transfer as `TooLarge`; downloads to a file count too. An answer
    /// that announces a longer body is refused by its headers, before any of the body is read.
    std::size_t maxBodySize = 64 << 20;

    /// When set, the body goes into this file instead of the response. The file appears only when the whole body
    /// has arrived with a status of success, replacing any old one; otherwise it is left as it was.
    std::filesystem::path downloadTo;
    /// A PEM file of certificate authorities trusted beside the system's, as for a test server; none when empty.
    /// A file that cannot be read fails the transfer as `Tls`. Certificates are verified either way.
    std::filesystem::path extraAuthority;
    /// Called on the main thread as data moves, at most once a frame.
    std::function<void(const HttpProgress&)> onProgress;
    Cancellation cancellation;

    static HttpRequest Get(std::string url);
    /// Fields encoded as "application/x-www-form-urlencoded", in their order.
    static HttpRequest PostForm(std::string url, std::span<const std::pair<std::string, std::string>> fields);
    static HttpRequest PostJson(std::string url, std::string json);
    static HttpRequest PostMultipart(std::string url, std::vector<MultipartField> fields);
    static HttpRequest Download(std::string url, std::filesystem::path file);
};

struct HttpResponse {
    enum class Error {
        None, ///< A response arrived, whatever its status.
        InvalidAddress,
        UnsupportedScheme,
        Resolve, ///< The host is not known.
        Connect,
        Timeout,
        Tls, ///< The secure connection failed, for example on a certificate that does not verify.
        TooManyRedirects,
        TooLarge,
        File, ///< The download could not be written.
        Cancelled,
        Other,
    };
    /// Why a server's certificate was refused, when a `Tls` error was for that.
    enum class Certificate {
        Accepted,
        Untrusted, ///< No authority that this game trusts signed it.
        Expired,
        NotYetValid,
        WrongName, ///< It is made out to another host than the address's.
        Other,
    };

    Error error = Error::None;
    /// What went wrong, in plain words first; for a refused certificate its real cause.
    std::string errorMessage;
    Certificate certificate = Certificate::Accepted;
    /// The system's reason (an `errno`, such as `ENOSPC` for a full disk) of a `File` error; 0 otherwise.
    int systemError = 0;
    int status = 0; ///< 0 when no response arrived
    HttpHeaders headers;
    /// A `TooLarge` answer keeps only its first bytes, enough for a log to show what it was.
    std::string body;
    /// Where the last redirect led.
    std::string finalUrl;

    /// A response with a status from 200 to 299.
    bool Succeeded() const { return error == Error::None && status >= 200 && status < 300; }
    /// The first header of that name, in any case.
    std::optional<std::string_view> Header(std::string_view name) const;
};

/// Sends HTTP requests on a thread of its own, many at once, and completes each on the main thread at the start
/// of a frame. Requests still running when the engine stops are cancelled without their callbacks.
class Http : public EngineSystem {
public:
    static Http& Shared() { return Engine::System<Http>(); }

    Http();
    ~Http() override;

    /// Succeeds with the response, also one with an error; is cancelled when the request's cancellation is.
    Task<HttpResponse> Send(HttpRequest request);
    /// Calls back with the response, also a cancelled one.
    void Send(HttpRequest request, std::function<void(HttpResponse)> done);

    /// Transfers that have not completed yet.
    int Pending() const;

    /// The worker's record of one request, defined where curl is.
    struct Transfer;

private:
    void Submit(std::unique_ptr<Transfer> transfer);
    void Work();

    std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> queued;
    std::shared_ptr<std::atomic<int>> pending = std::make_shared<std::atomic<int>>(0);
    bool stopping = false;
    void* multi = nullptr; ///< curl's multi handle, which only the worker uses after construction

    std::thread worker;
};

} // namespace engine
