#pragma once

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// Steps a prop's child objects (its anchors) through key poses: each sequence goes from one state to the next in a
/// fixed number of discrete steps, one step every `statesDurations` seconds of the state it leaves.
class TransformAnimator : public engine::Component {
public:
    /// One named sequence. The pose of anchor a in state s is at a + s x (number of used anchors) in the tables.
    struct AnimSequence {
        std::string name;
        bool forward = true;
        bool loop = false;
        bool pingPong = false;
        bool isActive = false;
        bool position = false, rotation = false, scale = false; ///< the animated channels
        int statesAmount = 0;
        int usedAnchorsAmount = 0;
        std::vector<engine::Ref<engine::SceneObject>> usedAnchors;
        std::vector<engine::Vector3> positions;
        /// Quaternions as x, y, z, w.
        std::vector<engine::Vector4> rotations;
        std::vector<engine::Vector3> scales;
        int currentIndex = 0;
        /// s between two steps while leaving each state.
        std::vector<float> statesDurations;
        /// Steps from each state to the next.
        std::vector<int> iterationAmount;
        int currentIteration = 0;
        float lastUpdate = 0; ///< game time of the last step
        bool transfer = false;
        std::vector<engine::Vector3> sourcePosition;
        std::vector<engine::Vector4> sourceRotation;
        std::vector<engine::Vector3> sourceScale;
        std::vector<int> accumulatedIterations;

        static void Describe(engine::TypeBuilder<AnimSequence>& type);
    };

    void HandleSequences();
    void AdvanceSequence(int index);
    /// The same step; `onComplete` when it makes a sequence without `loop` stop at its end.
    void AdvanceSequence(int index, const std::function<void()>& onComplete);
    /// The poses for a progress in 0..1, spread over the changes by their step counts.
    void AdvanceSequence(int index, float progress);
    void ActivateSequence(int index) { sequences->at(static_cast<std::size_t>(index)).isActive = true; }
    void StopSequence(int index) { sequences->at(static_cast<std::size_t>(index)).isActive = false; }
    void ResetSequence(int index);
    void ReverseSequence(int index);
    void PrepareTransfer(int index);
    void PrepareSyncedSequence(int index);
    int TranslateProgressionValue(int index, float progression, float& translated);
    static int Flatten2DIndex(int anchor, int state, int anchorsAmount) { return anchor + state * anchorsAmount; }
    static engine::Vector2 Deflatten2DIndex(int index, int anchorsAmount);
    static engine::Vector4 QuatToVec4(const engine::Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
    static engine::Quaternion Vec4ToQuat(const engine::Vector4& v) { return engine::Quaternion(v.w, v.x, v.y, v.z); }

    // Editing.
    engine::SceneObject& GetAnchorHolder();
    engine::SceneObject& CreateAnchor();
    void AddAnchor();
    void RemoveAnchor(int index);
    void AddSequence();
    static AnimSequence DefaultSequence();
    void RemoveSequence(int index);
    /// `binarySequences` := the sequences, stored and then Base64.
    void SerializeSequences();
    /// The sequences back from `binarySequences`; text that holds none logs an error and leaves them as they were.
    void DeserializeSequences();

    /// Missing when there are none.
    std::optional<std::vector<AnimSequence>> sequences;
    std::optional<std::vector<engine::Ref<engine::SceneObject>>> anchors;
    std::vector<std::string> anchorNames;
    bool drawAnchorGizmos = false;
    int selectedSequence = 0, selectedAnchor = 0, selectedState = 0;
    std::string binarySequences;

    static void Describe(engine::TypeBuilder<TransformAnimator>& type);

protected:
    void OnStart() override { GetAnchorHolder(); }
    void OnFrame() override { HandleSequences(); }
    void OnDestroy() override;

private:
    /// Sets every animated channel of the first `count` anchors to the pose `t` of the way from `from` to `to`.
    void Pose(const AnimSequence& sequence, int count, int from, int to, float t);
    bool Step(int index);

    int currentIndexOffset = 1;
};

} // namespace holdvane
