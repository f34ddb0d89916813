/*
 * Finds the particle effect for an id, first among the gameplay visuals' references and then among
 * the templates in the power-ups' own folder, and fits a copy of an effect to one chunk of a voxel
 * body. References made from the folder are kept in a static map, so later requests get the same
 * object.
 */
#include "combat/powerups/power_up_particles.h"

#include "app/persistence/object_references.h"
#include "engine/core/ordered_map.h"
#include "engine/render/particle_system.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"

#include <algorithm>
#include <memory>
#include <string>

namespace holdvane::PowerUpParticles {

namespace {
constexpr std::string_view OwnFolder = "Prefabs/PowerUps/Particles";
}

SceneObjectReference* Reference(std::string_view id) {
    if (id.empty())
        return nullptr;
    if (const auto& visuals = GameplayVisualSettings::ConfigNode())
        if (SceneObjectReference* listed = visuals->particleReferences.GetReferenceObject(id))
            return listed;
    // The power-ups' own effects live beside their other templates; each keeps one pool of copies for the run.
    static engine::OrderedMap<std::string, std::unique_ptr<SceneObjectReference>> own;
    const std::string key(id);
    if (auto* found = own.TryGet(key))
        return found->get();
    const std::string path = std::string(OwnFolder) + "/" + key;
    const auto listed = engine::Resources::List(OwnFolder);
    // The listing is checked first, so a load is tried only for a path that exists, such as
    // "Prefabs/PowerUps/Particles/Smoke" for the id "Smoke". Failures are not remembered; the next
    // call looks again.
    if (std::find(listed.begin(), listed.end(), path) == listed.end() || !engine::Resources::LoadTemplate(path))
        return nullptr;
    auto reference = std::make_unique<SceneObjectReference>();
    reference->ID = key;
    reference->path = path;
    // The map owns the object and callers only borrow it; the raw pointer is taken before the move
    // empties `reference`.
    SceneObjectReference* made = reference.get();
    own[key] = std::move(reference);
    return made;
}

engine::Ref<engine::ParticleSystem> SystemOf(engine::SceneObject& object) {
    if (auto own = object.GetComponent<engine::ParticleSystem>())
        return own;
    return object.GetComponentInChildren<engine::ParticleSystem>(engine::Inactive::Include);
}

bool FitToChunk(engine::SceneObject& copy, Volume& body, int index) {
    const auto chunks = body.Chunks();
    if (chunks.empty())
        return false;
    // The cast turns a negative index into a huge one, so with three chunks 2 picks the last,
    // while 5 and -1 both pick the first.
    const engine::Ref<Chunk>& chunk = chunks[static_cast<std::size_t>(index) < chunks.size() ? index : 0];
    if (!chunk)
        return false;
    const engine::Bounds bounds = chunk->Data()->Bounds().TranslateToMeshBounds(body.Config().volumeWorldSize);
    copy.GetTransform().SetParent(chunk->GetTransform(), engine::Keep::LocalPose);
    copy.GetTransform().SetLocalPosition(bounds.center);
    copy.GetTransform().SetLocalEulerAngles(engine::Vector3(0));
    if (const auto system = SystemOf(copy)) {
        system->shape = engine::ParticleShape::Box;
        // Extents are half sizes, hence the doubling: (1, 2, 3) gives a box of (2, 4, 6).
        system->boxSize = bounds.extents * 2.f;
    }
    return true;
}

} // namespace holdvane::PowerUpParticles
