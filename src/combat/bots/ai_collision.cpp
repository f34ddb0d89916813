/*
 * Keeps the bot's `inCollision` flag in step with a list of colliders found ahead of its car. The
 * start sizes the trigger box from the parent `PathAI`; an entering collider is stored when it
 * passes the distance test, and the flag drops once the list runs empty. Distance is tested at
 * entry alone, so a later change of target leaves the stored obstacles as they are.
 */
#include "combat/bots/ai_collision.h"

#include "combat/bots/path_ai.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

#include <algorithm>

namespace holdvane {

void AICollision::OnStart() {
    Object().SetLayer(engine::Layers::Index("BotProbe"));
    GetTransform().SetLocalRotation(engine::Quaternion());
    pathAi = GetComponentInParent<PathAI>();
    const engine::Vector3 e = pathAi ? pathAi->bodySize * 0.5f : engine::Vector3(2, 2, 3);
    box = engine::Ref<engine::BoxCollider>(&Object().AddComponent<engine::BoxCollider>([&](engine::BoxCollider& made) {
        made.SetTrigger(true);
        // With the fallback half extents (z = 3) the box is 51 long and centred at 11, so it spans
        // -14.5 to 36.5; the local offset of 5 set below makes that -9.5 to 41.5 in the parent's
        // space.
        made.SetSize(engine::Vector3(8, 2 * e.y, 2 * e.z + 45));
        made.SetCenter(engine::Vector3(0, 1, 2 * e.z + 5));
    }));
    GetTransform().SetLocalPosition(engine::Vector3(0, 0, 5));
}

void AICollision::OnTriggerEnter(engine::Collider& other) {
    if (!pathAi)
        return;
    // The bot's own body and triggers reach into the box from behind.
    if (other.GetComponentInParent<PathAI>() == pathAi)
        return;
    const engine::Vector3 target = pathAi->targetPos;
    // Something farther from the target than the probe is not in the way.
    if (engine::Distance(GetTransform().Position(), target) < engine::Distance(other.GetTransform().Position(), target))
        return;
    const engine::Ref<engine::Collider> entered(&other);
    if (std::find(obstacles.begin(), obstacles.end(), entered) == obstacles.end())
        obstacles.push_back(entered);
    pathAi->inCollision = true;
}

void AICollision::OnTriggerExit(engine::Collider& other) {
    const auto found = std::find(obstacles.begin(), obstacles.end(), engine::Ref<engine::Collider>(&other));
    if (found == obstacles.end())
        return;
    obstacles.erase(found);
    // References to destroyed colliders go too; one left behind would keep the list from running
    // empty.
    std::erase_if(obstacles, [](const auto& collider) { return !collider; });
    if (obstacles.empty() && pathAi)
        pathAi->inCollision = false;
}

void AICollision::Clear() {
    obstacles.clear();
    if (pathAi)
        pathAi->inCollision = false;
}

void AICollision::Describe(engine::TypeBuilder<AICollision>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
