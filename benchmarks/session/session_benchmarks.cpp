#include "engine/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/session/internal/session_link.h"
#include "engine/session/relay_server.h"
#include "engine/session/session.h"
#include "engine/session/session_object.h"
#include "support/engine_test.h"

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

/// A field of /proc/PID/status in kB, such as "VmHWM".
double StatusKilobytes(pid_t pid, std::string_view field) {
    std::ifstream status(fmt::format("/proc/{}/status", pid));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::stod(line.substr(field.size() + 1));
    return 0;
}

/// User and system time of a process, s.
double CpuSeconds(pid_t pid) {
    std::ifstream stat(fmt::format("/proc/{}/stat", pid));
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i)
        fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// One relay, in a process of its own so that its memory and processor time can be read, carries 50 rooms of 8
/// peers that each send 20 poses a second. The peers are raw links in this process.
void RelayCarries50RoomsOf8PeersAt20PosesASecond(benchmark::State& state) {
    constexpr int rooms = 50, perRoom = 8, posesPerSecond = 20;
    constexpr double seconds = 5;
    const std::uint16_t port = static_cast<std::uint16_t>(40000 + getpid() % 20000);
    const pid_t relayProcess = fork();
    if (relayProcess == 0) {
        RelayServer relay({.port = port});
        if (!relay.Open())
            _exit(1);
        const auto until = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < until && getppid() != 1)
            relay.Service(5);
        _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    struct Peer {
        std::unique_ptr<SessionLink> link;
        std::uint32_t id = 0;
        std::uint64_t posesHeard = 0;
    };
    std::vector<Peer> peers(rooms * perRoom);
    for (auto _ : state) {
        std::string whyNot;
        for (std::size_t i = 0; i < peers.size(); ++i)
            peers[i].link = SessionLink::Open({"local", "127.0.0.1", port}, 5, &whyNot);
        const auto pump = [&](Peer& peer, std::size_t index) {
            for (auto arrival = peer.link->Poll(); arrival.kind != SessionLink::Kind::None;
                 arrival = peer.link->Poll()) {
                if (arrival.kind == SessionLink::Kind::Connected)
                    peer.link->Send(wire::Encode(wire::Join{fmt::format("room{}", index / perRoom), perRoom, {}, {}}),
                                    true);
                if (arrival.kind != SessionLink::Kind::Received)
                    continue;
                const auto envelope = wire::Decode(arrival.data);
                if (!envelope)
                    continue;
                if (const auto* welcome = std::get_if<wire::Welcome>(&envelope->message)) {
                    peer.id = welcome->you;
                    peer.link->Send(wire::Encode(wire::Spawn{peer.id << 20 | 1, "Net/Car", peer.id, peer.id}), true);
                } else if (std::holds_alternative<wire::Pose>(envelope->message)) {
                    ++peer.posesHeard;
                }
            }
        };
        const auto joinedBy = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < joinedBy &&
               std::any_of(peers.begin(), peers.end(), [](const Peer& peer) { return peer.id == 0; })) {
            for (std::size_t i = 0; i < peers.size(); ++i)
                pump(peers[i], i);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The spawns travel reliably and the poses not, so a pose could overtake its object's spawn.
        const auto settled = Clock::now() + std::chrono::milliseconds(300);
        while (Clock::now() < settled)
            for (std::size_t i = 0; i < peers.size(); ++i)
                pump(peers[i], i);
        const double cpuBefore = CpuSeconds(relayProcess);
        const auto start = Clock::now();
        std::uint64_t posesSent = 0;
        for (int tick = 0; tick < seconds * posesPerSecond; ++tick) {
            const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(tick / double(posesPerSecond)));
            while (Clock::now() < due) {
                for (std::size_t i = 0; i < peers.size(); ++i)
                    pump(peers[i], i);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            for (Peer& peer : peers) {
                const float t = static_cast<float>(tick) / posesPerSecond;
                peer.link->Send(wire::Encode(wire::Pose{peer.id << 20 | 1, t, {t, 0, 0}, {}}), false);
                peer.link->Flush();
                ++posesSent;
            }
        }
        const auto drainUntil = Clock::now() + std::chrono::milliseconds(300);
        while (Clock::now() < drainUntil)
            for (std::size_t i = 0; i < peers.size(); ++i)
                pump(peers[i], i);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        std::uint64_t heard = 0;
        for (const Peer& peer : peers)
            heard += peer.posesHeard;
        state.counters["relay_peak_MB"] = StatusKilobytes(relayProcess, "VmHWM") / 1024;
        state.counters["relay_private_MB"] = StatusKilobytes(relayProcess, "RssAnon") / 1024;
        state.counters["relay_core_share"] = (CpuSeconds(relayProcess) - cpuBefore) / wall;
        state.counters["poses_delivered"] = static_cast<double>(heard) / double(posesSent * (perRoom - 1));
        state.counters["peers_joined"] = static_cast<double>(
            std::count_if(peers.begin(), peers.end(), [](const Peer& peer) { return peer.id != 0; }));
    }
    kill(relayProcess, SIGTERM);
    kill(relayProcess, SIGKILL);
    waitpid(relayProcess, nullptr, 0);
}
BENCHMARK(RelayCarries50RoomsOf8PeersAt20PosesASecond)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

/// What one peer puts on its socket while it drives one car about, its pose sent as the game sends it.
void PeerWithOneCarSends(benchmark::State& state) {
    TemporaryFolder content;
    content.Write("Net/Car.template", R"({"components": {"SessionObject": {}, "PoseSync": {}}})");
    EngineOptions options;
    options.video = EngineOptions::Video::None;
    options.sound = EngineOptions::Sound::None;
    options.simulatedTime = true;
    options.contentFolders = {content.Path()};
    TemporaryFolder data;
    options.dataFolder = data.Path();
    RelayServer relay({.port = 0});
    relay.Open();
    std::atomic<bool> stopping = false;
    std::thread relayThread([&] {
        while (!stopping)
            relay.Service(2);
    });
    {
        Engine engine(options);
        Session& session = SceneObject::Create("Session").AddComponent<Session>();
        SessionOptions start;
        start.mode = SessionMode::Shared;
        start.room = "bytes";
        start.regions = {{"local", "127.0.0.1", relay.Port()}};
        session.Start(start);
        while (!session.IsRunning())
            engine.RunFrame();
        const Ref<SessionObject> car = session.Spawn("Net/Car", {}, {});
        for (auto _ : state) {
            const std::uint64_t before = session.BytesSent();
            const auto start = Clock::now();
            for (int frame = 0; frame < 60 * 5; ++frame) {
                const float t = static_cast<float>(frame) / 60;
                car->GetTransform().SetPose({std::sin(t) * 20, 0, std::cos(t) * 20}, FromEuler({0, t * 57, 0}));
                engine.RunFrame();
                std::this_thread::sleep_until(start + std::chrono::microseconds(16667 * (frame + 1)));
            }
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            state.counters["bytes_per_second"] = static_cast<double>(session.BytesSent() - before) / wall;
        }
    }
    stopping = true;
    relayThread.join();
}
BENCHMARK(PeerWithOneCarSends)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace engine
