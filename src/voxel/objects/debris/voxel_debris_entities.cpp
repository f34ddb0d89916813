/*
 * Keeps debris bricks as slots in parallel arrays and draws them as instanced meshes. The manager
 * maps a material to one or more sets, made ahead of time or on demand, and hands out the one with
 * the most room; Spawn then writes a brick into the next slot of a ring. Each late frame with a
 * gameplay camera, the manager steps the sets and then draws them. A step turns velocities into
 * positions and positions into matrices, and frees slots that are out of view or asleep. Both step
 * and draw cover the slots up to highestActive, so it must not fall below the last live slot.
 */
#include "voxel/objects/debris/voxel_debris_entities.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/cameras/timeline_director_controller.h"
#include "presentation/performance/device_performance_settings.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

// Empty until a manager's OnCreate fills it.
engine::Ref<VoxelDebrisManager>& Singleton() {
    static engine::Ref<VoxelDebrisManager> instance;
    return instance;
}

engine::LayerMask DebrisLayers() {
    return engine::LayerMask::Of({"Destructible", "Vehicle", "Default", "DamageProxy"});
}

// Collapses an instance to nothing, so a dead slot can stay inside the drawn range without
// showing.
engine::Matrix4 ZeroMatrix() {
    return engine::Matrix4(0.f);
}

} // namespace

VoxelDebrisEntities::VoxelDebrisEntities() : properties(std::make_unique<engine::MaterialPropertyBlock>()) {}
VoxelDebrisEntities::~VoxelDebrisEntities() = default;

// Sizes the per-slot arrays once; spawning later only overwrites slots. The debris class and
// shadow setting are copied here, so the per-frame code works with the values from this moment.
void VoxelDebrisEntities::Initialize(std::shared_ptr<engine::Mesh> brick, std::shared_ptr<engine::Material> drawn,
                                     int count) {
    mesh = std::move(brick);
    material = std::move(drawn);
    // At least one slot, because Spawn takes the slot index modulo this count.
    objectCount = std::max(count, 1);
    const auto debris = DevicePerformanceSettings::debrisActiveSetting.load();
    const DebrisDensityClassParameters& row = debris ? *debris : DebrisDensityClassParameters::Defaults();
    enableCollisionDetection = row.CollisionDetection;
    enableRaycasting = row.Raycasting;
    enableAnimation = row.AnimatedHide;
    shadows = DevicePerformanceSettings::activeQualitySettings.DebrisShadows;
    const auto n = static_cast<std::size_t>(objectCount);
    velocities.assign(n, engine::Vector3(0));
    // Stays empty when collision detection is off. Spawn tests for that, and PushApart may run
    // only when it is on.
    collisionVelocities.assign(enableCollisionDetection ? n : 0, engine::Vector3(0));
    positions.assign(n, engine::Vector3(0));
    rotations.assign(n, engine::Vector3(0));
    scales.assign(n, 0.f);
    renderMatrices.assign(n, ZeroMatrix());
    applyDrag.assign(n, 0);
    sleepingTimer.assign(n, 0);
    active.assign(n, 0);
    colors.assign(n, engine::Vector4(0));
    uvs.assign(n, engine::Vector4(0));
    highestActive = -1;
    highestActiveValue = -1;
    lastSpawnIndex = -1;
}

void VoxelDebrisEntities::Spawn(const engine::Vector3& position, const engine::Vector3& rotation, float scale,
                                const engine::Vector3& velocity, float red, float green, float blue,
                                const engine::Vector4& tile, float random) {
    if (objectCount == 0)
        return;
    // Slots are used as a ring: with 3 slots the order is 0, 1, 2, 0. A brick still alive in the
    // chosen slot is replaced.
    const int slot = (lastSpawnIndex + 1) % objectCount;
    const auto i = static_cast<std::size_t>(slot);
    // The covered range reaches this slot at the next search for the highest live slot.
    highestActive = std::max(highestActive, slot);
    lastSpawnIndex = slot;
    active[i] = 1;
    // One random number varies place, turn and size together. At 0.5 all three stay as given; at
    // 0.75 the brick shifts by 0.25 in x and z, turns 5 degrees further and becomes 1.1 times as
    // large.
    positions[i] = {position.x + random - 0.5f, position.y, position.z + random - 0.5f};
    rotations[i] = {rotation.x, rotation.y + random * 20 - 10, rotation.z};
    scales[i] = (random * 0.4f + 0.8f) * scale;
    velocities[i] = velocity;
    applyDrag[i] = 0;
    if (!collisionVelocities.empty())
        collisionVelocities[i] = engine::Vector3(0);
    colors[i] = {red, green, blue, 1};
    uvs[i] = tile;
    // Colours and tiles are sent again at the next draw; matrices are passed with each draw and
    // need no flag.
    propsDirty = true;
    // Up to 150 slow frames more than the sleep count.
    sleepingTimer[i] = static_cast<int>(random * -150.f);
    highestActiveValue = highestActive;
}

// The order matters: pushes and gravity settle the velocity before the rays follow it, bounces
// change it before it moves the brick, and slots are freed before the range is searched. Without
// an update the bricks stand still, and Draw shows their last matrices.
void VoxelDebrisEntities::Update(bool update, float dt, const DebrisView& view) {
    highestActiveValue = highestActive;
    if (highestActive == -1 || !update)
        return;
    // One slot past the covered range: a brick spawned there joins at once.
    const int n = std::min(highestActive + 1, objectCount);
    if (enableCollisionDetection)
        PushApart(n);
    ApplyGravity(n, dt);
    if (enableRaycasting && engine::Engine::Exists())
        Bounce(n, dt);
    Integrate(n, dt);
    UpdateMatrices(n, view);
    FindHighestActive(n);
    highestActiveValue = highestActive;
}

// Tests each pair of live bricks once as spheres with their scale as radius. The cost grows with
// the square of the range: 500 live bricks make 124,750 pairs.
void VoxelDebrisEntities::PushApart(int n) {
    for (int k = 0; k < n; ++k)
        collisionVelocities[static_cast<std::size_t>(k)] = engine::Vector3(0);
    for (int j = 0; j < n; ++j) {
        if (!active[static_cast<std::size_t>(j)])
            continue;
        for (int k = j + 1; k < n; ++k) {
            if (!active[static_cast<std::size_t>(k)])
                continue;
            const engine::Vector3 d = positions[static_cast<std::size_t>(j)] - positions[static_cast<std::size_t>(k)];
            const float reach = scales[static_cast<std::size_t>(j)] + scales[static_cast<std::size_t>(k)];
            // A difference of squares, which spares the root and is negative when the two overlap.
            const float penetration = engine::Dot(d, d) - reach * reach;
            if (penetration >= 0)
                continue;
            engine::Vector3 away{d.x, d.y / 3, d.z};
            const float length = engine::Length(away);
            if (length <= 0)
                continue;
            // `away` points from k to j, and the negative penetration turns it round, so k is
            // pushed off j; j itself gets nothing from this pair. With scales of 1 and centres 1
            // apart on x, penetration is 1 - 4 = -3 and k gains 0.21.
            collisionVelocities[static_cast<std::size_t>(k)] += away / length * penetration * 0.07f;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!active[static_cast<std::size_t>(i)])
            continue;
        velocities[static_cast<std::size_t>(i)] += collisionVelocities[static_cast<std::size_t>(i)];
        collisionVelocities[static_cast<std::size_t>(i)] *= 0.9f;
    }
}

void VoxelDebrisEntities::ApplyGravity(int n, float dt) {
    for (int i = 0; i < n; ++i) {
        const auto s = static_cast<std::size_t>(i);
        // A brick past the sleep count gets no more gravity, so it doesn't gather speed while it
        // shrinks away.
        if (active[s] && sleepingTimer[s] <= SleepValue)
            velocities[s] += gravity * dt;
    }
}

// Casts one ray for each live, moving brick, in a single batch. `slots` leads from a result back
// to its brick, since skipped bricks leave gaps between the two numberings.
void VoxelDebrisEntities::Bounce(int n, float dt) {
    std::vector<engine::RaycastCommand> commands;
    std::vector<int> slots;
    const engine::LayerMask layers = DebrisLayers();
    for (int i = 0; i < n; ++i) {
        const auto s = static_cast<std::size_t>(i);
        const float speed = engine::Length(velocities[s]);
        // A brick without speed has no direction to cast along, and dividing by its speed would
        // fail.
        if (!active[s] || speed <= 0)
            continue;
        const engine::Vector3 direction = velocities[s] / speed;
        // Faster and larger bricks look further ahead, with a floor of 0.5: scale 0.2, speed 6 and
        // dt 0.02 give 0.72, which is raised to 1 and halved.
        const float range = std::max(scales[s] * 3 + speed * dt, 1.f) * 0.5f;
        commands.push_back({positions[s] - direction * scales[s] * 0.25f, direction, range, layers});
        slots.push_back(i);
    }
    if (commands.empty())
        return;
    std::vector<std::optional<engine::RaycastHit>> hits(commands.size());
    engine::Physics::Instance().RaycastBatch(commands, hits);
    for (std::size_t h = 0; h < hits.size(); ++h) {
        const auto s = static_cast<std::size_t>(slots[h]);
        // The ray may reach further than a bounce is allowed. At scale 0.2 only hits nearer than
        // about 0.28 count, and farther ones wait for a later step.
        if (!hits[h] || engine::Dot(hits[h]->normal, hits[h]->normal) < 1e-10f ||
            hits[h]->distance >= scales[s] * 1.41f)
            continue;
        const engine::Vector3 normal = hits[h]->normal;
        engine::Vector3& v = velocities[s];
        // Mirrors the velocity at the surface: (1, -4, 0) on a floor becomes (1, 4, 0), which the
        // next line cuts to (0.2, 0.8, 0).
        v = v - 2 * engine::Dot(v, normal) * normal;
        // 0.2 kept on a floor, 0.6 on a wall, all of it on a ceiling.
        v *= 1 - 0.4f * (engine::Dot(normal, engine::Vector3(0, 1, 0)) + 1);
        // Adds three steps of drag, which Integrate uses up one at a time; bounces in quick
        // succession add up.
        applyDrag[s] += 3;
    }
}

// At dt 0.02 a speed of 2 moves the brick 0.08 and a speed of 4 moves it 0.32. Dead slots are
// moved too, which is harmless because Spawn overwrites them.
void VoxelDebrisEntities::Integrate(int n, float dt) {
    for (int i = 0; i < n; ++i) {
        const auto s = static_cast<std::size_t>(i);
        if (applyDrag[s] > 0) {
            velocities[s] *= 0.98f;
            --applyDrag[s];
        }
        // The step grows with the square of the speed.
        positions[s] += velocities[s] * engine::Length(velocities[s] * dt);
        // Slow steps add up even when faster ones lie between them; a new spawn sets the count
        // afresh.
        if (engine::Length(velocities[s]) <= 1.5f)
            ++sleepingTimer[s];
    }
}

// Decides which bricks live on and builds their matrices. A brick that fails the test loses its
// slot for good, so turning the camera away removes bricks rather than hiding them.
void VoxelDebrisEntities::UpdateMatrices(int n, const DebrisView& view) {
    const float limit = enableAnimation ? 300.f : 250.f;
    for (int i = 0; i < n; ++i) {
        const auto s = static_cast<std::size_t>(i);
        if (!active[s]) {
            renderMatrices[s] = ZeroMatrix();
            continue;
        }
        const engine::Vector3 toCamera = view.position - positions[s];
        const float distance = engine::Length(toCamera);
        // The vector runs from brick to camera, so a brick dead ahead gives -1. The limit of -0.2
        // keeps those within about 78 degrees of the view direction.
        const bool inFront = distance > 0 && engine::Dot(view.forward, toCamera / distance) <= -0.2f;
        // During a cut-scene distance is ignored, but only when the debris class animates hiding.
        const bool near = distance <= limit || (enableAnimation && view.cutscene);
        const bool asleep = sleepingTimer[s] > SleepValue;
        bool keep = inFront && near && !asleep;
        if (enableAnimation && inFront && near && asleep) {
            // A sleeping brick shrinks by 3% a step while it turns and rises, and is freed at a
            // scale of 0.05 or less. From scale 1 that takes about 100 steps. Without the
            // animation it vanishes as soon as it sleeps.
            if (std::abs(scales[s]) > 0.05f) {
                scales[s] *= 0.97f;
                rotations[s].y += 3;
                positions[s].y += scales[s] / 12;
                keep = true;
            }
        }
        if (!keep) {
            active[s] = 0;
            renderMatrices[s] = ZeroMatrix();
            continue;
        }
        // Read from right to left: scale, then turn, then move, so the brick turns about its own
        // middle.
        renderMatrices[s] = engine::TranslationMatrix(positions[s]) *
                            engine::RotationMatrix(engine::FromEuler(rotations[s])) *
                            engine::ScaleMatrix(engine::Vector3(scales[s]));
    }
}

// Searches down from the end of the range just stepped. Dead slots below the highest live one stay
// in the range: with 0 and 7 alive, eight slots are stepped and drawn.
void VoxelDebrisEntities::FindHighestActive(int n) {
    highestActive = -1;
    for (int i = std::min(objectCount, n) - 1; i >= 0; --i)
        if (active[static_cast<std::size_t>(i)]) {
            highestActive = i;
            break;
        }
    if (highestActive == -1)
        lastSpawnIndex = -1; // an empty set starts again at slot 0
}

void VoxelDebrisEntities::Draw() {
    const int count = highestActive + 1;
    if (count <= 0 || !mesh || !material)
        return;
    // A standard exception from drawing is logged here, so the manager still goes on to the other
    // sets.
    try {
        if (propsDirty) {
            properties->SetVectorArray("_Color", colors);
            properties->SetVectorArray("_UV", uvs);
            propsDirty = false;
        }
        engine::Graphics::DrawSettings settings;
        settings.layer = 0;
        settings.properties = properties.get();
        settings.shadowCasting = shadows ? engine::ShadowCasting::On : engine::ShadowCasting::Off;
        const std::span<const engine::Matrix4> all(renderMatrices);
        for (int start = 0; start < count; start += engine::Graphics::maxInstances) {
            const int size = std::min(engine::Graphics::maxInstances, count - start);
            engine::MaterialPropertyBlock block;
            // Instances are numbered from 0 again in each batch, so batches after the first need
            // their own slice of colours and tiles; the first can use the full arrays.
            if (start > 0) {
                block.SetVectorArray("_Color", std::span(colors).subspan(static_cast<std::size_t>(start),
                                                                         static_cast<std::size_t>(size)));
                block.SetVectorArray(
                    "_UV", std::span(uvs).subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(size)));
                settings.properties = &block;
            }
            engine::Graphics::DrawMeshInstanced(
                mesh, material, all.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(size)), settings);
        }
    } catch (const std::exception& error) {
        engine::LogError("Debris ERROR: {}", error.what());
    }
}

// The manager.

engine::Ref<VoxelDebrisManager> VoxelDebrisManager::Instance() {
    return Singleton();
}

bool VoxelDebrisManager::Exists() {
    return static_cast<bool>(Singleton());
}

void VoxelDebrisManager::OnCreate() {
    Singleton() = this;
    if (!testMesh)
        testMesh = engine::Mesh::Cube();
}

void VoxelDebrisManager::OnDestroy() {
    allEntities.clear();
    // Cleared only if this manager is still the registered one, so destroying an older manager
    // leaves its successor in place.
    if (Singleton().Get() == this)
        Singleton() = {};
}

// Needs a non-null material. Sets are filed under the material passed in even when they draw with
// its instancing copy, so later lookups with the original find them.
std::vector<std::unique_ptr<VoxelDebrisEntities>>&
VoxelDebrisManager::MakeSets(const std::shared_ptr<engine::Material>& material, int sets, int count) {
    std::shared_ptr<engine::Material> drawn = material;
    if (!material->enableInstancing) {
        // One copy per material, shared by its sets; the original's own flag stays unchanged.
        auto& copy = instancingCopies[material.get()];
        if (!copy) {
            copy = material->Clone();
            copy->enableInstancing = true;
        }
        drawn = copy;
    }
    auto& list = allEntities[material.get()];
    for (int i = 0; i < sets; ++i) {
        // Each set is allocated separately, so pointers handed out earlier stay valid when the
        // list grows.
        auto set = std::make_unique<VoxelDebrisEntities>();
        set->Initialize(testMesh, drawn, count);
        list.push_back(std::move(set));
    }
    return list;
}

void VoxelDebrisManager::InitForMaterial(const std::shared_ptr<engine::Material>& material) {
    // A material that already has an entry is left alone, including one whose set was made on
    // demand.
    if (!material || allEntities.contains(material.get()))
        return;
    const auto debris = DevicePerformanceSettings::debrisActiveSetting.load();
    const DebrisDensityClassParameters& row = debris ? *debris : DebrisDensityClassParameters::Defaults();
    MakeSets(material, row.InstancesPerMaterial, row.CountPerInstance);
}

// Returns a set that the manager still owns, so callers must not keep it beyond the manager's
// life. Null means no material, or no set yet and `force` false.
VoxelDebrisEntities* VoxelDebrisManager::GetDebrisEntities(const std::shared_ptr<engine::Material>& material,
                                                           int /*count*/, bool force) {
    if (!material)
        return nullptr;
    auto found = allEntities.find(material.get());
    if (found == allEntities.end() || found->second.empty()) {
        if (!force)
            return nullptr;
        if (!material->enableInstancing)
            engine::LogError("DEBRIS WARNING: Had to create Instancing variant for {} / {}", material->Name(),
                             material->GetShader() ? material->GetShader()->Name() : std::string());
        // The fallback is a single set of 500 slots, whatever the debris class gives for sets made
        // ahead.
        MakeSets(material, 1, 500);
        found = allEntities.find(material.get());
    }
    VoxelDebrisEntities* best = nullptr;
    // The strict comparison lets the earlier set win a tie.
    for (const auto& set : found->second)
        if (!best || set->CanSpawnCount() > best->CanSpawnCount())
            best = set.get();
    return best;
}

void VoxelDebrisManager::OnLateFrame() {
    const engine::Ref<engine::Camera> camera = MultiplayerInitVoxel::GameplayCamera;
    if (!camera)
        return;
    const bool drawing = camera->Enabled();
    // At a time scale of 0 the bricks hold still but are still drawn; with the camera disabled
    // they are neither stepped nor drawn.
    const bool update = drawing && engine::Time::Scale() > std::numeric_limits<float>::min();
    DebrisView view;
    view.position = camera->GetTransform().Position();
    view.forward = camera->GetTransform().Forward();
    // A cut-scene looks at the crash from close by and far away at once: keep the far bricks too.
    view.cutscene = TimelineDirectorController::CutsceneActive;
    const float dt = engine::Time::Delta();
    for (auto& [material, sets] : allEntities)
        for (const auto& set : sets) {
            set->Update(update, dt, view);
            if (drawing)
                set->Draw();
        }
}

void VoxelDebrisManager::Describe(engine::TypeBuilder<VoxelDebrisManager>& type) {
    type.Base<engine::Component>();
    type.Field("testMesh", &VoxelDebrisManager::testMesh);
}

} // namespace holdvane
