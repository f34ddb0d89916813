#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "foundation/util/iterator.h"

#include <array>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

class Volume;

/// Prepares a life automaton over its volume for the voxel collector and slows the voxel workers while it is there;
/// when the last such element goes, the workers' pause from before the first comes back: left at the automaton's, it
/// would slow the voxel work of every later level of the run. Not for shipped levels.
class GameOfLife : public engine::Component {
public:
    /// ms that the workers pause between busy rounds while an automaton is prepared.
    static constexpr int automatonSleepTime = 120;

    engine::Ref<Volume> target;
    bool keepGoing = false;

    static void Describe(engine::TypeBuilder<GameOfLife>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    bool prepared = false;
    static inline int livingCount = 0;
    static inline int sleepBefore = 1;
};

/// A prop that bobs up `verticalAnimRange` and back, easing at both ends, and spins by `rotationSpeed` degrees a
/// frame, once `StartAnim` is called.
class WaypointCubeAnimator : public engine::Component {
public:
    void StartAnim() { animate = true; }
    void Animate();
    void SetAnimation(float progress);
    void SetAnimStart();

    engine::Vector3 startPosition{0}, endPosition{0};
    engine::Vector3 rotationVector{0}; ///< degrees added per frame
    float verticalAnimRange = 2.5f;    ///< m
    float rotationSpeed = 2;           ///< degrees per frame
    float animSpeed = 5;
    int animDir = 1; ///< +1 rising, -1 falling
    float animProgress = 0;
    bool animate = false;

    static void Describe(engine::TypeBuilder<WaypointCubeAnimator>& type);

protected:
    void OnStart() override { SetAnimStart(); }
    void OnFrame() override { Animate(); }
};

/// A shared walk over a box or a ball of cells, for modifications that visit them one by one.
class VoxelFloatModificator {
public:
    static void SetupIterator(int xSize, int ySize, int zSize);
    static void SetupSphereIterator(int xPos, int yPos, int zPos, int xSize, int ySize, int zSize);

    static inline Velmoran::Iterator iterator;
    static inline std::array<int, 3> tempResult{};
    static inline int startX = 0, startY = 0, startZ = 0;
};

} // namespace holdvane
