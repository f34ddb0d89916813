/*
 * Takes the debris records queued for one destruction and turns them into bricks near the broken
 * volume. Perform first plays dust and sound, rationed by timers that all operations share, then
 * sends the queue down one of two paths. Entities are written into per-material sets and the queue
 * is drained in a single call; brick objects come from a spawn pool, and a pass that reaches its
 * limit schedules the same operation again with the records left. The queue goes back to its pool
 * once it is drained.
 */
#include "voxel/objects/debris/debris_operation.h"

#include "app/persistence/object_references.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/spawn_manager.h"
#include "presentation/performance/device_performance_settings.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "progression/loot/custom_random.h"
#include "voxel/objects/debris/brick_pool_object.h"
#include "voxel/objects/debris/voxel_debris_entities.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/objects/materials/material_manager.h"
#include "voxel/scheduling/debris_queue_pool.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"

namespace holdvane {

namespace {

struct EffectTimers {
    float lastSound = 0;
    // Holds the last frame in which a new burst is still barred, not the frame of the last burst.
    int lastParticleFrame = 0;
    int perFrameLimit = 20;
};

// One instance for the whole process, without a lock, so it must stay on the thread that runs
// Perform.
EffectTimers& Timers() {
    static EffectTimers timers;
    return timers;
}

/// Euler angles folded into [0, 360).
engine::Vector3 Folded(const engine::Vector3& degrees) {
    engine::Vector3 folded;
    for (int axis = 0; axis < 3; ++axis) {
        // fmod keeps the sign of its input: -90 stays -90 and is lifted to 270, while 450 becomes
        // 90.
        float a = std::fmod(degrees[axis], 360.f);
        folded[axis] = a < 0 ? a + 360.f : a;
    }
    return folded;
}

} // namespace

DebrisOperation::DebrisOperation() {
    callerID = -1;
}

void DebrisOperation::ResetEffectTimers() {
    Timers() = {};
}

int DebrisOperation::PerFrameLimit() {
    return Timers().perFrameLimit;
}

// Passes ownership of the queue to the pool for reuse; without a pool, the reset frees it. Calling
// it again with no queue does nothing.
void DebrisOperation::ReleaseQueue() {
    if (!queuedDebris)
        return;
    if (DebrisQueuePool* pool = VoxelCollector::GetDebrisQueuePool())
        pool->Store(std::move(queuedDebris));
    queuedDebris.reset();
}

void DebrisOperation::Perform() {
    // SpawnBricks uses target->owner without testing it again, so this check has to come before
    // it.
    if (!target || target->IsDead() || !target->owner)
        return;
    Volume& volume = *target->owner;
    EffectTimers& timers = Timers();
    // With no settings loaded the limit keeps its last value.
    if (const auto debris = DevicePerformanceSettings::debrisActiveSetting.load())
        timers.perFrameLimit = debris->perFrameLimit;
    const float size = target->config.volumeWorldSize;
    const engine::Transform& transform = volume.GetTransform();
    // A pass that resumes a half-empty queue comes through here again, and the shared timers
    // decide whether it gets another burst or sound.
    if (queuedDebris && !queuedDebris->empty()) {
        const int frame = VoxelCollector::FrameCount();
        if (timers.lastParticleFrame < frame) {
            // The centre is in voxels, so it is scaled before it is rotated: with a voxel size of
            // 0.5, a centre of (4, 2, 0) lies 2 and 1 units along the volume's own axes.
            PlayDust(volume, transform.Position() + transform.Rotation() * (center * size));
            // A burst in frame 10 stores 12, so the next one can come in frame 13 at the earliest.
            timers.lastParticleFrame = frame + 2;
        }
        const float now = VoxelCollector::Time();
        if (now - timers.lastSound > 0.3f) {
            GameplayVisualSettings::PlayDebrisAudio(transform.Position() + transform.Rotation() * (center * size));
            timers.lastSound = now;
        }
    }
    // SpawnEntities releases the queue itself. SpawnBricks returns false when it has scheduled
    // another pass, and the queue must then stay with the operation.
    if (ECSDebris)
        SpawnEntities();
    else if (SpawnBricks())
        ReleaseQueue();
}

void DebrisOperation::PlayDust(Volume& volume, const engine::Vector3& at) {
    const auto& node = GameplayVisualSettings::ConfigNode();
    if (!node || node->BloodParticle.empty())
        return;
    SceneObjectReference* reference = node->particleReferences.GetReferenceObject(node->BloodParticle);
    const engine::Ref<engine::SceneObject> dust = reference ? reference->GetInstanceCopy() : nullptr;
    if (!dust)
        return;
    // As a child of the volume the dust moves along with it; keeping the world pose stops the
    // volume's own transform from altering the effect's size and rotation.
    dust->GetTransform().SetParent(volume.GetTransform(), engine::Keep::WorldPose);
    dust->GetTransform().SetPosition(at);
    dust->SetActive(true);
    // One puff per breaking: as many particles as the effect would give in a second of its emission.
    for (const auto& system : dust->GetComponentsInChildren<engine::ParticleSystem>())
        system->Emit(static_cast<int>(system->rateOverTime));
}

// Works through the queue from the front: takes a pooled object, places it, gives it mesh and
// material, then pushes it. True means that the queue is drained or absent, so the caller may
// release it.
bool DebrisOperation::SpawnBricks() {
    if (!queuedDebris)
        return true;
    const engine::Ref<SpawnManager> pool = debrisSize == DebrisSize::Car ? SpawnManager::registeredSmallBrickManager
                                                                         : SpawnManager::registeredBrickManager;
    if (!SpawnManager::registeredMaterialManager)
        engine::LogError("MAT MAN NULL");
    const auto debris = DevicePerformanceSettings::debrisActiveSetting.load();
    const DebrisDensityClassParameters& row = debris ? *debris : DebrisDensityClassParameters::Defaults();
    const float force = row.explosionForce * 0.1f;
    const float upwards = row.explosionForceUpMultiplier;
    const engine::Transform& transform = target->owner->GetTransform();
    const engine::Vector3 origin = transform.Position();
    const engine::Quaternion rotation = transform.Rotation();
    const float size = target->config.volumeWorldSize;
    const std::vector<float>& table = CustomRandom::Baked().floats;
    const std::shared_ptr<engine::Material> shared =
        MaterialManager::Exists() ? MaterialManager::Instance().SharedInstancingMaterial() : nullptr;
    // The counter starts at 1 in each pass and wraps around the table, so the same place in two
    // passes draws the same number. An empty table gives 0.5 throughout.
    std::size_t draw = 1;
    forceDir *= 1.5f;

    int count = 0;
    while (!queuedDebris->empty()) {
        // The record leaves the queue before anything can fail, so each `continue` below still
        // moves the loop forward.
        DebrisInfo info = std::move(queuedDebris->front());
        queuedDebris->pop_front();
        const engine::Ref<engine::SceneObject> brick =
            pool ? pool->GetSpawn(true, {}) : engine::Ref<engine::SceneObject>{};
        // A record that makes no brick is dropped: its brick goes back, and its coordinates array too.
        const auto drop = [&](const engine::Ref<BrickPoolObject>& unused) {
            if (unused)
                unused->PoolRecycle();
            if (!info.uvs.empty())
                MaterialManager::ReturnUVArray(std::move(info.uvs));
        };
        if (!brick) {
            drop({});
            continue;
        }
        const float x = static_cast<float>(info.x), y = static_cast<float>(info.y), z = static_cast<float>(info.z);
        brick->GetTransform().SetPosition(origin + rotation * (engine::Vector3(x, y, z) * size));
        const engine::Ref<BrickPoolObject> controller = brick->GetComponent<BrickPoolObject>();
        const auto chunk = target->ChunkAt(info.c);
        if (!chunk) {
            engine::LogError("currentChunk NULL");
            drop(controller);
            continue;
        }
        // The lock lives only inside the lambda and is released before GetColor and the mesh work
        // below.
        const bool hasColors = [&] {
            const auto lock = chunk->Lock();
            return chunk->ColorsUnlocked() != nullptr;
        }();
        if (!hasColors) {
            engine::LogError("currentChunk.colors NULL");
            drop(controller);
            continue;
        }
        if (engine::MeshRenderer* renderer = controller ? controller->Renderer() : nullptr) {
            std::shared_ptr<engine::Mesh> mesh = MaterialManager::GetBrickMesh(chunk->GetColor(info.i));
            std::shared_ptr<engine::Material> material = shared;
            // Texture coordinates go into the brick's own copy, since writing them to the mesh
            // from GetBrickMesh would change the other bricks that use it. The copy stays with the
            // pooled object and is overwritten on later uses, which spares a new allocation.
            if (!info.uvs.empty() && mesh) {
                std::shared_ptr<engine::Mesh>& own = controller->OwnMesh();
                if (!own)
                    own = std::make_shared<engine::Mesh>(*mesh);
                else
                    *own = *mesh;
                own->SetUvs(info.uvs);
                // The array may go back only after SetUvs has read it, because the move gives it
                // away.
                MaterialManager::ReturnUVArray(std::move(info.uvs));
                mesh = own;
                // Without a chunk owner or voxel manager, the textured brick keeps the shared
                // material.
                if (chunk->owner)
                    if (const engine::Ref<VoxelManager> voxels = chunk->owner->GetVoxelManager())
                        material = voxels->GetInstancingMaterial(info.mi);
            }
            renderer->SetMesh(std::move(mesh));
            renderer->SetSharedMaterial(material);
        }
        brick->SetActive(true);
        const float r = table.empty() ? 0.5f : table[draw++ % table.size()];
        // With force 2, upwards 1 and a brick 3 voxels to the right of the centre and level with
        // it, the blast's part is -6 sideways and 2 * 4 = 8 up, before forceDir's share is added.
        if (engine::Rigidbody* body = controller ? controller->Body() : nullptr)
            // Sideways toward the centre; up above the level 4 voxels below it, down below that.
            body->AddForce({forceDir.x * r - force * (x - center.x),
                            forceDir.y * r + force * upwards * (y + 4 - center.y),
                            forceDir.z * r - force * (z - center.z)},
                           engine::ForceMode::Impulse);
        // Dropped records don't count toward the limit. If the limit is passed on the last record,
        // the next pass finds the queue empty, returns true and lets Perform release it.
        if (++count > Timers().perFrameLimit) {
            // shared_from_this keeps the operation and its remaining records alive until that
            // pass; it needs the operation to be held by a shared_ptr.
            VoxelCollector::AddMainThreadOperation(shared_from_this(), 0);
            return false;
        }
    }
    return true;
}

// Drains the whole queue in one call, with no per-frame limit: a brick here is a slot written in
// an entity set, not a scene object.
void DebrisOperation::SpawnEntities() {
    if (!queuedDebris)
        return;
    const auto debris = DevicePerformanceSettings::debrisActiveSetting.load();
    const DebrisDensityClassParameters& row = debris ? *debris : DebrisDensityClassParameters::Defaults();
    const float force = row.explosionForce * 0.1f;
    const float upwards = row.explosionForceUpMultiplier;
    const engine::Ref<VoxelDebrisManager> manager = VoxelDebrisManager::Instance();
    // With no manager to hold the bricks the records are given up, and the queue still goes back
    // to its pool.
    if (!manager || !target->owner) {
        ReleaseQueue();
        return;
    }
    Volume& volume = *target->owner;
    const engine::Transform& transform = volume.GetTransform();
    const engine::Vector3 origin = transform.Position();
    const engine::Quaternion rotation = transform.Rotation();
    const engine::Vector3 euler = Folded(engine::ToEuler(rotation));
    const float size = target->config.volumeWorldSize;
    const float half = size * 0.5f;
    const auto palette = target->Palette();
    const std::vector<float>& table = CustomRandom::Baked().floats;
    std::size_t draw = 1;
    std::map<const engine::Material*, VoxelDebrisEntities*> cache;
    forceDir *= 0.6f;

    std::shared_ptr<engine::Material> shared =
        MaterialManager::Exists() ? MaterialManager::Instance().SharedInstancingMaterial() : nullptr;
    std::shared_ptr<engine::Material> previous;
    VoxelDebrisEntities* set = nullptr;
    while (!queuedDebris->empty()) {
        const DebrisInfo info = std::move(queuedDebris->front());
        queuedDebris->pop_front();
        const float x = static_cast<float>(info.x), y = static_cast<float>(info.y), z = static_cast<float>(info.z);
        // The half voxel moves the point from the voxel's corner to its middle: index 3 at size
        // 0.5 gives 1.5 + 0.25 = 1.75 along that axis.
        const engine::Vector3 position =
            origin + rotation * engine::Vector3(x * size + half, y * size + half, z * size + half);
        const float r = table.empty() ? 0.5f : table[draw++ % table.size()];
        // A missing chunk gives index 0, the palette's first colour. White is used when there is
        // no palette or the index lies past its end.
        const std::uint8_t colorIndex = [&] {
            const auto chunk = target->ChunkAt(info.c);
            return chunk ? chunk->GetColor(info.i) : std::uint8_t{0};
        }();
        const engine::Color color =
            palette && colorIndex < palette->size() ? (*palette)[colorIndex] : engine::Color::white;
        engine::Vector4 tile{0, 0, 1, 1};
        std::shared_ptr<engine::Material> material = shared;
        // A squared length below 1e-10 counts as no texture coordinates; the brick then keeps the
        // default tile and the shared material.
        if (engine::Dot(info.uvs2, info.uvs2) >= 1e-10f) {
            tile = info.uvs2;
            if (const auto chunk = target->ChunkAt(info.c); chunk && chunk->owner)
                if (const engine::Ref<VoxelManager> voxels = chunk->owner->GetVoxelManager())
                    material = voxels->GetInstancingMaterial(info.mi);
        }
        // A record with the same material as the one before reuses its set, a material met earlier
        // comes from the cache, and only a new one asks the manager. One set therefore takes all
        // of a material's bricks in this call.
        if (material != previous || !set) {
            previous = material;
            auto found = cache.find(material.get());
            if (found == cache.end())
                found = cache
                            .emplace(material.get(),
                                     manager->GetDebrisEntities(material, static_cast<int>(queuedDebris->size()), true))
                            .first;
            set = found->second;
        }
        // A null material gets no set from the manager, so its record makes no brick.
        if (!set)
            continue;
        // Sideways the brick flies away from the centre, opposite to the pull in SpawnBricks. With
        // force 2, no forceDir, r 0.3 and x 3 voxels right of the centre, the speed is 6 * 0.5 =
        // 3.
        const engine::Vector3 velocity{(forceDir.x + force * (x - center.x)) * (r + 0.2f),
                                       (forceDir.y + 1.5f * force * upwards * (y + 4 - center.y)) * (r + 0.2f),
                                       (forceDir.z + force * (z - center.z)) * (r + 0.2f)};
        // The same draw r also sets the brick's offset, turn, size and time to sleep.
        set->Spawn(position, euler, size, velocity, color.r, color.g, color.b, tile, r);
    }
    ReleaseQueue();
}

} // namespace holdvane
