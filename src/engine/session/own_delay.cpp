#include "engine/session/internal/own_delay.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace engine {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {

/// The system's scheduling attributes of a thread, as its call to set them takes them.
struct SchedulingAttributes {
    std::uint32_t size = sizeof(SchedulingAttributes);
    std::uint32_t policy = 0;
    std::uint64_t flags = 0;
    std::int32_t nice = 0;
    std::uint32_t priority = 0;
    /// For a thread of the usual policy, the turn on a processor that it asks for, ns; 0 for the system's own.
    std::uint64_t runtime = 0;
    std::uint64_t deadline = 0;
    std::uint64_t period = 0;
};

} // namespace

void AskForShortTurns(double seconds) {
#ifdef SYS_sched_setattr
    // Only a thread of the usual policy, at the niceness it has: the call sets both.
    if (sched_getscheduler(0) != SCHED_OTHER)
        return;
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (errno != 0)
        return;
    SchedulingAttributes attributes{
        .policy = SCHED_OTHER, .nice = nice, .runtime = static_cast<std::uint64_t>(std::max(0.0, seconds) * 1e9)};
    // A system that keeps no such turns takes the rest as it stood; one that refuses changes nothing.
    syscall(SYS_sched_setattr, 0, &attributes, 0);
#else
    (void)seconds;
#endif
}

ProcessorWaits::~ProcessorWaits() {
    if (file >= 0)
        close(file);
}

void ProcessorWaits::Note(double now, bool woke) {
    marks[next] = {now, Read(), woke};
    next = (next + 1) % marks.size();
    held = std::min(held + 1, marks.size());
}

double ProcessorWaits::At(double at) const {
    if (held == 0)
        return 0;
    const auto mark = [&](std::size_t back) -> const Mark& {
        return marks[(next + marks.size() - 1 - back) % marks.size()];
    };
    if (at >= mark(0).at)
        return mark(0).waited;
    for (std::size_t back = 1; back < held; ++back) {
        const Mark& before = mark(back);
        if (before.at > at)
            continue;
        const Mark& after = mark(back - 1);
        if (after.woke)
            return std::max(before.waited, after.waited - (after.at - at));
        const double share = after.at > before.at ? (at - before.at) / (after.at - before.at) : 1;
        return before.waited + share * (after.waited - before.waited);
    }
    return mark(held - 1).waited;
}

double ProcessorWaits::Latest() const {
    return held == 0 ? 0 : marks[(next + marks.size() - 1) % marks.size()].waited;
}

double ProcessorWaits::Read() {
    const pid_t thread = gettid();
    if (thread != reader) {
        if (file >= 0)
            close(file);
        file = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        reader = thread;
    }
    char text[96];
    const ssize_t length = file >= 0 ? pread(file, text, sizeof text - 1, 0) : -1;
    if (length <= 0)
        return 0;
    text[length] = 0;
    // The time run, then the time waited, in nanoseconds.
    unsigned long long ran = 0, waited = 0;
    if (std::sscanf(text, "%llu %llu", &ran, &waited) != 2)
        return 0;
    return static_cast<double>(waited) * 1e-9;
}

void DelayCounts::Add(double seconds, std::uint64_t messages) {
    const auto at = static_cast<std::size_t>(std::max(0.0, seconds) / step);
    counts[std::min(at, counts.size() - 1)] += messages;
    total += messages;
}

void DelayCounts::Add(const DelayCounts& other) {
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] += other.counts[i];
    total += other.total;
}

double DelayCounts::Percentile(double share) const {
    const auto wanted = static_cast<std::uint64_t>(std::ceil(share * static_cast<double>(total)));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < counts.size(); ++i)
        if ((seen += counts[i]) >= std::max<std::uint64_t>(wanted, 1))
            return static_cast<double>(i + 1) * step;
    return 0;
}

} // namespace engine
