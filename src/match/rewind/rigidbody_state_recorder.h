#pragma once

#include "match/rewind/interval_frame_recorder.h"

#include <vector>

namespace engine {
class Rigidbody;
}

namespace holdvane {

/// One sample of a body: its object's local pose and the body's velocities.
struct RigidbodyStateRecord : public IFrameRecord {
    float FrameTime() const override { return frameTime; }
    void SetFrameTime(float time) override { frameTime = time; }

    float frameTime = -1; ///< match s; -1 while empty
    float bodyPositionX = 0, bodyPositionY = 0, bodyPositionZ = 0;
    float bodyRotationX = 0, bodyRotationY = 0, bodyRotationZ = 0, bodyRotationW = 1;
    float velocityX = 0, velocityY = 0, velocityZ = 0;
    float angularVelocityX = 0, angularVelocityY = 0, angularVelocityZ = 0;
};

/// The ring of a body's samples, full of empty records from the start.
class RigidbodyState : public IObjectState {
public:
    explicit RigidbodyState(std::size_t count = 0) : records(count) {}
    std::vector<RigidbodyStateRecord> records;
};

/// Records the rigid body of its object for the time rewind and puts it back where it was: the pose between the two
/// samples around the chosen moment, the velocities of the earlier one.
class RigidbodyStateRecorder : public IntervalFrameRecorder<RigidbodyStateRecord> {
public:
    IObjectState* ObjectState() override { return &rigidbodyState; }
    void InitObject(float depth) override;
    void RecordFrame(float time) override;
    std::size_t RecordCount() const { return rigidbodyState.records.size(); }

    static void Describe(engine::TypeBuilder<RigidbodyStateRecorder>& type);

protected:
    std::span<RigidbodyStateRecord> Records() override { return rigidbodyState.records; }
    void SetObjectState(const RigidbodyStateRecord& record, const RigidbodyStateRecord* next, float progress) override;
    void SetRecordValue(float time, RigidbodyStateRecord& record) override;
    bool Prepare() override;

private:
    RigidbodyState rigidbodyState;
    engine::Ref<engine::Rigidbody> rigBody;
};

} // namespace holdvane
