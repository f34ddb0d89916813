#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <optional>
#include <string>
#include <vector>

namespace holdvane {

class StateCache;
class Volume;

/// One timed run through stored voxel states, written into a box of a volume.
struct AnimSequence {
    std::string name = "New Sequence";
    bool forward = true; ///< through the states from the first to the last
    bool loop = false;
    bool pingPong = false; ///< at the end the direction turns round
    bool isActive = false;
    int startX = 0, startY = 0, startZ = 0; ///< the box's lowest voxel in the volume
    int currentIndex = 0;                   ///< the next state to write
    std::vector<int> cacheStateIndexes;     ///< states of the scene's state cache, in playing order
    std::vector<float> statesDurations;     ///< s to wait before writing the state at the same place
    float lastUpdate = 0;                   ///< s of game time when a state was last written
    bool triggerWhenDone = false;           ///< starts sequence `triggerIndex` when this one stops
    int triggerIndex = 0;

    static void Describe(engine::TypeBuilder<AnimSequence>& type);
};

/// Plays timed sequences of the scene's stored voxel states into the volume of its object: doors that open, bridges
/// that build themselves. The states come from the object named "StateCache"; the sequences are kept as text.
class StateAnimator : public engine::Component {
public:
    /// Starts sequence `index`; one outside the list changes nothing.
    void ActivateSequence(int index);
    /// Appends a new sequence, for the authoring tools.
    void AddSequence();
    /// Drops sequence `index`; dropping the last leaves no list.
    void RemoveSequence(int index);
    static AnimSequence DefaultSequence() { return {}; }

    std::optional<std::vector<AnimSequence>> sequences;
    std::string binarySequences; ///< `sequences` in text form (binary, then Base64)

    static void Describe(engine::TypeBuilder<StateAnimator>& type);

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void Advance(AnimSequence& sequence, float now);
    /// False, with an error, for a state that the cache lacks or whose arrays do not fill its box.
    bool WriteState(const AnimSequence& sequence, int stateIndex);
    void Stop(AnimSequence& sequence);
    void ReadSequences();
    void WriteSequences();

    engine::Ref<Volume> volume;
    engine::Ref<StateCache> stateCache;
};

} // namespace holdvane
