#include "engine/animation/animator.h"
#include "engine/animation/internal/animation_system.h"
#include "engine/animation/timeline.h"
#include "engine/animation/virtual_camera.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

/// The part of a move that damping lets through in one frame: most of it within `damping` seconds.
float DampingFactor(float damping, float seconds) {
    return damping <= 0 ? 1.f : 1.f - std::exp(-4.6f * seconds / damping);
}

float Heading(const Quaternion& rotation) {
    const Vector3 forward = rotation * Axis::forward;
    return std::atan2(forward.x, forward.z) * radiansToDegrees;
}

AnimationSystem& System() {
    return Engine::System<AnimationSystem>();
}

/// The nearest collider along the cast that is not part of `own`.
std::optional<RaycastHit> NearestObstacle(const SpherecastCommand& cast, const Ref<Rigidbody>& own) {
    std::optional<RaycastHit> nearest;
    for (RaycastHit& hit : Physics::Instance().SphereCastAll(cast))
        if (!(own && hit.collider && hit.collider->AttachedRigidbody() == own) &&
            (!nearest || hit.distance < nearest->distance))
            nearest = std::move(hit);
    return nearest;
}

/// Whether a sphere at `point` keeps clear of `own`: of its colliders and of the meshes drawn for it, which reach
/// further than the colliders that it drives on (a cabin, a spoiler).
bool ClearOfBody(const Vector3& point, float radius, const Ref<Rigidbody>& own) {
    if (!own)
        return true;
    for (const Ref<Collider>& touched :
         Physics::Instance().OverlapSphere(point, radius, LayerMask::All(), QueryTriggers::Ignore))
        if (touched && touched->AttachedRigidbody() == own)
            return false;
    return VirtualCamera::DistanceToBody(point, own->GetTransform()) >= radius;
}

} // namespace

CameraLens CameraLens::Lerp(const CameraLens& from, const CameraLens& to, float t) {
    return {engine::Lerp(from.fieldOfView, to.fieldOfView, t),
            engine::Lerp(from.orthographicSize, to.orthographicSize, t),
            engine::Lerp(from.nearClipPlane, to.nearClipPlane, t), engine::Lerp(from.farClipPlane, to.farClipPlane, t),
            engine::Lerp(from.dutch, to.dutch, t)};
}

void AnimationSystem::Animate() {
    std::erase_if(cameras, [](const auto& camera) { return !camera; });
    std::erase_if(brains, [](const auto& brain) { return !brain; });
    std::erase_if(groups, [](const auto& group) { return !group; });
    for (const auto& animator : std::vector(animators))
        if (animator)
            RunGuarded("an animator", [&] { animator->Advance(Time::Delta()); });
    for (const auto& director : std::vector(directors))
        if (director)
            RunGuarded("a timeline", [&] {
                const float seconds = director->updateMode == TimelineDirector::UpdateMode::GameTime ? Time::Delta()
                                      : director->updateMode == TimelineDirector::UpdateMode::UnscaledGameTime
                                          ? Time::UnscaledDelta()
                                          : 0.f;
                director->Advance(seconds);
            });
    for (const auto& group : groups)
        if (!group->IsEmpty())
            group->GetTransform().SetPosition(group->Center());
    for (const auto& camera : cameras) {
        // A change of priority counts as becoming live anew among equals.
        if (camera->priority != camera->lastPriority) {
            camera->lastPriority = camera->priority;
            camera->activation = ++activations;
        }
    }
    for (const auto& camera : std::vector(cameras))
        RunGuarded("a virtual camera", [&] { camera->Advance(Time::Delta()); });
    for (const auto& brain : std::vector(brains))
        RunGuarded("a camera brain", [&] { brain->Advance(); });
}

Ref<VirtualCamera> AnimationSystem::Highest() const {
    Ref<VirtualCamera> best;
    for (const auto& camera : cameras)
        if (camera && (!best || camera->priority > best->priority ||
                       (camera->priority == best->priority && camera->activation > best->activation)))
            best = camera;
    return best;
}

// Virtual cameras.

std::optional<Bounds> VirtualCamera::DrawnBounds(const Transform& body) {
    std::optional<Bounds> drawn;
    const Matrix4 toBody = body.WorldToLocal();
    for (const Ref<MeshRenderer>& part : body.Object().GetComponentsInChildren<MeshRenderer>())
        if (part->GetMesh() && part->GetMesh()->VertexCount() > 0) {
            const Bounds box = part->GetMesh()->GetBounds().Transformed(toBody * part->GetTransform().LocalToWorld());
            if (drawn)
                drawn->Encapsulate(box);
            else
                drawn = box;
        }
    return drawn;
}

float VirtualCamera::DistanceToBody(const Vector3& point, const Transform& body) {
    const std::optional<Bounds> drawn = DrawnBounds(body);
    return drawn ? std::sqrt(drawn->SquaredDistance(body.InverseTransformPoint(point))) : infiniteDistance;
}

CameraState VirtualCamera::State() const {
    const Transform& transform = GetTransform();
    return {transform.Position(), transform.Rotation(), lens};
}

Vector3 VirtualCamera::GoalPosition() const {
    if (!follow)
        return GetTransform().Position();
    const Vector3 target = follow->Position();
    switch (binding) {
    case FollowBinding::World: return target + followOffset;
    case FollowBinding::LockToTarget: return target + follow->Rotation() * followOffset;
    case FollowBinding::LockToTargetNoRoll: {
        const Vector3 forward = follow->Forward();
        const Quaternion level = LookRotation(
            SquaredLength(forward - Project(forward, Axis::up)) > 1e-6f ? forward : Axis::forward, Axis::up);
        return target + level * followOffset;
    }
    case FollowBinding::LockToTargetWorldUp: break;
    }
    return target + AngleAxis(fresh ? Heading(follow->Rotation()) : dampedYaw, Axis::up) * followOffset;
}

void VirtualCamera::SnapToGoal() {
    fresh = true;
    Advance(0);
}

bool VirtualCamera::IsLive() const {
    for (const auto& brain : System().brains)
        if (brain && brain->live.Get() == this)
            return true;
    return false;
}

void VirtualCamera::Advance(float seconds) {
    Transform& transform = GetTransform();
    if (follow) {
        const float heading = Heading(follow->Rotation());
        dampedYaw = fresh ? heading : dampedYaw + DeltaAngle(dampedYaw, heading) * DampingFactor(yawDamping, seconds);
        const Vector3 goal = GoalPosition();
        Vector3 position = goal;
        if (!fresh) {
            // Damped in the target's own axes, so that lagging behind differs from lagging aside.
            const Quaternion axes = follow->Rotation();
            const Vector3 lag = Inverse(axes) * (transform.Position() - goal);
            const Vector3 kept(lag.x * (1 - DampingFactor(damping.x, seconds)),
                               lag.y * (1 - DampingFactor(damping.y, seconds)),
                               lag.z * (1 - DampingFactor(damping.z, seconds)));
            position = goal + axes * kept;
        }
        transform.SetPosition(avoidObstacles ? AvoidObstacles(position) : position);
    }
    Quaternion rotation = transform.Rotation();
    if (lookAt) {
        const Vector3 aim = lookAt->TransformPoint(lookAtOffset) - transform.Position();
        if (SquaredLength(aim) > 1e-8f) {
            const Quaternion goal = LookRotation(aim, Axis::up);
            rotation = fresh ? goal : Slerp(rotation, goal, DampingFactor(lookAtDamping, seconds));
        }
    } else if (follow && binding != FollowBinding::World) {
        rotation = follow->Rotation();
    }
    if (lens.dutch != 0 && (lookAt || follow)) {
        // The roll is kept apart from the aim, so damping never winds it up.
        const Vector3 forward = rotation * Axis::forward;
        rotation = AngleAxis(lens.dutch, forward) * LookRotation(forward, Axis::up);
    }
    transform.SetRotation(rotation);
    fresh = false;
}

Vector3 VirtualCamera::AvoidObstacles(const Vector3& position) const {
    const Ref<Transform>& target = lookAt ? lookAt : follow;
    if (!target)
        return position;
    const Vector3 from = lookAt ? lookAt->TransformPoint(lookAtOffset) : target->Position();
    const Vector3 away = position - from;
    const float distance = Length(away);
    if (distance <= minimumDistanceFromTarget)
        return position;
    const Vector3 direction = away / distance;
    const float radius = std::max(cameraRadius, 0.01f);
    // The body that the target rides on is what the camera films, never what hides it.
    const Ref<Rigidbody> own = target->Object().GetComponentInParent<Rigidbody>();
    const auto pulledIn = [&](const Vector3& along, float length) {
        const auto hit = NearestObstacle({from, radius, along, length, collideAgainst, QueryTriggers::Ignore}, own);
        return from + along * (hit ? std::max(hit->distance, minimumDistanceFromTarget) : length);
    };
    const Vector3 stop = pulledIn(direction, distance);
    const float clearance = radius + std::max(bodyClearance, 0.f);
    // Pulled in against the body (backed against a wall, or a ramp behind), the camera would fill the picture with
    // it or stand inside it: it swings up over the body and looks down on the target from there, as steeply as it
    // must to keep most of its distance, or else from wherever it keeps the most.
    // The swing starts from where the camera is meant to stand, not from where damping has it this frame, which an
    // earlier swing has already pulled in. And it holds for as long as that goal has no room: damping brings the
    // camera down from where it swung up towards the goal every frame, and the first clear point on that way down
    // lies ever nearer the body, so the camera would sink onto the car and swing up again several times a second.
    const Vector3 goal = GoalPosition() - from;
    const float wanted = std::max(Length(goal), distance);
    const Vector3 aim = SquaredLength(goal) > 1e-6f ? Normalized(goal) : direction;
    // Only the body's own picture is at stake: without one, an obstacle simply pulls the camera in.
    const float roomNeeded = own ? std::clamp(leastDistanceKept, 0.f, 1.f) * wanted : 0.f;
    const Vector3 reach = pulledIn(aim, wanted);
    if (ClearOfBody(stop, clearance, own) && ClearOfBody(reach, clearance, own) && Distance(reach, from) >= roomNeeded)
        return stop;
    const Vector3 flat = aim - Axis::up * aim.y;
    if (SquaredLength(flat) > 1e-6f) {
        const Vector3 back = Normalized(flat);
        const float elevation = std::asin(std::clamp(aim.y, -1.f, 1.f)) * radiansToDegrees;
        std::optional<Vector3> best;
        float bestReach = 0;
        // As steep as it must be, up to all but straight down, to keep the whole distance: a camera that swings up
        // only part of the way looks down on the body from close by, and the body fills the picture.
        for (float pitch = 15;; pitch += 15) {
            const float raised = std::min(elevation + pitch, 85.f) * degreesToRadians;
            const Vector3 over = pulledIn(back * std::cos(raised) + Axis::up * std::sin(raised), wanted);
            const float reach = Distance(over, from);
            if (ClearOfBody(over, clearance, own) && reach > bestReach) {
                best = over;
                bestReach = reach;
                if (reach >= 0.95f * wanted)
                    break;
            }
            if (elevation + pitch >= 85)
                break;
        }
        if (best) {
            // Still short of it (a roof or an overhang above), it rises from there for what it lacks, where it can.
            if (bestReach < wanted) {
                const float lacking = wanted - bestReach;
                const auto hit =
                    NearestObstacle({*best, radius, Axis::up, lacking, collideAgainst, QueryTriggers::Ignore}, own);
                best = *best + Axis::up * (hit ? std::max(hit->distance - radius, 0.f) : lacking);
            }
            return *best;
        }
    }
    // Boxed in all round (deep in a pit, under an overhang): it rises straight above the body's roof, and on up to
    // its distance where nothing overhead stops it, so that it looks down on the car rather than sitting on its roof.
    Vector3 above = stop;
    for (float rise = 0; rise < 10 && !ClearOfBody(above, clearance, own); rise += 0.25f)
        above = stop + Axis::up * rise;
    const float lacking = wanted - Distance(above, from);
    if (lacking > 0) {
        const auto hit =
            NearestObstacle({above, radius, Axis::up, lacking, collideAgainst, QueryTriggers::Ignore}, own);
        above = above + Axis::up * (hit ? std::max(hit->distance - radius, 0.f) : lacking);
    }
    return above;
}

void VirtualCamera::OnEnable() {
    auto& system = System();
    Enlist(system.cameras, *this, true);
    activation = ++system.activations;
    lastPriority = priority;
    fresh = true;
}

void VirtualCamera::OnDisable() {
    Enlist(System().cameras, *this, false);
}

// Target groups.

void CameraTargetGroup::AddMember(Ref<Transform> target, float weight, float radius) {
    if (FindMember(target) >= 0)
        return;
    targets.push_back({target, weight, radius});
}

void CameraTargetGroup::RemoveMember(const Ref<Transform>& target) {
    std::erase_if(targets, [&](const Member& member) { return member.target == target; });
}

int CameraTargetGroup::FindMember(const Ref<Transform>& target) const {
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (targets[i].target == target)
            return static_cast<int>(i);
    return -1;
}

bool CameraTargetGroup::IsEmpty() const {
    return std::none_of(targets.begin(), targets.end(),
                        [](const Member& member) { return member.target && member.weight > 0; });
}

Vector3 CameraTargetGroup::Center() const {
    Vector3 sum;
    float weights = 0;
    for (const Member& member : targets)
        if (member.target && member.weight > 0) {
            sum += member.target->Position() * member.weight;
            weights += member.weight;
        }
    return weights > 0 ? sum / weights : GetTransform().Position();
}

float CameraTargetGroup::Radius() const {
    const Vector3 center = Center();
    float radius = 0;
    for (const Member& member : targets)
        if (member.target && member.weight > 0)
            radius = std::max(radius, Distance(center, member.target->Position()) + member.radius);
    return radius;
}

void CameraTargetGroup::OnEnable() {
    Enlist(System().groups, *this, true);
}

void CameraTargetGroup::OnDisable() {
    Enlist(System().groups, *this, false);
}

// Brains.

void CameraBrain::OnEnable() {
    Enlist(System().brains, *this, true);
    snap = true;
}

void CameraBrain::OnDisable() {
    Enlist(System().brains, *this, false);
}

void CameraBrain::Advance() {
    const Ref<VirtualCamera> wanted = forced && forced->IsActiveAndEnabled() ? forced : System().Highest();
    const float seconds = ignoreTimeScale ? Time::UnscaledDelta() : Time::Delta();
    if (wanted != live) {
        const bool cut = snap || !live || defaultBlend.style == CameraBlend::Style::Cut || defaultBlend.time <= 0;
        blendFrom = output;
        blendTime = 0;
        blendDuration = cut ? 0 : defaultBlend.time;
        live = wanted;
        if (live && snap)
            live->SnapToGoal();
    } else if (live && snap) {
        live->SnapToGoal();
    }
    snap = false;
    if (!live)
        return;
    blendTime = std::min(blendTime + seconds, blendDuration);
    const CameraState target = live->State();
    if (blendDuration > 0 && blendTime < blendDuration) {
        float t = blendTime / blendDuration;
        if (defaultBlend.style == CameraBlend::Style::EaseInOut)
            t = t * t * (3 - 2 * t);
        output = {engine::Lerp(blendFrom.position, target.position, t), Slerp(blendFrom.rotation, target.rotation, t),
                  CameraLens::Lerp(blendFrom.lens, target.lens, t)};
    } else {
        output = target;
    }
    GetTransform().SetPose(output.position, output.rotation);
    if (const Ref<Camera> camera = GetComponent<Camera>()) {
        camera->fieldOfView = output.lens.fieldOfView;
        camera->orthographicSize = output.lens.orthographicSize;
        camera->nearClipPlane = output.lens.nearClipPlane;
        camera->farClipPlane = output.lens.farClipPlane;
    }
}

} // namespace engine
