#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class GhostRecord;
class GhostRecordsTable;

/// Drives a ghost car model along a recorded drive in step with the match clock, between the two samples around
/// the clock. Lives inside the ghost car model, whose body and wheels it is given; it drives at most four wheels.
class GhostPlayer : public engine::Component {
public:
    enum class State : std::int32_t { idle = 0, play = 1, finish = 2 };

    static constexpr int maxWheels = 4;

    /// Starts playback, reading the ghost file first when no table was given.
    void Play();
    /// Reads the ghost table (resources or file, as the manager chooses) and takes it; false without one.
    bool LoadGhostDataFile();
    /// The ghost table, or null when there is none or it cannot be read.
    std::shared_ptr<GhostRecordsTable> Load() const;
    /// Takes a table; null changes nothing.
    void LoadGhostData(const std::shared_ptr<GhostRecordsTable>& table);

    /// The sample index that the share of the table's time gives, with the fraction towards the next.
    int GetGhostDataIndex(float currentTime);
    /// The sample at or before `frameTime`, searched from the estimate; with frame times it always has a next one.
    int GetFrameIndex(float frameTime, int aproximateFrameIndex) const;
    /// Finds the samples around the match clock and sets the targets between them.
    void GetRecord();
    /// The same at a given clock, for a player without a match.
    void GetRecord(float clock);
    /// Looks the samples up at `clock` and moves the body and wheels there: what each frame of playback does with
    /// the match clock.
    void Advance(float clock);

    void OnPlaybackStarted() { PlaybackStarted.Raise(); }
    void OnPlaybackEnded();

    State CurrentState() const { return state; }
    bool IsPlaying() const { return play; }
    const std::shared_ptr<GhostRecordsTable>& LoadedGhostData() const { return loadedGhostData; }
    int SampleCount() const { return static_cast<int>(ghostData.size()); }
    int CurrentIndex() const { return ghostDataIndex; }
    float NextFrameProgress() const { return nextFrameProgress; }
    /// s of the match clock at which the sample the ghost has reached was taken.
    float SampleTime() const;

    engine::Event<> PlaybackStarted;
    engine::Event<> PlaybackEnded;

    engine::Ref<engine::Transform> bodyTrans;
    std::vector<engine::Ref<engine::Transform>> wheelsTrans;

    static void Describe(engine::TypeBuilder<GhostPlayer>& type);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    /// Moves the body and wheels between the previous and next targets by the clamped progress.
    void ApplyTargets();
    void PlaceOnFirstSample();
    void SetTargets(const GhostRecord& sample, engine::Vector3& position, engine::Quaternion& rotation,
                    std::array<engine::Quaternion, maxWheels>& wheels) const;

    int wheelsCount = 0;
    std::shared_ptr<GhostRecordsTable> loadedGhostData;
    std::vector<std::shared_ptr<GhostRecord>> ghostData;
    int ghostDataIndex = 0;
    State state = State::idle;
    bool play = false;
    engine::Vector3 currentTargetBodyPosition{0}, prevTargetBodyPosition{0}, nextTargetBodyPosition{0};
    engine::Quaternion currentTargetBodyRotation{1, 0, 0, 0}, prevTargetBodyRotation{1, 0, 0, 0},
        nextTargetBodyRotation{1, 0, 0, 0};
    std::array<engine::Quaternion, maxWheels> prevTargetWheelsRotation{}, nextTargetWheelsRotation{};
    std::shared_ptr<GhostRecord> currentGhostRecord, nextGhostRecord;
    float nextFrameProgress = 0;
    bool ghostDataWithoutFrameTime = false;
    float time = 0;
};

void Describe(engine::TypeBuilder<GhostPlayer::State>& type);

} // namespace holdvane
