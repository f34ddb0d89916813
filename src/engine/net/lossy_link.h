#pragma once

#include "engine/net/socket_address.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

namespace engine {

/// A bad line on loopback: it passes the datagrams between its clients and one server, each one late by `delay` and
/// some of them lost, in both directions. Each client gets a socket of its own toward the server, so that the server
/// sees them apart. It works on a thread of its own from construction to destruction.
class LossyLink {
public:
    struct Options {
        SocketAddress server;
        std::uint16_t port = 0; ///< where clients send; 0 takes a free one
        float delay = 0;        ///< s, each way
        float loss = 0;         ///< share of the datagrams dropped, each way
        std::uint32_t seed = 11;
    };

    /// Fails with std::runtime_error when its port cannot be opened.
    explicit LossyLink(const Options& options);
    ~LossyLink();
    LossyLink(const LossyLink&) = delete;
    LossyLink& operator=(const LossyLink&) = delete;

    std::uint16_t Port() const { return port; }

private:
    struct Line;

    void Run(std::uint32_t seed);

    std::unique_ptr<Line> line;
    std::uint16_t port = 0;
    std::atomic<bool> stopping{false};
    std::thread worker;
};

} // namespace engine
