/*
 * Turns text into a socket address and back, working directly on the system's structures in the
 * object's raw storage. The family field decides how the rest is read, so parsing sets it before
 * the port, and the accessors ask for it first. Storage that is still all zero has neither family
 * and is treated as IPv4.
 */
#include "engine/net/socket_address.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <cstring>

namespace engine {
namespace {

// `Native` hands out the 128-byte storage as this type, so it must fit.
static_assert(sizeof(sockaddr_storage) <= 128);

} // namespace

std::optional<SocketAddress> SocketAddress::Parse(std::string_view text, std::uint16_t defaultPort) {
    std::string host(text);
    std::uint16_t port = defaultPort;
    // The digits must fill the whole text and fit 16 bits: "80x", "65536" and an empty port all
    // fail.
    const auto readPort = [&](std::string_view digits) {
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        return !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
    };
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // For "[::1]:123" `close` is 4, which gives the host "::1" and the rest ":123". An empty
        // rest keeps the default port.
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && !(rest.front() == ':' && readPort(rest.substr(1))))
            return std::nullopt;
    } else if (const std::size_t colon = text.find(':');
               colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos) {
        // Exactly one colon separates host and port. Text with more, such as "::1", stays whole as
        // a bare IPv6 address with the default port.
        host = text.substr(0, colon);
        if (!readPort(text.substr(colon + 1)))
            return std::nullopt;
    }
    SocketAddress address;
    // Both pointers view the same bytes; whichever form parses claims them by setting its family.
    auto* v4 = static_cast<sockaddr_in*>(address.Native());
    auto* v6 = static_cast<sockaddr_in6*>(address.Native());
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1)
        v4->sin_family = AF_INET;
    else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1)
        v6->sin6_family = AF_INET6;
    else
        return std::nullopt;
    address.SetPort(port);
    return address;
}

SocketAddress SocketAddress::Loopback(std::uint16_t port) {
    // The literal always parses, and having no colon it takes `port` as its default.
    return *Parse("127.0.0.1", port);
}

bool SocketAddress::IsIpv6() const {
    return static_cast<const sockaddr*>(Native())->sa_family == AF_INET6;
}

unsigned SocketAddress::NativeSize() const {
    return IsIpv6() ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

std::string SocketAddress::Host() const {
    // Sized for the longest IPv6 text with its terminator, so IPv4 fits too.
    char text[INET6_ADDRSTRLEN] = {};
    if (IsIpv6())
        inet_ntop(AF_INET6, &static_cast<const sockaddr_in6*>(Native())->sin6_addr, text, sizeof text);
    else
        inet_ntop(AF_INET, &static_cast<const sockaddr_in*>(Native())->sin_addr, text, sizeof text);
    return text;
}

std::uint16_t SocketAddress::Port() const {
    return ntohs(IsIpv6() ? static_cast<const sockaddr_in6*>(Native())->sin6_port
                          : static_cast<const sockaddr_in*>(Native())->sin_port);
}

void SocketAddress::SetPort(std::uint16_t port) {
    // Ports are stored in network byte order, so 80 becomes the bytes 0 and 80.
    if (IsIpv6())
        static_cast<sockaddr_in6*>(Native())->sin6_port = htons(port);
    else
        static_cast<sockaddr_in*>(Native())->sin_port = htons(port);
}

std::string SocketAddress::ToString() const {
    return IsIpv6() ? fmt::format("[{}]:{}", Host(), Port()) : fmt::format("{}:{}", Host(), Port());
}

bool SocketAddress::operator==(const SocketAddress& other) const {
    // Compares family, port and printed host rather than raw storage, so other fields of the
    // structures do not count.
    return IsIpv6() == other.IsIpv6() && Port() == other.Port() && Host() == other.Host();
}

} // namespace engine
