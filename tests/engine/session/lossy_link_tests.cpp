#include "engine/net/udp_socket.h"
#include "session_fixture.h"

#include <random>

namespace engine {
namespace {

/// Passes datagrams between peers on loopback and a relay, each one late by `delay` and some of them lost.
class LossyProxy {
public:
    LossyProxy(std::uint16_t relayPort, float delay, float loss)
        : relay(SocketAddress::Loopback(relayPort)), delay(delay), loss(loss), front(*UdpSocket::Open()) {
        port = front.LocalPort();
        worker = std::thread([this] { Run(); });
    }
    ~LossyProxy() {
        stopping = true;
        worker.join();
    }

    std::uint16_t port = 0;

private:
    struct Held {
        std::chrono::steady_clock::time_point due;
        std::vector<std::uint8_t> data;
        UdpSocket* through;
        SocketAddress to;
    };
    struct Client {
        SocketAddress address;
        std::unique_ptr<UdpSocket> back; ///< faces the relay for this client
    };

    void Run() {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> chance(0, 1);
        while (!stopping) {
            const auto now = std::chrono::steady_clock::now();
            const auto hold = [&](std::vector<std::uint8_t> data, UdpSocket* through, const SocketAddress& to) {
                if (chance(random) >= loss)
                    held.push_back({now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<float>(delay)),
                                    std::move(data), through, to});
            };
            while (auto datagram = front.Receive()) {
                Client& client = ClientFor(datagram->from);
                hold(std::move(datagram->data), client.back.get(), relay);
            }
            for (Client& client : clients)
                while (auto datagram = client.back->Receive())
                    hold(std::move(datagram->data), &front, client.address);
            while (!held.empty() && held.front().due <= now) {
                held.front().through->SendTo(held.front().to, held.front().data);
                held.pop_front();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    Client& ClientFor(const SocketAddress& address) {
        for (Client& client : clients)
            if (client.address == address)
                return client;
        clients.push_back({address, std::make_unique<UdpSocket>(*UdpSocket::Open())});
        return clients.back();
    }

    SocketAddress relay;
    float delay;
    float loss;
    UdpSocket front;
    std::vector<Client> clients;
    std::deque<Held> held;
    std::atomic<bool> stopping{false};
    std::thread worker;
};

TEST_F(SessionTest, OverALossySlowLinkCallsArriveOnceInOrderAndPosesConverge) {
    RelayThread relay;
    LossyProxy proxy(relay.port, 0.15f, 0.1f);
    SessionOptions options = Options(SessionMode::Shared, proxy.port);
    // Loss is what this test is about, not time-outs: a loaded machine must not drop a peer that is only slow.
    options.dropTimeout = 30;
    options.connectTimeout = 20;
    Session& host = MakePeer("Host");
    Session& guest = MakePeer("Guest");
    ASSERT_TRUE(StartAll({&host, &guest}, options, 20));
    ASSERT_TRUE(RunUntilReally([&] { return host.Players().size() == 2 && guest.Players().size() == 2; }, 20));

    const Ref<SessionObject> car = host.Spawn("Net/Racer", {}, {});
    const Ref<Racer> racer = car->Object().GetComponent<Racer>();
    constexpr int calls = 60;
    for (int i = 0; i < calls; ++i) {
        racer->toOthers(i);
        car->GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        (void)RunUntilReally([] { return false; }, 0.02f);
    }
    // Each lost packet waits for its resend; on a machine busy with other work that can take a while.
    ASSERT_TRUE(RunUntilReally([&] { return On(guest, *car) && On(guest, *car)->heard.size() >= calls; }, 60));
    const Ref<Racer> copy = On(guest, *car);
    RunSeconds(0.5f);
    ASSERT_EQ(copy->heard.size(), static_cast<std::size_t>(calls));
    for (int i = 0; i < calls; ++i)
        EXPECT_EQ(copy->heard[i].value, i);
    EXPECT_TRUE(RunUntilReally(
        [&] { return glm::distance(copy->GetTransform().Position(), car->GetTransform().Position()) < 0.01f; }, 10));
}

} // namespace
} // namespace engine
