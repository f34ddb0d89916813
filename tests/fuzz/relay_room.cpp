// Plays arbitrary bytes as what three clients send into a relay on loopback, as the relay takes them: each input
// starts a relay of small bounds and connects three clients, then reads steps from the bytes. A step is one byte and
// what it needs: bits 0 and 1 say what to do (0 and 1: send a datagram, of two length bytes (little-endian) and the
// bytes, on the reliable channel when bit 2 is set; 2: the client leaves; 3: nothing), bits 3 and up which client.
//
// The relay must hold within its bounds, and everything that reaches a client must be a message of the wire whose
// sender is the relay or another player: never a message said in the client's own name.

#include "engine/core/log.h"
#include "engine/session/internal/session_link.h"
#include "engine/session/relay_server.h"
#include "engine/session/session.h"
#include "engine/session/wire.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <variant>

namespace {

constexpr std::size_t clients = 3;

struct Client {
    std::unique_ptr<engine::SessionLink> link;
    bool connected = false;
    bool closed = false;
    std::uint32_t id = 0;
};

engine::RelayOptions SmallBounds() {
    engine::RelayOptions options;
    options.port = 0;
    options.maxRoomSize = 4;
    options.maxQueuedPerPeer = 64u << 10;
    options.maxRoomRecord = 16u << 10;
    options.maxMemory = 96u << 10;
    return options;
}

void Check(const engine::RelayServer& relay, const engine::RelayOptions& options) {
    const engine::RelayServer::Stats stats = relay.GetStats();
    if (stats.recordBytes > options.maxRoomRecord * std::max<std::size_t>(1, stats.rooms) ||
        stats.recordBytes > options.maxMemory)
        std::abort();
}

/// Reads what arrived for the client, checking each message.
void Drain(Client& client) {
    if (client.closed)
        return;
    for (;;) {
        engine::SessionLink::Arrival arrival = client.link->Poll();
        if (arrival.kind == engine::SessionLink::Kind::None)
            return;
        if (arrival.kind == engine::SessionLink::Kind::Connected)
            client.connected = true;
        if (arrival.kind == engine::SessionLink::Kind::Disconnected) {
            client.closed = true;
            return;
        }
        if (arrival.kind != engine::SessionLink::Kind::Received)
            continue;
        const auto envelope = engine::wire::Decode(arrival.data);
        if (!envelope)
            std::abort(); // the relay passed on what is no message
        if (const auto* welcome = std::get_if<engine::wire::Welcome>(&envelope->message))
            client.id = welcome->you;
        if (client.id != 0 && envelope->sender == client.id)
            std::abort(); // said in this client's name
    }
}

void Pump(engine::RelayServer& relay, std::array<Client, clients>& all) {
    for (int round = 0; round < 3; ++round) {
        relay.Service(0);
        for (Client& client : all)
            Drain(client);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::SetTerminalLogLevel(engine::LogLevel::Fault);
        return true;
    }();
    (void)quiet;
    const engine::RelayOptions options = SmallBounds();
    engine::RelayServer relay(options);
    if (!relay.Open())
        std::abort();
    std::array<Client, clients> all;
    for (Client& client : all) {
        std::string whyNot;
        client.link = engine::SessionLink::Open({"local", "127.0.0.1", relay.Port()}, 10, &whyNot);
        if (!client.link)
            std::abort();
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        Pump(relay, all);
        bool connected = true;
        for (Client& client : all) {
            client.link->Flush();
            connected = connected && client.connected;
        }
        if (connected)
            break;
    }
    Pump(relay, all);

    std::span<const std::uint8_t> steps(data, size);
    while (!steps.empty()) {
        const std::uint8_t step = steps[0];
        steps = steps.subspan(1);
        Client& client = all[(step >> 3) % clients];
        switch (step & 3) {
        case 0:
        case 1: {
            if (steps.size() < 2)
                return 0;
            const std::size_t length = std::min<std::size_t>(steps[0] | steps[1] << 8, steps.size() - 2);
            const auto datagram = steps.subspan(2, length);
            steps = steps.subspan(2 + length);
            if (!client.closed) {
                client.link->Send(datagram, (step & 4) != 0);
                client.link->Flush();
            }
            break;
        }
        case 2:
            if (!client.closed) {
                client.link->Close();
                client.closed = true;
            }
            break;
        default: break;
        }
        Pump(relay, all);
        Check(relay, options);
    }
    return 0;
}
