#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

/// How long one thread has waited for a processor that the machine gave to others, from the system's own count for
/// the thread, noted at moments of the thread's choosing so that the wait within any span since can be told. Each
/// thread that holds a message on its way keeps one of its own, noted only on that thread.
class ProcessorWaits {
public:
    ProcessorWaits() = default;
    ProcessorWaits(const ProcessorWaits&) = delete;
    ProcessorWaits& operator=(const ProcessorWaits&) = delete;
    ~ProcessorWaits();

    /// Notes the count at `now`; `woke` when the thread slept since the last note, so that what it waited meanwhile
    /// came at the end, between its wake-up and its running.
    void Note(double now, bool woke);

    /// The count, s, at the moment `at` since the oldest note, as near as the notes tell; before it, the oldest note's,
    /// which can only leave more of a span to the one who asks.
    double At(double at) const;
    double Latest() const;

private:
    struct Mark {
        double at = 0;
        double waited = 0;
        bool woke = false;
    };

    /// The count for the calling thread; 0 where the system keeps none, when the whole delay counts as the thread's.
    double Read();

    std::array<Mark, 256> marks{};
    std::size_t next = 0;
    std::size_t held = 0;
    int file = -1;
    pid_t reader = 0;
};

/// Counts of the relay's own delays in steps of 10 microseconds up to 100 ms, the last step holding all longer ones.
struct DelayCounts {
    static constexpr double step = 10e-6;
    std::array<std::uint64_t, 10001> counts{};
    std::uint64_t total = 0;

    void Add(double seconds, std::uint64_t messages = 1);
    void Add(const DelayCounts& other);
    /// The upper end of the step that holds the given share of the counts.
    double Percentile(double share) const;
};

/// The steady clock, s.
double SteadySeconds();

/// Asks the system to give the calling thread a processor in turns of about `seconds` rather than its usual few
/// milliseconds. A thread that wakes for short bursts and takes less than its share is then given a processor sooner
/// when it wakes beside busy work, and its share stays what it was. Its niceness and policy are kept; on a system
/// without such turns nothing changes.
void AskForShortTurns(double seconds);

/// The turn that the relay's threads ask for, s: well under its tick, so that its sends are not held behind another
/// program's turn.
constexpr double relayTurn = 0.5e-3;

} // namespace engine
