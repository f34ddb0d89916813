#pragma once

#include "engine/core/ref.h"

#include <cstdint>
#include <vector>

namespace holdvane {

class Volume;

/// A three-dimensional life automaton over a volume: an empty cell with a neighbour count in `birth` becomes solid,
/// a solid one with a count in `survival` stays, and newborn cells take the colours of `states` in turn, one per
/// step of `operationInterval`.
class GameOfLife3DOperation {
public:
    void SetVolume(engine::Ref<Volume> target) { volume = std::move(target); }
    const engine::Ref<Volume>& GetVolume() const { return volume; }

    bool keepGoing = false;
    float operationInterval = 1; ///< s between steps
    std::vector<int> birth;
    std::vector<int> survival;
    /// Palette indices.
    std::vector<std::uint8_t> states;

private:
    engine::Ref<Volume> volume;
};

} // namespace holdvane
