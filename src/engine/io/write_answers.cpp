/*
 * Keeps pending answers in one queue under one mutex: an entry is added when a write is asked for,
 * filled in when the write ends, then taken off and called. Entries leave only from the front, so
 * one that has not arrived holds back those behind it. `arrived` wakes a caller of `RunUpTo` to
 * look at the queue again.
 */
#include "engine/io/write_answers.h"

#include "engine/core/time.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace engine {

void WriteAnswers::Expect() {
    const std::scoped_lock lock(mutex);
    answers.push_back({Time::FrameCount(), false, {}});
}

void WriteAnswers::Arrive(std::function<void()> answer) {
    {
        const std::scoped_lock lock(mutex);
        const auto waiting = std::ranges::find_if(answers, [](const Answer& each) { return !each.arrived; });
        if (waiting == answers.end()) {
            // An answer that nobody expected is due at once rather than lost.
            answers.push_back({INT_MIN, true, std::move(answer)});
        } else {
            waiting->arrived = true;
            waiting->run = std::move(answer);
        }
    }
    arrived.notify_all();
}

void WriteAnswers::RunArrived() {
    std::unique_lock lock(mutex);
    RunFront(lock, INT_MAX);
}

void WriteAnswers::RunUpTo(int frame) {
    std::unique_lock lock(mutex);
    arrived.wait(lock, [&] {
        const auto waiting = std::ranges::find_if(answers, [](const Answer& each) { return !each.arrived; });
        return waiting == answers.end() || waiting->frame > frame;
    });
    RunFront(lock, frame);
}

void WriteAnswers::RunDue() {
    // With `DueFrames` at 10, frame 25 runs the answers asked for up to frame 15.
    if (byFrame)
        RunUpTo(Time::FrameCount() - DueFrames);
    else
        RunArrived();
}

bool WriteAnswers::Waiting() const {
    const std::scoped_lock lock(mutex);
    return !answers.empty();
}

void WriteAnswers::RunFront(std::unique_lock<std::mutex>& lock, int frame) {
    std::vector<std::function<void()>> due;
    while (!answers.empty() && answers.front().arrived && answers.front().frame <= frame) {
        due.push_back(std::move(answers.front().run));
        answers.pop_front();
    }
    // Released before the calls, since an answer may itself use `Expect` or `Waiting`, and one
    // thread cannot take this mutex twice.
    lock.unlock();
    for (const auto& answer : due)
        if (answer)
            answer();
}

} // namespace engine
