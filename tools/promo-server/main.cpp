// The test server of cross-promotion: see docs/promo-server.md.

#include "promo-server/promo_server.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <csignal>
#include <cstdio>
#include <exception>

namespace {

int Run(int argc, char** argv) {
    promoserver::ServerOptions options;
    std::string mode = "normal";
    double delay = 3;
    bool quiet = false;
    CLI::App app("Holdvane's test server of cross-promotion: queues, assets and counted tracking links.",
                 "holdvane-promo-server");
    app.add_option("--folder", options.folder, "The folder of answers and assets (tests/promo-server/answers)")
        ->required();
    app.add_option("--bind", options.bind, "The address to listen on; loopback unless you mean to serve others")
        ->capture_default_str();
    app.add_option("--port", options.port, "TCP port; 0 takes a free one")->capture_default_str();
    app.add_option("--certificate", options.certificate, "PEM certificate chain: serve TLS with it");
    app.add_option("--key", options.key, "PEM private key of the certificate");
    app.add_option("--mode", mode,
                   "How queue calls are answered at start: normal, 204, 400, 500, 502, slow, "
                   "portal, empty, other-product, malformed")
        ->capture_default_str();
    app.add_option("--slow", delay, "Seconds that a slow answer takes")
        ->check(CLI::Range(0.0, 10.0))
        ->capture_default_str();
    app.add_option("--request-seconds", options.requestSeconds,
                   "Seconds that a whole request may take to come, however steadily it trickles")
        ->check(CLI::Range(1, 600))
        ->capture_default_str();
    app.add_flag("--quiet", quiet, "No line for each call; the lines about bounds reached stay");
    CLI11_PARSE(app, argc, argv);

    promoserver::Mode start;
    if (!promoserver::PromoServer::ParseMode(mode, start)) {
        std::fprintf(stderr, "holdvane-promo-server: unknown mode \"%s\"\n", mode.c_str());
        return 2;
    }
    const auto print = [](std::string_view line) {
        std::fputs(fmt::format("{}\n", line).c_str(), stdout);
        std::fflush(stdout);
    };
    if (!quiet)
        options.log = print;
    // That a bound was reached is said even without the lines of the calls: once a stretch, never once a call.
    options.limits = print;
    // The server's own loop takes these signals and stops, which a handler of the signal could not do safely.
    options.stopSignals = {SIGINT, SIGTERM};
    promoserver::PromoServer server(options);
    std::string whyNot;
    if (!server.Open(&whyNot)) {
        std::fprintf(stderr, "holdvane-promo-server: %s\n", whyNot.c_str());
        return 1;
    }
    server.SetMode(start);
    server.SetSlowDelay(delay);
    std::fputs(fmt::format("holdvane-promo-server listening on {}\n", server.BaseUrl()).c_str(), stdout);
    std::fflush(stdout);
    server.Serve();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Whatever fails, even while the options are being set up, ends the server with its reason.
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "holdvane-promo-server: %s\n", error.what());
        return 1;
    }
}
