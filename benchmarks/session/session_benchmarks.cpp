#include "brief.h"
#include "engine/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/session/internal/session_link.h"
#include "engine/session/relay_server.h"
#include "engine/session/session.h"
#include "engine/session/session_object.h"
#include "support/engine_test.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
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

/// One relay, in a process of its own so that its memory and processor time can be read, carries rooms of 8 peers
/// that each send 20 poses a second. The peers are raw links in this process, on three threads. Real players send
/// out of step, each at its own moment of the 50 ms between two poses; the second argument, when 1, has every peer
/// send at once instead, the kindest case for the relay. Counts the share of a core the relay takes, the poses that
/// reached every other member, how many poses came in one datagram, and how long a pose took from its sender to the
/// members, 99th percentile, both as the member's thread read it and as the datagram reached the member's socket: the
/// peers' threads look at their sockets in turn every 0.2 ms, and on a loaded machine what a pass over a few hundred
/// costs them is theirs, not the relay's. They do not wait on their sockets, as a wake of a waiting reader would be
/// the relay's work in its send on the loopback, which a player's machine across the network spares it. The fourth
/// argument, when below 0, is the niceness that the relay's process runs at, as a server runs ahead of other work on
/// its machine; the peers' threads get it too, as they stand for players on machines of their own, so that the delay
/// measured is the relay's and not that of the benchmark's own threads. The fifth, when 1, puts the relay on a
/// processor of its own, away from the peers' threads. The relay's process is always in a session of its own, as a
/// service is, apart from the peers. Beside the delay from sender to members, the relay counts its
/// own delay for what it forwards, from a datagram's arrival at its socket to its sending on
/// (`RelayServer::Stats::ownDelayP99`), which leaves out both the tick and the waiting for a processor that a loaded
/// machine imposes.
void RelayCarriesRoomsOf8PeersAt20PosesASecond(benchmark::State& state) {
    const int rooms = static_cast<int>(state.range(0));
    const bool lockstep = state.range(1) != 0;
    const double tick = static_cast<double>(state.range(2)) / 1000;
    const int niceness = static_cast<int>(state.range(3));
    const bool alone = state.range(4) != 0;
    // The relay takes the last processor that the benchmark may use, the peers the others.
    cpu_set_t allowed, relayCpu;
    CPU_ZERO(&relayCpu);
    sched_getaffinity(0, sizeof allowed, &allowed);
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
        if (CPU_ISSET(cpu, &allowed) && CPU_COUNT(&allowed) > 1) {
            CPU_SET(cpu, &relayCpu);
            CPU_CLR(cpu, &allowed);
            break;
        }
    const auto raise = [&] {
        // The calling thread, and the session's share where the process leads its session, as the relay's does and
        // the benchmark's under `setsid`. Without the privilege the run goes on at the usual priority.
        if (niceness >= 0)
            return;
        if (const NicenessSet nice = RunAtNiceness(niceness); !nice.set)
            std::fprintf(stderr, "the relay benchmark cannot raise its priority: %s\n", nice.whyNot.c_str());
    };
    constexpr int perRoom = 8, posesPerSecond = 20, threads = 3;
    const double seconds = holdvane::benchmarks::Brief() ? 1 : 5;
    int said[2], asked[2];
    if (pipe(said) != 0 || pipe(asked) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    const pid_t benchmarkProcess = getpid();
    const pid_t relayProcess = fork();
    if (relayProcess == 0) {
        // A relay runs as a service, in a session of its own; where the system shares the processor out by session
        // first, one shared with the peers' threads would get a share for all of them together beside each other
        // busy program, and wait for a processor behind its own peers, which no relay on a server meets. Out of the
        // benchmark's process group, it is ended with the benchmark instead of with the group.
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != benchmarkProcess)
            _exit(0);
        raise();
        if (alone && CPU_COUNT(&relayCpu) == 1)
            sched_setaffinity(0, sizeof relayCpu, &relayCpu);
        // Every peer comes from this machine's one address, so no bound on an address or its range holds them back.
        RelayServer relay({.port = 0,
                           .maxPeers = static_cast<std::size_t>(rooms * perRoom + 16),
                           .maxPeersPerAddress = static_cast<std::size_t>(rooms * perRoom + 16),
                           .maxPeersPerRange = static_cast<std::size_t>(rooms * perRoom + 16),
                           .reservedPeers = 0,
                           .tick = tick});
        if (!relay.Open())
            _exit(1);
        const std::uint16_t bound = relay.Port();
        if (write(said[1], &bound, sizeof bound) != sizeof bound)
            _exit(1);
        // The benchmark asks for the own delays' counts to start again ('r') and for their figures ('q').
        fcntl(asked[0], F_SETFL, O_NONBLOCK);
        const auto until = Clock::now() + std::chrono::seconds(90);
        while (Clock::now() < until && getppid() != 1) {
            relay.Service(5);
            char command = 0;
            if (read(asked[0], &command, 1) != 1)
                continue;
            if (command == 'r')
                relay.ResetOwnDelays();
            const RelayServer::Stats stats = relay.GetStats();
            const double figures[] = {stats.ownDelayP50, stats.ownDelayP99, static_cast<double>(stats.ownDelayCount)};
            if (command == 'q' && write(said[1], figures, sizeof figures) != sizeof figures)
                _exit(1);
        }
        _exit(0);
    }
    std::uint16_t port = 0;
    if (read(said[0], &port, sizeof port) != sizeof port) {
        state.SkipWithError("the relay did not start");
        return;
    }
    const auto ownDelays = [&](char command) {
        std::array<double, 3> figures{};
        if (write(asked[1], &command, 1) != 1 ||
            (command == 'q' && read(said[0], figures.data(), sizeof figures) != static_cast<ssize_t>(sizeof figures)))
            state.SkipWithError("the relay does not answer");
        return figures;
    };

    struct Peer {
        std::unique_ptr<SessionLink> link;
        std::uint32_t id = 0;
        std::uint64_t posesHeard = 0;
        std::uint64_t datagramsBefore = 0;
        double offset = 0; ///< when in the pose period it sends, s
    };
    std::vector<Peer> peers(static_cast<std::size_t>(rooms * perRoom));
    for (auto _ : state) {
        std::string whyNot;
        for (std::size_t i = 0; i < peers.size(); ++i) {
            peers[i].link = SessionLink::Open({"local", "127.0.0.1", port}, 5, &whyNot);
            // The first ask has the system note when each datagram reaches the socket from then on.
            timespec noted{};
            ioctl(peers[i].link->Socket(), SIOCGSTAMPNS, &noted);
            // Spread evenly over the period, neighbours of a room far apart.
            peers[i].offset = lockstep ? 0 : std::fmod(static_cast<double>(i) * 0.618034, 1.0) / posesPerSecond;
        }
        std::atomic<int> joined = 0;
        std::atomic<std::uint64_t> posesSent = 0;
        std::vector<std::vector<float>> delays(threads), toSocket(threads);
        Clock::time_point start;
        double wallAtStart = 0; ///< the wall clock at `start`, by which the system's notes of arrival are read
        std::atomic<bool> go = false;
        std::atomic<bool> measuring = false;
        const auto run = [&](int slice) {
            raise();
            if (alone && CPU_COUNT(&relayCpu) == 1)
                sched_setaffinity(0, sizeof allowed, &allowed);
            const auto epoch = Clock::now();
            std::vector<float>& delay = delays[slice];
            std::vector<float>& socketDelay = toSocket[slice];
            const auto pump = [&](Peer& peer, std::size_t index) {
                for (auto arrival = peer.link->Poll(); arrival.kind != SessionLink::Kind::None;
                     arrival = peer.link->Poll()) {
                    if (arrival.kind == SessionLink::Kind::Connected)
                        peer.link->Send(
                            wire::Encode(wire::Join{fmt::format("room{}", index / perRoom), perRoom, {}, {}}), true);
                    if (arrival.kind != SessionLink::Kind::Received)
                        continue;
                    const auto envelope = wire::Decode(arrival.data);
                    if (!envelope)
                        continue;
                    if (const auto* welcome = std::get_if<wire::Welcome>(&envelope->message)) {
                        peer.id = welcome->you;
                        ++joined;
                        peer.link->Send(wire::Encode(wire::Spawn{peer.id << 20 | 1, "Net/Car", peer.id, peer.id}),
                                        true);
                    } else if (const auto* pose = std::get_if<wire::Pose>(&envelope->message)) {
                        if (!measuring)
                            continue;
                        ++peer.posesHeard;
                        const double sentAt = pose->position.x;
                        delay.push_back(
                            static_cast<float>(std::chrono::duration<double>(Clock::now() - start).count() - sentAt));
                        // The note is of the last datagram that the transport took, which for a pose that came
                        // in an earlier one of the same take is later than its own: never shorter than the truth.
                        timespec reached{};
                        if (ioctl(peer.link->Socket(), SIOCGSTAMPNS, &reached) == 0)
                            socketDelay.push_back(static_cast<float>(static_cast<double>(reached.tv_sec) +
                                                                     static_cast<double>(reached.tv_nsec) * 1e-9 -
                                                                     wallAtStart - sentAt));
                    }
                }
            };
            const auto pumpAll = [&] {
                for (std::size_t i = slice; i < peers.size(); i += threads)
                    pump(peers[i], i);
            };
            while (!go) {
                pumpAll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (Clock::now() - epoch > std::chrono::seconds(30))
                    return;
            }
            for (std::size_t i = slice; i < peers.size(); i += threads)
                peers[i].datagramsBefore = peers[i].link->DatagramsReceived();
            // Each peer's next pose is due at start + offset + tick / rate; sent in order of that time.
            std::vector<int> tick(peers.size(), 0);
            const int ticks = static_cast<int>(seconds * posesPerSecond);
            for (;;) {
                const auto now = Clock::now();
                const double elapsed = std::chrono::duration<double>(now - start).count();
                bool left = false;
                for (std::size_t i = slice; i < peers.size(); i += threads) {
                    Peer& peer = peers[i];
                    if (tick[i] >= ticks)
                        continue;
                    left = true;
                    if (elapsed < peer.offset + tick[i] / double(posesPerSecond))
                        continue;
                    const float sentAt =
                        static_cast<float>(std::chrono::duration<double>(Clock::now() - start).count());
                    peer.link->Send(wire::Encode(wire::Pose{peer.id << 20 | 1, sentAt, {sentAt, 0, 0}, {}}), false);
                    peer.link->Flush();
                    ++tick[i];
                    ++posesSent;
                }
                pumpAll();
                if (!left)
                    break;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            const auto drainUntil = Clock::now() + std::chrono::milliseconds(300);
            while (Clock::now() < drainUntil) {
                pumpAll();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        };
        std::vector<std::thread> workers;
        for (int slice = 0; slice < threads; ++slice)
            workers.emplace_back(run, slice);
        const auto joinedBy = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < joinedBy && joined < static_cast<int>(peers.size()))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The spawns travel reliably and the poses not, so a pose could overtake its object's spawn.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double cpuBefore = CpuSeconds(relayProcess);
        ownDelays('r');
        timespec wallNow{};
        clock_gettime(CLOCK_REALTIME, &wallNow);
        start = Clock::now();
        wallAtStart = static_cast<double>(wallNow.tv_sec) + static_cast<double>(wallNow.tv_nsec) * 1e-9;
        measuring = true;
        go = true;
        for (std::thread& worker : workers)
            worker.join();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        std::uint64_t heard = 0, datagrams = 0;
        for (const Peer& peer : peers) {
            heard += peer.posesHeard;
            datagrams += peer.link->DatagramsReceived() - peer.datagramsBefore;
        }
        const auto sorted = [](const std::vector<std::vector<float>>& slices) {
            std::vector<float> all;
            for (const auto& some : slices)
                all.insert(all.end(), some.begin(), some.end());
            std::sort(all.begin(), all.end());
            return all;
        };
        const std::vector<float> all = sorted(delays), atSocket = sorted(toSocket);
        const auto percentile = [](const std::vector<float>& all, std::size_t share) {
            return all.empty() ? 0 : all[all.size() * share / 100] * 1000;
        };
        state.counters["relay_peak_MB"] = StatusKilobytes(relayProcess, "VmHWM") / 1024;
        state.counters["relay_core_share"] = (CpuSeconds(relayProcess) - cpuBefore) / wall;
        state.counters["poses_delivered"] =
            static_cast<double>(heard) / double(std::max<std::uint64_t>(1, posesSent * (perRoom - 1)));
        state.counters["poses_per_datagram"] =
            static_cast<double>(heard) / double(std::max<std::uint64_t>(1, datagrams));
        state.counters["delay_p99_ms"] = percentile(all, 99);
        state.counters["delay_to_socket_p50_ms"] = percentile(atSocket, 50);
        state.counters["delay_to_socket_p99_ms"] = percentile(atSocket, 99);
        state.counters["peers_joined"] = joined.load();
        const auto own = ownDelays('q');
        state.counters["own_delay_p50_ms"] = own[0] * 1000;
        state.counters["own_delay_p99_ms"] = own[1] * 1000;
        state.counters["own_delay_messages"] = own[2];
    }
    for (const int end : {said[0], said[1], asked[0], asked[1]})
        close(end);
    kill(relayProcess, SIGTERM);
    kill(relayProcess, SIGKILL);
    waitpid(relayProcess, nullptr, 0);
}
BENCHMARK(RelayCarriesRoomsOf8PeersAt20PosesASecond)
    ->ArgNames({"rooms", "lockstep", "tick_ms", "nice", "alone"})
    ->Args({50, 0, 0, 0, 0})
    ->Args({50, 1, 0, 0, 0})
    ->Args({50, 0, 5, 0, 0})
    ->Args({50, 1, 5, 0, 0})
    ->Args({150, 0, 0, 0, 0})
    ->Args({150, 0, 5, 0, 0})
    ->Args({150, 0, 5, 0, 1})
    ->Args({150, 0, 5, -10, 0})
    ->Args({150, 0, 5, -10, 1})
    ->Args({150, 0, 3, 0, 0})
    ->Args({250, 0, 5, 0, 0})
    ->Args({300, 0, 5, 0, 0})
    ->Args({300, 0, 5, -10, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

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
            const int frames = holdvane::benchmarks::Brief() ? 60 : 60 * 5;
            for (int frame = 0; frame < frames; ++frame) {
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
