/*
 * Wakes sleeping bodies when the match's level is ready, and mirrors a body's velocity into a
 * field. The waking part may start before the match, before its level or after both, and waits on
 * a different event in each case.
 */
#include "vehicle/rigidbody_helpers.h"

#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "match/game_manager.h"

namespace holdvane {

void AdditionalRigidbodyHelper::OnStart() {
    // Collected once, so bodies added under the object later are not woken.
    rigidbodies = GetComponentsInChildren<engine::Rigidbody>(engine::Inactive::Include);
    if (const engine::Ref<GameManager> match = GameManager::Instance()) {
        if (match->IsLevelLoaded())
            WakeUp();
        else
            Listen(*match);
    } else {
        GameManager::InstanceInit.Add(this, [this](GameManager& match) { Listen(match); });
    }
}

void AdditionalRigidbodyHelper::Listen(GameManager& match) {
    listened = engine::Ref<GameManager>(&match);
    match.LevelLoaded.Add(this, &AdditionalRigidbodyHelper::WakeUp);
}

void AdditionalRigidbodyHelper::OnDestroy() {
    // Either event may hold a callback to this object, depending on how far the wait got.
    GameManager::InstanceInit.RemoveAll(this);
    if (listened)
        listened->LevelLoaded.RemoveAll(this);
}

void AdditionalRigidbodyHelper::WakeUp() {
    for (const auto& body : rigidbodies)
        if (body && body->IsSleeping())
            body->WakeUp();
}

void AdditionalRigidbodyHelper::Describe(engine::TypeBuilder<AdditionalRigidbodyHelper>& type) {
    type.Base<engine::Component>();
}

void ExposeRigidbodyVelocity::OnFrame() {
    // Without a body the field keeps its last value.
    if (const auto body = GetComponent<engine::Rigidbody>())
        velo = body->Velocity();
}

void ExposeRigidbodyVelocity::Describe(engine::TypeBuilder<ExposeRigidbodyVelocity>& type) {
    type.Base<engine::Component>();
    type.Field("velo", &ExposeRigidbodyVelocity::velo);
}

} // namespace holdvane
