/*
 * Keeps up to 1000 recurring physics casts per processor in fixed slots and runs those that are
 * due as one batch in a physics step. A step copies the stored hits into the callers' handles,
 * reads the callers' values and transforms again, then casts and stores the new hits. The sphere
 * processor also steps the cars, between handing out the hits and reading the values. Cast picks
 * slots by sleepingTimer, while HandBack and the callbacks go by the handler, so Take and Release
 * change both together.
 */
#include "presentation/visuals/physics_cast_processors.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/transform.h"
#include "match/game_manager.h"
#include "vehicle/processing/car_async_processor.h"

namespace holdvane {

// The slots get their full number here and the vector is never resized, because the handles'
// callbacks keep references into it and a reallocation would leave those dangling.
PhysicsCastSlots::PhysicsCastSlots() : slots(objectCount) {
    sphereCommands.reserve(objectCount);
    rayCommands.reserve(objectCount);
    commandSlots.reserve(objectCount);
    results.reserve(objectCount);
}

// Reuses the slot that was released longest ago, and opens a new one only when none is waiting.
// `direction` is in the transform's own space. `sleep` is the number of steps skipped between two
// casts and must not be negative, since a timer of -1 marks a slot that is not cast. An occupied
// slot is only logged, and only with `reportReuse`; the new handler replaces the old one either
// way.
std::shared_ptr<PhysicsCastHandler> PhysicsCastSlots::Take(engine::Ref<engine::Transform> transform,
                                                           engine::Vector3 direction, std::function<float()> radius,
                                                           std::function<float()> range,
                                                           std::function<engine::Vector3()> offset,
                                                           engine::LayerMask layers, int sleep, bool reportReuse) {
    int index;
    if (!inactive.empty()) {
        index = inactive.front();
        inactive.pop_front();
        if (reportReuse && slots[index].handler)
            engine::LogError("SPHERECAST 0 PROCESSOR ERROR: index was already taken");
    } else {
        // lastSpawnIndex starts at -1, so the first slot opened is 0 and the last is 999; the next
        // call then finds 999 + 1 >= 1000 and gives up.
        if (lastSpawnIndex + 1 >= objectCount) {
            engine::LogError("Cast processor: all {} slots are taken; the caller gets no casts", objectCount);
            return nullptr;
        }
        index = ++lastSpawnIndex;
        // This bounds the loops over the slots. Release leaves it alone, so the loops also pass
        // over free slots below it and have to skip them.
        highestActiveCache = std::max(highestActiveCache, index);
        if (reportReuse && slots[index].handler)
            engine::LogError("SPHERECAST 2 PROCESSOR ERROR: index was already taken");
    }
    auto handler = std::make_shared<PhysicsCastHandler>();
    handler->index = index;
    Slot& slot = slots[index];
    slot.handler = handler;
    slot.transform = transform;
    slot.transformDirection = direction;
    slot.layers = layers;
    slot.sleepingTimer = 0;
    slot.sleepingCooldown = sleep;
    // The slot outlives every handle, so the callbacks may hold it.
    handler->RefreshValues = [&slot, radius = std::move(radius), range = std::move(range), offset = std::move(offset)] {
        if (radius)
            slot.radius = radius();
        if (range)
            slot.range = range();
        if (offset)
            slot.positionOffset = offset();
    };
    PhysicsCastHandler* raw = handler.get();
    // A plain pointer, because a shared one stored inside the handler's own callback would keep
    // the handler alive for good. The slot holds a share for as long as HandBack can call this.
    handler->SetResult = [&slot, raw] { raw->result = slot.hit; };
    return handler;
}

// Does nothing unless the slot holds this very handler, so a second release or a handle from
// before a Reset cannot free a slot that now belongs to someone else. The caller must keep its own
// share during the call, since the handler is still used after the slot has dropped its share.
void PhysicsCastSlots::Release(PhysicsCastHandler& handler) {
    if (handler.index < 0 || handler.index >= objectCount || slots[handler.index].handler.get() != &handler)
        return;
    Slot& slot = slots[handler.index];
    slot.handler.reset();
    slot.transform = nullptr;
    slot.sleepingTimer = -1;
    // Without this, the next owner of the slot would be handed the previous owner's hit before its
    // own first cast.
    slot.hit.reset();
    inactive.push_back(handler.index);
    handler.index = -1;
}

void PhysicsCastSlots::Reset() {
    for (int i = 0; i <= highestActiveCache; ++i)
        if (slots[i].handler) {
            // A caller may still hold this handle; with index -1 a later Release of it returns at
            // once.
            slots[i].handler->index = -1;
            slots[i].handler.reset();
        }
    inactive.clear();
    lastSpawnIndex = -1;
    highestActiveCache = 0;
}

// A sleeping slot keeps its hit, so its caller goes on reading the last cast's result through the
// skipped steps.
void PhysicsCastSlots::HandBack() {
    for (int i = 0; i <= highestActiveCache; ++i)
        if (slots[i].handler)
            slots[i].handler->SetResult();
}

// Callbacks run for sleeping slots too. Where the transform is gone, the slot keeps its last
// position and direction, and Cast goes on using them.
void PhysicsCastSlots::Refresh() {
    for (int i = 0; i <= highestActiveCache; ++i)
        if (slots[i].handler)
            slots[i].handler->RefreshValues();
    for (int i = 0; i <= highestActiveCache; ++i)
        if (engine::Transform* transform = slots[i].transform.Get()) {
            slots[i].position = transform->Position();
            slots[i].direction = transform->Rotation() * slots[i].transformDirection;
        }
}

void PhysicsCastSlots::Cast(bool spheres) {
    sphereCommands.clear();
    rayCommands.clear();
    commandSlots.clear();
    for (int i = 0; i <= highestActiveCache; ++i) {
        Slot& slot = slots[i];
        if (slot.sleepingTimer == -1)
            continue;
        if (slot.sleepingTimer > 0) {
            --slot.sleepingTimer;
            continue;
        }
        // The timer is 0 here, so it becomes the cooldown. With a cooldown of 2 the slot casts
        // now, counts 2 to 1 and 1 to 0 in the next two steps, and casts again in the third; with
        // 0 it casts every step.
        slot.sleepingTimer += slot.sleepingCooldown;
        // The offset is added in world axes and does not turn with the transform, unlike the
        // direction.
        const engine::Vector3 origin = slot.position + slot.positionOffset;
        if (spheres)
            sphereCommands.push_back({origin, slot.radius, slot.direction, slot.range, slot.layers});
        else
            rayCommands.push_back({origin, slot.direction, slot.range, slot.layers});
        // Commands are packed without gaps, so this remembers whose they are. If slots 0, 2 and 5
        // are due, results[1] belongs to slot 2.
        commandSlots.push_back(i);
    }
    results.assign(commandSlots.size(), std::nullopt);
    if (spheres)
        engine::Physics::Instance().SphereCastBatch(sphereCommands, results);
    else
        engine::Physics::Instance().RaycastBatch(rayCommands, results);
    for (std::size_t k = 0; k < commandSlots.size(); ++k)
        slots[commandSlots[k]].hit = results[k];
}

std::shared_ptr<PhysicsCastHandler> SpherecastProcessor::GetSpherecastHandler(
    engine::Ref<engine::Transform> transform, engine::Vector3 transformDirection, std::function<float()> radius,
    std::function<float()> range, std::function<engine::Vector3()> offset, engine::LayerMask layers, int sleep) {
    return slots.Take(transform, transformDirection, std::move(radius), std::move(range), std::move(offset), layers,
                      sleep, true);
}

void SpherecastProcessor::OnCreate() {
    instance = this;
}

void SpherecastProcessor::OnDestroy() {
    // Leaves the pointer alone if another processor has taken over as the instance in the
    // meantime.
    if (instance == this)
        instance = nullptr;
}

// While the game is not visible, the cars are not stepped from here either. Otherwise they run on
// the hits just handed back, and the origins for the new casts are read after they have been
// stepped.
void SpherecastProcessor::OnStep() {
    if (!GameManager::GameVisible)
        return;
    slots.HandBack();
    if (CarAsyncProcessor* cars = CarAsyncProcessor::Instance())
        cars->PerformUpdate();
    slots.Refresh();
    slots.Cast(true);
}

void SpherecastProcessor::Describe(engine::TypeBuilder<SpherecastProcessor>& type) {
    type.Base<engine::Component>();
    // After the cars' own caches and drivers have taken this step's values.
    type.Attribute(engine::ExecutionPriority{100});
}

std::shared_ptr<PhysicsCastHandler> RaycastProcessor::GetRaycastHandler(engine::Ref<engine::Transform> transform,
                                                                        engine::Vector3 transformDirection,
                                                                        std::function<float()> range,
                                                                        std::function<engine::Vector3()> offset,
                                                                        engine::LayerMask layers, int sleep) {
    // Rays have no radius, so the null callback leaves the slot's radius untouched and Cast does
    // not read it for them.
    return slots.Take(transform, transformDirection, nullptr, std::move(range), std::move(offset), layers, sleep,
                      false);
}

void RaycastProcessor::OnCreate() {
    instance = this;
}

void RaycastProcessor::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

// The same sequence as the sphere processor's, without the cars' step.
void RaycastProcessor::OnStep() {
    if (!GameManager::GameVisible)
        return;
    slots.HandBack();
    slots.Refresh();
    slots.Cast(false);
}

void RaycastProcessor::Describe(engine::TypeBuilder<RaycastProcessor>& type) {
    type.Base<engine::Component>();
    type.Attribute(engine::ExecutionPriority{100});
}

} // namespace holdvane
