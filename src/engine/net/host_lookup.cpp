#include "engine/net/host_lookup.h"

#include "engine/core/job_pool.h"
#include "engine/engine.h"

#include <fmt/format.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

namespace engine {
namespace {

/// What a resolver thread hands back. The thread owns a share of it, so it can never outlive what it writes to.
struct Answer {
    std::mutex mutex;
    bool done = false;
    int status = 0;
    std::vector<SocketAddress> addresses;
};

struct Lookup {
    std::string host;
    TaskSource<std::vector<SocketAddress>> result;
    Cancellation cancellation;
    std::shared_ptr<Answer> answer = std::make_shared<Answer>();
};

std::vector<SocketAddress> AddressesOf(const addrinfo* found, std::uint16_t port) {
    std::vector<SocketAddress> addresses;
    for (; found; found = found->ai_next) {
        if (found->ai_family != AF_INET && found->ai_family != AF_INET6)
            continue;
        SocketAddress address;
        std::memcpy(address.Native(), found->ai_addr, std::min<std::size_t>(found->ai_addrlen, 128));
        address.SetPort(port);
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(address);
    }
    std::stable_partition(addresses.begin(), addresses.end(), [](const auto& address) { return !address.IsIpv6(); });
    return addresses;
}

/// The system's resolver blocks and cannot be interrupted, so each lookup runs on a thread of its own that is let
/// go: a cancelled or abandoned lookup finishes in the background and its answer is dropped.
void Resolve(std::string host, std::uint16_t port, std::shared_ptr<Answer> answer) {
    SetThreadName("host lookup");
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    std::vector<SocketAddress> addresses = status == 0 ? AddressesOf(found, port) : std::vector<SocketAddress>();
    if (found)
        freeaddrinfo(found);
    const std::scoped_lock lock(answer->mutex);
    answer->status = status;
    answer->addresses = std::move(addresses);
    answer->done = true;
}

/// Looks at the lookups once a frame and completes those that are done.
class HostLookups : public EngineSystem {
public:
    void Start(std::unique_ptr<Lookup> lookup, std::uint16_t port) {
        std::thread(Resolve, lookup->host, port, lookup->answer).detach();
        running.push_back(std::move(lookup));
    }

    void BeginFrame() override {
        std::erase_if(running, [](const std::unique_ptr<Lookup>& lookup) { return Poll(*lookup); });
    }

    ~HostLookups() override {
        for (auto& lookup : running)
            lookup->result.Cancel();
    }

private:
    /// True once the lookup is complete.
    static bool Poll(Lookup& lookup) {
        if (lookup.cancellation.IsCancelled()) {
            lookup.result.Cancel();
            return true;
        }
        const std::scoped_lock lock(lookup.answer->mutex);
        if (!lookup.answer->done)
            return false;
        if (!lookup.answer->addresses.empty()) {
            lookup.result.Succeed(std::move(lookup.answer->addresses));
            return true;
        }
        const int status = lookup.answer->status;
        lookup.result.Fail(std::make_exception_ptr(HostNotFound(fmt::format(
            "{} was not found: {}", lookup.host, status == 0 ? "it has no address" : gai_strerror(status)))));
        return true;
    }

    std::vector<std::unique_ptr<Lookup>> running;
};

} // namespace

Task<std::vector<SocketAddress>> LookUpHost(std::string host, std::uint16_t port, Cancellation cancellation) {
    auto lookup = std::make_unique<Lookup>();
    Task<std::vector<SocketAddress>> task = lookup->result.GetTask();
    if (host.empty() || host.find('\0') != std::string::npos) {
        lookup->result.Fail(std::make_exception_ptr(HostNotFound(fmt::format("\"{}\" is no host name", host))));
        return task;
    }
    lookup->host = std::move(host);
    lookup->cancellation = std::move(cancellation);
    Engine::System<HostLookups>().Start(std::move(lookup), port);
    return task;
}

} // namespace engine
