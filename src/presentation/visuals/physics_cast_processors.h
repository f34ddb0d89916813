#pragma once

#include "engine/math/vector.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Transform;
}

namespace holdvane {

/// A caller's slot in a cast processor: the processor casts for it every step and leaves the latest hit here.
struct PhysicsCastHandler {
    /// The last completed cast's hit; empty for a miss or before the first cast.
    std::optional<engine::RaycastHit> result;
    int index = -1;
    /// Reads the caller's radius, range and offset into the slot.
    std::function<void()> RefreshValues;
    /// Copies the slot's hit into `result`.
    std::function<void()> SetResult;
};

/// The recurring casts of one kind, in fixed slots. A step hands out the hits cast in the step before, refreshes the
/// callers' values and casts again at once on the main thread, so every caller reads a hit one step old.
class PhysicsCastSlots {
public:
    static constexpr int objectCount = 1000;

    PhysicsCastSlots();

    /// Null when all slots are taken.
    std::shared_ptr<PhysicsCastHandler> Take(engine::Ref<engine::Transform> transform, engine::Vector3 direction,
                                             std::function<float()> radius, std::function<float()> range,
                                             std::function<engine::Vector3()> offset, engine::LayerMask layers,
                                             int sleep, bool reportReuse);
    void Release(PhysicsCastHandler& handler);
    void Reset();
    void HandBack();
    void Refresh();
    /// Casts every slot that is due; spheres when `spheres`, rays otherwise.
    void Cast(bool spheres);
    int HighestActive() const { return highestActiveCache; }

private:
    struct Slot {
        engine::Vector3 position{0}, positionOffset{0}, transformDirection{0}, direction{0};
        float radius = 0, range = 0;
        engine::LayerMask layers;
        int sleepingTimer = -1;
        int sleepingCooldown = 0;
        std::shared_ptr<PhysicsCastHandler> handler;
        engine::Ref<engine::Transform> transform;
        std::optional<engine::RaycastHit> hit;
    };

    std::vector<Slot> slots;
    std::deque<int> inactive;
    int lastSpawnIndex = -1;
    int highestActiveCache = 0;
    // Reused every step.
    std::vector<engine::SpherecastCommand> sphereCommands;
    std::vector<engine::RaycastCommand> rayCommands;
    std::vector<int> commandSlots;
    std::vector<std::optional<engine::RaycastHit>> results;
};

/// Casts every registered ground probe of the cars once per physics step, and right after handing the wheels their
/// contacts runs the cars' physics step: the only place that steps the cars.
class SpherecastProcessor : public engine::Component {
public:
    static SpherecastProcessor* Instance() { return instance.Get(); }

    std::shared_ptr<PhysicsCastHandler>
    GetSpherecastHandler(engine::Ref<engine::Transform> transform, engine::Vector3 transformDirection,
                         std::function<float()> radius, std::function<float()> range,
                         std::function<engine::Vector3()> offset, engine::LayerMask layers, int sleep = 0);
    void ReleaseHandler(PhysicsCastHandler& handler) { slots.Release(handler); }
    /// Forgets every slot; the match loader calls it before the level's cars exist.
    void Reset() { slots.Reset(); }

    static void Describe(engine::TypeBuilder<SpherecastProcessor>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnStep() override;

private:
    PhysicsCastSlots slots;
    static inline engine::Ref<SpherecastProcessor> instance;
};

/// The same for rays, such as a bot's look ahead.
class RaycastProcessor : public engine::Component {
public:
    static RaycastProcessor* Instance() { return instance.Get(); }

    std::shared_ptr<PhysicsCastHandler> GetRaycastHandler(engine::Ref<engine::Transform> transform,
                                                          engine::Vector3 transformDirection,
                                                          std::function<float()> range,
                                                          std::function<engine::Vector3()> offset,
                                                          engine::LayerMask layers, int sleep = 0);
    void ReleaseHandler(PhysicsCastHandler& handler) { slots.Release(handler); }

    static void Describe(engine::TypeBuilder<RaycastProcessor>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnStep() override;

private:
    PhysicsCastSlots slots;
    static inline engine::Ref<RaycastProcessor> instance;
};

} // namespace holdvane
