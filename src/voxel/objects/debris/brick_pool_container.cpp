#include "voxel/objects/debris/brick_pool_container.h"

#include "engine/math/random.h"
#include "engine/reflect/type_builder.h"
#include "presentation/performance/device_performance_settings.h"

#include <mutex>

namespace holdvane {

namespace {

/// The rationing that all brick pools share; workers read it while a new pool may replace it.
struct Rationing {
    std::mutex mutex;
    engine::Curve distribution;
    int minAmount = 100;
    int maxAmount = 200;
    engine::Random random;

    static Rationing& Get() {
        static Rationing rationing;
        return rationing;
    }
};

} // namespace

void BrickPoolContainer::OnCreate() {
    TakeDebrisClass();
}

void BrickPoolContainer::TakeDebrisClass() {
    const auto debris = DevicePerformanceSettings::debrisActiveSetting.load();
    const DebrisDensityClassParameters defaults;
    const DebrisDensityClassParameters& row = debris ? *debris : defaults;
    SetRationing(row.chanceDistribution, row.MinChanceCount, row.MaxChanceCount);
}

void BrickPoolContainer::SetRationing(engine::Curve distribution, int minAmount, int maxAmount) {
    Rationing& rationing = Rationing::Get();
    const std::lock_guard lock(rationing.mutex);
    rationing.distribution = std::move(distribution);
    rationing.minAmount = minAmount;
    rationing.maxAmount = maxAmount;
}

engine::Ref<IPoolObject> BrickPoolContainer::Get(const Callback& callback, bool allowedToFail) {
    engine::Ref<IPoolObject> brick = PoolContainer::Get(callback, allowedToFail);
    if (brick)
        activeBricks.fetch_add(1, std::memory_order_relaxed);
    return brick;
}

void BrickPoolContainer::PreWarm() {
    PoolContainer::PreWarm();
    activeBricks.store(0, std::memory_order_relaxed);
}

void BrickPoolContainer::Recycle(engine::Ref<IPoolObject> copy) {
    // A brick sent back twice is counted back once, or the count would drift below the bricks really out.
    if (copy && !InStore(copy.Get()))
        activeBricks.fetch_sub(1, std::memory_order_relaxed);
    PoolContainer::Recycle(std::move(copy));
}

void BrickPoolContainer::RecalculateChance() {
    Rationing& rationing = Rationing::Get();
    const std::lock_guard lock(rationing.mutex);
    const int out = ActiveBricks();
    if (out < rationing.minAmount)
        return;
    // A class without a ceiling rations by the curve's far end.
    const float t = rationing.maxAmount > 0 ? static_cast<float>(out) / static_cast<float>(rationing.maxAmount) : 1.f;
    currentChance.store(rationing.distribution.Evaluate(t), std::memory_order_relaxed);
}

bool BrickPoolContainer::ShouldSpawnMore() {
    Rationing& rationing = Rationing::Get();
    const std::lock_guard lock(rationing.mutex);
    if (ActiveBricks() < rationing.minAmount)
        return true;
    // 24 random bits give a draw in [0, 1).
    const float draw = static_cast<float>(rationing.random.NextBits() >> 8) * (1.f / 16777216.f);
    return CurrentChance() >= draw;
}

void BrickPoolContainer::Describe(engine::TypeBuilder<BrickPoolContainer>& type) {
    type.Base<PoolContainer>();
}

} // namespace holdvane
