#pragma once

#include "engine/core/routine.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "foundation/util/progress_over_time.h"
#include "level/scripting/custom_element.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Transform;
}

namespace holdvane {

class AnimationModification;

/// What a sequence does after its last segment: start again from the first segment's start, play the chain back,
/// or go on from wherever the target is.
enum class SequenceMoveType : std::int32_t { Loop = 0, Wave = 1, Continuous = 2 };
enum class MoveTypeRepetition : std::int32_t { Finite = 0, Infinite = 1 };

/// Animation actions of the same object that one segment borrows its motion from: what they animate, how far and
/// with which easing. Reversed, the segment moves the other way.
struct CustomAnimation {
    std::optional<std::vector<std::string>> animationIDs;
    bool reversed = false;
    /// Resolved when the sequence initializes; not stored.
    std::vector<std::shared_ptr<AnimationModification>> animationData;

    static void Describe(engine::TypeBuilder<CustomAnimation>& type);
};

/// One segment of a sequence.
struct CustomAnimationSequenceEntry {
    std::optional<std::vector<std::shared_ptr<CustomAnimation>>> animations;
    float duration = 1; ///< s

    static void Describe(engine::TypeBuilder<CustomAnimationSequenceEntry>& type);
};

/// One animated transform of one segment while a sequence plays.
struct CustomAnimationController {
    /// Reads start and finish from where the target is now, unless they are frozen.
    void Reset();
    /// Writes the value for the segment's raw progress.
    void Step(float progress);

    std::shared_ptr<AnimationModification> animationParent;
    const CustomAnimation* parent = nullptr;
    engine::Ref<engine::Transform> target;
    engine::Vector3 start{0};
    engine::Vector3 finish{0};
    engine::Quaternion startR{1, 0, 0, 0};
    engine::Vector3 finishR{0}; ///< unclamped degrees
    bool loopEnabled = false;
    bool animationLocked = false;
    bool physicsSynced = false;
    /// Stopped for good: a physics-synchronised target without a rigid body.
    bool stopped = false;
};

/// Plays a chain of segments on its target, each moving relative to where the target is when the segment begins,
/// so that the segments build a path. Clearing raises the cleared events and leaves a running chain alone.
class AnimationSequenceModification : public CustomAction {
public:
    void InitModification() override;
    void ApplyModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;
    void ClearModification(TargetObject target, const std::shared_ptr<CustomElementParameters>& parameters) override;

    /// The segment that owns a progress of the whole pass: each owns its span up to and including its end.
    int GetSequenceIndexBasedOnProgress(float progress) const;
    float GetTotalDuration() const;

    std::optional<std::vector<std::shared_ptr<CustomAnimationSequenceEntry>>> sequenceEntries;
    SequenceMoveType moveType = SequenceMoveType::Loop;
    Velmoran::TimeSourceType timeType = Velmoran::TimeSourceType::Time;
    MoveTypeRepetition moveTypeRepetition = MoveTypeRepetition::Infinite;
    std::int32_t moveRepeats = 1;
    float totalDuration = 0; ///< s, the sum of the segments

    static void Describe(engine::TypeBuilder<AnimationSequenceModification>& type);

private:
    struct SequenceEntry {
        std::vector<CustomAnimationController> controllers;
        bool reversed = false;
    };
    struct SequenceController {
        std::vector<SequenceEntry> animations;
        std::unique_ptr<Velmoran::ProgressOverTime> timer;

        void Reset();
        void Move(float progress);
    };

    bool TakeHost();
    void FindAnimModifications();
    std::vector<SequenceController> GetSequenceControllers(engine::SceneObject& target) const;
    std::unique_ptr<Velmoran::ProgressOverTime> GetSequenceTimer() const;
    engine::Routine PerformSequence(TargetObject target);

    bool prepared = false;
};

void Describe(engine::TypeBuilder<SequenceMoveType>& type);
void Describe(engine::TypeBuilder<MoveTypeRepetition>& type);

} // namespace holdvane
