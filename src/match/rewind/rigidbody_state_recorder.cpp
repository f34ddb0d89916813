/*
 * Samples an object's local pose and its body's velocities into a fixed ring, and writes them back
 * when a moment is shown. The interval base class decides when a sample is due and which slots
 * surround a moment; the code here sizes the ring, fills a record and applies one. Registration
 * sizes the ring, so it replaces whatever was recorded before.
 */
#include "match/rewind/rigidbody_state_recorder.h"

#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

bool RigidbodyStateRecorder::Prepare() {
    // Runs before registration, which in turn calls InitObject. An object without a body still
    // registers.
    rigBody = Object().GetComponent<engine::Rigidbody>();
    return true;
}

void RigidbodyStateRecorder::InitObject(float depth) {
    // The base has to go first: it picks the interval for the device, and the ring size is derived
    // from it.
    IntervalFrameRecorder::InitObject(depth);
    // 30 s at 0.1 s gives 300 slots, and 10 s at 0.3 s gives 33.3, rounded up to 34. The small
    // subtraction keeps a quotient that lands a hair above 300 from becoming 301. An interval of 0
    // skips the division and ends with the minimum of one slot.
    const auto count = recordInterval > 0 ? static_cast<std::size_t>(std::ceil(depth / recordInterval - 1e-4f)) : 0;
    rigidbodyState = RigidbodyState(std::max<std::size_t>(count, 1));
}

void RigidbodyStateRecorder::RecordFrame(float time) {
    if (rigBody)
        IntervalFrameRecorder::RecordFrame(time);
}

void RigidbodyStateRecorder::SetRecordValue(float time, RigidbodyStateRecord& record) {
    const engine::Transform& transform = Object().GetTransform();
    const engine::Vector3 position = transform.LocalPosition();
    const engine::Quaternion rotation = transform.LocalRotation();
    // The body can be null here, because the forced sample at the start of a rewind does not pass
    // through RecordFrame and its check.
    const engine::Vector3 velocity = rigBody ? rigBody->Velocity() : engine::Vector3(0);
    const engine::Vector3 spin = rigBody ? rigBody->AngularVelocity() : engine::Vector3(0);
    record.frameTime = time;
    record.bodyPositionX = position.x;
    record.bodyPositionY = position.y;
    record.bodyPositionZ = position.z;
    record.bodyRotationX = rotation.x;
    record.bodyRotationY = rotation.y;
    record.bodyRotationZ = rotation.z;
    record.bodyRotationW = rotation.w;
    record.velocityX = velocity.x;
    record.velocityY = velocity.y;
    record.velocityZ = velocity.z;
    record.angularVelocityX = spin.x;
    record.angularVelocityY = spin.y;
    record.angularVelocityZ = spin.z;
}

namespace {

engine::Vector3 PositionOf(const RigidbodyStateRecord& record) {
    return {record.bodyPositionX, record.bodyPositionY, record.bodyPositionZ};
}

engine::Quaternion RotationOf(const RigidbodyStateRecord& record) {
    // The constructor takes w first, while the record lists it last.
    return {record.bodyRotationW, record.bodyRotationX, record.bodyRotationY, record.bodyRotationZ};
}

} // namespace

void RigidbodyStateRecorder::SetObjectState(const RigidbodyStateRecord& record, const RigidbodyStateRecord* next,
                                            float progress) {
    engine::Vector3 position = PositionOf(record);
    engine::Quaternion rotation = RotationOf(record);
    if (next) {
        // For samples at 12.0 and 12.2, a moment of 12.05 gives 0.25. The blends below do not
        // limit their factor, so a moment outside the pair is held at its nearer end here.
        const float t = std::clamp(progress, 0.f, 1.f);
        position = engine::LerpUnclamped(position, PositionOf(*next), t);
        rotation = engine::LerpUnclamped(rotation, RotationOf(*next), t);
    }
    engine::Transform& transform = Object().GetTransform();
    transform.SetLocalPosition(position);
    transform.SetLocalRotation(rotation);
    if (rigBody) {
        // The velocities are the earlier sample's, not blended.
        rigBody->SetVelocity({record.velocityX, record.velocityY, record.velocityZ});
        rigBody->SetAngularVelocity({record.angularVelocityX, record.angularVelocityY, record.angularVelocityZ});
    }
}

void RigidbodyStateRecorder::Describe(engine::TypeBuilder<RigidbodyStateRecorder>& type) {
    type.Base<engine::Component>();
    type.Field("recordIntervalHighPerformance", &RigidbodyStateRecorder::recordIntervalHighPerformance);
    type.Field("recordIntervalLowPerformance", &RigidbodyStateRecorder::recordIntervalLowPerformance);
    type.Command("RecordCount", &RigidbodyStateRecorder::RecordCount);
}

} // namespace holdvane
