// A slow and lossy line between game processes and a relay on this machine, for trying online play under bad
// conditions: the peers name its port as their relay.

#include "engine/net/lossy_link.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>

namespace {

volatile std::sig_atomic_t stopping = 0;

void Stop(int) {
    stopping = 1;
}

int Run(int argc, char** argv) {
    std::string server;
    engine::LossyLink::Options options;
    CLI::App app("Passes datagrams to a server late and with losses.", "holdvane-lossy-link");
    app.add_option("--to", server, "The server's address, such as 127.0.0.1:27650")->required();
    app.add_option("--port", options.port, "UDP port to listen on; 0 takes a free one")->capture_default_str();
    app.add_option("--delay", options.delay, "Seconds each datagram waits, each way")
        ->check(CLI::Range(0.f, 10.f))
        ->capture_default_str();
    app.add_option("--loss", options.loss, "Share of the datagrams dropped, each way")
        ->check(CLI::Range(0.f, 1.f))
        ->capture_default_str();
    app.add_option("--seed", options.seed, "Seed of the losses")->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    const auto address = engine::SocketAddress::Parse(server);
    if (!address || address->Port() == 0) {
        fmt::print(stderr, "holdvane-lossy-link: \"{}\" is not an address with a port\n", server);
        return 2;
    }
    options.server = *address;
    engine::LossyLink link(options);
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    fmt::print("holdvane-lossy-link: listening on port {}, {} s late, {} lost, to {}\n", link.Port(), options.delay,
               options.loss, address->ToString());
    std::fflush(stdout);
    while (!stopping)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Whatever fails, even while the options are being set up, ends the link with its reason.
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "holdvane-lossy-link: %s\n", error.what());
        return 1;
    }
}
