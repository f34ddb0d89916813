/*
 * Plays a recorded drive back on a ghost car model. A table of samples comes from the manager's
 * file or straight from a caller, is checked for defects, and its counted samples are kept in
 * ghostData. While playing, each frame passes the match clock to Advance: GetRecord picks the two
 * samples around it and sets the targets and the progress between them, then ApplyTargets moves
 * the body and wheels. Nothing carries over from one drawn pose to the next, so a clock that jumps
 * or goes back simply gives another pair. The wheels must be assigned before OnCreate, which
 * counts them once.
 */
#include "async/ghosts/ghost_player.h"

#include "async/ghosts/ghost_manager.h"
#include "async/ghosts/ghost_records.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "match/game_manager.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/vehicle.h"
#include "vehicle/wheels/wheel.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

constexpr engine::Quaternion identity(1, 0, 0, 0);

/// Along the shorter way, so that a ghost never spins the long way round between two close samples.
engine::Quaternion Nlerp(const engine::Quaternion& from, engine::Quaternion to, float t) {
    // A quaternion and its negative are the same rotation, so flipping the sign changes the path
    // of the blend but not its end.
    if (glm::dot(from, to) < 0)
        to = -to;
    const engine::Quaternion mixed = from * (1 - t) + to * t;
    // A blend of two unit quaternions comes out shorter than one and must be scaled back: halfway
    // between rotations 90 degrees apart its length is about 0.92. A length near zero has no
    // direction to restore, so identity stands in for a division by zero.
    const float length = glm::length(mixed);
    return length > 1e-6f ? mixed / length : identity;
}

/// The player's car's wheel `index`: its visible part's local rotation, identity when there is none.
engine::Quaternion PlayerWheelRotation(std::size_t index) {
    const engine::Ref<GameManager> match = GameManager::Instance();
    const engine::Ref<Vehicle> car = match ? match->Vehicle() : nullptr;
    const engine::Ref<Axles> axles = car ? car->GetComponent<Axles>() : nullptr;
    if (!axles || index >= axles->allWheels.size() || !axles->allWheels[index])
        return identity;
    const Wheel& wheel = *axles->allWheels[index];
    // The same choice of visible part as the recorder's VisualOf, except that a wheel without
    // model or child gives identity here.
    if (wheel.model)
        return wheel.model->GetTransform().LocalRotation();
    const engine::Transform& transform = wheel.GetTransform();
    return transform.ChildCount() > 0 ? transform.Child(0).LocalRotation() : identity;
}

} // namespace

void GhostPlayer::OnCreate() {
    wheelsCount = static_cast<int>(wheelsTrans.size());
    // SetTargets leaves some entries untouched, such as both wheels of a two-wheeled model, and
    // those must hold a valid rotation when ApplyTargets blends them.
    prevTargetWheelsRotation.fill(identity);
    nextTargetWheelsRotation.fill(identity);
}

// Reads the table anew on each call and leaves the player unchanged. Only a table that exists but
// cannot be used is warned about here, since LoadFromFile logs a missing one itself.
std::shared_ptr<GhostRecordsTable> GhostPlayer::Load() const {
    const engine::Ref<GhostManager> manager = GhostManager::Instance();
    if (!manager)
        return nullptr;
    const std::optional<std::vector<std::uint8_t>> bytes = manager->LoadFromFile(".bin");
    if (!bytes)
        return nullptr;
    std::string defect;
    std::shared_ptr<GhostRecordsTable> table = GhostRecordsTable::Read(*bytes, defect);
    if (!table) {
        engine::LogWarning("The ghost {} cannot be read, the race goes on without it: {}", manager->GhostSource(".bin"),
                           defect);
        return nullptr;
    }
    return table;
}

bool GhostPlayer::LoadGhostDataFile() {
    std::shared_ptr<GhostRecordsTable> table = Load();
    loadedGhostData = table;
    if (table)
        LoadGhostData(table);
    return static_cast<bool>(table);
}

// A null or defective table is turned away before any member changes, so an earlier ghost keeps
// playing.
void GhostPlayer::LoadGhostData(const std::shared_ptr<GhostRecordsTable>& table) {
    if (!table)
        return;
    // Passing this check means at least two samples and none of them null among the first Count,
    // which is what lets the lines below use entries 0 and 1 unchecked.
    if (const std::string defect = table->Defect(); !defect.empty()) {
        engine::LogWarning("A ghost was refused, the race goes on without it: {}", defect);
        return;
    }
    // One sample with a time above 0 is enough to play by frame times; without any, the samples
    // are spread evenly over the table's time. Data may be longer than Count and Defect looks only
    // at the counted part, hence the null test.
    ghostDataWithoutFrameTime = std::ranges::none_of(
        table->Data, [](const std::shared_ptr<GhostRecord>& sample) { return sample && sample->FrameTime > 0; });
    loadedGhostData = table;
    ghostData.assign(table->Data.begin(), table->Data.begin() + table->Count);
    ghostDataIndex = 0;
    nextFrameProgress = 0;
    currentGhostRecord = ghostData[0];
    nextGhostRecord = ghostData[1];
    currentTargetBodyPosition = currentGhostRecord->BodyPosition();
    currentTargetBodyRotation = currentGhostRecord->BodyRotation();
    nextTargetBodyPosition = nextGhostRecord->BodyPosition();
    nextTargetBodyRotation = nextGhostRecord->BodyRotation();
    PlaceOnFirstSample();
    prevTargetBodyPosition = currentTargetBodyPosition;
    prevTargetBodyRotation = currentTargetBodyRotation;
}

// Needs a non-empty ghostData when there is a body. The wheels start from the present rotation of
// the player's wheels, not from the sample, and wheels past the fourth are turned only here.
void GhostPlayer::PlaceOnFirstSample() {
    if (bodyTrans) {
        bodyTrans->SetPosition(ghostData[0]->BodyPosition());
        bodyTrans->SetRotation(ghostData[0]->BodyRotation());
    }
    for (int i = 0; i < wheelsCount; ++i)
        if (wheelsTrans[static_cast<std::size_t>(i)])
            wheelsTrans[static_cast<std::size_t>(i)]->SetLocalRotation(
                PlayerWheelRotation(static_cast<std::size_t>(i)));
}

// Loads the file only when no samples are held. Calling it again puts the ghost back on its first
// sample and raises the started event once more.
void GhostPlayer::Play() {
    if (ghostData.empty() && !LoadGhostDataFile())
        return;
    if (!bodyTrans || ghostData.empty())
        return;
    PlaceOnFirstSample();
    play = true;
    state = State::play;
    OnPlaybackStarted();
}

float GhostPlayer::SampleTime() const {
    return currentGhostRecord ? currentGhostRecord->FrameTime : 0.f;
}

void GhostPlayer::OnPlaybackEnded() {
    engine::LogWarning("-----> GHOST STOPPED <-----");
    PlaybackEnded.Raise();
}

void GhostPlayer::OnFrame() {
    if (!play)
        return;
    const engine::Ref<GameManager> match = GameManager::Instance();
    // Without a match the last clock is used again, so the ghost stands still unless Advance or
    // GetRecord is called with a new one.
    Advance(match ? match->ElapsedTime : time);
}

void GhostPlayer::Advance(float clock) {
    GetRecord(clock);
    ApplyTargets();
}

void GhostPlayer::ApplyTargets() {
    // Progress leaves 0 to 1 when the clock is outside the recording. With last samples at 11.9
    // and 12.0 and a clock of 12.5 it is 6, and the clamp holds the ghost on the last sample.
    const float p = std::clamp(nextFrameProgress, 0.f, 1.f);
    if (bodyTrans) {
        bodyTrans->SetPosition(prevTargetBodyPosition + (nextTargetBodyPosition - prevTargetBodyPosition) * p);
        bodyTrans->SetRotation(Nlerp(prevTargetBodyRotation, nextTargetBodyRotation, p));
    }
    for (int i = 0; i < std::min(wheelsCount, maxWheels); ++i)
        if (const engine::Ref<engine::Transform>& wheel = wheelsTrans[static_cast<std::size_t>(i)])
            wheel->SetLocalRotation(Nlerp(prevTargetWheelsRotation[static_cast<std::size_t>(i)],
                                          nextTargetWheelsRotation[static_cast<std::size_t>(i)], p));
}

// Treats the samples as evenly spaced over the table's time. With 600 samples in 60 s, a clock of
// 30.07 gives x = 300.7, so index 300 and progress 0.7. A negative clock can give a negative
// index, which GetFrameIndex raises to 0 and GetRecord otherwise ignores.
int GhostPlayer::GetGhostDataIndex(float currentTime) {
    const float length = loadedGhostData ? loadedGhostData->Time : 0.f;
    const int n = static_cast<int>(ghostData.size());
    if (length <= 0) {
        nextFrameProgress = 0;
        return 0;
    }
    if (currentTime / length >= 1)
        return n - 1;
    const float x = currentTime / length * static_cast<float>(n);
    const int index = static_cast<int>(std::trunc(x));
    nextFrameProgress = x - static_cast<float>(index);
    return index;
}

// Walks from the estimate, which keeps the search short when samples are nearly even, and relies
// on frame times that never fall. For times 0, 0.1, 0.2, 0.3, a clock of 0.25 and estimate 3, it
// steps back to 2.
int GhostPlayer::GetFrameIndex(float frameTime, int aproximateFrameIndex) const {
    const int n = static_cast<int>(ghostData.size());
    if (aproximateFrameIndex >= n)
        return n - 1;
    const int i = std::max(aproximateFrameIndex, 0);
    const auto at = [&](int k) { return ghostData[static_cast<std::size_t>(k)]->FrameTime; };
    // An exact hit may be the last sample; GetRecord then finds no next one and holds the ghost
    // there.
    if (at(i) == frameTime)
        return i;
    if (at(i) > frameTime) {
        for (int k = i; k >= 0; --k)
            if (at(k) <= frameTime)
                return k;
        return 0;
    }
    // A clock equal to sample m's time gives the pair before it with progress 1, which is the same
    // pose as sample m.
    for (int m = i + 1; m < n; ++m)
        if (at(m) >= frameTime)
            return m - 1;
    // Past the last sample the final pair is kept; Defect has made sure there are two.
    return n - 2;
}

void GhostPlayer::GetRecord() {
    const engine::Ref<GameManager> match = GameManager::Instance();
    GetRecord(match ? match->ElapsedTime : time);
}

void GhostPlayer::GetRecord(float clock) {
    const int n = static_cast<int>(ghostData.size());
    if (n == 0)
        return;
    time = clock;
    const int estimate = GetGhostDataIndex(clock);
    const int index = ghostDataWithoutFrameTime ? estimate : GetFrameIndex(clock, estimate);
    ghostDataIndex = index;
    // An index out of range keeps the samples of the previous lookup.
    if (index >= 0 && index < n) {
        currentGhostRecord = ghostData[static_cast<std::size_t>(index)];
        if (index + 1 < n) {
            nextGhostRecord = ghostData[static_cast<std::size_t>(index) + 1];
            // Frame times replace the progress of the even estimate: a clock of 4.53 between
            // samples at 4.5 and 4.6 gives 0.3.
            if (!ghostDataWithoutFrameTime) {
                const float from = currentGhostRecord->FrameTime, to = nextGhostRecord->FrameTime;
                // Two samples of one moment: the ghost is at the later one once the clock reaches it.
                nextFrameProgress = to > from ? (clock - from) / (to - from) : (clock >= to ? 1.f : 0.f);
            }
        } else {
            nextGhostRecord = nullptr;
            nextFrameProgress = 0;
        }
    }
    if (!currentGhostRecord)
        return;
    SetTargets(*currentGhostRecord, prevTargetBodyPosition, prevTargetBodyRotation, prevTargetWheelsRotation);
    if (nextGhostRecord) {
        SetTargets(*nextGhostRecord, nextTargetBodyPosition, nextTargetBodyRotation, nextTargetWheelsRotation);
    } else {
        // With no next sample both ends of the blend are the same pose, so the ghost rests
        // whatever the progress.
        nextTargetBodyPosition = prevTargetBodyPosition;
        nextTargetBodyRotation = prevTargetBodyRotation;
        nextTargetWheelsRotation = prevTargetWheelsRotation;
    }
}

void GhostPlayer::SetTargets(const GhostRecord& sample, engine::Vector3& position, engine::Quaternion& rotation,
                             std::array<engine::Quaternion, maxWheels>& wheels) const {
    position = sample.BodyPosition();
    rotation = sample.BodyRotation();
    // The front entry drives the wheels before the last two, the rear entry those from the third on; where both
    // would, the rear one does.
    for (int i = 0; i < std::min(wheelsCount, maxWheels); ++i) {
        // With four wheels, 0 and 1 take the front entry and 2 and 3 the rear one; with three,
        // wheel 1 takes neither and keeps its rotation.
        if (i >= 2)
            wheels[static_cast<std::size_t>(i)] = sample.WheelRotation(1);
        else if (i < wheelsCount - 2)
            wheels[static_cast<std::size_t>(i)] = sample.WheelRotation(0);
    }
}

void Describe(engine::TypeBuilder<GhostPlayer::State>& type) {
    type.Name("OstivGhost.GhostPlayer.State");
    type.Value("idle", GhostPlayer::State::idle)
        .Value("play", GhostPlayer::State::play)
        .Value("finish", GhostPlayer::State::finish);
}

void GhostPlayer::Describe(engine::TypeBuilder<GhostPlayer>& type) {
    type.Name("OstivGhost.GhostPlayer");
    type.Base<engine::Component>();
    type.Field("bodyTrans", &GhostPlayer::bodyTrans);
    type.Field("wheelsTrans", &GhostPlayer::wheelsTrans);
    type.Command("IsPlaying", &GhostPlayer::IsPlaying);
    type.Command("SampleCount", &GhostPlayer::SampleCount);
    type.Command("CurrentIndex", &GhostPlayer::CurrentIndex);
    type.Command("SampleTime", &GhostPlayer::SampleTime);
}

} // namespace holdvane
