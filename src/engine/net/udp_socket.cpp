/*
 * Wraps one non-blocking datagram socket that is preferably IPv6 with IPv4 carried inside it, and
 * plain IPv4 where no IPv6 socket can be made. Callers deal in ordinary addresses: `Connect` and
 * `SendTo` turn IPv4 into the mapped form when `dualStack` is set, and `Receive` turns it back.
 * The object owns the descriptor, with -1 meaning that it holds none, as after being moved from.
 */
#include "engine/net/udp_socket.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {
namespace {

/// An IPv4 address as an IPv6 socket takes it: ::ffff:a.b.c.d.
SocketAddress Mapped(const SocketAddress& address) {
    if (address.IsIpv6())
        return address;
    const auto* v4 = static_cast<const sockaddr_in*>(address.Native());
    // Bytes 0 to 9 are not written below, so the mapped form relies on a new `SocketAddress`
    // starting out zeroed. The port is copied as it is, since both structures keep it in network
    // order.
    SocketAddress mapped;
    auto* v6 = static_cast<sockaddr_in6*>(mapped.Native());
    v6->sin6_family = AF_INET6;
    v6->sin6_port = v4->sin_port;
    v6->sin6_addr.s6_addr[10] = v6->sin6_addr.s6_addr[11] = 0xff;
    std::memcpy(&v6->sin6_addr.s6_addr[12], &v4->sin_addr, 4);
    return mapped;
}

SocketAddress Unmapped(const SocketAddress& address) {
    const auto* v6 = static_cast<const sockaddr_in6*>(address.Native());
    if (!address.IsIpv6() || !IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr))
        return address;
    SocketAddress plain;
    auto* v4 = static_cast<sockaddr_in*>(plain.Native());
    v4->sin_family = AF_INET;
    v4->sin_port = v6->sin6_port;
    std::memcpy(&v4->sin_addr, &v6->sin6_addr.s6_addr[12], 4);
    return plain;
}

} // namespace

std::optional<UdpSocket> UdpSocket::Open(std::uint16_t port, std::string* whyNot) {
    const auto fail = [&](std::string_view step) -> std::optional<UdpSocket> {
        if (whyNot)
            *whyNot = fmt::format("{}: {}", step, std::strerror(errno));
        return std::nullopt;
    };
    // One IPv6 socket serves both families where the system has IPv6; otherwise IPv4 alone.
    int descriptor = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const bool dualStack = descriptor >= 0;
    if (dualStack) {
        // This has to precede `bind`. With the option off, IPv4 datagrams reach this socket too,
        // from mapped addresses.
        const int no = 0;
        ::setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
        sockaddr_in6 local{};
        local.sin6_family = AF_INET6;
        local.sin6_addr = in6addr_any;
        local.sin6_port = htons(port);
        if (::bind(descriptor, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            // The reason is put together before `close`, which could overwrite `errno`. A port
            // that cannot be bound ends the attempt here; only a missing IPv6 socket leads to the
            // IPv4 path.
            auto result = fail(fmt::format("port {} cannot be bound", port));
            ::close(descriptor);
            return result;
        }
        return UdpSocket(descriptor, true);
    }
    descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        return fail("no socket");
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        auto result = fail(fmt::format("port {} cannot be bound", port));
        ::close(descriptor);
        return result;
    }
    return UdpSocket(descriptor, false);
}

UdpSocket::~UdpSocket() {
    if (descriptor >= 0)
        ::close(descriptor);
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)), dualStack(other.dualStack) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    // Without this test a self-move would close the descriptor and then keep its stale number.
    if (this != &other) {
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = std::exchange(other.descriptor, -1);
        dualStack = other.dualStack;
    }
    return *this;
}

// After opening with port 0 this gives the port that the system picked. 0 means that the system
// could not tell, as with no descriptor.
std::uint16_t UdpSocket::LocalPort() const {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    return ntohs(local.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(local).sin6_port
                                             : reinterpret_cast<sockaddr_in&>(local).sin_port);
}

bool UdpSocket::Connect(const SocketAddress& to) {
    // An IPv4 socket has no way to reach an IPv6 peer, so that is turned down before any system
    // call.
    if (descriptor < 0 || (!dualStack && to.IsIpv6()))
        return false;
    const SocketAddress target = dualStack ? Mapped(to) : to;
    int result;
    do
        result = ::connect(descriptor, static_cast<const sockaddr*>(target.Native()), target.NativeSize());
    while (result < 0 && errno == EINTR);
    return result == 0;
}

bool UdpSocket::SendTo(const SocketAddress& to, std::span<const std::uint8_t> data) {
    if (descriptor < 0 || (!dualStack && to.IsIpv6()))
        return false;
    const SocketAddress target = dualStack ? Mapped(to) : to;
    ssize_t sent;
    do
        sent = ::sendto(descriptor, data.data(), data.size(), MSG_NOSIGNAL,
                        static_cast<const sockaddr*>(target.Native()), target.NativeSize());
    while (sent < 0 && errno == EINTR);
    // An error gives -1, which matches no size, while an empty datagram counts as sent with 0 ==
    // 0. A full send buffer gives false rather than a wait.
    return sent == static_cast<ssize_t>(data.size());
}

std::optional<UdpSocket::Datagram> UdpSocket::Receive(float timeout) {
    // Cleared on each call, so that `Refused` speaks of the latest one alone.
    refused = false;
    if (descriptor < 0)
        return std::nullopt;
    // `poll` takes whole milliseconds: 0.25 s becomes 250. Without a timeout, `recvfrom` itself
    // returns at once when nothing is queued.
    if (timeout > 0) {
        pollfd ready{descriptor, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(timeout * 1000)) <= 0)
            return std::nullopt;
    }
    Datagram datagram;
    datagram.data.resize(65536);
    socklen_t length = sizeof(sockaddr_storage);
    ssize_t count;
    do
        count = ::recvfrom(descriptor, datagram.data.data(), datagram.data.size(), 0,
                           static_cast<sockaddr*>(datagram.from.Native()), &length);
    while (count < 0 && errno == EINTR);
    if (count < 0) {
        refused = errno == ECONNREFUSED;
        return std::nullopt;
    }
    // A count of 0 is a real, empty datagram and is returned as such; only a negative count means
    // that there is none.
    datagram.data.resize(static_cast<std::size_t>(count));
    datagram.from = Unmapped(datagram.from);
    return datagram;
}

} // namespace engine
