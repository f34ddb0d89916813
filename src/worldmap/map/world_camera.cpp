/*
 * Keeps the map's camera rig on its target and turned along the camera path. WorldCar steers it
 * from outside by writing curPos: PlaceCamera then jumps to the matching pose through Settle,
 * while OnLateFrame blends towards it frame by frame. Both end by aiming the camera at the target.
 * The Move methods shift nextPos along the path in steps of splineFactor, which OnStart derives
 * from the number of anchors.
 */
#include "worldmap/map/world_camera.h"

#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/bezier_spline.h"
#include "worldmap/map/world_car.h"
#include "worldmap/map/world_spline.h"
#include "worldmap/menu/challenges_sliding_window.h"

#include <algorithm>

namespace holdvane::VoxelLevel {

void WorldCamera::OnCreate() {
    Instance = this;
    cam = GetComponentInChildren<engine::Camera>(engine::Inactive::Include);
    // Only the render host lets it draw, into the menu's picture.
    if (cam)
        cam->SetEnabled(false);
    SlidingWindows::ChallengesSlidingWindow::Shown.Add(this, &WorldCamera::OnChallengesShown);
}

void WorldCamera::OnDestroy() {
    SlidingWindows::ChallengesSlidingWindow::Shown.Remove(this, &WorldCamera::OnChallengesShown);
    if (Instance.Get() == this)
        Instance = {};
}

void WorldCamera::OnStart() {
    points.clear();
    if (cameraSplineInstance)
        for (const auto& anchor : cameraSplineInstance->Anchors())
            if (anchor)
                points.push_back(anchor->GetTransform().Position());
    // Ten anchors give a step of 0.1. With no anchors the step is the whole path, which also
    // avoids dividing by zero.
    splineFactor = points.empty() ? 1.f : 1.f / static_cast<float>(points.size());
    car = WorldCar::Instance;
}

void WorldCamera::OnChallengesShown() {
    if (!car)
        car = WorldCar::Instance;
    if (!car || !cameraTarget)
        return;
    const engine::Vector3 at = car->GetTransform().Position();
    GetTransform().SetPosition({at.x, cameraTarget->Position().y, at.z});
    Settle();
}

engine::Vector3 WorldCamera::GetPosition(bool local, float t) const {
    if (!cameraSplineInstance)
        return GetTransform().Position();
    // A path without curves has no point to give, so the rig's present world position stands in
    // for it, as it does when there is no path.
    const Velmoran::BezierSplineSerializable& spline = cameraSplineInstance->Spline();
    return spline.CurveCount() > 0 ? spline.GetPoint(t, local) : GetTransform().Position();
}

// The pose follows from curPos alone and the argument is not read, so the caller has to set curPos
// first, as WorldCar::PlaceCar does.
void WorldCamera::PlaceCamera(int) {
    GetTransform().SetLocalPosition(GetPosition(false, curPos));
    Settle();
}

void WorldCamera::Settle() {
    if (cameraTarget)
        GetTransform().SetPosition(cameraTarget->Position());
    if (cameraSplineInstance) {
        const engine::Vector3 dir = cameraSplineInstance->Spline().GetDirection(curPos);
        // A direction of zero length has no heading, so the rig keeps the rotation it has.
        if (engine::Length(dir) > 0)
            GetTransform().SetRotation(engine::LookRotation(dir));
    }
    if (cam && cameraTarget)
        cam->GetTransform().LookAt(cameraTarget->Position());
}

void WorldCamera::OnLateFrame() {
    if (cameraTarget)
        GetTransform().SetPosition(cameraTarget->Position());
    if (cameraSplineInstance) {
        const engine::Vector3 dir = cameraSplineInstance->Spline().GetDirection(curPos);
        if (engine::Length(dir) > 0) {
            // At speed 3 a frame of 0.02 s covers 0.06 of the turn still left. The clamp stops a
            // very long frame from turning past the goal.
            const float blend = std::clamp(engine::Time::Delta() * speed, 0.f, 1.f);
            GetTransform().SetRotation(engine::Lerp(GetTransform().Rotation(), engine::LookRotation(dir), blend));
        }
    }
    // Aiming comes last because a camera below the rig is carried along when the rig moves and
    // turns.
    if (cam && cameraTarget)
        cam->GetTransform().LookAt(cameraTarget->Position());
}

void WorldCamera::MoveNext() {
    forward = true;
    nextPos = curPos + splineFactor;
    move = true;
    // Index 0 starts the path afresh: with a step of 0.1, curPos becomes 0 and nextPos 0.1,
    // whatever curPos was before.
    if (index == 0) {
        resetPos = false;
        curPos = 0;
        nextPos = splineFactor;
    }
}

void WorldCamera::MoveBack() {
    forward = false;
    nextPos = curPos - splineFactor;
    move = true;
    // Going back from index 0 enters the path from its far end: with a step of 0.1, curPos becomes
    // 0.999 and nextPos 0.9.
    if (index == 0) {
        resetPos = false;
        curPos = 0.999f;
        nextPos = 1 - splineFactor;
    }
}

void WorldCamera::MoveForward() {
    if (nextPos < 1) {
        nextPos += splineFactor;
    } else if (!resetPos) {
        nextPos = 0.999f;
        resetPos = true;
    } else {
        curPos = 0;
        resetPos = false;
        nextPos += splineFactor;
    }
}

void WorldCamera::MoveBackward() {
    if (nextPos > 0) {
        nextPos -= splineFactor;
    } else if (resetPos) {
        curPos = 0.999f;
        nextPos = 0.999f - splineFactor;
        resetPos = false;
    } else {
        nextPos = 0.001f;
        resetPos = true;
    }
}

void WorldCamera::Describe(engine::TypeBuilder<WorldCamera>& type) {
    type.Name("VoxelLevel.WorldCamera");
    type.Base<engine::Component>();
    type.Field("index", &WorldCamera::index);
    type.Field("speed", &WorldCamera::speed);
    type.Field("move", &WorldCamera::move);
    type.Field("cameraTarget", &WorldCamera::cameraTarget);
    type.Field("cameraSplineInstance", &WorldCamera::cameraSplineInstance);
    type.Field("curPos", &WorldCamera::curPos);
    type.Field("cam", &WorldCamera::cam);
    type.Command("MoveNext", &WorldCamera::MoveNext);
    type.Command("MoveBack", &WorldCamera::MoveBack);
    type.Command("MoveForward", &WorldCamera::MoveForward);
    type.Command("MoveBackward", &WorldCamera::MoveBackward);
}

} // namespace holdvane::VoxelLevel
