/*
 * Gives scenes their lamps, view-plane tests, small followers, pooled particles and moving water,
 * as components that mostly work alone on their own object. Lamps and WaterQualityController both
 * read the active quality settings, the lamps again whenever settings are applied, the controller
 * only when it is enabled. The controller passes its material and switches to the LowPolyWater
 * beside it. That component then places its reflection and refraction cameras late in each frame
 * and hands their pictures to its renderer.
 */
#include "presentation/visuals/environment_components.h"

#include "app/persistence/object_references.h"
#include "engine/core/time.h"
#include "engine/math/matrix.h"
#include "engine/math/noise.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/timing_update.h"
#include "presentation/cameras/car_cameras.h"
#include "presentation/performance/device_performance_settings.h"
#include "presentation/visuals/gameplay_visual_settings.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

using engine::Quaternion;
using engine::Vector3;

namespace {

// Gives null while there is no visual configuration, so callers must test the result.
SceneObjectReference* FindParticle(const std::string& id) {
    const auto& config = GameplayVisualSettings::ConfigNode();
    return config ? config->particleReferences.GetReferenceObject(id) : nullptr;
}

} // namespace

// Lamps.

void EnvironmentLight::OnEnable() {
    GameplayVisualSettings::SettingsApplied.Add(this, &EnvironmentLight::Refresh);
    // Settings applied before this lamp was enabled raised no call here, so the state is brought
    // up to date at once.
    Refresh();
}

void EnvironmentLight::OnDisable() {
    GameplayVisualSettings::SettingsApplied.RemoveAll(this);
}

void EnvironmentLight::Refresh() {
    if (!light)
        return;
    const auto& quality = DevicePerformanceSettings::activeQualitySettings;
    // LampLights has the first word: when it is off the lamp stays dark, day or night. When it is
    // on, LampsNightOnly decides whether daytime darkens the lamp.
    light->SetEnabled(quality.LampLights && (!quality.LampsNightOnly || GameplayVisualSettings::IsNight()));
}

void EnvironmentLight::Describe(engine::TypeBuilder<EnvironmentLight>& type) {
    type.Base<engine::Component>();
    type.Field("light", &EnvironmentLight::light);
}

// The view's planes.

float FrustumCulling::TurnBetween(const Quaternion& a, const Quaternion& b) {
    // A quaternion and its negative describe the same rotation, so the sign of the product is
    // dropped. Without that, two equal views could seem a full turn apart.
    const float dot = std::abs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z);
    // Close to 1 the arc cosine magnifies rounding errors, so turns below about 0.16 degrees count
    // as none.
    if (dot > 0.999999f)
        return 0;
    // The product is the cosine of half the angle, hence the doubling; the last factor turns
    // radians into degrees. A product of 0.9962 gives about 5 degrees doubled, so 10.
    return 2 * std::acos(std::min(dot, 1.f)) * 57.29578f;
}

void FrustumCulling::OnStart() {
    if (!cam)
        cam = GetComponent<engine::Camera>();
    Compute();
}

void FrustumCulling::OnFrame() {
    if (!cam)
        return;
    const engine::Transform& view = cam->GetTransform();
    // Both differences are taken from the pose of the last computation, not of the last frame. A
    // slow drift therefore adds up until it passes a threshold.
    if (engine::Distance(view.Position(), lastFrustumCallPosition) > moveThreshold ||
        TurnBetween(view.Rotation(), lastFrustumCallRotation) > turnThreshold)
        Compute();
}

void FrustumCulling::Compute() {
    if (!cam)
        return;
    const engine::Transform& view = cam->GetTransform();
    // The rows of the view-projection give the planes (left, right, bottom, top, near, far).
    const engine::Matrix4 clip =
        cam->ProjectionMatrix() * engine::ViewMatrix(view.Position(), view.Position() + view.Forward(), view.Up());
    // The matrix is indexed by column first, so a row is gathered across the four columns.
    const auto row = [&](int r) { return engine::Vector4(clip[0][r], clip[1][r], clip[2][r], clip[3][r]); };
    const engine::Vector4 w = row(3);
    // A point is inside when its clip x, y and z lie between -w and w. Each sum or difference is
    // one of those conditions written as "not negative", which makes the normals point into the
    // view.
    const std::array<engine::Vector4, 6> rows{w + row(0), w - row(0), w + row(1), w - row(1), w + row(2), w - row(2)};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Vector3 normal(rows[i]);
        const float length = engine::Length(normal);
        // The distance is divided by the same length as the normal; only then does the visibility
        // test yield a true distance that can be compared with the margin. A zero normal is left
        // undivided.
        frustumPlanes[i] = {length > 0 ? normal / length : normal, length > 0 ? rows[i].w / length : 0};
    }
    lastFrustumCallPosition = view.Position();
    lastFrustumCallRotation = view.Rotation();
    ++recomputations;
}

bool FrustumCulling::IsObjectVisible(const engine::SceneObject& object) const {
    const Vector3 at = object.GetTransform().Position();
    for (const Plane& plane : frustumPlanes)
        if (engine::Dot(plane.normal, at) + plane.distance <= margin)
            return false;
    return true;
}

void FrustumCulling::Describe(engine::TypeBuilder<FrustumCulling>& type) {
    type.Base<engine::Component>();
    type.Field("cam", &FrustumCulling::cam);
}

// Small helpers of a scene.

void PrerenderCamera::OnStart() {
    if (!camera)
        camera = GetComponent<engine::Camera>();
    if (camera)
        camera->Render();
}

// The single picture was drawn at the start, so the first frame step retires the whole object.
void PrerenderCamera::OnFrame() {
    Object().SetActive(false);
}

void PrerenderCamera::Describe(engine::TypeBuilder<PrerenderCamera>& type) {
    type.Base<engine::Component>();
    type.Field("camera", &PrerenderCamera::camera);
}

void ObjectSmoothFollow::OnStep() {
    if (!target)
        return;
    engine::Transform& self = GetTransform();
    // The share of the gap closed in one step: a step of 0.02 s with a damping of 5 closes a tenth
    // of it. The upper limit keeps a large damping from overshooting the target, and the lower one
    // keeps a negative value from pushing away.
    const float share = std::clamp(engine::Time::FixedDelta() * damping, 0.f, 1.f);
    self.SetPosition(engine::Lerp(self.Position(), target->Position(), share));
    // Measured after the move, so that the object faces the target from its new place. When the
    // two practically coincide there is no direction to look in, and the old rotation stays.
    const Vector3 toward = target->Position() - self.Position();
    if (engine::Length(toward) > 1e-5f)
        self.SetRotation(engine::LookRotation(toward, target->Up()));
}

void ObjectSmoothFollow::Describe(engine::TypeBuilder<ObjectSmoothFollow>& type) {
    type.Base<engine::Component>();
    type.Field("target", &ObjectSmoothFollow::target);
    type.Field("damping", &ObjectSmoothFollow::damping);
}

void RotateCarCamera::Enable() {
    if (const auto cameras = GetComponent<CarCameras>())
        Play(cameras);
}

void RotateCarCamera::Play(engine::Ref<engine::Component> cam) {
    // An orbit still running has to end first, or both would add their speed to the same yaw
    // angle.
    routine.Stop();
    routine = Velmoran::TimingUpdate::RunCoroutine(Orbit(std::move(cam), targetSpeed));
}

// The goal is passed by value, so a new targetSpeed counts from the next Play. The loop ends when
// the camera reference becomes empty. A component that is not a CarCameras keeps the routine alive
// but is not turned.
engine::Routine RotateCarCamera::Orbit(engine::Ref<engine::Component> cam, float goal) {
    float speed = 0;
    bool first = true;
    while (cam) {
        // The first frame adds nothing; after that each frame covers a twentieth of the remaining
        // difference. For a goal of 1 the speeds run 0, 0.05, 0.0975 and so on. Both the easing
        // and the turn are counted per frame, not per second.
        if (!first)
            speed += (goal - speed) * 0.05f;
        first = false;
        if (auto* cameras = dynamic_cast<CarCameras*>(cam.Get()))
            cameras->yawAngle += speed;
        co_await engine::NextFrame();
    }
}

void RotateCarCamera::Disable() {
    Velmoran::TimingUpdate::KillCoroutine(routine);
    routine = {};
}

void RotateCarCamera::Stop() {
    Disable();
}

void RotateCarCamera::Describe(engine::TypeBuilder<RotateCarCamera>& type) {
    type.Base<engine::Component>();
    type.Field("targetSpeed", &RotateCarCamera::targetSpeed);
    type.Command("Enable", &RotateCarCamera::Enable);
    type.Command("Disable", &RotateCarCamera::Disable);
    type.Command("Stop", &RotateCarCamera::Stop);
}

void GrabParticleOnEnable::OnEnable() {
    // The reference is kept after the first successful lookup; a failed one is tried again at the
    // next enable.
    if (!particleRef)
        particleRef = FindParticle(particleID);
    particle = particleRef ? particleRef->GetInstanceCopy() : engine::Ref<engine::SceneObject>{};
    if (!particle)
        return;
    particle->GetTransform().SetParent(GetTransform());
    // Local values refer to the parent, so they are cleared after the parent is set, which puts
    // the effect exactly on this object. It is activated last and so starts in its final place.
    particle->GetTransform().SetLocalPosition({});
    particle->GetTransform().SetLocalRotation({});
    particle->SetActive(true);
}

void GrabParticleOnEnable::OnDisable() {
    if (particle && particleRef)
        particleRef->StoreInstanceCopyDelayed(particle, 0.05f);
    // The instance has been handed back for storing, so the handle is dropped here and the next
    // enable asks for a copy again.
    particle = {};
}

void GrabParticleOnEnable::Describe(engine::TypeBuilder<GrabParticleOnEnable>& type) {
    type.Base<engine::Component>();
    type.Field("particleID", &GrabParticleOnEnable::particleID);
}

// An enum cannot have a member Describe, so this is a free overload chosen by its builder
// argument.
void Describe(engine::TypeBuilder<LightsType>& type) {
    type.Value("Point", LightsType::Point);
    type.Value("Spotlight", LightsType::Spotlight);
    type.Value("Fake", LightsType::Fake);
}

void Headlights::Describe(engine::TypeBuilder<Headlights>& type) {
    type.Field("Type", &Headlights::Type);
}

void StreetLights::Describe(engine::TypeBuilder<StreetLights>& type) {
    type.Field("Type", &StreetLights::Type);
    type.Field("LightsSwitchByRange", &StreetLights::LightsSwitchByRange);
    type.Field("SqrLightsDistance", &StreetLights::SqrLightsDistance);
    type.Field("CheckFrequency", &StreetLights::CheckFrequency);
}

void Weather::Describe(engine::TypeBuilder<Weather>& type) {
    type.Field("Rain", &Weather::Rain);
    type.Field("MaxRainIntenesity", &Weather::MaxRainIntenesity);
}

// Followers on the navigation mesh -----------------------------------------------------------------------------------

void FollowVehicle::OnStart() {
    agent = GetComponent<engine::NavMeshAgent>();
}

void FollowVehicle::OnFrame() {
    constexpr float Renew = 10; ///< m: farther than this from the last destination, or closer to its end, asks again
    if (!target || !agent)
        return;
    const engine::Vector3 at = target->Position();
    // With 50 m left to drive, a target that moved 6 m keeps the old path, while one that moved 12
    // m causes a new request. Within the last 10 m, or without a path, a request is made on each
    // frame.
    if (engine::Distance(at, lastDestination) > Renew || !agent->HasPath() || agent->RemainingDistance() <= Renew) {
        agent->SetDestination(at);
        lastDestination = at;
    }
}

void FollowVehicle::Describe(engine::TypeBuilder<FollowVehicle>& type) {
    type.Base<engine::Component>();
    type.Field("target", &FollowVehicle::target);
}

// Water waves --------------------------------------------------------------------------------------------------------

void WaterMesh::OnEnable() {
    // Drawn anew at each enable; it shifts the noise so that tiles do not all ripple alike.
    random = engine::Random::Shared().Value();
    const auto renderer = GetComponent<engine::MeshRenderer>();
    if (!renderer || !renderer->GetMesh())
        return;
    // A copy of its own, so that the waves move this tile and not every user of the shared mesh.
    if (mesh != renderer->GetMesh()) {
        mesh = std::make_shared<engine::Mesh>(*renderer->GetMesh());
        renderer->SetMesh(mesh);
        // The rest shape belongs to the previous mesh and must be read again. If the renderer
        // still carries this tile's own copy, the rest shape is kept, since the copy's vertices
        // have already been moved by the waves.
        baseHeight.clear();
    }
}

void WaterMesh::OnFrame() {
    constexpr float Border = 5; ///< the tile's half size: its rim stays level with the shore
    if (!mesh)
        return;
    if (baseHeight.empty()) {
        // Taken before the first wave is written. Every later frame starts from these positions,
        // so heights do not build up from frame to frame.
        baseHeight.assign(mesh->Vertices().begin(), mesh->Vertices().end());
        waterVertices = baseHeight;
        waterColors.assign(baseHeight.size(), botColor);
    }
    const float t = engine::Time::Now();
    engine::Color shade = botColor;
    for (std::size_t i = 0; i < baseHeight.size(); ++i) {
        const engine::Vector3 p = baseHeight[i];
        const float a = std::sin(t * waveSpeed + p.x * waveFreq);
        const float b = std::sin(t * waveSpeed + p.z * waveFreq);
        // An exact comparison: a vertex at 4.999 counts as inner. Rim vertices leave out the
        // tile's random shift, so those with equal z and rest height get equal noise on different
        // tiles.
        const bool rim = std::fabs(p.x) == Border || std::fabs(p.z) == Border;
        const float r = rim ? 0.f : random;
        const float n = engine::PerlinNoise2D(p.z, r + p.y + std::sin(t));
        // With a rest height of 0, a scale of 0.2, both sines at 1 and noise of 0.5, the height is
        // 0.2 + 0.1 + 0.5 = 0.8. The shade then lies 80% of the way to topColor.
        const float height = p.y + waveScale * a + waveScale * 0.5f * b + n;
        waterVertices[i] = {p.x, height, p.z};
        // Each triangle takes the colour of its first corner, so the water reads as flat facets.
        if (i % 3 == 0)
            shade = engine::LerpUnclamped(botColor, topColor, std::clamp(height, 0.f, 1.f));
        // This relies on vertices stored three to a triangle and not shared: vertices 3, 4 and 5
        // all take the shade worked out at 3.
        waterColors[i] = shade;
    }
    mesh->SetVertices(waterVertices);
    mesh->SetColors(waterColors);
}

void WaterMesh::Describe(engine::TypeBuilder<WaterMesh>& type) {
    type.Base<engine::Component>();
    type.Field("waveSpeed", &WaterMesh::waveSpeed);
    type.Field("waveScale", &WaterMesh::waveScale);
    type.Field("waveFreq", &WaterMesh::waveFreq);
    type.Field("botColor", &WaterMesh::botColor);
    type.Field("topColor", &WaterMesh::topColor);
}

// Water.

void LowPolyWater::OnStart() {
    // If WaterQualityController has already replaced the material by now, the field holds that
    // one, and it is simply applied again.
    if (material)
        SetMaterial(material);
}

void LowPolyWater::SetMaterial(std::shared_ptr<engine::Material> newMaterial) {
    // A null material empties the field but leaves the renderer with what it had.
    material = std::move(newMaterial);
    if (const auto renderer = GetComponent<engine::MeshRenderer>(); renderer && material)
        renderer->SetSharedMaterial(material);
}

// The two cameras sit on child objects and would go on drawing after this component is off, so
// they are switched off explicitly. They are kept for later use, and the late frame step calls
// this too when it has no view to follow.
void LowPolyWater::OnDisable() {
    for (const auto& camera : {reflectionCamera, refractionCamera})
        if (camera)
            camera->SetEnabled(false);
}

// Makes one water camera match the main one for this frame and returns it for the caller to store,
// since the first wanted call creates it. An unwanted camera is only switched off, together with
// its texture, and an empty reference comes back empty.
engine::Ref<engine::Camera> LowPolyWater::Follow(engine::Ref<engine::Camera> camera, const char* name, bool wanted,
                                                 engine::LayerMask layers, const engine::Camera& main, bool mirrored) {
    if (!wanted) {
        if (camera)
            camera->SetEnabled(false);
        return camera;
    }
    if (!camera) {
        engine::SceneObject& object = engine::SceneObject::Create(name, GetTransform());
        // Neither picture needs the sun's shadows: on the water's moving facets they would not be seen.
        camera = object.AddComponent<engine::Camera>([](engine::Camera& added) {
            added.allowImageEffects = false;
            added.renderShadows = false;
        });
    }
    camera->SetEnabled(true);
    // A 1920 x 1080 view at a scale of 0.5 gives 960 x 540. The scale is held between 0.05 and 1
    // and each side to at least one pixel, so the texture never has a zero size.
    const engine::Vector2Int size =
        glm::max(engine::Vector2Int(engine::Vector2(main.PixelSize()) * std::clamp(textureScale, 0.05f, 1.f)),
                 engine::Vector2Int(1));
    // The texture is replaced only when the size differs, not on each frame.
    if (!camera->targetTexture || camera->targetTexture->Size() != size) {
        camera->targetTexture = std::make_shared<engine::RenderTexture>(size.x, size.y, 24);
        camera->targetTexture->SetName(name);
    }
    // Drawn just before the main camera, and never into its own picture: the water is left out of what it shows.
    camera->depth = main.depth - 1;
    // The mask works by layer, so anything else on the water's layer is missing from the picture
    // as well.
    camera->cullingMask = layers & ~engine::LayerMask::Only(Object().Layer());
    // The lens is copied on each frame so that the picture keeps fitting the main view when that
    // zooms or changes its projection.
    camera->fieldOfView = main.fieldOfView;
    camera->orthographic = main.orthographic;
    camera->orthographicSize = main.orthographicSize;
    camera->nearClipPlane = main.nearClipPlane;
    camera->farClipPlane = main.farClipPlane;

    const engine::Vector3 normal = engine::Normalized(GetTransform().Up());
    const engine::Vector3 surface = GetTransform().Position();
    const engine::Transform& eye = main.GetTransform();
    engine::Transform& own = camera->GetTransform();
    // What lies under the water starts from nothing, so that the water keeps its own colour where there is no ground.
    camera->clearMode = mirrored ? engine::ClearMode::Sky : engine::ClearMode::Color;
    camera->backgroundColor = engine::Color(0, 0, 0, 0);
    if (mirrored) {
        // The signed height above the water plane; going down twice that far lands on the mirror
        // point. An eye at 7 over water at 2 has height 5 and moves to -3, which is 5 below the
        // surface.
        const float height = engine::Dot(eye.Position() - surface, normal);
        own.SetPosition(eye.Position() - normal * (2 * height));
        const engine::Vector3 forward = engine::Reflect(eye.Forward(), normal);
        const engine::Vector3 up = engine::Reflect(eye.Up(), normal);
        own.SetRotation(engine::LookRotation(forward, up));
        // Both clip planes lie clipOffset above the surface and face opposite ways. With water at
        // 2 and an offset of 0.1 this one is (0, 1, 0, -2.1) and the refraction's is (0, -1, 0,
        // 2.1); both are zero at 2.1.
        camera->clipPlane = engine::Vector4(normal, -engine::Dot(normal, surface) - clipOffset);
    } else {
        own.SetPosition(eye.Position());
        own.SetRotation(eye.Rotation());
        camera->clipPlane = engine::Vector4(-normal, engine::Dot(normal, surface) + clipOffset);
    }
    return camera;
}

void LowPolyWater::OnLateFrame() {
    const auto renderer = GetComponent<engine::MeshRenderer>();
    const engine::Ref<engine::Camera> main = engine::Camera::Main();
    // One of the water's own cameras may be reported as the main one; following it would make it
    // copy itself.
    if (!main || !renderer || main == reflectionCamera || main == refractionCamera) {
        OnDisable();
        if (renderer) {
            // The block is read, changed and written back, so values already in it are carried
            // along.
            engine::MaterialPropertyBlock block = renderer->PropertyBlock();
            block.SetFloat("_ReflectionOn", 0);
            block.SetFloat("_RefractionOn", 0);
            renderer->SetPropertyBlock(block);
        }
        return;
    }
    // Both cameras are placed before `show` runs, because the matrices it passes on are built from
    // their new poses.
    reflectionCamera = Follow(reflectionCamera, "Reflection", enableReflection, reflectionLayers, *main, true);
    refractionCamera = Follow(refractionCamera, "Refraction", enableRefraction, refractionLayers, *main, false);
    engine::MaterialPropertyBlock block = renderer->PropertyBlock();
    const auto show = [&](const engine::Ref<engine::Camera>& camera, const char* texture, const char* matrix,
                          const char* on) {
        const bool drawn = camera && camera->Enabled();
        block.SetFloat(on, drawn ? 1.f : 0.f);
        // The old texture and matrix may stay in the block; the zero flag marks them as not in
        // use.
        if (!drawn)
            return;
        block.SetTexture(texture, camera->targetTexture);
        block.SetMatrix(matrix, camera->ProjectionMatrix() * camera->WorldToCameraMatrix());
    };
    show(reflectionCamera, "_ReflectionTex", "_ReflectionMatrix", "_ReflectionOn");
    show(refractionCamera, "_RefractionTex", "_RefractionMatrix", "_RefractionOn");
    renderer->SetPropertyBlock(block);
}

void LowPolyWater::Describe(engine::TypeBuilder<LowPolyWater>& type) {
    type.Base<engine::Component>();
    // After the cameras have taken their places for the frame.
    type.Attribute(engine::ExecutionPriority{1000});
    type.Field("material", &LowPolyWater::material);
    type.Field("enableReflection", &LowPolyWater::enableReflection);
    type.Field("reflectionLayers", &LowPolyWater::reflectionLayers);
    type.Field("enableRefraction", &LowPolyWater::enableRefraction);
    type.Field("refractionLayers", &LowPolyWater::refractionLayers);
    type.Field("clipOffset", &LowPolyWater::clipOffset);
    type.Field("textureScale", &LowPolyWater::textureScale);
}

void WaterQualityController::OnEnable() {
    // Without the better material or the quality setting for it, the water keeps its own material
    // and switches. The setting is read only here, so a change during play counts from the next
    // enable.
    if (!hqWater || !DevicePerformanceSettings::activeQualitySettings.HQWater)
        return;
    const auto water = GetComponent<LowPolyWater>();
    if (!water)
        return;
    water->SetMaterial(hqWater);
    // These are plain values that the water reads in its late frame step, where its cameras are
    // then made or switched off.
    water->enableReflection = enableReflection;
    water->reflectionLayers = reflectionLayers;
    water->enableRefraction = enableRefraction;
    water->refractionLayers = refractionLayers;
}

void WaterQualityController::Describe(engine::TypeBuilder<WaterQualityController>& type) {
    type.Base<engine::Component>();
    type.Field("hqWater", &WaterQualityController::hqWater);
    type.Field("enableReflection", &WaterQualityController::enableReflection);
    type.Field("reflectionLayers", &WaterQualityController::reflectionLayers);
    type.Field("enableRefraction", &WaterQualityController::enableRefraction);
    type.Field("refractionLayers", &WaterQualityController::refractionLayers);
}

void WaterAnimation::OnStart() {
    if (!waterMat)
        if (const auto renderer = GetComponent<engine::MeshRenderer>())
            waterMat = renderer->SharedMaterial();
    // With no material given and none on a renderer there is nothing to scroll, so the component
    // turns itself off.
    if (!waterMat)
        SetEnabled(false);
}

void WaterAnimation::OnFrame() {
    if (!waterMat)
        return;
    const float dt = engine::Time::Delta();
    // fmod keeps the sign, so a backward scroll stays within (-1, 0].
    const auto wrap = [](float value) { return std::fmod(value, 1.f); };
    // Only whole repeats are dropped: 0.98 + 0.05 becomes 0.03 instead of 1.03, which looks the
    // same on a repeating texture. The offset stays small, so long play does not cost it
    // precision.
    primaryOffset = {wrap(primaryOffset.x + dt * primaryXSpeed), wrap(primaryOffset.y + dt * primaryYSpeed)};
    secondaryOffset = {wrap(secondaryOffset.x + dt * secondaryXSpeed), wrap(secondaryOffset.y + dt * secondaryYSpeed)};
    // The offsets are written to the material itself, so other renderers sharing it scroll along.
    waterMat->SetTextureOffset("_MainTex", primaryOffset);
    waterMat->SetTextureOffset("_DetailAlbedoMap", secondaryOffset);
}

void WaterAnimation::Describe(engine::TypeBuilder<WaterAnimation>& type) {
    type.Base<engine::Component>();
    type.Field("waterMat", &WaterAnimation::waterMat);
    type.Field("primaryXSpeed", &WaterAnimation::primaryXSpeed);
    type.Field("primaryYSpeed", &WaterAnimation::primaryYSpeed);
    type.Field("secondaryXSpeed", &WaterAnimation::secondaryXSpeed);
    type.Field("secondaryYSpeed", &WaterAnimation::secondaryYSpeed);
}

} // namespace holdvane
