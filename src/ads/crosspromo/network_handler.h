#pragma once

#include "engine/core/task.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran::CrossPromo {

/// Tracking addresses that could not be sent for lack of connection, replayed newest first once the server
/// answers again. Each address is held once, and goes when it is delivered.
class CachedRequests {
public:
    static constexpr std::size_t Size = 15;

    /// Dropped when the cache is full or already holds the address.
    void AddRequest(const std::string& url);
    /// The newest address, which leaves the cache; none when it is empty.
    std::optional<std::string> ConsumeRequest();
    /// Forgets an address that has been delivered.
    void Remove(const std::string& url);
    const std::vector<std::string>& Requests() const { return requests; }

private:
    std::vector<std::string> requests;
};

/// The HTTP side of cross-promotion: tracking GETs and JSON POSTs to the waterfall server, with retries that wait a
/// doubling delay inside a window, and the process-wide offline flag. Make it with `std::make_shared`: a request
/// keeps its handler alive until it ends.
class NetworkHandler : public std::enable_shared_from_this<NetworkHandler> {
public:
    /// s: the window in which attempts are made, and after a server failure.
    static constexpr float RetryWindow = 30;
    static constexpr float ServerFailureWindow = 1800;
    static constexpr float CoolOff = 30;
    static constexpr float FirstRetryDelay = 0.5f;

    /// Whether the last request of any handler failed for lack of an answer.
    static bool Offline();
    static void SetOffline(bool value);
    /// An extra certificate authority that every request of cross-promotion trusts beside the system's; none when
    /// empty. Verification itself is never switched off.
    static void SetTrustedAuthority(std::string pemFile);
    static const std::string& TrustedAuthority();

    /// Delivered or not. An answer of 400 to 499 or an address that cannot be used is final; no connection, a
    /// time-out or a server failure is retried.
    engine::Task<bool> SendGetAsync(std::string url, std::string logPrefix);
    /// The answer's text, or none.
    engine::Task<std::optional<std::string>> SendJsonPostAsync(std::string serverUrl, std::string apiRoute,
                                                               std::string payloadJson, std::string logPrefix,
                                                               bool returnEarly = false);
    engine::Task<std::optional<std::string>> SendJsonPostAsyncNoRetries(std::string serverUrl, std::string apiRoute,
                                                                        std::string payloadJson, std::string logPrefix);
    void CancelRequests();
    /// Sends the newest held address, if any.
    engine::Task<> CachedRequestsConsumerRoutine();

    CachedRequests& Cache() { return cachedRequests; }

    /// `serverUrl` with its path replaced by `apiRoute`.
    static std::string RouteAddress(const std::string& serverUrl, const std::string& apiRoute);

private:
    bool stopDownload = false;
    CachedRequests cachedRequests;
    engine::Cancellation cancellation;
};

} // namespace Velmoran::CrossPromo
