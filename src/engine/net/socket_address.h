#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// An IPv4 or IPv6 address with a port.
class SocketAddress {
public:
    /// "127.0.0.1:123", "[::1]:123", or an address alone with `defaultPort`. Host names are not looked up here
    /// (see `LookUpHost`).
    static std::optional<SocketAddress> Parse(std::string_view text, std::uint16_t defaultPort = 0);
    static SocketAddress Loopback(std::uint16_t port);

    /// "127.0.0.1" or "::1".
    std::string Host() const;
    std::uint16_t Port() const;
    void SetPort(std::uint16_t port);
    bool IsIpv6() const;
    /// "127.0.0.1:123" or "[::1]:123".
    std::string ToString() const;

    bool operator==(const SocketAddress& other) const;

    /// The system's form, a `sockaddr_storage`, for the sockets of this folder.
    const void* Native() const { return storage; }
    void* Native() { return storage; }
    unsigned NativeSize() const;

private:
    alignas(8) unsigned char storage[128] = {};
};

} // namespace engine
