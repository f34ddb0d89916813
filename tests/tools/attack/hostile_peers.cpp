#include "hostile_peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string_view>

namespace attack {

namespace {

int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

void Send(int fd, std::string_view text) {
    (void)!send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

} // namespace

SlowPeers::SlowPeers(int port, Counts counts) {
    for (int i = 0; i < counts.silent; ++i)
        if (const int fd = Connect(port); fd >= 0)
            silent.push_back(fd);
    for (int i = 0; i < counts.tricklingHeaders; ++i)
        if (const int fd = Connect(port); fd >= 0) {
            Send(fd, "POST /api/GetMessages HTTP/1.1\r\nHost: x\r\n");
            headers.push_back(fd);
        }
    for (int i = 0; i < counts.tricklingBodies; ++i)
        if (const int fd = Connect(port); fd >= 0) {
            Send(fd, "POST /api/GetMessages HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                     "Content-Length: 60000\r\n\r\n");
            bodies.push_back(fd);
        }
    trickler = std::thread([this] { Trickle(); });
}

SlowPeers::~SlowPeers() {
    stop = true;
    trickler.join();
    for (const auto* group : {&silent, &headers, &bodies})
        for (const int fd : *group)
            close(fd);
}

int SlowPeers::Open() const {
    return static_cast<int>(silent.size() + headers.size() + bodies.size());
}

void SlowPeers::Trickle() {
    int line = 0;
    while (!stop) {
        for (int waited = 0; waited < 10 && !stop; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ++line;
        for (const int fd : headers)
            Send(fd, "X-Slow-" + std::to_string(line) + ": still coming\r\n");
        for (const int fd : bodies)
            Send(fd, "a");
    }
}

double Seconds(const std::function<void()>& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

ChildProgram::ChildProgram(std::vector<std::string> arguments, const std::function<void()>& prepare) {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    child = fork();
    if (child == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        if (prepare)
            prepare();
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input = in[1];
    output = out[0];
    reader = std::thread([this] {
        char buffer[4096];
        for (ssize_t got; (got = read(output, buffer, sizeof buffer)) > 0;) {
            std::lock_guard guard(mutex);
            written.append(buffer, static_cast<std::size_t>(got));
        }
    });
}

ChildProgram::~ChildProgram() {
    if (input >= 0)
        close(input);
    if (child > 0) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    if (reader.joinable())
        reader.join();
    if (output >= 0)
        close(output);
}

bool ChildProgram::Send(std::string_view text) {
    return input >= 0 && write(input, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

std::string ChildProgram::Written() {
    std::lock_guard guard(mutex);
    return written;
}

} // namespace attack
