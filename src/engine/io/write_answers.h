#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace engine {

/// The answers of the writes that a background writer was handed, run on the main thread in the order the writes
/// were asked for. With simulated time each answer is due at the start of the frame `DueFrames` after the one that
/// asked, and the main thread waits there for a write that has not ended yet, so that a seeded run repeats; on the
/// real clock an answer runs as soon as the main thread looks after it has arrived.
///
/// The writer ends its writes in the order they were asked for, and gives each one's answer with `Arrive`.
class WriteAnswers {
public:
    static constexpr int DueFrames = 10;

    explicit WriteAnswers(bool byFrame = false) : byFrame(byFrame) {}

    bool ByFrame() const { return byFrame; }
    /// From any thread: a write is asked for in this frame, and its answer will arrive.
    void Expect();
    /// From the writer: the answer of the oldest write that was expected and has not arrived.
    void Arrive(std::function<void()> answer);
    /// Runs every answer that has arrived, oldest first.
    void RunArrived();
    /// Waits until the writes asked for up to that frame have ended, and runs their answers.
    void RunUpTo(int frame);
    /// At a frame's start: the answers due by frame with simulated time, else those that have arrived.
    void RunDue();
    /// Whether a write expected has not had its answer run yet.
    bool Waiting() const;

private:
    struct Answer {
        int frame = 0;
        bool arrived = false;
        std::function<void()> run;
    };

    /// Takes the answers from the front that have arrived and were asked for up to that frame, and runs them.
    void RunFront(std::unique_lock<std::mutex>& lock, int frame);

    const bool byFrame;
    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Answer> answers; ///< Oldest first.
};

} // namespace engine
