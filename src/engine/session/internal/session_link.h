#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct RegionAddress;

/// One peer's connection to a relay: a reliable ordered channel and an unreliable one for poses.
class SessionLink {
public:
    /// Nothing, with the reason, when the address cannot be used. The connection itself completes later.
    static std::unique_ptr<SessionLink> Open(const RegionAddress& address, float dropTimeout, std::string* whyNot);
    ~SessionLink();

    enum class Kind { None, Connected, Received, Disconnected };
    struct Arrival {
        Kind kind = Kind::None;
        std::vector<std::uint8_t> data;
    };
    /// Never waits.
    Arrival Poll();
    void Send(std::span<const std::uint8_t> data, bool reliable);
    void Flush();
    /// Tells the relay, so that it need not wait for the time-out.
    void Close();
    float RoundTrip() const; ///< ms
    /// Bytes on the socket so far, the transport's headers included.
    std::uint64_t BytesSent() const;
    std::uint64_t BytesReceived() const;
    /// Datagrams that reached this end so far; the transport packs several messages into one where it can.
    std::uint64_t DatagramsReceived() const;
    /// The descriptor of its socket, for a program that asks the system about it, such as when its datagrams came.
    int Socket() const;

private:
    struct Impl;
    explicit SessionLink(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

/// ENet is set up once per process, for peers and relays alike.
void InitializeTransport();

/// How long the transport waits for a reliable message to be acknowledged before it gives its peer up, ms. Both ends
/// give up a peer that they have not heard for the drop limit themselves; the transport's limit is for one message,
/// and on a line that loses packets one message of a live peer may be lost several times in a row, each resend
/// waiting twice as long as the one before. So it is several times the drop limit.
std::uint32_t UnacknowledgedLimit(float dropTimeout);

} // namespace engine
