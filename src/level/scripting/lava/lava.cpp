/*
 * Places a lava surface from a template, optionally raises it, and animates it. The initializer's
 * start-up uses the level parameters to position the lava and start the rise, so they must be
 * loaded before OnStart to affect either. The surface component works on its own: it takes the
 * height for its glow effect from its own transform, and neither class calls the other.
 */
#include "level/scripting/lava/lava.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

#include <exception>

namespace holdvane {

namespace {

// Boxes an owned string; saving and loading both build their keys here, so a lookup compares keys
// of the same type.
engine::Boxed Key(std::string_view name) {
    return engine::Boxed::Of(std::string(name));
}

/// The parameter as that type, numbers of any width accepted; false when absent or of no fitting kind, which is
/// logged.
template <class T>
bool Read(const ParameterMap& parameters, std::string_view name, T& value) {
    const auto found = parameters.find(Key(name));
    // An absent key is not logged and leaves the value untouched, so the caller keeps what it had.
    if (found == parameters.end())
        return false;
    try {
        const engine::Boxed converted = found->second.ConvertedTo(engine::TypeOf<T>());
        if (const T* read = converted.As<T>()) {
            value = *read;
            return true;
        }
    } catch (const engine::TypeError& error) {
        engine::LogError("Lava parameter \"{}\" is not a {}: {}", name, engine::TypeOf<T>().name, error.what());
    }
    return false;
}

} // namespace

// The initializer.

void LavaInitializer::ElementParametersSaving() {
    LevelElement::ElementParametersSaving();
    if (!Parameters())
        return;
    ParameterMap& parameters = *Parameters();
    parameters.insert_or_assign(Key("createLava"), engine::Boxed::Of(createLava));
    parameters.insert_or_assign(Key("suddenDeath"), engine::Boxed::Of(suddenDeath));
    parameters.insert_or_assign(Key("lavaStartPosition"), engine::Boxed::Of(lavaStartPosition));
    parameters.insert_or_assign(Key("lavaSquareSize"), engine::Boxed::Of(lavaSquareSize));
    parameters.insert_or_assign(Key("timeStart"), engine::Boxed::Of(timeStart));
    parameters.insert_or_assign(Key("upSpeed"), engine::Boxed::Of(upSpeed));
    parameters.insert_or_assign(Key("timeSleep"), engine::Boxed::Of(timeSleep));
}

void LavaInitializer::ElementParametersLoaded() {
    LevelElement::ElementParametersLoaded();
    if (!Parameters())
        return;
    const ParameterMap& parameters = *Parameters();
    Read(parameters, "createLava", createLava);
    Read(parameters, "suddenDeath", suddenDeath);
    Read(parameters, "lavaStartPosition", lavaStartPosition);
    // The other parameters keep their current value when unreadable; the size goes back to 2000
    // instead.
    if (!Read(parameters, "lavaSquareSize", lavaSquareSize))
        lavaSquareSize = 2000;
    Read(parameters, "timeStart", timeStart);
    Read(parameters, "timeSleep", timeSleep);
    Read(parameters, "upSpeed", upSpeed);
}

float LavaInitializer::LavaHeight() const {
    return lava ? lava->Position().y : GetTransform().Position().y;
}

void LavaInitializer::OnStart() {
    LevelElement::OnStart();
    if (!createLava)
        return;
    const engine::Ref<engine::SceneObject> found = engine::Resources::LoadTemplate(lavaTemplate);
    if (!found) {
        engine::LogError("Prefab path not found? the template {} could not be loaded", lavaTemplate);
        return;
    }
    engine::SceneObject& made = engine::Instantiate(*found, {.parent = GetTransform()});
    // Set after parenting, so it counts from the initializer: with an unrotated, unscaled one at
    // height 5, the default -10 puts the lava at -5.
    made.GetTransform().SetLocalPosition(lavaStartPosition);
    lava = made.GetTransform();
    if (suddenDeath)
        StartRoutine(SuddenDeath());
}

// Moves a fixed distance per step, whatever the frame time. With the defaults the first step comes
// after about 10.1 s, and 0.1 m every 0.1 s is roughly 1 m/s, so a 10 m rise takes 100 steps.
engine::Routine LavaInitializer::SuddenDeath() {
    const float start = timeStart + 0.1f;
    co_await engine::Seconds(start);
    for (;;) {
        if (lava)
            lava->Translate(engine::Vector3(0, upSpeed, 0), engine::Space::World);
        const float sleep = timeSleep;
        co_await engine::Seconds(sleep);
    }
}

// The surface.

void Lava::OnStart() {
    // A material of its own, so that the template's stays as it was.
    if (const auto renderer = GetComponentInChildren<engine::Renderer>(engine::Inactive::Include))
        m_lava = renderer;
    const engine::Vector3 local = GetTransform().LocalScale();
    scaleVec = local / 24.f;
    // OnFrame divides by this, so a zero scale is replaced by 1.
    xScale = local.x == 0 ? 1.f : local.x;
    if (m_lava)
        m_lava->GetMaterial().SetVector("_MainTex_ST", {local.x / 24.f, local.y / 24.f, 0, 0});
}

// The opposite signs stretch one axis while the other shrinks: with 10 in both scaleVec
// components, a scale of 0.5 gives 10.5 and 9.5.
void Lava::ApplyTiling() {
    if (m_lava)
        m_lava->GetMaterial().SetVector("_MainTex_ST", {scale + scaleVec.x, scaleVec.z - scale, 0, 0});
}

void Lava::OnFrame() {
    refresh = !refresh;
    if (!refresh)
        return;
    // Wider lava breathes more slowly: a 0.02 s frame and an x scale of 1000 give 0.01 per
    // refresh, so about 200 refreshes from -1 to 1.
    const float rate = engine::Time::Delta() * 500.f / xScale;
    // The bound is tested before the step, so scale may pass it by up to one step; the next
    // refresh then only turns the direction.
    if (expand) {
        if (scale < 1)
            scale += rate;
        else
            expand = false;
    } else {
        if (scale > -1)
            scale -= rate;
        else
            expand = true;
    }
    ApplyTiling();
    // Counts refreshes, so 15 of them span 30 frames. A round that has to look up the camera casts
    // no ray; the first follows a round later.
    if (++i < 15)
        return;
    i = 0;
    if (cam) {
        ShootRay();
        return;
    }
    if (const auto camera = engine::Scenes::FindWithTag("CarCamera"))
        cam = camera->GetTransform();
}

void Lava::ShootRay() {
    if (!cam || !particles)
        return;
    const auto hit = engine::Physics::Instance().Raycast(cam->Position(), cam->Forward(), 1000, collisionMask,
                                                         engine::QueryTriggers::Collide);
    // The height comes from the lava: a hit at (120, 3, 80) over lava at -10 moves the effect to
    // (120, -10, 80). A miss leaves it where it was.
    if (hit)
        particles->SetPosition({hit->point.x, GetTransform().Position().y, hit->point.z});
}

void Lava::OnTriggerEnter(engine::Collider& other) {
    if (!splash)
        return;
    // The one emitter is moved to the entering collider's own position, not to a point of contact.
    splash->GetTransform().SetPosition(other.GetTransform().Position());
    splash->Emit(splashCount);
    ++splashes;
}

void LavaInitializer::Describe(engine::TypeBuilder<LavaInitializer>& type) {
    type.Base<LevelElement>();
    type.Field("createLava", &LavaInitializer::createLava);
    type.Field("suddenDeath", &LavaInitializer::suddenDeath);
    type.Field("lavaStartPosition", &LavaInitializer::lavaStartPosition);
    type.Field("lavaSquareSize", &LavaInitializer::lavaSquareSize);
    type.Field("timeStart", &LavaInitializer::timeStart);
    type.Field("upSpeed", &LavaInitializer::upSpeed);
    type.Field("timeSleep", &LavaInitializer::timeSleep);
    type.Command("LavaHeight", &LavaInitializer::LavaHeight);
}

void Lava::Describe(engine::TypeBuilder<Lava>& type) {
    type.Base<engine::Component>();
    type.Field("particles", &Lava::particles);
    type.Field("splash", &Lava::splash);
    type.Field("collisionMask", &Lava::collisionMask);
    type.Command("Splashes", &Lava::Splashes);
}

} // namespace holdvane
