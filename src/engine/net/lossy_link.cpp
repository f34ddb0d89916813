/*
 * Relays datagrams between clients and one server on a worker thread, dropping some and delaying
 * the rest. Each pass of the loop drains the front socket, then the clients' back sockets, queues
 * what survives the draw, and sends what has come due. The constructor opens the front socket and
 * builds the shared state before it starts the thread; from then on only the worker touches that
 * state, so it needs no lock.
 */
#include "engine/net/lossy_link.h"

#include "engine/net/udp_socket.h"

#include <chrono>
#include <deque>
#include <random>
#include <stdexcept>
#include <vector>

namespace engine {

struct LossyLink::Line {
    struct Held {
        std::chrono::steady_clock::time_point due;
        std::vector<std::uint8_t> data;
        UdpSocket* through;
        SocketAddress to;
    };
    struct Client {
        SocketAddress address;
        UdpSocket back; ///< faces the server for this client
    };

    Options options;
    UdpSocket front;
    std::deque<Client> clients; ///< a deque, so that the sockets held datagrams go through stay put
    std::deque<Held> held;      ///< in the order due, as every datagram waits the same time

    // Finds clients by linear search and adds unknown ones at the end; none are removed while the
    // link lives. When no socket can be opened it throws before the list changes.
    Client& ClientFor(const SocketAddress& address) {
        for (Client& client : clients)
            if (client.address == address)
                return client;
        std::string whyNot;
        auto back = UdpSocket::Open(0, &whyNot);
        if (!back)
            throw std::runtime_error("no socket toward the server: " + whyNot);
        clients.push_back({address, std::move(*back)});
        return clients.back();
    }
};

LossyLink::LossyLink(const Options& options) {
    std::string whyNot;
    auto front = UdpSocket::Open(options.port, &whyNot);
    if (!front)
        throw std::runtime_error("the link's port cannot be opened: " + whyNot);
    // Read before the socket is moved into `line`, and before the thread starts.
    port = front->LocalPort();
    line = std::make_unique<Line>(Line{options, std::move(*front), {}, {}});
    worker = std::thread([this, seed = options.seed] { Run(seed); });
}

LossyLink::~LossyLink() {
    // The worker sees the flag at its next pass, and joining it keeps `line` alive until then.
    // Datagrams still held are dropped.
    stopping = true;
    worker.join();
}

void LossyLink::Run(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> chance(0, 1);
    const auto delay = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<float>(line->options.delay));
    while (!stopping) {
        // One time serves the whole pass, so due times never decrease along the queue.
        const auto now = std::chrono::steady_clock::now();
        const auto hold = [&](std::vector<std::uint8_t> data, UdpSocket* through, const SocketAddress& to) {
            // The draw lies in [0, 1): a loss of 0 keeps every datagram, 0.25 drops about one in
            // four.
            if (chance(random) >= line->options.loss)
                line->held.push_back({now + delay, std::move(data), through, to});
        };
        try {
            while (auto datagram = line->front.Receive()) {
                Line::Client& client = line->ClientFor(datagram->from);
                hold(std::move(datagram->data), &client.back, line->options.server);
            }
        } catch (const std::runtime_error&) {
            // Out of sockets: this datagram is lost like any other, and the next one tries again.
        }
        for (Line::Client& client : line->clients)
            while (auto datagram = client.back.Receive())
                hold(std::move(datagram->data), &line->front, client.address);
        // Looking at the front is enough, as nothing behind it is due earlier. With a delay of 0 a
        // datagram leaves in the pass that received it.
        while (!line->held.empty() && line->held.front().due <= now) {
            line->held.front().through->SendTo(line->held.front().to, line->held.front().data);
            line->held.pop_front();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

} // namespace engine
