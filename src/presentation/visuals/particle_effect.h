#pragma once

#include "engine/core/ref.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

#include <string>
#include <string_view>

namespace engine {
class SceneObject;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

/// A particle effect of the gameplay visuals, named by its id in their particle references. Each play takes a
/// stored copy of the reference (which goes back by itself after the reference's retrieve time), places it and
/// plays every particle system on it from the start.
struct ParticleEffect {
    std::string particleID;

    /// The copy that plays; null when the id names no effect.
    engine::Ref<engine::SceneObject> Play(const engine::Vector3& position, const engine::Quaternion& rotation,
                                          engine::Ref<engine::Transform> parent = {}) const;
    static engine::Ref<engine::SceneObject> Play(std::string_view id, const engine::Vector3& position,
                                                 const engine::Quaternion& rotation,
                                                 engine::Ref<engine::Transform> parent = {});
    /// As `Play`, but the copy goes back after `seconds` of game time instead of the reference's retrieve time, for
    /// an effect that lasts exactly as long as what it shows.
    static engine::Ref<engine::SceneObject> PlayFor(std::string_view id, float seconds, const engine::Vector3& position,
                                                    const engine::Quaternion& rotation,
                                                    engine::Ref<engine::Transform> parent = {});

    static void Describe(engine::TypeBuilder<ParticleEffect>& type);
};

} // namespace holdvane
