/*
 * Records the car it sits on into a buffer of fixed size. OnCreate prepares the buffer and finds
 * the wheels, and while the state is record OnLateFrame adds timed samples. ghostDataIndex is both
 * the number of samples and the next free slot, so moving it back discards samples. Save takes a
 * closing sample, then builds a table, serializes it and hands the bytes to the ghost manager.
 */
#include "async/ghosts/ghost_recorder.h"

#include "async/ghosts/ghost_manager.h"
#include "async/ghosts/ghost_records.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/object_serializer.h"
#include "match/game_manager.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/wheels/wheel.h"

namespace holdvane {

namespace {

float MatchClock() {
    const engine::Ref<GameManager> match = GameManager::Instance();
    // Without a match all samples are stamped 0, which GhostPlayer takes as a drive without frame
    // times.
    return match ? match->ElapsedTime : 0.f;
}

float PenaltyTime() {
    const engine::Ref<GameManager> match = GameManager::Instance();
    return match ? match->PenaltyTime : 0.f;
}

/// The visible part of a wheel: the model it turns, or else the wheel's first child.
engine::Ref<engine::Transform> VisualOf(const Wheel& wheel) {
    if (wheel.model)
        return &wheel.model->GetTransform();
    const engine::Transform& transform = wheel.GetTransform();
    return transform.ChildCount() > 0 ? &transform.Child(0) : &wheel.GetTransform();
}

engine::Quaternion LocalRotationOf(const std::vector<engine::Ref<engine::Transform>>& wheels, std::size_t index) {
    if (index < wheels.size() && wheels[index])
        return wheels[index]->LocalRotation();
    // Identity fills in for a missing wheel, so each sample still has the two wheel entries that
    // Defect demands.
    return engine::Quaternion(1, 0, 0, 0);
}

} // namespace

void GhostRecorder::OnCreate() {
    ghostData.assign(capacity, nullptr);
    engine::LogInfo("ghostData.Length = {}, name = {}", capacity, Object().Name());
    state = State::idle;
    bodyTrans = &GetTransform();
    wheelsTrans.clear();
    // Null wheels are left out, so positions 0 and 2 in TakeSample count only the wheels that
    // exist.
    if (const engine::Ref<Axles> axles = GetComponent<Axles>())
        for (const Wheel* wheel : axles->allWheels)
            if (wheel)
                wheelsTrans.push_back(VisualOf(*wheel));
}

void GhostRecorder::OnLateFrame() {
    if (!bodyTrans || engine::Time::Now() < nextUpdateTime)
        return;
    // Counted from now rather than from the time that was due, so gaps vary with the frame rate:
    // frames of 0.04 s give samples at 0, 0.12 and 0.24. The clock stored in each sample makes up
    // for this in playback.
    nextUpdateTime = engine::Time::Now() + interval;
    if (state == State::record)
        TakeSample();
}

void GhostRecorder::TakeSample() {
    // A drive longer than the buffer keeps its first ten minutes.
    if (!bodyTrans)
        return;
    // A rewound match takes its recording back with it, so that the samples' times never fall.
    const float clock = MatchClock();
    // With samples at 4.0, 4.1 and 4.2 and a clock of 4.05, the index drops to 1 and the new
    // sample replaces the one at 4.1. Samples of the same time are kept.
    while (ghostDataIndex > 0 && ghostData[static_cast<std::size_t>(ghostDataIndex) - 1]->FrameTime > clock)
        --ghostDataIndex;
    // Tested after the rewind, so that a full buffer takes samples again once the match has gone
    // back.
    if (ghostDataIndex >= capacity)
        return;
    // A new record is made for each slot instead of changing the old one, because tables already
    // handed out share the old pointers.
    ghostData[static_cast<std::size_t>(ghostDataIndex)] =
        std::make_shared<GhostRecord>(bodyTrans->Position(), bodyTrans->Rotation(), LocalRotationOf(wheelsTrans, 0),
                                      LocalRotationOf(wheelsTrans, 2), clock);
    ++ghostDataIndex;
}

// The samples stay in the buffer, and GetGhostSavedData still returns them.
void GhostRecorder::Cancel() {
    if (state == State::record)
        state = State::idle;
}

void GhostRecorder::Save(bool saveOnServer) {
    if (state != State::record)
        return;
    // Leaving the record state first makes a second Save do nothing. TakeSample does not look at
    // the state, so the closing sample is still taken, outside the usual interval.
    state = State::end_record;
    TakeSample();
    SaveToFile(ghostData, ghostDataIndex, saveOnServer);
}

// The penalty goes into the table's time only, not into the samples' own times.
std::shared_ptr<GhostRecordsTable> GhostRecorder::GetGhostSavedData() const {
    return std::make_shared<GhostRecordsTable>(ghostDataIndex, ghostData, MatchClock() + PenaltyTime());
}

void GhostRecorder::SaveToFile(const std::vector<std::shared_ptr<GhostRecord>>& data, int count, bool saveOnServer) {
    // Set before serializing, so RecordsToSave returns this table even when the write does not
    // happen.
    recordsToSave = std::make_shared<GhostRecordsTable>(count, data, MatchClock());
    const std::optional<engine::Bytes> bytes = Velmoran::Serializer::Serialize(recordsToSave);
    const engine::Ref<GhostManager> manager = GhostManager::Instance();
    if (!bytes || !manager) {
        engine::LogWarning("The ghost of {} could not be saved{}", Object().Name(),
                           manager ? "" : ": the scene has no ghost manager");
        return;
    }
    manager->Save(*bytes, ".bin", saveOnServer);
}

void Describe(engine::TypeBuilder<GhostRecorder::State>& type) {
    type.Name("OstivGhost.GhostRecorder.State");
    type.Value("idle", GhostRecorder::State::idle)
        .Value("record", GhostRecorder::State::record)
        .Value("end_record", GhostRecorder::State::end_record);
}

void GhostRecorder::Describe(engine::TypeBuilder<GhostRecorder>& type) {
    type.Name("OstivGhost.GhostRecorder");
    type.Base<engine::Component>();
    type.Command("State", &GhostRecorder::CurrentState);
    type.Command("SampleCount", &GhostRecorder::SampleCount);
}

} // namespace holdvane
