#pragma once

#include "engine/math/curve.h"
#include "multiplayer/pool_container.h"

#include <atomic>

namespace holdvane {

/// The pool of flying debris bricks on devices that make them as objects. It counts the bricks that are out, shared
/// by all brick pools, and once many are out rations new ones by the debris class's chance curve, so that the
/// number of live bricks stays near the class's range. The destruction asks it before each brick, on its worker.
class BrickPoolContainer : public PoolContainer {
public:
    engine::Ref<IPoolObject> Get(const Callback& callback = {}, bool allowedToFail = false) override;
    /// Also starts the count again from 0.
    void PreWarm() override;
    void Recycle(engine::Ref<IPoolObject> copy) override;

    /// Bricks handed out and not yet back. Written on the main thread; workers read it as an estimate.
    static int ActiveBricks() { return activeBricks.load(std::memory_order_relaxed); }
    static void SetActiveBricks(int count) { activeBricks.store(count, std::memory_order_relaxed); }
    static float CurrentChance() { return currentChance.load(std::memory_order_relaxed); }

    /// Before a destruction removes its voxels: from `minAmount` bricks out, the chance becomes the curve at
    /// out / `maxAmount`; below, it keeps its last value. Any thread.
    static void RecalculateChance();
    /// For each voxel that would become a brick object: always below `minAmount` out, otherwise by chance. Any
    /// thread.
    static bool ShouldSpawnMore();

    /// Takes the rationing from the active debris class; the last pool made sets it for all.
    static void TakeDebrisClass();
    /// The rationing as a test or a scene sets it.
    static void SetRationing(engine::Curve distribution, int minAmount, int maxAmount);

    static void Describe(engine::TypeBuilder<BrickPoolContainer>& type);

protected:
    void OnCreate() override;

private:
    static inline std::atomic<int> activeBricks{0};
    static inline std::atomic<float> currentChance{1};
};

} // namespace holdvane
