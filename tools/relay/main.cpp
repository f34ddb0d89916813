// The room server of shared sessions: see docs/relay.md.

#include "engine/session/relay_server.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <csignal>
#include <cstdio>

namespace {

// Command-line options fill one options object, a relay is opened with it, and a single loop then
// serves the relay until SIGTERM or SIGINT sets this flag. The flag is all that the signal handler
// and the loop share, so it has the type that a handler may write. A failed start is told on
// stderr with status 1; a stop by signal ends with 0.
volatile std::sig_atomic_t stopping = 0;

// Only sets the flag, since printing or closing the relay is not allowed inside a signal handler.
// The loop does the rest once its current call returns.
void Stop(int) {
    stopping = 1;
}

int Run(int argc, char** argv) {
    // Each option below is bound to a field by reference, so parsing writes straight into this
    // object, and a field whose option is not given keeps the default it has here.
    engine::RelayOptions options;
    CLI::App app("Holdvane's room server for online play.", "holdvane-relay");
    app.add_option("--host", options.host, "The address to listen on; loopback unless you mean to serve others")
        ->capture_default_str();
    app.add_option("--port", options.port, "UDP port; 0 takes a free one")->capture_default_str();
    app.add_option("--max-peers", options.maxPeers, "Connections at once")->capture_default_str();
    app.add_option("--max-room-size", options.maxRoomSize, "Players in one room at most")->capture_default_str();
    app.add_option("--drop-timeout", options.dropTimeout, "Seconds of silence after which a peer is gone")
        ->capture_default_str();
    app.add_option("--rate", options.messageRate, "Messages per second a peer may send")->capture_default_str();
    app.add_option("--max-per-address", options.maxPeersPerAddress, "Connections from one address at once")
        ->capture_default_str();
    app.add_option("--max-per-range", options.maxPeersPerRange,
                   "Connections at once from the addresses that share their first 24 bits")
        ->capture_default_str();
    app.add_option("--reserved", options.reservedPeers,
                   "Slots kept for addresses that hold no connection yet (at most a quarter of --max-peers)")
        ->capture_default_str();
    app.add_option("--idle-lone", options.idleLoneSeconds,
                   "Seconds after which a peer alone where nobody plays makes way when the connections run short")
        ->capture_default_str();
    app.add_option("--max-queued", options.maxQueuedPerPeer, "Bytes waiting for one peer before it is dropped")
        ->capture_default_str();
    app.add_option("--max-room-record", options.maxRoomRecord, "Bytes a room keeps for late joiners")
        ->capture_default_str();
    app.add_option("--max-reassembly", options.maxReassemblyPerPeer,
                   "Bytes of messages that one peer has begun to send and not finished, before it is dropped")
        ->capture_default_str();
    app.add_option("--max-memory", options.maxMemory, "Bytes queued, kept and being put together in all")
        ->capture_default_str();
    app.add_option("--tick", options.tick, "Seconds a message may wait to share a datagram with others")
        ->capture_default_str();
    int niceness = 0;
    app.add_option("--nice", niceness,
                   "Scheduling niceness, -20 to 19; below 0, which needs the privilege, runs the relay ahead of other "
                   "work on the machine, so that a busy machine delays no pose")
        ->check(CLI::Range(-20, 19));
    // Fractions count, so 0.5 asks for two lines a second; a negative value prints none, as 0
    // does.
    float statsEvery = 0;
    app.add_option("--stats-every", statsEvery, "Seconds between lines of counts; 0 for none");
    // The macro returns from Run itself, with 0 after the help text and another status after a bad
    // argument, so nothing below runs in either case.
    CLI11_PARSE(app, argc, argv);

    // With 0 the call is skipped, and the process keeps the niceness it was started with.
    if (niceness != 0) {
        const engine::NicenessSet nice = engine::RunAtNiceness(niceness);
        if (!nice.set) {
            fmt::print(stderr, "holdvane-relay: cannot run at niceness {}: {}\n", niceness, nice.whyNot);
            return 1;
        }
        // Here the niceness was set but reaches less far, so this is only a warning and the start
        // goes on.
        if (!nice.machineWide)
            fmt::print(stderr,
                       "holdvane-relay: niceness {} holds against the programs of the relay's own session only ({}); "
                       "started in a session of its own, as a service or by setsid, it holds against the rest of "
                       "the machine too\n",
                       niceness, nice.whyNot);
    }
    engine::RelayServer relay(options);
    std::string whyNot;
    if (!relay.Open(&whyNot)) {
        fmt::print(stderr, "holdvane-relay: {}\n", whyNot);
        return 1;
    }
    // Until these two lines a signal has its default effect and ends the process at once.
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    // The port comes from the relay and not from the options, because with port 0 only the opened
    // relay knows which one it got.
    fmt::print("holdvane-relay: listening on {}:{}\n", options.host, relay.Port());
    // Output to a pipe or a file is buffered, so without the flush a program waiting for this line
    // might not see it.
    std::fflush(stdout);

    auto lastStats = std::chrono::steady_clock::now();
    while (!stopping) {
        relay.Service(5);
        // Time counts from the last line printed, not from a fixed schedule: with 10, a line
        // printed at 10.004 seconds makes the next due after 20.004.
        if (statsEvery > 0 && std::chrono::steady_clock::now() - lastStats > std::chrono::duration<float>(statsEvery)) {
            lastStats = std::chrono::steady_clock::now();
            const auto stats = relay.GetStats();
            fmt::print("holdvane-relay: {} rooms, {} peers, {} in, {} out, {} dropped, {} bytes queued, {} kept, "
                       "{} begun; {} datagrams in by {} calls, {} out by {} calls\n",
                       stats.rooms, stats.peers, stats.messagesIn, stats.messagesOut, stats.dropped, stats.queuedBytes,
                       stats.recordBytes, stats.reassemblyBytes, stats.datagramsIn, stats.receiveCalls,
                       stats.datagramsOut, stats.sendCalls);
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Whatever fails, even while the options are being set up, ends the server with its reason.
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        // Unlike fmt::print, fprintf throws nothing, so reporting the error cannot itself raise
        // another one out of main.
        std::fprintf(stderr, "holdvane-relay: %s\n", error.what());
        return 1;
    }
}
