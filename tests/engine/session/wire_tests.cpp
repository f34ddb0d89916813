#include "engine/session/internal/session_link.h"
#include "session_fixture.h"

#include <random>

namespace engine {
namespace {

using namespace wire;

TEST(Wire, EveryKindRoundTrips) {
    Spawn spawn{(3u << 20) | 9,
                "Net/Racer",
                3,
                3,
                {1, 2, 3},
                Quaternion(0.5f, 0.5f, 0.5f, 0.5f),
                {{0x10002, {1, 2, 3}}, {7, {}}}};
    const Message messages[] = {
        Join{"room", 8, {true, false}, {{"mode", "Race"}, {"version", "1"}}},
        Welcome{4, 1, 12.5, {false, true}, {{"a", "b"}}, {1, 4}},
        Refused{ShutdownReason::GameIsFull, "full"},
        PlayerJoined{2},
        PlayerLeft{3},
        Master{5},
        RoomUpdate{{true, true}, {{"mode", "Race"}}},
        spawn,
        Despawn{11},
        State{11, {{1, {9, 9}}}},
        Pose{11, 3.25f, {4, 5, 6}, Quaternion(1, 0, 0, 0)},
        Call{11, 1, 2, Receivers::StateAuthority, std::vector<std::uint8_t>(3000, 0xab)},
        Authority{11, 2},
        Ping{1.5},
        Pong{1.5, 99},
    };
    for (const Message& message : messages) {
        const auto bytes = Encode(message, 42);
        std::string whyNot;
        const auto decoded = Decode(bytes, &whyNot);
        ASSERT_TRUE(decoded) << "kind " << message.index() << ": " << whyNot;
        EXPECT_EQ(decoded->sender, 42u);
        EXPECT_EQ(Encode(decoded->message, 42), bytes) << "kind " << message.index();
    }
}

TEST(Wire, IsLittleEndianWithAVersionedHeader) {
    const auto bytes = Encode(PlayerLeft{0x01020304}, 0x0a0b0c0d);
    EXPECT_THAT(bytes, ::testing::ElementsAre(0x48, 0x56, version, 5, 0x0d, 0x0c, 0x0b, 0x0a, 4, 3, 2, 1));
}

TEST(Wire, RefusesMalformedDatagramsSayingWhy) {
    const auto good = Encode(State{1, {{1, {1, 2}}}});
    const auto changed = [&](std::size_t at, std::uint8_t value) {
        auto bytes = good;
        bytes[at] = value;
        return bytes;
    };
    auto trailing = good;
    trailing.push_back(0);
    auto hugeCount = Encode(Welcome{});
    hugeCount.resize(hugeCount.size() - 2);
    hugeCount.push_back(0xff);
    hugeCount.push_back(0xff);
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string_view why;
    } cases[] = {
        {{}, "truncated"},
        {{good.begin(), good.end() - 1}, "truncated"},
        {changed(0, 0), "not a session message"},
        {changed(2, version + 1), "wire version"},
        {changed(3, 0), "kind"},
        {changed(3, 200), "kind"},
        {trailing, "after the message"},
        {hugeCount, "too many"},
        {std::vector<std::uint8_t>(maxDatagram + 1), "oversized"},
    };
    for (const auto& c : cases) {
        std::string whyNot;
        EXPECT_FALSE(Decode(c.bytes, &whyNot));
        EXPECT_THAT(whyNot, ::testing::HasSubstr(c.why));
    }
}

TEST(Wire, SurvivesRandomBytes) {
    std::mt19937 random(7);
    const auto valid = Encode(Spawn{1, "Net/Racer", 1, 1, {}, {}, {{1, {1}}}});
    for (int i = 0; i < 20000; ++i) {
        std::vector<std::uint8_t> bytes = valid;
        // Mutations of a valid message reach further into the decoder than noise does.
        for (int flips = random() % 4; flips >= 0; --flips)
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        bytes.resize(random() % (bytes.size() + 8));
        Decode(bytes);
    }
}

/// A peer that speaks to the relay directly, as a broken or hostile client would.
class RawPeer {
public:
    explicit RawPeer(std::uint16_t port) {
        std::string whyNot;
        link = SessionLink::Open({"local", "127.0.0.1", port}, 3, &whyNot);
        Await([&](const SessionLink::Arrival& arrival) { return arrival.kind == SessionLink::Kind::Connected; });
    }
    void Send(std::span<const std::uint8_t> bytes) {
        link->Send(bytes, true);
        link->Flush();
    }
    void Pump() {
        while (link->Poll().kind != SessionLink::Kind::None) {
        }
    }
    /// Waits up to two seconds for an arrival that `wanted` accepts.
    bool Await(const std::function<bool(const SessionLink::Arrival&)>& wanted) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until) {
            const auto arrival = link->Poll();
            if (arrival.kind != SessionLink::Kind::None && wanted(arrival))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

private:
    std::unique_ptr<SessionLink> link;
};

TEST_F(SessionTest, TheRelayDropsWhatAPeerMayNotSendAndServesTheOthersOn) {
    RelayThread relay;
    Session& host = MakePeer("Host");
    ASSERT_TRUE(StartAll({&host}, Options(SessionMode::Shared, relay.port)));
    const Ref<SessionObject> car = host.Spawn("Net/Racer", {}, {});
    const Ref<Racer> racer = car->Object().GetComponent<Racer>();
    RunFrames(2);

    RawPeer intruder(relay.port);
    const auto welcomed = [](const SessionLink::Arrival& arrival) {
        const auto envelope = Decode(arrival.data);
        return envelope && std::holds_alternative<Welcome>(envelope->message);
    };
    intruder.Send(Encode(State{car->Id(), {{0, {7, 0, 0, 0}}}}));
    intruder.Send(Encode(Join{"room", 8, {}, {{"mode", "Race"}}}));
    ASSERT_TRUE(intruder.Await(welcomed));
    std::random_device noise;
    std::vector<std::uint8_t> random(200);
    for (auto& byte : random)
        byte = static_cast<std::uint8_t>(noise());
    const auto forged = Encode(Call{car->Id(), 0, 1, Receivers::Others, {9, 0, 0, 0}}, host.LocalPlayer().id);
    const auto valid = Encode(State{car->Id(), {{0, {8, 0, 0, 0}}}});
    const std::vector<std::vector<std::uint8_t>> attacks = {
        forged,
        valid, // a write without the object's authority
        {valid.begin(), valid.begin() + 9},
        std::vector<std::uint8_t>(maxDatagram + 100, 0x48),
        random,
    };
    for (const auto& attack : attacks)
        intruder.Send(attack);
    // The others go on as before.
    racer->lives = 4;
    racer->toAll(1);
    const bool allDropped = RunUntilReally(
        [&] {
            intruder.Pump();
            return relay.Stats().dropped >= attacks.size() + 1;
        },
        5);
    EXPECT_TRUE(allDropped) << relay.Stats().dropped << " dropped";
    RunSeconds(0.2f);
    EXPECT_EQ(racer->lives.Get(), 4);
    EXPECT_EQ(racer->heard.size(), 1u);
    EXPECT_TRUE(host.IsRunning());
}

} // namespace
} // namespace engine
