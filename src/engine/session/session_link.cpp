/*
 * Holds one ENet client connection to a relay. Open creates the host, resolves the address and
 * starts connecting, but returns before the connection is up; Poll later reports what happened,
 * one event per call. Send queues data on the peer, and Flush or the next Poll puts it on the
 * network. A null `impl->peer` marks a connection that is over: Send and Close then do nothing,
 * while the host and its counters last as long as the link.
 */
#include "engine/session/internal/session_link.h"

#include "engine/core/log.h"
#include "engine/session/session.h"

#include <enet/enet.h>

#include <algorithm>
#include <mutex>

namespace engine {

void InitializeTransport() {
    static std::once_flag once;
    // Links opened from several threads still initialise ENet once. A failure is only logged and
    // is not tried again, because the lambda returns normally.
    std::call_once(once, [] {
        if (enet_initialize() != 0)
            LogError("session: the transport could not be set up");
    });
}

// Turns seconds into ENet's milliseconds, six times over: 10 s gives 60000. A negative timeout
// counts as 0, since casting a negative float to an unsigned type is undefined.
std::uint32_t UnacknowledgedLimit(float dropTimeout) {
    constexpr float times = 6;
    return static_cast<std::uint32_t>(std::max(dropTimeout, 0.f) * times * 1000);
}

struct SessionLink::Impl {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;

    ~Impl() {
        // Destroying the host frees its peers too, so `peer` needs no release, but the relay is
        // not told; Close does that.
        if (host)
            enet_host_destroy(host);
    }
};

SessionLink::SessionLink(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}
SessionLink::~SessionLink() = default;

// Returns null on failure with the reason in `whyNot`, which must point to a string. The
// half-built `impl` cleans up after itself on each early return.
std::unique_ptr<SessionLink> SessionLink::Open(const RegionAddress& address, float dropTimeout, std::string* whyNot) {
    InitializeTransport();
    auto impl = std::make_unique<Impl>();
    impl->host = enet_host_create(nullptr, 1, 2, 0, 0);
    if (!impl->host) {
        *whyNot = "no socket could be opened";
        return nullptr;
    }
    ENetAddress target{};
    // A numeric address is tried first, as it needs no name lookup; the second call may block on
    // DNS.
    if (enet_address_set_host_ip(&target, address.host.c_str()) != 0 &&
        enet_address_set_host(&target, address.host.c_str()) != 0) {
        *whyNot = fmt::format("the relay address '{}' is not known", address.host);
        return nullptr;
    }
    target.port = address.port;
    impl->peer = enet_host_connect(impl->host, &target, 2, wire::version);
    if (!impl->peer) {
        *whyNot = "the connection could not be started";
        return nullptr;
    }
    const std::uint32_t ms = UnacknowledgedLimit(dropTimeout);
    // Minimum and maximum are equal, so the peer is dropped once reliable data has gone
    // unacknowledged for `ms`, however many resends that took. ENet reads 0 as its own defaults.
    enet_peer_timeout(impl->peer, 32, ms, ms);
    return std::unique_ptr<SessionLink>(new SessionLink(std::move(impl)));
}

SessionLink::Arrival SessionLink::Poll() {
    ENetEvent event;
    // The zero timeout keeps this from blocking. Call it until it returns an empty arrival, or
    // events pile up.
    while (impl->host && enet_host_service(impl->host, &event, 0) > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: return {Kind::Connected, {}};
        case ENET_EVENT_TYPE_DISCONNECT: impl->peer = nullptr; return {Kind::Disconnected, {}};
        case ENET_EVENT_TYPE_RECEIVE: {
            // The bytes are copied out because the packet is destroyed before returning.
            Arrival arrival{Kind::Received, {event.packet->data, event.packet->data + event.packet->dataLength}};
            enet_packet_destroy(event.packet);
            return arrival;
        }
        default: break;
        }
    }
    return {};
}

void SessionLink::Send(std::span<const std::uint8_t> data, bool reliable) {
    if (!impl->peer)
        return;
    ENetPacket* packet = enet_packet_create(data.data(), data.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // Reliable data takes channel 0 and the rest channel 1, so a resend on one does not hold up
    // the other. ENet owns the packet only when the send succeeds.
    if (enet_peer_send(impl->peer, reliable ? 0 : 1, packet) != 0)
        enet_packet_destroy(packet);
}

void SessionLink::Flush() {
    if (impl->host)
        enet_host_flush(impl->host);
}

void SessionLink::Close() {
    if (!impl->peer)
        return;
    // This drops whatever is still queued and raises no disconnect event, so `peer` has to be
    // cleared by hand.
    enet_peer_disconnect_now(impl->peer, 0);
    impl->peer = nullptr;
    enet_host_flush(impl->host);
}

// In milliseconds, as ENet estimates it; 0 without a peer.
float SessionLink::RoundTrip() const {
    return impl->peer ? static_cast<float>(impl->peer->roundTripTime) : 0.f;
}

} // namespace engine

namespace engine {

std::uint64_t SessionLink::BytesSent() const {
    return impl->host ? impl->host->totalSentData : 0;
}
std::uint64_t SessionLink::BytesReceived() const {
    return impl->host ? impl->host->totalReceivedData : 0;
}
int SessionLink::Socket() const {
    return impl->host ? static_cast<int>(impl->host->socket) : -1;
}
std::uint64_t SessionLink::DatagramsReceived() const {
    return impl->host ? impl->host->totalReceivedPackets : 0;
}

} // namespace engine
