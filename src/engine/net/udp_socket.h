#pragma once

#include "engine/net/socket_address.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// A UDP socket for IPv4 and IPv6 alike. Receiving never blocks the frame unless asked to; one socket may be used
/// from one thread at a time, such as a worker that waits for an answer.
class UdpSocket {
public:
    struct Datagram {
        std::vector<std::uint8_t> data;
        SocketAddress from;
    };

    /// Bound to that local port, or to any free one for 0. Nothing when the system refuses, with the reason in
    /// `whyNot`.
    static std::optional<UdpSocket> Open(std::uint16_t port = 0, std::string* whyNot = nullptr);
    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;

    std::uint16_t LocalPort() const;

    /// Talks to one peer only: datagrams from others are no longer received, and when the peer's host answers that
    /// nothing listens on its port, the next `Receive` says so through `Refused`. False when the system refused it.
    bool Connect(const SocketAddress& to);
    /// Whole or not at all; false when the system refused it.
    bool SendTo(const SocketAddress& to, std::span<const std::uint8_t> data);
    /// A datagram that has arrived, if any; waits up to `timeout` seconds for one when that is above 0.
    /// Datagrams longer than 64 KiB are cut.
    std::optional<Datagram> Receive(float timeout = 0);
    /// The last `Receive` of a connected socket found that nothing listens at the peer's port.
    bool Refused() const { return refused; }

private:
    explicit UdpSocket(int descriptor, bool dualStack) : descriptor(descriptor), dualStack(dualStack) {}

    int descriptor = -1;
    bool dualStack = false; ///< An IPv6 socket that also carries IPv4, as mapped addresses.
    bool refused = false;
};

} // namespace engine
