#pragma once

#include "engine/core/ref.h"

#include <string_view>

namespace engine {
class ParticleSystem;
class SceneObject;
} // namespace engine

namespace holdvane {

class SceneObjectReference;
class Volume;

/// The particle effects that power-ups put on cars, taken from the gameplay visuals' particle references.
namespace PowerUpParticles {

/// The reference of that id; null when the visuals are not loaded or name no such particle.
SceneObjectReference* Reference(std::string_view id);
/// The first particle system on or below `object`.
engine::Ref<engine::ParticleSystem> SystemOf(engine::SceneObject& object);
/// Parents `copy` to chunk `index` of `body` (the first chunk when there are fewer) and shapes its emission as a box
/// around that chunk's voxels; false when the body has no chunk.
bool FitToChunk(engine::SceneObject& copy, Volume& body, int index);

} // namespace PowerUpParticles

} // namespace holdvane
