#include "engine/net/host_lookup.h"

#include "engine/engine.h"

#include <fmt/format.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <utility>

namespace engine {
namespace {

/// One lookup that the system's resolver runs on a thread of its own.
struct Lookup {
    std::string host;
    std::uint16_t port = 0;
    addrinfo hints{};
    gaicb request{};
    TaskSource<std::vector<SocketAddress>> result;
    Cancellation cancellation;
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

/// Looks at the lookups once a frame and completes those that are done.
class HostLookups : public EngineSystem {
public:
    void Start(std::unique_ptr<Lookup> lookup) {
        lookup->hints.ai_socktype = SOCK_DGRAM;
        lookup->hints.ai_family = AF_UNSPEC;
        lookup->request.ar_name = lookup->host.c_str();
        lookup->request.ar_request = &lookup->hints;
        gaicb* list[] = {&lookup->request};
        if (const int status = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr); status != 0) {
            lookup->result.Fail(std::make_exception_ptr(
                HostNotFound(fmt::format("{} cannot be looked up: {}", lookup->host, gai_strerror(status)))));
            return;
        }
        running.push_back(std::move(lookup));
    }

    void BeginFrame() override {
        std::erase_if(running, [this](std::unique_ptr<Lookup>& lookup) { return Poll(lookup); });
        std::erase_if(abandoned, [](const std::unique_ptr<Lookup>& lookup) { return Finished(*lookup); });
    }

    ~HostLookups() override {
        for (auto& lookup : running) {
            gai_cancel(&lookup->request);
            lookup->result.Cancel();
            abandoned.push_back(std::move(lookup));
        }
        // The resolver may still write into a lookup that it could not cancel, so each waits for it, for a while.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        for (auto& lookup : abandoned) {
            while (!Finished(*lookup) && std::chrono::steady_clock::now() < giveUp) {
                const gaicb* list[] = {&lookup->request};
                const timespec wait{0, 50'000'000};
                gai_suspend(list, 1, &wait);
            }
            if (!Finished(*lookup))
                (void)lookup.release(); // still in the resolver's hands at exit
        }
    }

private:
    static bool Finished(Lookup& lookup) {
        if (gai_error(&lookup.request) == EAI_INPROGRESS)
            return false;
        freeaddrinfo(std::exchange(lookup.request.ar_result, nullptr));
        return true;
    }

    /// True once the lookup has left the running list.
    bool Poll(std::unique_ptr<Lookup>& lookup) {
        if (lookup->cancellation.IsCancelled()) {
            gai_cancel(&lookup->request);
            lookup->result.Cancel();
            if (!Finished(*lookup))
                abandoned.push_back(std::move(lookup));
            return true;
        }
        const int status = gai_error(&lookup->request);
        if (status == EAI_INPROGRESS)
            return false;
        if (status == 0) {
            auto addresses = AddressesOf(lookup->request.ar_result, lookup->port);
            freeaddrinfo(std::exchange(lookup->request.ar_result, nullptr));
            if (!addresses.empty()) {
                lookup->result.Succeed(std::move(addresses));
                return true;
            }
        }
        lookup->result.Fail(std::make_exception_ptr(HostNotFound(fmt::format(
            "{} was not found: {}", lookup->host, status == 0 ? "it has no address" : gai_strerror(status)))));
        return true;
    }

    std::vector<std::unique_ptr<Lookup>> running;
    std::vector<std::unique_ptr<Lookup>> abandoned; ///< cancelled, but the resolver is not done with them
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
    lookup->port = port;
    lookup->cancellation = std::move(cancellation);
    Engine::System<HostLookups>().Start(std::move(lookup));
    return task;
}

} // namespace engine
