/*
 * Plays timed runs of stored voxel states into the volume of its object. The sequences are decoded
 * from text at the start and encoded again when the component is destroyed; in between, an absent
 * list stands for no sequences. Once a frame the active ones are looked at, and one whose wait is
 * over has its next state fetched from the cache, unpacked if need be and written into its box.
 * The position then moves on, and at an end the sequence turns, loops, or stops and may start
 * another.
 */
#include "presentation/effects/state_animator.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/io/base64.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/object_serializer.h"
#include "framework/serialization/binary_serializer.h"
#include "voxel/objects/states/state_cache.h"
#include "voxel/storage/volume.h"

#include <stdexcept>

namespace holdvane {

void AnimSequence::Describe(engine::TypeBuilder<AnimSequence>& type) {
    type.Field("name", &AnimSequence::name);
    type.Field("forward", &AnimSequence::forward);
    type.Field("loop", &AnimSequence::loop);
    type.Field("pingPong", &AnimSequence::pingPong);
    type.Field("isActive", &AnimSequence::isActive);
    type.Field("startX", &AnimSequence::startX);
    type.Field("startY", &AnimSequence::startY);
    type.Field("startZ", &AnimSequence::startZ);
    type.Field("currentIndex", &AnimSequence::currentIndex);
    type.Field("cacheStateIndexes", &AnimSequence::cacheStateIndexes);
    type.Field("statesDurations", &AnimSequence::statesDurations);
    type.Field("lastUpdate", &AnimSequence::lastUpdate);
    type.Field("triggerWhenDone", &AnimSequence::triggerWhenDone);
    type.Field("triggerIndex", &AnimSequence::triggerIndex);
}

// Sets the flag alone: the sequence goes on from its `currentIndex`, and its wait still counts
// from its `lastUpdate`. After a pause longer than that wait, the first state is written at the
// next look.
void StateAnimator::ActivateSequence(int index) {
    if (sequences && index >= 0 && index < static_cast<int>(sequences->size()))
        (*sequences)[static_cast<std::size_t>(index)].isActive = true;
}

void StateAnimator::AddSequence() {
    if (!sequences)
        sequences.emplace();
    sequences->push_back(DefaultSequence());
    engine::LogInfo("added one");
}

void StateAnimator::RemoveSequence(int index) {
    if (!sequences || index < 0 || index >= static_cast<int>(sequences->size()))
        return;
    // Indexes are places in the list: with 1 removed from 0 to 3, the old 2 becomes the new 1.
    sequences->erase(sequences->begin() + index);
    if (sequences->empty())
        sequences.reset();
}

void StateAnimator::OnStart() {
    ReadSequences();
    volume = GetComponent<Volume>();
    // Without a holder the cache stays unset, and a sequence stops with an error in WriteState
    // when its first state is due.
    if (const auto holder = engine::Scenes::FindObject("StateCache"))
        stateCache = holder->GetComponent<StateCache>();
}

void StateAnimator::OnDestroy() {
    WriteSequences();
}

void StateAnimator::OnFrame() {
    if (!sequences)
        return;
    // One reading serves the whole pass, so sequences due together get the same `lastUpdate`.
    const float now = engine::Time::Now();
    // A trigger may start a later sequence within the same frame.
    for (std::size_t i = 0; i < sequences->size(); ++i)
        if ((*sequences)[i].isActive)
            Advance((*sequences)[i], now);
}

// Writes at most one state per call. With `lastUpdate` 10 and a wait of 0.5, the write comes in
// the first frame later than 10.5, and the next wait counts from that frame.
void StateAnimator::Advance(AnimSequence& sequence, float now) {
    const int count = static_cast<int>(sequence.cacheStateIndexes.size());
    // Covers empty lists and lists of unequal length. Clearing the flag makes the error appear
    // once instead of in every frame.
    if (sequence.currentIndex < 0 || sequence.currentIndex >= count ||
        sequence.currentIndex >= static_cast<int>(sequence.statesDurations.size())) {
        engine::LogError("The sequence \"{}\" has no state {} to play", sequence.name, sequence.currentIndex);
        sequence.isActive = false;
        return;
    }
    if (!(sequence.statesDurations[static_cast<std::size_t>(sequence.currentIndex)] < now - sequence.lastUpdate))
        return;
    // A broken sequence stops without starting its follower.
    if (!WriteState(sequence, sequence.cacheStateIndexes[static_cast<std::size_t>(sequence.currentIndex)])) {
        sequence.isActive = false;
        return;
    }
    sequence.lastUpdate = now;
    sequence.currentIndex += sequence.forward ? 1 : -1;
    if (sequence.currentIndex >= 0 && sequence.currentIndex < count)
        return;
    // The turn comes before the new index is chosen, since the new direction decides the end to
    // start from. Three states played forward leave index 3: ping-pong goes on at 2, so 0 1 2 is
    // followed by 2 1 0; otherwise it goes on at 0.
    if (sequence.pingPong)
        sequence.forward = !sequence.forward;
    sequence.currentIndex = sequence.forward ? 0 : count - 1;
    // The index is already back at an end, so a stopped sequence can be activated again as it is;
    // with ping-pong it then plays the way back.
    if (!sequence.loop)
        Stop(sequence);
}

void StateAnimator::Stop(AnimSequence& sequence) {
    // Cleared before the trigger, so that a sequence whose `triggerIndex` is its own place starts
    // again.
    sequence.isActive = false;
    if (sequence.triggerWhenDone)
        ActivateSequence(sequence.triggerIndex);
}

bool StateAnimator::WriteState(const AnimSequence& sequence, int stateIndex) {
    VoxelState* state = stateCache ? stateCache->GetState(stateIndex) : nullptr;
    if (!state || !volume) {
        engine::LogError("The sequence \"{}\" finds no state {} or no volume to write it into", sequence.name,
                         stateIndex);
        return false;
    }
    if (state->isCompressed && !state->Decompress())
        return false;
    const auto voxels = static_cast<std::size_t>(state->VoxelCount());
    // Longer arrays pass; shorter ones are refused before the volume gets them.
    if (state->copiedStates.size() < voxels || state->copiedColors.size() < voxels) {
        engine::LogError("The state {} of the sequence \"{}\" holds fewer voxels than its size", stateIndex,
                         sequence.name);
        return false;
    }
    // Each axis is given as start and start plus size: `startX` 5 with `xSize` 4 passes 5 and 9.
    volume->IterateAndSetValueAndColor(sequence.startX, sequence.startX + state->xSize, sequence.startY,
                                       sequence.startY + state->ySize, sequence.startZ, sequence.startZ + state->zSize,
                                       state->copiedStates, state->copiedColors);
    return true;
}

void StateAnimator::ReadSequences() {
    if (binarySequences.empty())
        return;
    try {
        const auto bytes = engine::DecodeBase64(binarySequences);
        if (!bytes)
            throw std::runtime_error("the text is no Base64");
        // The assignment happens after decoding has succeeded, so an exception leaves the present
        // list untouched.
        sequences = Velmoran::BinarySerializer::Deserialize<std::vector<AnimSequence>>(*bytes);
    } catch (const std::exception& error) {
        // The sequences as the scene gave them stay.
        engine::LogError("The stored sequences of \"{}\" cannot be read: {}", Object().Name(), error.what());
    }
}

void StateAnimator::WriteSequences() {
    // A failed serialization stores empty text, which ReadSequences takes as nothing stored.
    if (sequences)
        binarySequences = Velmoran::ObjectSerializer::SerializeToString(*sequences).value_or("");
    else
        binarySequences.clear();
}

void StateAnimator::Describe(engine::TypeBuilder<StateAnimator>& type) {
    type.Base<engine::Component>();
    type.Field("sequences", &StateAnimator::sequences);
    type.Field("binarySequences", &StateAnimator::binarySequences);
    type.Command("ActivateSequence", &StateAnimator::ActivateSequence);
    type.Command("AddSequence", &StateAnimator::AddSequence);
    type.Command("RemoveSequence", &StateAnimator::RemoveSequence);
}

} // namespace holdvane
