#pragma once

#include "engine/scene/component.h"
#include "match/rewind/game_state_recorder.h"
#include "match/rewind/object_state_recorder.h"

#include <cmath>
#include <cstdlib>
#include <span>

namespace holdvane {

/// A recorder that samples its object at a fixed interval into a ring of records, and shows a moment between the two
/// samples around it. `T` is the record; the derived recorder owns the ring and says how to fill and apply a record.
template <class T>
class IntervalFrameRecorder : public engine::Component, public IObjectStateRecorder {
public:
    float BufferLengthSeconds() const override { return bufferLengthSeconds; }
    float RecordInterval() const { return recordInterval; }
    int CurrentRecordIndex() const { return currentRecordIndex; }

    void InitObject(float depth) override {
        bufferLengthSeconds = depth;
        recordInterval =
            GameStateRecorder::RunInLowPerformanceMode() ? recordIntervalLowPerformance : recordIntervalHighPerformance;
    }

    void RecordFrame(float time) override { RecordFrameAtInterval(time, false); }

    /// Takes a sample when one is due, or always with `force`.
    void RecordFrameAtInterval(float time, bool force) {
        if (force || time >= nextRecordTime)
            RecordObjectState(time);
    }

    void StartRewind(float time) override { RecordFrameAtInterval(time, true); }
    void StopRewind(float) override {}

    void Reset() override {
        // The records keep their contents until they are overwritten.
        nextRecordTime = 0;
        currentRecordIndex = 0;
        recordedFrames = 0;
        recordingTime = 0;
    }

    void SetFrame(float time) override {
        std::span<T> records = Records();
        if (recordingTime == 0 || records.empty())
            return;
        const int count = static_cast<int>(records.size());
        const float perFrame = recordedFrames == 0 ? 0.f : recordingTime / static_cast<float>(recordedFrames);
        const float guess = perFrame > 0 ? time / perFrame : 0.f;
        const int estimate = std::isfinite(guess) ? Wrap(static_cast<int>(guess), count) : 0;
        const int slot = GetFrameIndex(time, estimate);
        T& record = records[static_cast<std::size_t>(slot)];
        currentRecordIndex = (slot + 1) % count;
        nextRecordTime = record.FrameTime() + recordInterval;
        T& next = records[static_cast<std::size_t>(currentRecordIndex)];
        if (next.FrameTime() > record.FrameTime())
            SetObjectState(record, &next, (time - record.FrameTime()) / (next.FrameTime() - record.FrameTime()));
        else
            SetObjectState(record, nullptr, 0);
    }

    /// The slot of the sample at or just before `frameTime`, searched from `estimate` round the ring.
    int GetFrameIndex(float frameTime, int estimate) {
        std::span<T> records = Records();
        const int count = static_cast<int>(records.size());
        auto timeAt = [&](int slot) { return records[static_cast<std::size_t>(Wrap(slot, count))].FrameTime(); };
        auto empty = [&](int slot) { return timeAt(slot) < 0; };
        if (timeAt(estimate) == frameTime)
            return estimate;
        int nearest = estimate;
        auto keepNearest = [&](int slot) {
            if (std::abs(timeAt(slot) - frameTime) < std::abs(timeAt(nearest) - frameTime))
                nearest = Wrap(slot, count);
        };
        int slot = estimate;
        if (frameTime < timeAt(estimate)) {
            for (int steps = 0; !empty(slot) && timeAt(slot) > frameTime; ++steps) {
                if (steps > count)
                    return nearest;
                keepNearest(slot);
                --slot;
            }
            return Wrap(slot, count);
        }
        for (int steps = 0; !empty(slot) && timeAt(slot) < frameTime; ++steps) {
            if (steps > count)
                return nearest;
            keepNearest(slot);
            ++slot;
        }
        return Wrap(slot - 1, count);
    }

    float recordIntervalHighPerformance = 0.1f; ///< s between samples
    float recordIntervalLowPerformance = 0.3f;  ///< s between samples on slow devices

protected:
    virtual std::span<T> Records() = 0;
    /// Applies `record`, or the way from it to `next` at `progress`.
    virtual void SetObjectState(const T& record, const T* next, float progress) = 0;
    virtual void SetRecordValue(float time, T& record) = 0;

    /// Registers with the match's time rewind when it records.
    void OnCreate() override {
        if (!GameStateRecorder::Exists() || !GameStateRecorder::RecordingEnabled())
            return;
        if (!Prepare())
            return;
        GameStateRecorder::Instance()->RegisterRecorder(*this);
        registered = true;
    }
    void OnDestroy() override {
        if (registered && GameStateRecorder::Exists())
            GameStateRecorder::Instance()->DeregisterRecorder(*this);
        registered = false;
    }
    /// Takes what it records from its object; false when there is nothing to record.
    virtual bool Prepare() { return true; }

    void RecordObjectState(float time) {
        std::span<T> records = Records();
        if (records.empty())
            return;
        recordingTime = time;
        recordedFrames = currentRecordIndex;
        nextRecordTime = time + recordInterval;
        SetRecordValue(time, records[static_cast<std::size_t>(currentRecordIndex)]);
        currentRecordIndex = (currentRecordIndex + 1) % static_cast<int>(records.size());
    }

    static int Wrap(int slot, int count) { return ((slot % count) + count) % count; }

    float bufferLengthSeconds = 0;
    float recordInterval = 0.1f;
    float nextRecordTime = 0;
    int currentRecordIndex = 0;
    int recordedFrames = 0;  ///< the slot of the newest sample
    float recordingTime = 0; ///< match time of the newest sample; 0 while nothing is recorded
    bool registered = false;
};

} // namespace holdvane
