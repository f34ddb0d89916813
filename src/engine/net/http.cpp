/*
 * Runs HTTP requests through curl on one worker thread and hands each outcome to the main thread.
 * Send wraps a request in a Transfer and Submit queues it; Work picks it up, checks the address,
 * prepares a curl handle, drives all running transfers together, and passes the finished ones
 * through Finish and Deliver. The mutex guards the queue and the stop flag, while `pending` is an
 * atomic counter that posted deliveries share. Transfers are held by unique_ptr because curl keeps
 * raw pointers to them. On shutdown Work moves unfinished transfers back to the queue, where the
 * destructor cancels their tasks.
 */
#include "engine/net/http.h"

#include "engine/core/job_pool.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"

#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/x509_vfy.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

// Applied to the first address and to redirects alike, so a redirect cannot lead to another
// protocol.
constexpr const char* allowedSchemes = "http,https";
/// The system's hashed folder of certificate authorities.
constexpr const char* SystemAuthorities = "/etc/ssl/certs";

// Shared by the Http constructor and PostForm, as either may be the first to need curl.
std::once_flag curlStarted;

/// What a refused body keeps of its start, for the log of whoever asked.
constexpr std::size_t RefusedBodyKept = 256;

using Certificate = HttpResponse::Certificate;

/// The certificate's problem from the verifier's result, and from curl's own check of the host's name, which the
/// verifier's result does not tell.
Certificate CertificateProblem(long verifyResult, std::string_view curlText) {
    // The text is looked at first, because the verifier's result may give no hint of a wrong name.
    // The phrases are curl's own wording and must match it.
    if (curlText.find("subject name") != std::string_view::npos ||
        curlText.find("does not match") != std::string_view::npos)
        return Certificate::WrongName;
    switch (verifyResult) {
    case X509_V_ERR_CERT_HAS_EXPIRED: return Certificate::Expired;
    case X509_V_ERR_CERT_NOT_YET_VALID: return Certificate::NotYetValid;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: return Certificate::WrongName;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN: return Certificate::Untrusted;
    default: return Certificate::Other;
    }
}

std::string_view CertificateText(Certificate problem) {
    switch (problem) {
    case Certificate::Accepted: break;
    case Certificate::Untrusted: return "the server's certificate is not signed by an authority that this game trusts";
    case Certificate::Expired: return "the server's certificate has expired";
    case Certificate::NotYetValid: return "the server's certificate is not valid yet";
    case Certificate::WrongName: return "the server's certificate is made out to another name than its address";
    case Certificate::Other: return "the server's certificate was refused";
    }
    return {};
}

// The four-iterator form of std::equal also compares the lengths, so a mere prefix does not match.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Zero or less gives 0, which switches curl's overall timeout off. A tiny positive time must
// therefore not be cut down to 0: 0.0004 s becomes 1 ms, while 2.5 s becomes 2500.
long Milliseconds(float seconds) {
    return seconds > 0 ? std::max(1L, static_cast<long>(seconds * 1000)) : 0;
}

/// Checks the address before curl sees it, so that a wrong one fails with a reason of its own.
std::optional<HttpResponse> CheckAddress(const std::string& url) {
    HttpResponse refused;
    CURLU* parsed = curl_url();
    char* scheme = nullptr;
    // No flag lets curl guess a scheme, so an address without one fails here. So does a scheme
    // that curl does not know; one that it knows but that is not allowed gets the more exact error
    // below.
    const bool valid = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                       curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
    // Copied before curl's string is freed. The pointer is still null when parsing failed.
    const std::string schemeText = scheme ? scheme : "";
    curl_free(scheme);
    curl_url_cleanup(parsed);
    if (!valid) {
        refused.error = HttpResponse::Error::InvalidAddress;
        refused.errorMessage = fmt::format("\"{}\" is no address", url);
        return refused;
    }
    if (!EqualsIgnoringCase(schemeText, "http") && !EqualsIgnoringCase(schemeText, "https")) {
        refused.error = HttpResponse::Error::UnsupportedScheme;
        refused.errorMessage = fmt::format("only http and https are allowed, not {}", schemeText);
        return refused;
    }
    return std::nullopt;
}

HttpResponse::Error ErrorOf(CURLcode code) {
    using Error = HttpResponse::Error;
    switch (code) {
    case CURLE_OK: return Error::None;
    case CURLE_UNSUPPORTED_PROTOCOL: return Error::UnsupportedScheme;
    case CURLE_URL_MALFORMAT: return Error::InvalidAddress;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return Error::Resolve;
    case CURLE_COULDNT_CONNECT: return Error::Connect;
    case CURLE_OPERATION_TIMEDOUT: return Error::Timeout;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return Error::Tls;
    case CURLE_TOO_MANY_REDIRECTS: return Error::TooManyRedirects;
    // Curl reports this when OnProgress returns non-zero, and Work passes the same code for
    // transfers that it calls off itself.
    case CURLE_ABORTED_BY_CALLBACK: return Error::Cancelled;
    // When OnBody or OnHeader refuses data, curl reports a write error, which ends up here. Finish
    // then replaces it with TooLarge or File, going by the transfer's flags.
    default: return Error::Other;
    }
}

} // namespace

/// One request on its way, owned by the worker from submission to completion.
struct Http::Transfer {
    HttpRequest request;
    HttpResponse response;
    std::function<void(HttpResponse)> done;
    // Set by the Send that returns a task; the other Send sets `done` instead. Deliver looks at
    // this one first.
    std::optional<TaskSource<HttpResponse>> task;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_mime* mime = nullptr;
    // Curl writes into this buffer during the transfer, so it has to live as long as the handle.
    char errorText[CURL_ERROR_SIZE] = {};

    // Non-null means that a partial file exists and is still open. PlaceDownload resets it;
    // otherwise the destructor closes and removes the file.
    std::FILE* file = nullptr;
    std::filesystem::path partial;
    bool fileFailed = false;
    std::size_t received = 0;
    bool tooLarge = false;

    /// The newest progress, and whether a report of it is already on its way to the main thread. Reports are
    /// coalesced, so the one that runs gives the newest counts: the last report of a transfer is never lost.
    struct ProgressReport {
        std::mutex mutex;
        HttpProgress latest;
        bool posted = false;
    };
    // Shared with the reports posted to the main thread, which may run after the transfer is gone.
    std::shared_ptr<ProgressReport> progressReport = std::make_shared<ProgressReport>();

    ~Transfer() {
        // The handle goes first, because it still refers to the header list and the mime parts.
        // Both of their free functions accept null.
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
        curl_mime_free(mime);
        if (file) {
            std::fclose(file);
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
        }
    }

    // Curl's write callback. Any result other than `size` makes curl abort the transfer, which is
    // how an oversized body or a failed write ends it.
    static std::size_t OnBody(char* data, std::size_t, std::size_t size, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        transfer.received += size;
        if (transfer.received > transfer.request.maxBodySize) {
            // The piece that crosses the limit is not stored in full. With a limit of 1000 bytes,
            // 900 stored and 200 more arriving, the total of 1100 is refused and the stored 900
            // are cut to 256. With a limit of 100 and a first piece of 500, the first 256 of that
            // piece are kept. A download keeps nothing in the body.
            transfer.tooLarge = true;
            auto& body = transfer.response.body;
            if (!transfer.file && body.size() < RefusedBodyKept)
                body.append(data, std::min(size, RefusedBodyKept - body.size()));
            if (body.size() > RefusedBodyKept)
                body.resize(RefusedBodyKept);
            return 0;
        }
        if (transfer.file) {
            if (std::fwrite(data, 1, size, transfer.file) != size) {
                transfer.fileFailed = true;
                // Saved at once, since later calls may overwrite errno before Finish builds the
                // message.
                transfer.response.systemError = errno;
                return 0;
            }
            return size;
        }
        transfer.response.body.append(data, size);
        return size;
    }

    static std::size_t OnHeader(char* data, std::size_t, std::size_t size, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        auto& headers = transfer.response.headers;
        std::string_view line(data, size);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        // Each response of a redirect chain starts with its status line; only the last one's headers are kept.
        if (line.starts_with("HTTP/")) {
            headers.clear();
            return size;
        }
        const std::size_t colon = line.find(':');
        // Lines without a colon, such as the empty one that ends the headers, are passed over.
        if (colon == std::string_view::npos)
            return size;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        headers.emplace_back(line.substr(0, colon), value);
        // A body announced as longer than may be taken is refused before it comes.
        if (EqualsIgnoringCase(line.substr(0, colon), "Content-Length") &&
            transfer.request.method != HttpRequest::Method::Head) {
            // A length too big for 64 bits counts as too large. A value that is no number is
            // ignored here, and OnBody's count then decides. A Head answer may announce a length
            // without sending a body, so it is exempt.
            std::uint64_t length = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
            if (error == std::errc::result_out_of_range ||
                (error == std::errc() && length > transfer.request.maxBodySize)) {
                transfer.tooLarge = true;
                return 0;
            }
        }
        return size;
    }

    static int OnProgress(void* self, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal,
                          curl_off_t uploaded) {
        auto& transfer = *static_cast<Transfer*>(self);
        // Looked at before the progress callback, so cancelling works for requests that report no
        // progress too. Returning non-zero makes curl abort.
        if (transfer.request.cancellation.IsCancelled())
            return 1;
        if (!transfer.request.onProgress)
            return 0;
        ProgressReport& report = *transfer.progressReport;
        const std::lock_guard lock(report.mutex);
        // Curl gives a total of 0 while it does not know the size; the report says -1 instead.
        report.latest = {downloaded, downloadTotal > 0 ? downloadTotal : -1, uploaded,
                         uploadTotal > 0 ? uploadTotal : -1};
        if (!report.posted) {
            report.posted = true;
            // Runs on the main thread and captures copies only, never the transfer, which the
            // worker may have destroyed by then.
            MainThread::Post([onProgress = transfer.request.onProgress, shared = transfer.progressReport] {
                HttpProgress progress;
                {
                    const std::lock_guard lock(shared->mutex);
                    // Cleared together with reading the counts, under one lock: progress that
                    // comes later posts a new report, and earlier progress is already in `latest`.
                    // The lock is released before the callback, so that a slow one does not hold
                    // up the worker.
                    shared->posted = false;
                    progress = shared->latest;
                }
                onProgress(progress);
            });
        }
        return 0;
    }

    /// Sets up the curl handle; gives the reason when it cannot.
    std::optional<std::string> Prepare() {
        easy = curl_easy_init();
        if (!easy)
            return "curl could not start a transfer";
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        // Lets Work find the transfer again from the bare curl handle when curl says that it is
        // done.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
        // Keeps curl from using signals for its timeouts, which would not suit a process with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, allowedSchemes);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, allowedSchemes);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 demands that the certificate's name fits the host.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!request.extraAuthority.empty()) {
            // The extra file stands beside the system's folder of authorities, which keeps them trusted; the store
            // is not cached, so no other request trusts the extra one.
            curl_easy_setopt(easy, CURLOPT_CAINFO, request.extraAuthority.string().c_str());
            curl_easy_setopt(easy, CURLOPT_CAPATH, SystemAuthorities);
            curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        }
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(request.timeout));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(request.connectTimeout));
        // Gives up once less than 1 byte per second has come for this long. Curl counts whole
        // seconds, so 2.5 s rounds to 3, and 0.3 s is raised from 0 to 1, as 0 would switch the
        // check off.
        if (request.idleTimeout > 0) {
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, std::lround(request.idleTimeout)));
        }
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Holdvane");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        // Curl calls OnProgress only with this at 0, and cancellation during a transfer relies on
        // that call.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);

        using Method = HttpRequest::Method;
        switch (request.method) {
        case Method::Get: break;
        case Method::Head: curl_easy_setopt(easy, CURLOPT_NOBODY, 1L); break;
        case Method::Post: curl_easy_setopt(easy, CURLOPT_POST, 1L); break;
        // Only replaces the method's word. The body comes from the mime parts or the post fields
        // set below.
        case Method::Put: curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT"); break;
        case Method::Delete: curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
        }
        // Multipart fields take precedence: when there are any, `body` and `contentType` are not
        // used.
        if (!request.multipart.empty()) {
            mime = curl_mime_init(easy);
            for (const MultipartField& field : request.multipart) {
                curl_mimepart* part = curl_mime_addpart(mime);
                curl_mime_name(part, field.name.c_str());
                curl_mime_data(part, field.data.data(), field.data.size());
                if (!field.fileName.empty())
                    curl_mime_filename(part, field.fileName.c_str());
                if (!field.contentType.empty())
                    curl_mime_type(part, field.contentType.c_str());
            }
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
        } else if (request.method != Method::Get && request.method != Method::Head) {
            // The size is given explicitly, so a body may contain null bytes. Curl does not copy
            // the data, so `request.body` must stay unchanged until the transfer ends. Get and
            // Head never send a body.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        }

        // For multipart, curl writes this header itself, because it must name the boundary between
        // the parts.
        if (!request.contentType.empty() && request.multipart.empty())
            headerList = curl_slist_append(headerList, ("Content-Type: " + request.contentType).c_str());
        for (const auto& [name, value] : request.headers)
            headerList = curl_slist_append(headerList, fmt::format("{}: {}", name, value).c_str());
        // Curl keeps a pointer to the list and no copy, so the destructor frees it only after the
        // handle.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);

        if (!request.downloadTo.empty()) {
            // An error from creating the folders is not looked at here; opening the file then
            // fails and gives the reason.
            std::error_code error;
            if (request.downloadTo.has_parent_path())
                std::filesystem::create_directories(request.downloadTo.parent_path(), error);
            // The data goes to a file beside the target, so that the later rename stays within one
            // folder. The process id and this transfer's address keep downloads to the same target
            // that run at once from sharing a partial file.
            partial = request.downloadTo;
            partial += fmt::format(".{}-{}.partial", ::getpid(), static_cast<const void*>(this));
            file = std::fopen(partial.c_str(), "wb");
            if (!file) {
                response.systemError = errno;
                return fmt::format("{} cannot be written: {}", request.downloadTo.string(), std::strerror(errno));
            }
        }
        return std::nullopt;
    }

    /// Fills in the response from curl's result, and puts a download in its place.
    void Finish(CURLcode code) {
        // Stays 0 when no answer came.
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        char* finalUrl = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &finalUrl) == CURLE_OK && finalUrl)
            response.finalUrl = finalUrl;
        response.error = ErrorOf(code);
        // The callbacks' flags override curl's code, which says no more than that writing failed.
        if (tooLarge)
            response.error = HttpResponse::Error::TooLarge;
        else if (fileFailed)
            response.error = HttpResponse::Error::File;
        if (fileFailed)
            response.errorMessage = fmt::format("{} cannot be written: {}", request.downloadTo.string(),
                                                std::strerror(response.systemError));
        if (response.error == HttpResponse::Error::TooLarge)
            response.errorMessage = fmt::format("the body is larger than {} bytes", request.maxBodySize);
        else if (code == CURLE_OUT_OF_MEMORY && !errorText[0])
            // What curl says of a header line past its bound (100 kB), which no allocation ever failed for.
            response.errorMessage =
                fmt::format("the answer has a header line longer than {} bytes", CURL_MAX_HTTP_HEADER);
        else if (code != CURLE_OK && !fileFailed)
            response.errorMessage = errorText[0] ? errorText : curl_easy_strerror(code);
        if (code == CURLE_PEER_FAILED_VERIFICATION) {
            long verifyResult = X509_V_OK;
            curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
            // At this point errorMessage holds curl's own text, which is searched for a wrong
            // name. The next step wraps that text in the plainer sentence, so the order matters.
            response.certificate = CertificateProblem(verifyResult, response.errorMessage);
            response.errorMessage =
                fmt::format("{} ({})", CertificateText(response.certificate), response.errorMessage);
        }
        // A cancelled request reports status 0 even if an answer had begun. Other failures keep
        // the status that was received.
        if (response.error != HttpResponse::Error::None)
            response.status = response.error == HttpResponse::Error::Cancelled ? 0 : response.status;
        // Comes last, since PlaceDownload goes by the error settled above when it decides whether
        // to keep the file.
        if (file)
            PlaceDownload();
    }

    void PlaceDownload() {
        // The content is forced to disk before the rename gives it the target's name, so the
        // target does not show a half-written download. The first failure is kept; a later one
        // from closing does not replace it.
        const bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
        int failure = flushed ? 0 : errno;
        if (std::fclose(file) != 0 && failure == 0)
            failure = errno;
        // Keeps the destructor from closing the file a second time.
        file = nullptr;
        std::error_code error;
        if (response.Succeeded() && failure == 0)
            std::filesystem::rename(partial, request.downloadTo, error);
        if (error)
            failure = error.value();
        // Only a response that had succeeded so far takes on the file's failure; an earlier error
        // keeps its own message.
        if (response.Succeeded() && failure != 0) {
            response.error = HttpResponse::Error::File;
            response.systemError = failure;
            response.errorMessage =
                fmt::format("{} cannot be written: {}", request.downloadTo.string(), std::strerror(failure));
        }
        // After a successful rename nothing is left under this name and the call does nothing.
        // Otherwise it clears away the partial file.
        std::filesystem::remove(partial, error);
    }
};

HttpRequest HttpRequest::Get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

HttpRequest HttpRequest::PostForm(std::string url, std::span<const std::pair<std::string, std::string>> fields) {
    HttpRequest request;
    request.url = std::move(url);
    request.method = Method::Post;
    request.contentType = "application/x-www-form-urlencoded";
    // A form may be built before any Http exists, so curl is started here as well.
    std::call_once(curlStarted, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const auto escape = [](const std::string& text) {
        char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
        std::string result = escaped ? escaped : "";
        curl_free(escaped);
        return result;
    };
    for (const auto& [name, value] : fields) {
        // Each pair adds at least a '=', so a non-empty body means that a pair came before. The
        // fields a = "x y" and b = "1&2" become "a=x%20y&b=1%262".
        if (!request.body.empty())
            request.body += '&';
        request.body += escape(name) + '=' + escape(value);
    }
    return request;
}

HttpRequest HttpRequest::PostJson(std::string url, std::string json) {
    HttpRequest request;
    request.url = std::move(url);
    request.method = Method::Post;
    request.contentType = "application/json";
    // The text is sent as given; nothing checks that it is valid JSON.
    request.body = std::move(json);
    return request;
}

HttpRequest HttpRequest::PostMultipart(std::string url, std::vector<MultipartField> fields) {
    HttpRequest request;
    request.url = std::move(url);
    request.method = Method::Post;
    request.multipart = std::move(fields);
    return request;
}

HttpRequest HttpRequest::Download(std::string url, std::filesystem::path file) {
    HttpRequest request;
    request.url = std::move(url);
    request.downloadTo = std::move(file);
    return request;
}

// Gives the first match when a header occurs more than once. The view points into this response
// and must not outlive it.
std::optional<std::string_view> HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (EqualsIgnoringCase(key, name))
            return value;
    return std::nullopt;
}

Http::Http() {
    std::call_once(curlStarted, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
    if (!multi)
        throw std::runtime_error("curl could not start");
    // Started last, because Work uses `multi` from its first round.
    worker = std::thread([this] { Work(); });
}

Http::~Http() {
    {
        const std::scoped_lock lock(mutex);
        stopping = true;
    }
    // Ends a poll that is in progress, so that joining does not wait for its time to run out.
    curl_multi_wakeup(static_cast<CURLM*>(multi));
    worker.join();
    // What never finished: its awaiters learn that it was cancelled, and its callbacks are dropped.
    for (auto& transfer : queued)
        if (transfer->task)
            transfer->task->Cancel();
    // Destroys the transfers and their curl handles before the multi handle is cleaned up.
    queued.clear();
    curl_multi_cleanup(static_cast<CURLM*>(multi));
}

Task<HttpResponse> Http::Send(HttpRequest request) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->task.emplace();
    // Taken before submitting: afterwards the worker owns the transfer and may already have
    // finished it.
    Task<HttpResponse> task = transfer->task->GetTask();
    Submit(std::move(transfer));
    return task;
}

void Http::Send(HttpRequest request, std::function<void(HttpResponse)> done) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    Submit(std::move(transfer));
}

int Http::Pending() const {
    // Counts a request from Submit until its delivery runs on the main thread, so it can be above
    // 0 with no transfer left running.
    return pending->load();
}

void Http::Submit(std::unique_ptr<Transfer> transfer) {
    // Counted before it is queued, so that a quick delivery cannot lower the number first.
    ++*pending;
    {
        const std::scoped_lock lock(mutex);
        queued.push_back(std::move(transfer));
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi));
}

namespace {

/// Hands the finished transfer's outcome to the main thread; the transfer itself stays with the worker.
void Deliver(Http::Transfer& transfer, const std::shared_ptr<std::atomic<int>>& pending) {
    // Read before the response is moved into the posted function.
    const bool cancelled = transfer.response.error == HttpResponse::Error::Cancelled;
    MainThread::Post([pending, done = std::move(transfer.done), task = std::move(transfer.task),
                      response = std::move(transfer.response), cancelled]() mutable {
        // The counter is held by a shared pointer, so a delivery that runs after Http is destroyed
        // can still lower it. It drops before the callback, which therefore no longer counts its
        // own request. On cancellation a task is cancelled, whereas a callback receives the
        // response with Error::Cancelled.
        --*pending;
        if (task && cancelled)
            task->Cancel();
        else if (task)
            task->Succeed(std::move(response));
        else if (done)
            done(std::move(response));
    });
}

} // namespace

void Http::Work() {
    SetThreadName("http");
    auto* curl = static_cast<CURLM*>(multi);
    std::vector<std::unique_ptr<Transfer>> running;
    const auto finish = [&](Transfer& transfer, CURLcode code) {
        transfer.Finish(code);
        Deliver(transfer, pending);
    };
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> arrived;
        {
            const std::scoped_lock lock(mutex);
            if (stopping)
                break;
            // Swapping keeps the lock short; checking and preparing happen outside it, so Submit
            // is not held up.
            arrived.swap(queued);
        }
        for (auto& transfer : arrived) {
            if (auto refused = CheckAddress(transfer->request.url)) {
                transfer->response = std::move(*refused);
                // A refused request never reaches curl, yet it is delivered like any other. The
                // transfer itself is destroyed with `arrived` at the end of the round.
                Deliver(*transfer, pending);
                continue;
            }
            if (auto problem = transfer->Prepare()) {
                transfer->response.error = transfer->file || transfer->request.downloadTo.empty()
                                               ? HttpResponse::Error::Other
                                               : HttpResponse::Error::File;
                transfer->response.errorMessage = std::move(*problem);
                Deliver(*transfer, pending);
                continue;
            }
            curl_multi_add_handle(curl, transfer->easy);
            running.push_back(std::move(transfer));
        }

        int active = 0;
        // Moves every running transfer on as far as it can go without waiting.
        curl_multi_perform(curl, &active);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(curl, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* done = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
            // Copied first, because removing the handle makes the message invalid.
            const CURLcode code = message->data.result;
            curl_multi_remove_handle(curl, done->easy);
            finish(*done, code);
            // Comes after finishing, as it destroys the transfer that `done` points to.
            std::erase_if(running, [done](const auto& transfer) { return transfer.get() == done; });
        }
        // Called off between curl's own checks.
        std::erase_if(running, [&](const auto& transfer) {
            if (!transfer->request.cancellation.IsCancelled())
                return false;
            curl_multi_remove_handle(curl, transfer->easy);
            finish(*transfer, CURLE_ABORTED_BY_CALLBACK);
            return true;
        });
        // Waits for network activity for at most 50 ms, which also bounds how long a cancellation
        // goes unnoticed. Submit and the destructor wake it early.
        curl_multi_poll(curl, nullptr, 0, 50, nullptr);
    }
    // Handles must leave the multi handle before they are cleaned up.
    for (auto& transfer : running)
        curl_multi_remove_handle(curl, transfer->easy);
    // The destructor has released the mutex before it joins, so this lock cannot block it. Once
    // the thread has ended, it cancels these along with the requests that never started.
    const std::scoped_lock lock(mutex);
    for (auto& transfer : running)
        queued.push_back(std::move(transfer));
}

} // namespace engine
