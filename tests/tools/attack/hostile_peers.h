#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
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

/// A program run as a child of the test, as its operator would run it, and all that it writes on its standard output
/// and error, read as it comes. `prepare` runs in the child before the program starts (to lower its limits, say). The
/// child reads its standard input from `Send`; once this is destroyed, its input ends and it is sent SIGTERM.
class ChildProgram {
public:
    explicit ChildProgram(std::vector<std::string> arguments, const std::function<void()>& prepare = {});
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    pid_t Pid() const { return child; }
    bool Send(std::string_view text);
    std::string Written();

private:
    pid_t child = -1;
    int input = -1;
    int output = -1;
    std::thread reader;
    std::mutex mutex;
    std::string written;
};

/// Seconds that `call` took, on the real clock.
double Seconds(const std::function<void()>& call);

} // namespace attack
