#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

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

/// Samples the player's car ten times a second of game time while recording: the body's world pose, the first and
/// third wheels' visible rotations and the match clock. Added to the player's car by the ghost manager.
class GhostRecorder : public engine::Component {
public:
    enum class State : std::int32_t { idle = 0, record = 1, end_record = 2 };

    /// 600 s of driving; later samples are dropped.
    static constexpr int capacity = 6000;
    /// s of game time between samples.
    static constexpr float interval = 0.1f;

    void Record() { state = State::record; }
    /// Stops a recording without keeping it.
    void Cancel();
    void Save() { Save(false); }
    /// Only while recording: takes a last sample and writes the ghost file.
    void Save(bool saveOnServer);
    /// The samples so far, timed with the penalty time included; nothing is written.
    std::shared_ptr<GhostRecordsTable> GetGhostSavedData() const;
    /// Keeps the first `count` samples as `recordsToSave`, timed by the match clock without the penalty time, and
    /// writes them as the ghost file.
    void SaveToFile(const std::vector<std::shared_ptr<GhostRecord>>& data, int count, bool saveOnServer);

    State CurrentState() const { return state; }
    int SampleCount() const { return ghostDataIndex; }
    const std::shared_ptr<GhostRecordsTable>& RecordsToSave() const { return recordsToSave; }

    static void Describe(engine::TypeBuilder<GhostRecorder>& type);

protected:
    void OnCreate() override;
    void OnLateFrame() override;

private:
    void TakeSample();

    engine::Ref<engine::Transform> bodyTrans;
    std::vector<engine::Ref<engine::Transform>> wheelsTrans;
    std::vector<std::shared_ptr<GhostRecord>> ghostData;
    int ghostDataIndex = 0;
    State state = State::idle;
    float nextUpdateTime = 0; ///< s of game time
    std::shared_ptr<GhostRecordsTable> recordsToSave;
};

void Describe(engine::TypeBuilder<GhostRecorder::State>& type);

} // namespace holdvane
