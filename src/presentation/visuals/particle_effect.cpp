/*
 * Takes a stored copy of a particle reference from the gameplay visuals' configuration, places it
 * in the world and restarts its particle systems. The member call and both static calls end in
 * PlayCopy, and differ there only in whether a time to return is passed along. A missing
 * configuration, an empty or unknown id, or a reference that yields no copy gives a null result
 * with nothing logged here, so a caller has to check the result before using it.
 */
#include "presentation/visuals/particle_effect.h"

#include "app/persistence/object_references.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "presentation/visuals/gameplay_visual_settings.h"

#include <optional>

namespace holdvane {

engine::Ref<engine::SceneObject> ParticleEffect::Play(const engine::Vector3& position,
                                                      const engine::Quaternion& rotation,
                                                      engine::Ref<engine::Transform> parent) const {
    return Play(particleID, position, rotation, std::move(parent));
}

namespace {

// An empty `seconds` leaves the time of return to the reference. A set value is handed on as it
// is, even 0, because the test below asks whether there is a value and not how large it is.
engine::Ref<engine::SceneObject> PlayCopy(std::string_view id, std::optional<float> seconds,
                                          const engine::Vector3& position, const engine::Quaternion& rotation,
                                          engine::Ref<engine::Transform> parent) {
    const auto& node = GameplayVisualSettings::ConfigNode();
    if (!node || id.empty())
        return {};
    SceneObjectReference* reference = node->particleReferences.GetReferenceObject(id);
    if (!reference)
        return {};
    const engine::Ref<engine::SceneObject> copy =
        seconds ? reference->GetInstanceCopy(*seconds) : reference->GetInstanceCopy();
    if (!copy)
        return {};
    engine::Transform& transform = copy->GetTransform();
    // The pose comes after the parent, so the caller's position and rotation have the last word.
    // Both come before SetActive, so that whatever wakes with the copy already finds it in place.
    transform.SetParent(parent, engine::Keep::WorldPose);
    transform.SetPose(position, rotation);
    copy->SetActive(true);
    // A stop first, so that a system which started as it woke restarts from the beginning with its first bursts.
    for (const auto& system : copy->GetComponentsInChildren<engine::ParticleSystem>()) {
        system->Stop(true);
        system->Play();
    }
    return copy;
}

} // namespace

engine::Ref<engine::SceneObject> ParticleEffect::Play(std::string_view id, const engine::Vector3& position,
                                                      const engine::Quaternion& rotation,
                                                      engine::Ref<engine::Transform> parent) {
    return PlayCopy(id, std::nullopt, position, rotation, std::move(parent));
}

engine::Ref<engine::SceneObject> ParticleEffect::PlayFor(std::string_view id, float seconds,
                                                         const engine::Vector3& position,
                                                         const engine::Quaternion& rotation,
                                                         engine::Ref<engine::Transform> parent) {
    return PlayCopy(id, seconds, position, rotation, std::move(parent));
}

void ParticleEffect::Describe(engine::TypeBuilder<ParticleEffect>& type) {
    type.Field("particleID", &ParticleEffect::particleID);
}

} // namespace holdvane
