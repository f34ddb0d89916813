#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace attack {

/// Connections that hold a server's attention without ever finishing a request: some connect and say nothing (which,
/// on a TLS port, is a handshake that stalls), some send one header line every second, and some promise a large body
/// and send it a byte a second. They are held open until this is destroyed.
class SlowPeers {
public:
    struct Counts {
        int silent = 0;
        int tricklingHeaders = 0;
        int tricklingBodies = 0;
    };
    SlowPeers(int port, Counts counts);
    ~SlowPeers();
    SlowPeers(const SlowPeers&) = delete;
    SlowPeers& operator=(const SlowPeers&) = delete;

    /// Connections that are open now.
    int Open() const;

private:
    void Trickle();

    std::vector<int> silent;
    std::vector<int> headers;
    std::vector<int> bodies;
    std::atomic<bool> stop{false};
    std::thread trickler;
};

/// Seconds that `call` took, on the real clock.
double Seconds(const std::function<void()>& call);

} // namespace attack
