// A client that attacks a relay on this machine for a bounded time while real players use it elsewhere: it floods
// connections from one address, leaves half-open connections behind, churns joins and leaves through one room,
// speaks far past its rate to members who never read, hoards a room's record, forges senders and spawns, grabs
// objects that others hold, and throws garbage datagrams at the port. Meanwhile a quiet peer of its own pings the
// relay, and the round trips it sees must stay short. Everything goes to 127.0.0.x; nothing leaves the machine.
//
// holdvane-hostile-client --relay PORT [--seconds 60]
// Prints what it did and saw, and exits with 1 when the relay let it do what it may not, or stopped serving.

#include "engine/session/wire.h"

#include <CLI/CLI.hpp>
#include <arpa/inet.h>
#include <enet/enet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

double Now() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

/// One connection from an address of our choice, with a host of its own.
class Link {
public:
    Link(const std::string& from, std::uint16_t port) {
        ENetAddress local{};
        enet_address_set_host_ip(&local, from.c_str());
        local.port = 0;
        host = enet_host_create(&local, 1, 2, 0, 0);
        if (!host)
            return;
        ENetAddress relay{};
        enet_address_set_host_ip(&relay, "127.0.0.1");
        relay.port = port;
        peer = enet_host_connect(host, &relay, 2, wire::version);
        enet_host_flush(host);
    }
    ~Link() {
        if (host)
            enet_host_destroy(host);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    /// Reads what arrived, keeping the messages for `Take`.
    void Service() {
        if (!host)
            return;
        ENetEvent event;
        while (enet_host_service(host, &event, 0) > 0) {
            switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: connected = true; break;
            case ENET_EVENT_TYPE_DISCONNECT:
                connected = false;
                gone = true;
                peer = nullptr;
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (auto envelope = wire::Decode(std::span(event.packet->data, event.packet->dataLength))) {
                    if (const auto* welcome = std::get_if<wire::Welcome>(&envelope->message))
                        id = welcome->you;
                    arrived.push_back(std::move(*envelope));
                }
                enet_packet_destroy(event.packet);
                break;
            default: break;
            }
        }
    }
    std::vector<wire::Envelope> Take() { return std::exchange(arrived, {}); }

    void SendBytes(std::span<const std::uint8_t> bytes, bool reliable = true) {
        if (!peer || !connected)
            return;
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (enet_peer_send(peer, reliable ? 0 : 1, packet) != 0)
            enet_packet_destroy(packet);
    }
    void Send(const wire::Message& message, std::uint32_t sender = 0, bool reliable = true) {
        SendBytes(wire::Encode(message, sender), reliable);
    }
    void Flush() {
        if (host)
            enet_host_flush(host);
    }
    void Leave() {
        if (peer && connected)
            enet_peer_disconnect_now(peer, 0);
        connected = false;
        gone = true;
        peer = nullptr;
    }

    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;
    bool gone = false;
    bool joinSent = false;
    std::uint32_t id = 0;
    std::vector<wire::Envelope> arrived;
    double born = Now();
};

template <class M>
const M* As(const wire::Envelope& envelope) {
    return std::get_if<M>(&envelope.message);
}

struct Tally {
    std::uint64_t connectionsTried = 0;
    std::size_t mostFromOneAddress = 0;
    std::uint64_t halfOpen = 0;
    std::uint64_t churnWelcomes = 0;
    std::uint64_t churnTryAgain = 0;
    std::uint64_t churnOtherRefusals = 0;
    int churnQuietWindows = 0;
    std::uint64_t floodMessages = 0;
    std::uint64_t forgeries = 0;
    std::uint64_t garbage = 0;
    int readersDropped = 0;
    int hoardersDropped = 0;
    int witnessLost = 0;
    int forgeriesPassed = 0;
    int stayerLost = 0;
    std::atomic<double> worstRoundTrip = 0;
    std::atomic<int> probeAnswers = 0;
};

class Attack {
public:
    Attack(std::uint16_t port, double seconds, std::size_t maxPerAddress)
        : port(port), seconds(seconds), maxPerAddress(maxPerAddress), random(20261231) {}

    int Run() {
        const double end = Now() + seconds;
        // The quiet peer has a thread of its own, so that what the attack waits for does not delay its answers.
        std::unique_ptr<Link> probe = Connect("127.0.0.1", "hostile-probe");
        stayer = Connect("127.0.0.3", "hostile-churn");
        // The first in the flooded room is its master; the witness and the forger come after it.
        speaker = Connect("127.0.0.4", "hostile-flood");
        witness = Connect("127.0.0.4", "hostile-flood");
        forger = Connect("127.0.0.4", "hostile-flood");
        if (!probe || !stayer || !speaker || !witness || !forger) {
            fmt::print("hostile client: the relay on port {} lets no one in\n", port);
            return 1;
        }
        SpawnSpeakersObjects();
        witness->Send(
            wire::Spawn{.object = ObjectOf(*witness, 1), .templatePath = "Net/Racer", .stateAuthority = witness->id});
        witness->Flush();
        std::atomic<bool> attacking = true;
        bool answersAtTheEnd = false;
        std::thread prober([&] {
            double lastPing = 0;
            while (attacking) {
                Probe(*probe, Now(), lastPing);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The relay still serves a quiet peer once it is over.
            const int answersBefore = tally.probeAnswers;
            for (const double until = Now() + 3; Now() < until && tally.probeAnswers == answersBefore;) {
                Probe(*probe, Now(), lastPing);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            answersAtTheEnd = tally.probeAnswers > answersBefore;
        });
        double lastHalfOpen = 0, lastFlood = 0, lastForgery = 0, lastReader = 0, lastHoard = Now(), windowStart = Now();
        std::uint64_t welcomesAtWindow = 0;
        while (Now() < end) {
            const double now = Now();
            FloodConnections(now);
            if (now - lastHalfOpen >= 1) {
                lastHalfOpen = now;
                HalfOpen(now);
            }
            Churn(now);
            if (now - windowStart >= 5) {
                if (tally.churnWelcomes == welcomesAtWindow)
                    ++tally.churnQuietWindows;
                welcomesAtWindow = tally.churnWelcomes;
                windowStart = now;
            }
            if (now - lastFlood >= 0.004) {
                lastFlood = now;
                Flood();
            }
            if (now - lastReader >= 0.5) {
                lastReader = now;
                KeepReadersComing();
            }
            if (now - lastHoard >= 8) {
                lastHoard = now;
                Hoard();
            }
            if (now - lastForgery >= 0.05) {
                lastForgery = now;
                Forge();
            }
            for (int i = 0; i < 2; ++i)
                Garbage();
            WatchTheFloodedRoom();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        attacking = false;
        prober.join();
        return Report(answersAtTheEnd);
    }

private:
    /// A link that has joined `room`, or nothing when the relay did not let it in within two seconds.
    std::unique_ptr<Link> Connect(const std::string& from, const std::string& room) {
        auto link = std::make_unique<Link>(from, port);
        ++tally.connectionsTried;
        for (const double until = Now() + 2; Now() < until;) {
            link->Service();
            if (link->connected && !link->joinSent) {
                link->Send(wire::Join{.room = room, .maxPlayers = 16});
                link->Flush();
                link->joinSent = true;
            }
            for (const wire::Envelope& envelope : link->Take())
                if (As<wire::Welcome>(envelope))
                    return link;
            KeepReading();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return nullptr;
    }

    void Probe(Link& probe, double now, double& lastPing) {
        probe.Service();
        for (const wire::Envelope& envelope : probe.Take())
            if (const auto* pong = As<wire::Pong>(envelope)) {
                tally.worstRoundTrip = std::max(tally.worstRoundTrip.load(), now - pong->sentAt);
                ++tally.probeAnswers;
            }
        if (now - lastPing >= 0.1) {
            lastPing = now;
            probe.Send(wire::Ping{now}, 0, false);
            probe.Flush();
        }
    }

    /// Twenty connections at once from one address, each given up after a few seconds (half of them without a word,
    /// so that the relay waits for their silence) and started anew.
    void FloodConnections(double now) {
        std::erase_if(crowd, [&](const std::unique_ptr<Link>& link) {
            if (now - link->born <= 4 && !link->gone)
                return false;
            if (random() % 2)
                link->Leave();
            return true;
        });
        while (crowd.size() < 20) {
            crowd.push_back(std::make_unique<Link>("127.0.0.2", port));
            ++tally.connectionsTried;
        }
        std::size_t connected = 0;
        for (auto& link : crowd) {
            link->Service();
            link->Take();
            if (link->connected)
                ++connected;
        }
        tally.mostFromOneAddress = std::max(tally.mostFromOneAddress, connected);
    }

    /// Connection requests that are never completed, from eight addresses, each host thrown away after three s.
    void HalfOpen(double now) {
        std::erase_if(halfOpen, [&](const std::unique_ptr<Link>& link) { return now - link->born > 3; });
        for (int i = 0; i < 8; ++i) {
            halfOpen.push_back(std::make_unique<Link>(fmt::format("127.0.0.{}", 10 + i), port));
            ++tally.halfOpen;
        }
    }

    /// Players who join the room beside the stayer and leave at once, eight at a time, as fast as they are let in.
    void Churn(double now) {
        stayer->Service();
        stayer->Take();
        if (stayer->gone) {
            ++tally.stayerLost;
            stayer = Connect("127.0.0.3", "hostile-churn");
            if (!stayer)
                return;
        }
        if (now - lastStayerPing > 1) {
            lastStayerPing = now;
            stayer->Send(wire::Ping{now}, 0, false);
            stayer->Flush();
        }
        std::erase_if(churners, [&](const std::unique_ptr<Link>& link) { return link->gone || now - link->born > 3; });
        while (churners.size() < 8)
            churners.push_back(std::make_unique<Link>("127.0.0.3", port));
        for (auto& link : churners) {
            link->Service();
            if (link->connected && !link->joinSent) {
                link->Send(wire::Join{.room = "hostile-churn", .maxPlayers = 16});
                link->Flush();
                link->joinSent = true;
            }
            for (const wire::Envelope& envelope : link->Take()) {
                if (As<wire::Welcome>(envelope)) {
                    ++tally.churnWelcomes;
                    link->Leave();
                } else if (const auto* refused = As<wire::Refused>(envelope)) {
                    ++(refused->text.find("try again") != std::string::npos ? tally.churnTryAgain
                                                                            : tally.churnOtherRefusals);
                    link->Leave();
                }
            }
        }
    }

    static std::uint32_t ObjectOf(const Link& link, std::uint32_t counter) { return link.id << 20 | counter; }

    void SpawnSpeakersObjects() {
        // An object to speak through, and some record for late joiners to catch up on.
        speaker->Send(
            wire::Spawn{.object = ObjectOf(*speaker, 1), .templatePath = "Net/Racer", .stateAuthority = speaker->id});
        for (std::uint32_t i = 2; i < 12; ++i)
            speaker->Send(wire::Spawn{.object = ObjectOf(*speaker, i),
                                      .templatePath = "Net/Racer",
                                      .stateAuthority = speaker->id,
                                      .values = {{.key = 1, .bytes = std::vector<std::uint8_t>(50000, 7)}}});
        speaker->Flush();
    }

    /// Calls of 10 kB, past the rate that the relay allows, to a room of members of whom most never read.
    void Flood() {
        if (!speaker)
            return;
        speaker->Send(wire::Call{.object = ObjectOf(*speaker, 1),
                                 .receivers = wire::Receivers::Others,
                                 .payload = std::vector<std::uint8_t>(10000, 3)});
        speaker->Send(wire::Pose{.object = ObjectOf(*speaker, 1), .time = static_cast<float>(Now())}, 0, false);
        tally.floodMessages += 2;
        speaker->Flush();
    }

    /// Members of the flooded room who read nothing once welcomed; each one that the relay drops is replaced.
    void KeepReadersComing() {
        while (readers.size() < 6) {
            auto reader = Connect("127.0.0.5", "hostile-flood");
            if (!reader)
                break;
            readers.push_back(std::move(reader));
        }
    }

    /// A member who spawns far more than a room may keep.
    void Hoard() {
        auto hoarder = Connect("127.0.0.6", "hostile-flood");
        if (!hoarder)
            return;
        for (std::uint32_t i = 1; i <= 120; ++i)
            hoarder->Send(wire::Spawn{.object = ObjectOf(*hoarder, i),
                                      .templatePath = "Net/Racer",
                                      .stateAuthority = hoarder->id,
                                      .values = {{.key = 1, .bytes = std::vector<std::uint8_t>(60000, 9)}}});
        hoarder->Flush();
        for (const double until = Now() + 3; Now() < until && !hoarder->gone;) {
            hoarder->Service();
            hoarder->Take();
            KeepReading();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (hoarder->gone)
            ++tally.hoardersDropped;
    }

    /// What a member may not say: another's sender, another's objects, another's input, a grab of what a present
    /// member holds, the master's role and settings, and bytes that are no message at all.
    void Forge() {
        if (!forger || !witness)
            return;
        const std::uint32_t victim = witness->id;
        std::vector<std::vector<std::uint8_t>> forged = {
            wire::Encode(wire::Ping{Now()}, victim),
            wire::Encode(
                wire::Spawn{.object = ObjectOf(*witness, 77), .templatePath = "Net/Racer", .stateAuthority = victim}),
            wire::Encode(wire::Spawn{.object = ObjectOf(*forger, 1 + forgeryCounter++),
                                     .templatePath = "Net/Racer",
                                     .inputAuthority = victim,
                                     .stateAuthority = forger->id}),
            wire::Encode(wire::State{.object = ObjectOf(*witness, 1), .values = {{.key = 1, .bytes = {1}}}}),
            wire::Encode(wire::Despawn{.object = ObjectOf(*witness, 1)}),
            wire::Encode(wire::Authority{.object = ObjectOf(*witness, 1), .player = forger->id}),
            wire::Encode(wire::Master{.player = forger->id}),
            wire::Encode(wire::RoomUpdate{.flags = {.open = false}}),
            wire::Encode(wire::Welcome{.you = victim}),
            wire::Encode(wire::Join{.room = "hostile-probe"}),
        };
        std::vector<std::uint8_t> noise(std::uniform_int_distribution(1, 300)(random));
        for (auto& byte : noise)
            byte = static_cast<std::uint8_t>(random());
        forged.push_back(noise);
        std::vector<std::uint8_t> cut = wire::Encode(wire::Call{.object = ObjectOf(*witness, 1)});
        cut.resize(cut.size() - 1);
        forged.push_back(cut);
        forged.push_back(std::vector<std::uint8_t>(wire::maxDatagram + 1, 0x48));
        for (const auto& bytes : forged)
            forger->SendBytes(bytes);
        tally.forgeries += forged.size();
        forger->Flush();
        forger->Service();
        forger->Take();
    }

    /// The members that read go on reading while the attack waits for an answer elsewhere; what they read is looked
    /// at later.
    void KeepReading() {
        for (Link* link : {speaker.get(), witness.get()})
            if (link)
                link->Service();
    }

    /// The witness reads everything: nothing forged may reach it, and it sees each reader that the relay drops, as
    /// none leaves of itself.
    void WatchTheFloodedRoom() {
        // Members that read ping once a second, as a player does; the relay gives up a peer it does not hear.
        if (Now() - lastMembersPing > 1) {
            lastMembersPing = Now();
            for (Link* link : {speaker.get(), witness.get(), forger.get()})
                if (link) {
                    link->Send(wire::Ping{lastMembersPing}, 0, false);
                    link->Flush();
                }
        }
        if (speaker) {
            speaker->Service();
            speaker->Take();
        }
        if (!witness) {
            witness = Connect("127.0.0.4", "hostile-flood");
            return;
        }
        witness->Service();
        for (const wire::Envelope& envelope : witness->Take()) {
            const std::uint32_t mine = witness->id << 20 | 1;
            if (const auto* left = As<wire::PlayerLeft>(envelope)) {
                const auto before = readers.size();
                std::erase_if(readers, [&](const std::unique_ptr<Link>& reader) { return reader->id == left->player; });
                if (readers.size() < before)
                    ++tally.readersDropped;
            } else if (const auto* spawn = As<wire::Spawn>(envelope)) {
                if (spawn->object >> 20 != envelope.sender ||
                    (spawn->inputAuthority != 0 && spawn->inputAuthority != envelope.sender))
                    ++tally.forgeriesPassed;
            } else if (const auto* despawn = As<wire::Despawn>(envelope)) {
                tally.forgeriesPassed += despawn->object == mine;
            } else if (const auto* authority = As<wire::Authority>(envelope)) {
                tally.forgeriesPassed += authority->object == mine;
            } else if (const auto* state = As<wire::State>(envelope)) {
                tally.forgeriesPassed += state->object == mine;
            } else if (const auto* master = As<wire::Master>(envelope)) {
                tally.forgeriesPassed += forger && master->player == forger->id;
            } else if (As<wire::RoomUpdate>(envelope) || As<wire::Welcome>(envelope)) {
                ++tally.forgeriesPassed;
            }
            tally.forgeriesPassed += envelope.sender == witness->id;
        }
        if (witness->gone) {
            fmt::print("hostile client: the witness {}, who read everything, was dropped\n", witness->id);
            ++tally.witnessLost;
            witness = Connect("127.0.0.4", "hostile-flood");
        }
        if (speaker && speaker->gone) {
            // A speaker past the rate loses messages, not its place; yet it may be dropped with the others when
            // the relay holds too much, and comes back.
            speaker = Connect("127.0.0.4", "hostile-flood");
            if (speaker)
                SpawnSpeakersObjects();
        }
        if (forger && forger->gone)
            forger = Connect("127.0.0.4", "hostile-flood");
    }

    /// Datagrams that are no transport packet, or one that names another's connection, from an address of no peer.
    void Garbage() {
        if (garbageSocket < 0) {
            garbageSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl(0x7f000007);
            ::bind(garbageSocket, reinterpret_cast<sockaddr*>(&local), sizeof local);
        }
        std::vector<std::uint8_t> datagram(std::uniform_int_distribution(1, 1400)(random));
        for (auto& byte : datagram)
            byte = static_cast<std::uint8_t>(random());
        if (datagram.size() >= 2 && random() % 2) {
            // A header that names one of the first peer slots, as if from its owner.
            const auto slot = static_cast<std::uint16_t>(random() % 64);
            datagram[0] = static_cast<std::uint8_t>(slot >> 8);
            datagram[1] = static_cast<std::uint8_t>(slot);
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(0x7f000001);
        to.sin_port = htons(port);
        ::sendto(garbageSocket, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        ++tally.garbage;
    }

    int Report(bool answersAtTheEnd) {
        const Tally& t = tally;
        fmt::print("hostile client: {} connections tried, at most {} at once from one address; {} half-open\n",
                   t.connectionsTried, t.mostFromOneAddress, t.halfOpen);
        fmt::print("hostile client: churn: {} welcomes, {} told to try again, {} other refusals, {} quiet windows of "
                   "5 s, the stayer lost {} times\n",
                   t.churnWelcomes, t.churnTryAgain, t.churnOtherRefusals, t.churnQuietWindows, t.stayerLost);
        fmt::print("hostile client: flood: {} messages, {} readers dropped, {} hoarders dropped, the witness lost {} "
                   "times\n",
                   t.floodMessages, t.readersDropped, t.hoardersDropped, t.witnessLost);
        fmt::print("hostile client: {} forgeries, {} of them passed on; {} garbage datagrams\n", t.forgeries,
                   t.forgeriesPassed, t.garbage);
        fmt::print("hostile client: the quiet peer had {} answers, the slowest after {:.0f} ms\n",
                   t.probeAnswers.load(), t.worstRoundTrip.load() * 1000);
        std::vector<std::string> faults;
        if (t.mostFromOneAddress > maxPerAddress)
            faults.push_back(fmt::format("one address held {} connections", t.mostFromOneAddress));
        if (t.churnQuietWindows > 0 || t.churnWelcomes < 100)
            faults.push_back("the churned room stopped letting players in");
        if (t.stayerLost > 0)
            faults.push_back("the member who stayed in the churned room was lost");
        if (t.readersDropped == 0)
            faults.push_back("no member who never reads was dropped");
        if (t.hoardersDropped == 0)
            faults.push_back("no member who spawned past the room's record was dropped");
        if (t.witnessLost > 0)
            faults.push_back("a member who read everything was dropped");
        if (t.forgeriesPassed > 0)
            faults.push_back("forged messages reached another member");
        if (t.worstRoundTrip > 1)
            faults.push_back(fmt::format("a quiet peer waited {:.1f} s for an answer", t.worstRoundTrip.load()));
        if (!answersAtTheEnd)
            faults.push_back("the relay no longer answers");
        for (const auto& fault : faults)
            fmt::print("hostile client: FAULT: {}\n", fault);
        std::fflush(stdout);
        return faults.empty() ? 0 : 1;
    }

    std::uint16_t port;
    double seconds;
    std::size_t maxPerAddress;
    std::mt19937 random;
    Tally tally;
    double lastStayerPing = 0;
    double lastMembersPing = 0;
    std::unique_ptr<Link> stayer, speaker, witness, forger;
    std::vector<std::unique_ptr<Link>> crowd, halfOpen, churners, readers;
    std::uint32_t forgeryCounter = 0;
    int garbageSocket = -1;
};

} // namespace

int main(int argc, char** argv) {
    std::uint16_t port = 0;
    double seconds = 60;
    std::size_t maxPerAddress = 16;
    CLI::App app("Attacks a relay on this machine for a while.", "holdvane-hostile-client");
    app.add_option("--relay", port, "The relay's UDP port on 127.0.0.1")->required();
    app.add_option("--seconds", seconds, "How long the attack lasts")->check(CLI::Range(1.0, 600.0));
    app.add_option("--max-per-address", maxPerAddress, "The relay's limit of connections from one address");
    CLI11_PARSE(app, argc, argv);
    if (enet_initialize() != 0) {
        fmt::print(stderr, "hostile client: the transport cannot be set up\n");
        return 2;
    }
    Attack attack(port, seconds, maxPerAddress);
    const int status = attack.Run();
    enet_deinitialize();
    return status;
}
