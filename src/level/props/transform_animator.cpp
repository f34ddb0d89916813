/*
 * Moves anchors through stored poses, by the clock, by single steps or by a given progress. Each
 * frame HandleSequences finds the active sequences whose step is due and lets Step take one;
 * callers can also ask for a step, with a callback for the stop, or pass a progress that skips the
 * clock. Pose writes the local transforms, except during a transfer, which Step blends itself. All
 * these routes share the sequence's currentIndex. The remaining code edits the anchor and sequence
 * lists and turns the sequences into text and back.
 */
#include "level/props/transform_animator.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/io/base64.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/object_serializer.h"

#include <algorithm>

namespace holdvane {

namespace {

template <class T>
T Between(const T& from, const T& to, float t) {
    return from + (to - from) * t;
}

} // namespace

void TransformAnimator::HandleSequences() {
    if (!sequences)
        return;
    const float now = engine::Time::Now();
    for (std::size_t i = 0; i < sequences->size(); ++i) {
        const AnimSequence& sequence = (*sequences)[i];
        if (!sequence.isActive || sequence.statesDurations.empty())
            continue;
        // A currentIndex outside the duration list falls on its nearest end: with two durations,
        // state 4 waits as long as state 1.
        const std::size_t state =
            std::min(static_cast<std::size_t>(std::max(sequence.currentIndex, 0)), sequence.statesDurations.size() - 1);
        // At most one step is taken per frame, however late it is. A sequence switched on after a
        // long pause steps at once, because lastUpdate still holds its previous step.
        if (sequence.statesDurations[state] < now - sequence.lastUpdate)
            AdvanceSequence(static_cast<int>(i));
    }
}

void TransformAnimator::Pose(const AnimSequence& sequence, int count, int from, int to, float t) {
    const int width = static_cast<int>(sequence.usedAnchors.size());
    for (int a = 0; a < count && a < width; ++a) {
        const auto& anchor = sequence.usedAnchors[static_cast<std::size_t>(a)];
        if (!anchor)
            continue;
        engine::Transform& transform = anchor->GetTransform();
        // The tables run state by state: with 3 used anchors, anchor 1 in state 2 is at 1 + 2 x 3
        // = 7. The width is the whole usedAnchors list, even when count covers fewer.
        const auto at = [&](int state) { return static_cast<std::size_t>(Flatten2DIndex(a, state, width)); };
        if (sequence.position && at(to) < sequence.positions.size())
            transform.SetLocalPosition(Between(sequence.positions[at(from)], sequence.positions[at(to)], t));
        // Rotations are mixed as four plain numbers and only then made into a quaternion.
        if (sequence.rotation && at(to) < sequence.rotations.size())
            transform.SetLocalRotation(
                Vec4ToQuat(Between(sequence.rotations[at(from)], sequence.rotations[at(to)], t)));
        if (sequence.scale && at(to) < sequence.scales.size())
            transform.SetLocalScale(Between(sequence.scales[at(from)], sequence.scales[at(to)], t));
    }
}

// Returns true only in the call that ends a sequence without loop. A transfer step, a step inside
// a change and the turn of a looping sequence all give false.
bool TransformAnimator::Step(int index) {
    AnimSequence& s = sequences->at(static_cast<std::size_t>(index));
    currentIndexOffset = s.forward ? 1 : -1;
    const int last = static_cast<int>(s.iterationAmount.size()) - 1;
    // This also catches the -1 that ResetSequence gives a backward sequence with an empty
    // iterationAmount.
    if (s.currentIndex < 0 || s.currentIndex > last)
        return false;
    const int steps = std::max(s.iterationAmount[static_cast<std::size_t>(s.currentIndex)], 1);
    // Taken before the count goes up: a change of 4 steps draws 0, 0.25, 0.5 and 0.75, and the
    // state it leads to is drawn at t = 0 of a change that leaves it. The minimum of 1 for steps
    // keeps the division valid.
    const float t = static_cast<float>(s.currentIteration) / static_cast<float>(steps);
    // A transfer blends from the poses saved by PrepareTransfer to the state at currentIndex,
    // which does not move. It uses that state's step count and the same currentIteration; once the
    // flag drops, the next call begins the normal change out of that state.
    if (s.transfer) {
        const int width = static_cast<int>(s.usedAnchors.size());
        for (int a = 0; a < s.usedAnchorsAmount && a < width; ++a) {
            const auto& anchor = s.usedAnchors[static_cast<std::size_t>(a)];
            const std::size_t at = static_cast<std::size_t>(Flatten2DIndex(a, s.currentIndex, width));
            if (!anchor)
                continue;
            engine::Transform& transform = anchor->GetTransform();
            const std::size_t k = static_cast<std::size_t>(a);
            if (s.position && at < s.positions.size() && k < s.sourcePosition.size())
                transform.SetLocalPosition(Between(s.sourcePosition[k], s.positions[at], t));
            if (s.rotation && at < s.rotations.size() && k < s.sourceRotation.size())
                transform.SetLocalRotation(Vec4ToQuat(Between(s.sourceRotation[k], s.rotations[at], t)));
            if (s.scale && at < s.scales.size() && k < s.sourceScale.size())
                transform.SetLocalScale(Between(s.sourceScale[k], s.scales[at], t));
        }
        s.lastUpdate = engine::Time::Now();
        if (++s.currentIteration == steps) {
            s.currentIteration = 0;
            s.transfer = false;
        }
        return false;
    }
    if (s.statesAmount < 2)
        return false;
    const int next = s.currentIndex + currentIndexOffset;
    if (next < 0 || next > last)
        return false;
    Pose(s, s.usedAnchorsAmount, s.currentIndex, next, t);
    s.lastUpdate = engine::Time::Now();
    if (++s.currentIteration < steps)
        return false;
    s.currentIteration = 0;
    s.currentIndex = next;
    // With three states, the change from 1 to 2 ends a forward run and the change from 1 to 0 ends
    // a backward one.
    const bool atEnd = s.forward ? next == last : next == 0;
    if (!atEnd)
        return false;
    // A sequence that stops is still rewound or turned round below, so switching it on again plays
    // it from its start, or back the other way with pingPong.
    const bool stopped = !s.loop;
    if (stopped)
        s.isActive = false;
    if (s.pingPong)
        ReverseSequence(index);
    else
        ResetSequence(index);
    return stopped;
}

void TransformAnimator::AdvanceSequence(int index) {
    Step(index);
}

// The callback runs once Step has finished with the sequence, so it can restart it or edit the
// list.
void TransformAnimator::AdvanceSequence(int index, const std::function<void()>& onComplete) {
    if (Step(index) && onComplete)
        onComplete();
}

// Leaves lastUpdate and currentIteration alone and poses every entry of usedAnchors, not just the
// first usedAnchorsAmount. The step totals are built on first use and then kept, so after a change
// to iterationAmount PrepareSyncedSequence has to be called again.
void TransformAnimator::AdvanceSequence(int index, float progress) {
    AnimSequence& s = sequences->at(static_cast<std::size_t>(index));
    if (s.accumulatedIterations.empty())
        PrepareSyncedSequence(index);
    if (s.statesAmount < 2 || s.accumulatedIterations.empty())
        return;
    currentIndexOffset = s.forward ? 1 : -1;
    float t = 0;
    s.currentIndex = TranslateProgressionValue(index, progress, t);
    const int next = s.currentIndex + currentIndexOffset;
    if (next < 0 || next >= static_cast<int>(s.iterationAmount.size()))
        return;
    Pose(s, static_cast<int>(s.usedAnchors.size()), s.currentIndex, next, t);
}

// Goes to the state where the current direction starts: with three states, 0 forward and 2
// backward. currentIteration keeps its value.
void TransformAnimator::ResetSequence(int index) {
    AnimSequence& s = sequences->at(static_cast<std::size_t>(index));
    s.currentIndex = s.forward ? 0 : static_cast<int>(s.iterationAmount.size()) - 1;
}

// Does not turn on the spot: the state jumps to the start of the new direction. When Step calls
// this at the end of a run, that is the state just reached.
void TransformAnimator::ReverseSequence(int index) {
    AnimSequence& s = sequences->at(static_cast<std::size_t>(index));
    s.forward = !s.forward;
    ResetSequence(index);
}

// Saves where the anchors are now, so that the next steps lead from there to the current state. An
// empty anchor gets an entry too, which keeps the saved lists in line with usedAnchors.
void TransformAnimator::PrepareTransfer(int index) {
    AnimSequence& s = sequences->at(static_cast<std::size_t>(index));
    s.sourcePosition.clear();
    s.sourceRotation.clear();
    s.sourceScale.clear();
    for (const auto& anchor : s.usedAnchors) {
        const engine::Transform* transform = anchor ? &anchor->GetTransform() : nullptr;
        s.sourcePosition.push_back(transform ? transform->LocalPosition() : engine::Vector3(0));
        // The quaternion constructor takes w first; the entry of an empty anchor is the identity,
        // kept as (0, 0, 0, 1).
        s.sourceRotation.push_back(QuatToVec4(transform ? transform->LocalRotation() : engine::Quaternion(1, 0, 0, 0)));
        s.sourceScale.push_back(transform ? transform->LocalScale() : engine::Vector3(1));
    }
    s.transfer = true;
}

// Builds running totals of the steps. The last state's count is left out, since a forward run has
// no change out of it: {4, 2, 5} gives {4, 6}. Fewer than two counts give an empty list.
void TransformAnimator::PrepareSyncedSequence(int index) {
    AnimSequence& s = sequences->at(static_cast<std::size_t>(index));
    s.accumulatedIterations.clear();
    int sum = 0;
    for (std::size_t j = 0; j + 1 < s.iterationAmount.size(); ++j)
        s.accumulatedIterations.push_back(sum += s.iterationAmount[j]);
}

// Finds the change that a progress falls in and how much of it is done. With the totals {4, 6},
// progress 0.5 means 3 steps, so change 0 at 3 / 4; progress 1 means 6 steps, so change 1 at (6 -
// 4) / 2 = 1.
int TransformAnimator::TranslateProgressionValue(int index, float progression, float& translated) {
    const AnimSequence& s = sequences->at(static_cast<std::size_t>(index));
    const std::vector<int>& sums = s.accumulatedIterations;
    if (sums.empty()) {
        translated = 0;
        return 0;
    }
    float a = static_cast<float>(sums.back()) * progression;
    int i = 0;
    // The last total is not compared, so the result stays a valid change even for a progress above
    // 1.
    for (std::size_t j = 0; j + 1 < sums.size(); ++j)
        if (static_cast<float>(sums[j]) < a)
            ++i;
    if (i > 0)
        a -= static_cast<float>(sums[static_cast<std::size_t>(i - 1)]);
    translated = a / static_cast<float>(std::max(s.iterationAmount[static_cast<std::size_t>(i)], 1));
    return i;
}

// Undoes Flatten2DIndex: 7 with 3 anchors gives (1, 2), the anchor first. anchorsAmount is a
// divisor and must not be 0.
engine::Vector2 TransformAnimator::Deflatten2DIndex(int index, int anchorsAmount) {
    return {static_cast<float>(index % anchorsAmount), static_cast<float>(index / anchorsAmount)};
}

// Looks the holder up by name before creating one, so that OnStart and each new anchor share the
// same child.
engine::SceneObject& TransformAnimator::GetAnchorHolder() {
    if (const auto found = GetTransform().Find("AnchorHolder"))
        return found->Object();
    auto& holder = engine::SceneObject::Create("AnchorHolder", GetTransform());
    holder.GetTransform().SetLocalPosition(engine::Vector3(0));
    return holder;
}

engine::SceneObject& TransformAnimator::CreateAnchor() {
    auto& anchor = engine::SceneObject::Create("Anchor", GetAnchorHolder().GetTransform());
    anchor.GetTransform().SetLocalPosition(engine::Vector3(0));
    return anchor;
}

void TransformAnimator::AddAnchor() {
    // Removing the last anchor leaves its name behind; the first new one starts both lists afresh.
    if (!anchors) {
        anchors.emplace();
        anchorNames.clear();
    }
    anchors->emplace_back(&CreateAnchor());
    // Each new anchor gets a name entry, though an empty one, so that one index serves both lists.
    anchorNames.emplace_back();
    engine::LogInfo("added anchor");
}

void TransformAnimator::RemoveAnchor(int index) {
    if (!anchors || index < 0 || index >= static_cast<int>(anchors->size()))
        return;
    const auto position = anchors->begin() + index;
    if (*position)
        engine::DestroyImmediately(*position);
    // Having no anchors is a missing list, not an empty one; AddAnchor tests for that.
    if (anchors->size() == 1) {
        anchors.reset();
        return;
    }
    anchors->erase(position);
    if (index < static_cast<int>(anchorNames.size()))
        anchorNames.erase(anchorNames.begin() + index);
}

TransformAnimator::AnimSequence TransformAnimator::DefaultSequence() {
    AnimSequence sequence;
    sequence.name = "New Sequence";
    sequence.forward = true;
    return sequence;
}

void TransformAnimator::AddSequence() {
    if (!sequences)
        sequences.emplace();
    sequences->push_back(DefaultSequence());
    engine::LogInfo("added sequence");
}

void TransformAnimator::RemoveSequence(int index) {
    // The last sequence goes whatever the index is, and the list becomes missing.
    if (!sequences || sequences->size() <= 1) {
        sequences.reset();
        return;
    }
    if (index >= 0 && index < static_cast<int>(sequences->size()))
        sequences->erase(sequences->begin() + index);
}

void TransformAnimator::SerializeSequences() {
    try {
        // A missing list is stored as an empty one, which DeserializeSequences turns back into
        // missing. If storing throws, the earlier text stays.
        binarySequences = Velmoran::ObjectSerializer::Serialize(sequences.value_or(std::vector<AnimSequence>{}));
    } catch (const std::exception& error) {
        engine::LogError("The sequences of '{}' cannot be stored: {}", Object().Name(), error.what());
    }
}

void TransformAnimator::DeserializeSequences() {
    // No text at all gives a list that is present but empty, unlike text that stores an empty
    // list. HandleSequences does nothing for either.
    if (binarySequences.empty()) {
        sequences = std::vector<AnimSequence>{};
        return;
    }
    try {
        // The result goes to a local first, so sequences is touched only once reading has
        // succeeded.
        auto read = Velmoran::ObjectSerializer::Deserialize<std::vector<AnimSequence>>(binarySequences);
        if (read.empty())
            sequences.reset();
        else
            sequences = std::move(read);
    } catch (const std::exception& error) {
        engine::LogError("The stored sequences of '{}' cannot be read: {}", Object().Name(), error.what());
    }
}

// The anchors are created as children of this holder, outside any list that the holder itself
// keeps.
void TransformAnimator::OnDestroy() {
    if (const auto holder = GetTransform().Find("AnchorHolder"))
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&holder->Object()));
}

// Registers the settings, the pose tables and currentIndex. The progress of a running step
// (currentIteration, lastUpdate, transfer), the saved source poses and the step totals are not
// registered.
void TransformAnimator::AnimSequence::Describe(engine::TypeBuilder<AnimSequence>& type) {
    using S = AnimSequence;
    type.Field("name", &S::name);
    type.Field("forward", &S::forward);
    type.Field("loop", &S::loop);
    type.Field("pingPong", &S::pingPong);
    type.Field("isActive", &S::isActive);
    type.Field("position", &S::position);
    type.Field("rotation", &S::rotation);
    type.Field("scale", &S::scale);
    type.Field("statesAmount", &S::statesAmount);
    type.Field("usedAnchorsAmount", &S::usedAnchorsAmount);
    type.Field("usedAnchors", &S::usedAnchors);
    type.Field("positions", &S::positions);
    type.Field("rotations", &S::rotations);
    type.Field("scales", &S::scales);
    type.Field("currentIndex", &S::currentIndex);
    type.Field("statesDurations", &S::statesDurations);
    type.Field("iterationAmount", &S::iterationAmount);
}

void TransformAnimator::Describe(engine::TypeBuilder<TransformAnimator>& type) {
    type.Base<engine::Component>();
    type.Field("sequences", &TransformAnimator::sequences);
    type.Field("anchors", &TransformAnimator::anchors);
    type.Field("anchorNames", &TransformAnimator::anchorNames);
    type.Field("binarySequences", &TransformAnimator::binarySequences);
}

} // namespace holdvane
