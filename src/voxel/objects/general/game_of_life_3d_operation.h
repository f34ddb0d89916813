#pragma once

#include "engine/core/routine.h"
#include "voxel/scheduling/operation.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace holdvane {

class Volume;

/// A three-dimensional life automaton over a whole volume: an empty cell whose count of the 26 neighbours is in
/// `birth` becomes solid with the colour `states[state]`, a solid one with a count in `survival` stays, any other
/// solid one dies. Cells change in place, so later cells of a pass see the earlier ones' new states. Each pass is one
/// generation; whoever drives it queues the next.
class GameOfLife3DOperation : public VolumeOperation {
public:
    /// Takes the volume and its voxel sizes.
    void SetVolume(std::shared_ptr<VolumeData> volume) override;
    void SetVolume(const Volume& volume);
    void Perform() override;
    /// Waits `operationInterval` seconds of real time, then queues this operation on the main thread.
    engine::Routine RequeueOperation();
    const char* TypeName() const override { return "GameOfLife3DOperation"; }

    int xSize = 0, ySize = 0, zSize = 0;
    std::vector<int> birth;
    std::vector<int> survival;
    /// Palette indices of newborn cells, one generation each in turn; at least one.
    std::vector<std::uint8_t> states;
    bool keepGoing = false;
    float operationInterval = 0.25f; ///< s
    int state = 0;
};

/// Conway's life on the bottom layer of a volume, stepped on the main thread once a second while `keepGoing` holds.
/// A cell is a voxel, alive when its brick byte is not 0; a birth writes brick 1 and keeps the colour byte.
class GameOfLifeOperation : public VolumeOperation {
public:
    void SetVolume(std::shared_ptr<VolumeData> volume) override;
    void SetVolume(const Volume& volume);
    /// One generation in place; with `keepGoing` the next one follows about a second later.
    void Perform() override;
    engine::Routine RequeueOperation();
    const char* TypeName() const override { return "GameOfLifeOperation"; }

    int xSize = 0, zSize = 0;
    bool keepGoing = false;
    int operationInterval = 1; ///< kept for the level data; the wait is always 1 s
};

} // namespace holdvane
