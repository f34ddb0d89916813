/*
 * Animates and draws two sets of instanced meshes, the pickups and the clouds, by filling an array
 * of matrices on the CPU and submitting it in one call. Pickups live in parallel arrays indexed by
 * slot: GetVisualHandler claims a slot, ReleaseHandler lets it shrink away, and each late frame
 * StepData steps the slots before Draw submits them. Clouds have a fixed grid laid out in OnStart,
 * and their sizes are worked out anew from noise while the match runs. In both, an all-zero matrix
 * collapses a copy to nothing, which is how free, culled or empty entries stay in the array
 * unseen.
 */
#include "presentation/effects/power_up_processor.h"

#include "combat/powerups/power_up_data.h"
#include "engine/core/job_pool.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace holdvane {

using engine::Matrix4;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Read from the right: the mesh is scaled about its own origin, then turned, then moved, so
// neither size nor spin shifts its position.
Matrix4 Pose(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    return engine::TranslationMatrix(position) * engine::RotationMatrix(rotation) * engine::ScaleMatrix(scale);
}

/// The share of a thing at `position` that survives the view test: 0 outside the cone or beyond `limit`.
bool InView(const Vector3& position, const Vector3& cameraPosition, const Vector3& cameraForward, float limit,
            float& distance) {
    // The vector runs from the thing to the camera, so its dot product with the forward direction
    // is -1 straight ahead and 1 straight behind. The bound of -0.3 accepts things up to about 72
    // degrees off the view direction. A thing exactly at the camera gives 0 and is hidden.
    // `distance` is set even when the result is false.
    const Vector3 toCamera = cameraPosition - position;
    distance = engine::Length(toCamera);
    const Vector3 back = distance > 0 ? toCamera / distance : Vector3{};
    return engine::Dot(cameraForward, back) < PowerUpProcessor::coneDot && distance <= limit;
}

bool MatchVisible() {
    return GameManager::GameVisible;
}

} // namespace

// Gives 0 at 0 and 1 at 1, but is negative below about 0.63, with its lowest value, about -0.1,
// near 0.42. Callers have to cope with the negative sizes.
float PowerUpProcessor::BackIn(float x) {
    return x * x * (2.70158f * x - 1.70158f);
}

void PowerUpProcessor::OnCreate() {
    instance = *this;
    // An unknown layer name gives a negative index, which becomes layer 0.
    layer = std::max(0, engine::Layers::Index("Default"));
    // The pickups' look is configured with the power-ups; a scene may still give its own.
    if (const auto config = PowerUpDataHandler::Config()) {
        if (auto configured = config->visualSettings.mesh.GetInstance(true))
            mesh = std::move(configured);
        // An instance of its own, since the icon texture is set on it.
        if (auto configured = config->visualSettings.material.GetInstance(false))
            material = std::move(configured);
    }
    // Each copy shows its icon, a rectangle of the icon atlas.
    if (material)
        material->SetMainTexture(PowerUpDataHandler::GetTexture());
    // These arrays keep this length for good, so one slot number indexes all of them.
    const auto n = static_cast<std::size_t>(objectCount);
    positions.assign(n, Vector3{});
    rotations.assign(n, Quaternion{});
    scales.assign(n, 0.f);
    spawnTime.assign(n, 0.f);
    active.assign(n, Free);
    renderMatrixArray.assign(n, Matrix4(0.f));
    handlers.assign(n, nullptr);
    transforms.assign(n, {});
    colors.assign(n, engine::Vector4{});
    uvs.assign(n, engine::Vector4{});
}

void PowerUpProcessor::OnDestroy() {
    if (instance.Get() == this)
        instance = {};
    if (material)
        material->SetMainTexture(nullptr);
}

std::shared_ptr<PowerUpVisualHandler> PowerUpProcessor::GetVisualHandler(engine::Ref<engine::Transform> transform,
                                                                         const engine::Color& color,
                                                                         const engine::Vector4& uv) {
    // Starts at slot 0 from -1 and wraps from 999 back to 0, taking the slot whatever state it is
    // in. The replaced handler then no longer matches `handlers`, which is what ReleaseHandler
    // checks.
    const int slot = (lastSpawnIndex + 1) % objectCount;
    lastSpawnIndex = slot;
    // Only grows until Reset, so released slots stay within the stepped range and can finish
    // shrinking.
    highestActiveCache = std::max(highestActiveCache, slot);
    const auto i = static_cast<std::size_t>(slot);
    auto handler = std::make_shared<PowerUpVisualHandler>(slot);
    handlers[i] = handler;
    active[i] = Growing;
    scales[i] = 0;
    const Vector3 at = transform ? transform->Position() : Vector3{};
    // Each pickup bobs in a phase of its own, from where it stands.
    spawnTime[i] = engine::Time::Now() + engine::Length(at);
    positions[i] = at;
    rotations[i] = transform ? transform->Rotation() : Quaternion{};
    transforms[i] = std::move(transform);
    // The given alpha is ignored; each pickup is submitted with 1.
    colors[i] = {color.r, color.g, color.b, 1};
    uvs[i] = uv;
    propsDirty = true;
    return handler;
}

void PowerUpProcessor::ReleaseHandler(const std::shared_ptr<PowerUpVisualHandler>& handler) {
    if (!handler || handler->index < 0 || handler->index >= objectCount)
        return;
    const auto i = static_cast<std::size_t>(handler->index);
    // A slot that the ring has handed on belongs to its new pickup.
    if (handlers[i] != handler)
        return;
    handlers[i] = nullptr;
    // Without its transform the slot keeps its last position, so the pickup shrinks where it stood
    // even if its object is gone.
    transforms[i] = {};
    active[i] = Shrinking;
}

void PowerUpProcessor::Reset() {
    // Slots keep their contents, but only slot 0 is stepped until new claims widen the range.
    // Claims run upwards from 0, so each slot is overwritten as it comes back into range.
    lastSpawnIndex = -1;
    highestActiveCache = 0;
}

// Touches nothing but its arguments, which lets workers run it for different slots at once. State
// and progress are stepped before the view test, so a pickup out of sight still finishes growing
// or shrinking.
Matrix4 PowerUpProcessor::AnimateSlot(SlotState& state, float& progress, const Vector3& position,
                                      const Quaternion& rotation, float phase, float step, float time,
                                      const Quaternion& spin, const Vector3& cameraPosition,
                                      const Vector3& cameraForward) {
    float size = 0;
    switch (state) {
    case Free: return Matrix4(0.f);
    case Shrinking:
        // Tested before the step, so the last step may take progress below 0; the slot is freed on
        // the following frame.
        if (progress <= 0) {
            state = Free;
            return Matrix4(0.f);
        }
        progress -= step;
        // The growth curve run backwards: 1 at progress 1, about 1.1 near 0.58, and 0 at progress
        // 0. That bump is the swelling before a released pickup vanishes.
        size = 1 - BackIn(1 - progress);
        break;
    case Growing:
        if (progress < 1) {
            // Half of a step that is four times the frame time, so growth takes half a second.
            // Progress may pass 1 for one frame before the branch below pins it there.
            progress += 0.5f * step;
        } else {
            progress = 1;
            state = Shown;
        }
        // Negative until progress reaches about 0.63; the floor on `drawn` holds the pickup at a
        // speck until then.
        size = BackIn(progress);
        break;
    case Shown: size = progress; break;
    }
    float distance = 0;
    if (!InView(position, cameraPosition, cameraForward, cullDistance, distance))
        return Matrix4(0.f);
    // At 310 m the ratio is 0.8 and the factor about 0.29. Beyond about 318 m the factor is
    // negative, so a fully shown pickup is down to the floor size well before the cull distance.
    if (distance > fadeDistance)
        size *= BackIn((cullDistance - distance) / (cullDistance - fadeDistance));
    float drawn = drawnSize * size;
    // Keeps the scale positive, as a negative one would mirror the mesh and zero would flatten it.
    // Written as a negated comparison so that NaN is caught too.
    if (!(drawn >= 0.0001f))
        drawn = 0.0001f;
    // The sine takes radians and the caller passes doubled time, so one bob lasts about 3.1 s,
    // between 2.5 and 4.5 above the anchor.
    const Vector3 at = position + Vector3{0, hoverHeight + std::sin(phase + time), 0};
    // The slot's own rotation applies first and the shared spin after it, so a tilted pickup still
    // turns about the vertical axis.
    return Pose(at, spin * rotation, Vector3{drawn, drawn, drawn});
}

bool PowerUpProcessor::StepData() {
    // A count, one more than the highest slot index. It is set before the early returns because
    // Draw needs it on paused frames as well.
    highestActiveValue = highestActiveCache + 1;
    if (!MatchVisible())
        return false;
    const float time = engine::Time::Now();
    const float delta = engine::Time::Delta();
    // This minimum is the smallest positive normal float, so the test catches a frame time of
    // zero.
    if (delta < std::numeric_limits<float>::min())
        return false;
    // Transforms are read here, before the batches start, so that the workers touch only the
    // arrays. A slot whose transform is gone keeps its last position.
    for (int slot = 0; slot <= highestActiveCache; ++slot) {
        const auto i = static_cast<std::size_t>(slot);
        if (active[i] != Free && transforms[i])
            positions[i] = transforms[i]->Position();
    }
    // At 12.5 s the remainder is 2.5 of 10, a quarter turn, so 90 degrees.
    const float turn = 360.f * std::clamp(std::fmod(time, spinPeriod) / spinPeriod, 0.f, 1.f);
    const Quaternion spin = engine::FromEuler(0, turn, 0);
    const auto& camera = MultiplayerInitVoxel::GameplayCamera;
    const Vector3 cameraPosition = camera ? camera->GetTransform().Position() : Vector3{};
    const Vector3 cameraForward = camera ? camera->GetTransform().Forward() : engine::Axis::forward;
    const float step = 4 * delta;
    const float jobTime = 2 * time;
    // Slots are independent: the workers take them in batches.
    engine::Engine::Jobs().ParallelFor((highestActiveValue + 15) / 16, [&](int batch) {
        // The batch count is rounded up: 17 slots make two batches, 0 to 15 and 16 alone, and this
        // bound cuts the last one short. The lambda refers to locals of StepData and Draw reads
        // the matrices next, so all batches must be done when the call returns.
        const int end = std::min(highestActiveValue, (batch + 1) * 16);
        for (int slot = batch * 16; slot < end; ++slot) {
            const auto i = static_cast<std::size_t>(slot);
            // The array holds plain bytes while AnimateSlot changes a SlotState by reference,
            // hence the copy out and back.
            auto state = static_cast<SlotState>(active[i]);
            renderMatrixArray[i] = AnimateSlot(state, scales[i], positions[i], rotations[i], spawnTime[i], step,
                                               jobTime, spin, cameraPosition, cameraForward);
            active[i] = state;
        }
    });
    return true;
}

void PowerUpProcessor::Draw() {
    if (!MultiplayerInitVoxel::GameplayCamera || highestActiveValue <= 0 || !mesh || !material)
        return;
    // Colours and icon rectangles change only when a slot is claimed, so they are uploaded then
    // and not every frame.
    if (propsDirty) {
        propsDirty = false;
        matProps.SetVectorArray("_Color", colors);
        matProps.SetVectorArray("_UV", uvs);
    }
    const int count = std::min(highestActiveValue, objectCount);
    // A failed draw is logged and costs only this frame's pickups; the exception does not leave
    // the component's update.
    try {
        engine::Graphics::DrawMeshInstanced(
            mesh, material, std::span<const Matrix4>(renderMatrixArray.data(), static_cast<std::size_t>(count)),
            {.layer = layer, .properties = &matProps});
    } catch (const std::exception& error) {
        engine::LogError("PowerUp Draw ERROR: {}", error.what());
    }
}

void PowerUpProcessor::OnLateFrame() {
    StepData();
    // The last matrices go on being drawn while the match is paused or hidden.
    Draw();
}

void PowerUpProcessor::Describe(engine::TypeBuilder<PowerUpProcessor>& type) {
    type.Base<engine::Component>();
    type.Field("mesh", &PowerUpProcessor::mesh);
    type.Field("material", &PowerUpProcessor::material);
    type.Command("Reset", &PowerUpProcessor::Reset);
}

// Clouds.

namespace {

/// 2D simplex noise, from -1 to 1.
float Simplex2D(float x, float y) {
    // Built once, on first use, from a fixed seed, so the clouds follow the same noise field in
    // each run.
    static const std::array<std::uint8_t, 512> perm = [] {
        std::array<std::uint8_t, 512> p{};
        std::uint32_t state = 0x9e3779b9u;
        std::array<std::uint8_t, 256> base{};
        for (int i = 0; i < 256; ++i)
            base[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        // Shuffles by swapping, so each value from 0 to 255 still occurs exactly once.
        for (int i = 255; i > 0; --i) {
            state = state * 1664525u + 1013904223u;
            std::swap(base[static_cast<std::size_t>(i)], base[(state >> 8) % static_cast<std::uint32_t>(i + 1)]);
        }
        // The second half repeats the first, so nested lookups need no wrapping: the largest index
        // is 255 + 1 + 255 = 511.
        for (std::size_t i = 0; i < 512; ++i)
            p[i] = base[i & 255];
        return p;
    }();
    static constexpr float gradients[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    constexpr float f2 = 0.36602540378f; // (sqrt(3) - 1) / 2
    constexpr float g2 = 0.21132486540f; // (3 - sqrt(3)) / 6
    // Skews the plane so that its triangles line up with a square grid, where floor finds the
    // cell; `t` then undoes the skew for the cell's corner.
    const float s = (x + y) * f2;
    const int i = static_cast<int>(std::floor(x + s));
    const int j = static_cast<int>(std::floor(y + s));
    const float t = static_cast<float>(i + j) * g2;
    const float x0 = x - (static_cast<float>(i) - t);
    const float y0 = y - (static_cast<float>(j) - t);
    // Each skewed square holds two triangles. The larger offset tells which one the point is in,
    // and so whether the middle corner is one step along x or along y.
    const int i1 = x0 > y0 ? 1 : 0;
    const int j1 = x0 > y0 ? 0 : 1;
    const float corners[3][2] = {{x0, y0},
                                 {x0 - static_cast<float>(i1) + g2, y0 - static_cast<float>(j1) + g2},
                                 {x0 - 1 + 2 * g2, y0 - 1 + 2 * g2}};
    // The mask also wraps negative cells, -1 becoming 255, so the field repeats every 256 cells.
    const auto ii = static_cast<std::size_t>(i & 255);
    const auto jj = static_cast<std::size_t>(j & 255);
    const auto di = static_cast<std::size_t>(i1), dj = static_cast<std::size_t>(j1);
    const int hashes[3] = {perm[ii + perm[jj]] % 8, perm[ii + di + perm[jj + dj]] % 8, perm[ii + 1 + perm[jj + 1]] % 8};
    float sum = 0;
    for (int c = 0; c < 3; ++c) {
        // A corner's influence reaches zero at a distance of about 0.71. Skipping negative values
        // matters, because raising them to the fourth power would make them positive again.
        float falloff = 0.5f - corners[c][0] * corners[c][0] - corners[c][1] * corners[c][1];
        if (falloff <= 0)
            continue;
        falloff *= falloff;
        sum += falloff * falloff * (gradients[hashes[c]][0] * corners[c][0] + gradients[hashes[c]][1] * corners[c][1]);
    }
    // CellMatrix relies on the upper bound: with noise at most 1, a puff is never wider than
    // `scale`.
    return std::clamp(70.f * sum, -1.f, 1.f);
}

} // namespace

void CloudProcessor::OnStart() {
    // Replaces whatever sizes were set before the start, so the grid is 32 by 32 in every case.
    xSize = 32;
    zSize = 32;
    count = xSize * zSize;
    layer = std::max(0, engine::Layers::Index("AICollision"));
    positions.resize(static_cast<std::size_t>(count));
    // The z index runs fastest: cell (1, 2) is entry 1 * 32 + 2 = 34. The second component of each
    // entry holds z.
    for (int x = 0; x < xSize; ++x)
        for (int z = 0; z < zSize; ++z)
            positions[static_cast<std::size_t>(x) * static_cast<std::size_t>(zSize) + static_cast<std::size_t>(z)] = {
                static_cast<float>(x), static_cast<float>(z)};
    renderMatrixArray.assign(static_cast<std::size_t>(count), Matrix4(0.f));
    // Every puff in the material's own colour.
    const std::vector<engine::Vector4> white(static_cast<std::size_t>(count), engine::Vector4{1, 1, 1, 1});
    tint.SetVectorArray("_Color", white);
}

Matrix4 CloudProcessor::CellMatrix(const Vector3& point, float noise, const Vector3& cameraPosition,
                                   const Vector3& cameraForward) const {
    float distance = 0;
    if (!InView(point, cameraPosition, cameraForward, cullDistance, distance))
        return Matrix4(0.f);
    // Linear, unlike the pickups' fade: a cloud 625 m away is drawn at half size.
    const float fade = distance > fadeDistance ? (cullDistance - distance) / (cullDistance - fadeDistance) : 1.f;
    if (noise - noiseThreshold < 0)
        return Matrix4(0.f);
    // Stretches the range above the threshold to 0 to 1, so puffs grow from nothing instead of
    // popping in; the threshold must stay below 1. With the defaults, noise 0.65 gives v = 0.5: 48
    // m wide, 16.8 m high and turned by 5 degrees.
    const float v = (noise - noiseThreshold) / (1 - noiseThreshold);
    const float m = v * scale * fade;
    return Pose(point, engine::FromEuler(0, v * 10, 0), Vector3{m, m * 0.5f * (v + 0.2f), m});
}

void CloudProcessor::OnLateFrame() {
    const auto& camera = MultiplayerInitVoxel::GameplayCamera;
    // While the match is hidden or time stands still, the last matrices stay and are drawn again
    // below.
    if (MatchVisible() && engine::Time::Delta() >= std::numeric_limits<float>::min()) {
        const Vector3 origin = GetTransform().Position();
        const float drift = engine::Time::Now() * timeMulti;
        const Vector3 cameraPosition = camera ? camera->GetTransform().Position() : Vector3{};
        const Vector3 cameraForward = camera ? camera->GetTransform().Forward() : engine::Axis::forward;
        // On this thread: the whole grid takes about a tenth of a millisecond, less than handing batches to the
        // workers costs, and a worker that a busy machine puts aside while it holds a batch would hold up the frame.
        for (int k = 0; k < count; ++k) {
            const engine::Vector2 cell = positions[static_cast<std::size_t>(k)];
            const Vector3 point{origin.x + spread * cell.x, origin.y, origin.z + spread * cell.y};
            // Noise is sampled in cell units and not in metres, so `spread` moves the puffs apart
            // without changing the pattern. With the default drift of 0.1 a second, the pattern
            // travels one cell in 10 s.
            const float noise =
                Simplex2D((origin.x + cell.x + drift) * noiseXScale, (origin.z + cell.y + drift) * noiseZScale);
            renderMatrixArray[static_cast<std::size_t>(k)] = CellMatrix(point, noise, cameraPosition, cameraForward);
        }
    }
    // Only the drawing needs a camera; the matrices above are then computed for a viewer at the
    // world origin.
    if (!camera)
        return;
    if (!mesh || !material) {
        engine::LogError("{} Drawing Failed: {} / {}", material ? material->Name() : std::string(),
                         material ? "True" : "False", mesh ? "True" : "False");
        return;
    }
    // One instanced call takes at most 1023 copies, so the grid's last cell is never drawn.
    const std::size_t drawn = std::min<std::size_t>(renderMatrixArray.size(), engine::Graphics::maxInstances);
    try {
        engine::Graphics::DrawMeshInstanced(mesh, material, std::span<const Matrix4>(renderMatrixArray.data(), drawn),
                                            {.layer = layer,
                                             .properties = &tint,
                                             .shadowCasting = engine::ShadowCasting::Off,
                                             .receiveShadows = false});
    } catch (const std::exception& error) {
        engine::LogError("{}", error.what());
    }
}

// The grid's size is not offered as a field, since OnStart sets it.
void CloudProcessor::Describe(engine::TypeBuilder<CloudProcessor>& type) {
    type.Base<engine::Component>();
    type.Field("mesh", &CloudProcessor::mesh);
    type.Field("material", &CloudProcessor::material);
    type.Field("noiseThreshold", &CloudProcessor::noiseThreshold);
    type.Field("spread", &CloudProcessor::spread);
    type.Field("scale", &CloudProcessor::scale);
    type.Field("timeMulti", &CloudProcessor::timeMulti);
    type.Field("noiseXScale", &CloudProcessor::noiseXScale);
    type.Field("noiseZScale", &CloudProcessor::noiseZScale);
}

} // namespace holdvane
