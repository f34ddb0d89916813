/*
 * Drives an invisible point round the car path and lets the visible car model trail after it.
 * WorldCar waits for WorldFrame::Initialized, places itself at the stored group's stop, and from
 * then on eases curPos towards destination while move is set. On arrival it has WorldFrame check
 * for an unlock and raises FinishMovement, which stores the group reached. WorldCarAnimation reads
 * the point's position and heading each frame and smooths both for the model. The camera gets
 * curPos from here as well, so car and camera share one path parameter.
 */
#include "worldmap/map/world_car.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/bezier_spline.h"
#include "garage/scene/garage_vehicle.h"
#include "menus/carousel/challenges_rect_snap.h"
#include "vehicle/visuals/car_visual_parts.h"
#include "vehicle/visuals/wheel_rotation.h"
#include "worldmap/map/level_manager.h"
#include "worldmap/map/world.h"
#include "worldmap/map/world_camera.h"
#include "worldmap/map/world_frame.h"
#include "worldmap/map/world_group.h"
#include "worldmap/map/world_spline.h"
#include "worldmap/progress/world_handler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace holdvane::VoxelLevel {

// The map car ------------------------------------------------------------------------------------------------------

void WorldCar::OnCreate() {
    Instance = this;
    // Setup waits for this event because PlaceCar also moves the frame's pager; WorldFrame raises
    // it at the end of MenuEnter.
    WorldFrame::Initialized.Add(this, &WorldCar::Init);
}

void WorldCar::OnDestroy() {
    WorldFrame::Initialized.Remove(this, &WorldCar::Init);
    if (Instance.Get() == this)
        Instance = {};
}

Velmoran::BezierSplineSerializable* WorldCar::Spline() const {
    return carSplineInstance ? &carSplineInstance->Spline() : nullptr;
}

int WorldCar::MaxIndex() const {
    const int last = World::Instance ? World::Instance->lastPlayableGroupIndex : static_cast<int>(points.size()) - 1;
    // Both limits count: a last playable group of 10 on a path with six stops gives 5. Without
    // stops the result is -1, so MoveToIndex turns down every index and ValidIndex answers 0.
    return std::min(last, static_cast<int>(points.size()) - 1);
}

int WorldCar::ValidIndex(int index) const {
    return index < 0 || index > MaxIndex() ? 0 : index;
}

void WorldCar::Init() {
    // The event is raised on each menu entry, so the handler takes itself off first and a later
    // entry doesn't put the car back at the stored stop.
    WorldFrame::Initialized.Remove(this, &WorldCar::Init);
    initialized = true;
    points.clear();
    if (carSplineInstance)
        for (const auto& anchor : carSplineInstance->Anchors())
            if (anchor)
                points.push_back(anchor->GetTransform().Position());
    splineFactor = points.empty() ? 1.f : 1.f / static_cast<float>(points.size());
    const int stored = WorldHandler::GetLastGroup();
    setIndex = ValidIndex(stored);
    if (setIndex != stored)
        engine::LogWarning("The stored last group {} has no stop on the map; the map opens on the first group", stored);
    // Added after the stored group has been read; from here on each finished drive saves its group
    // through SetLastGroup.
    FinishMovement.Add(this, &WorldCar::SetLastGroup);
    PlaceCar(setIndex);
}

engine::Vector3 WorldCar::GetPosition(bool local, float t) const {
    const Velmoran::BezierSplineSerializable* spline = Spline();
    // Without a usable path the car's own local position is returned, with no yOffset, so placing
    // the car there leaves it where it is.
    if (!spline || spline->CurveCount() < 1)
        return GetTransform().LocalPosition();
    return spline->GetPoint(t, local) + engine::Axis::up * yOffset;
}

void WorldCar::PlaceCar(int index) {
    // Setting both to the same value leaves no way to go. With eight stops the step is 0.125, so
    // stop 3 lies at 0.375.
    curPos = destination = splineFactor * static_cast<float>(index);
    // The car rides below its path's object, so the path's own point is the car's place there.
    GetTransform().SetLocalPosition(GetPosition(true, curPos));
    if (const Velmoran::BezierSplineSerializable* spline = Spline(); spline && spline->CurveCount() > 0) {
        const engine::Vector3 dir = spline->GetVelocity(curPos, true);
        if (engine::Length(dir) > 0)
            GetTransform().SetLocalRotation(engine::LookRotation(engine::Normalized(dir)));
    }
    if (WorldCamera::Instance) {
        // PlaceCamera works from the camera's curPos, so that has to be written before the call.
        WorldCamera::Instance->curPos = curPos;
        WorldCamera::Instance->PlaceCamera(index);
    }
    if (WorldFrame::Instance && WorldFrame::Instance->horizontalRectSnap)
        WorldFrame::Instance->horizontalRectSnap->SetCurrentElementAndMove(index);
}

void WorldCar::MoveToIndex(int index) {
    if (index < 0 || index > MaxIndex())
        return;
    // The sign must be taken before setIndex changes. It is provisional: OnFrame works it out
    // again from destination, which can lead the other way, across the seam.
    sign = index < setIndex ? -1 : 1;
    Move(true);
    setIndex = index;
    SetDestination(splineFactor * static_cast<float>(index));
}

// From 0.9 to a stop at 0.1 the plain difference is -0.8, so the target becomes 1.1 and the car
// drives 0.2 forwards. The destination may therefore lie outside 0 to 1 until OnFrame folds it
// back.
void WorldCar::SetDestination(float parameter) {
    // The path is a loop: the car takes the shorter way round, across the seam at 0 if need be.
    if (parameter - curPos > 0.5f)
        parameter -= 1;
    else if (curPos - parameter > 0.5f)
        parameter += 1;
    destination = parameter;
}

void WorldCar::Move(bool value) {
    // The model's own rotation is cleared at both start and stop, so it lines up with the point
    // again.
    if (car)
        car->GetTransform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    move = value;
    if (WorldCamera::Instance)
        WorldCamera::Instance->move = value;
}

void WorldCar::OnFrame() {
    if (!move)
        return;
    const Velmoran::BezierSplineSerializable* spline = Spline();
    sign = destination - curPos > 0 ? 1 : -1;
    dis = std::abs(destination - curPos);
    if (spline && spline->CurveCount() > 0) {
        // Driving backwards along the path flips the velocity, so the car faces the way it goes.
        const engine::Vector3 dir = spline->GetVelocity(curPos, true) * static_cast<float>(sign);
        if (engine::Length(dir) > 0)
            GetTransform().SetLocalRotation(engine::LookRotation(engine::Normalized(dir)));
    }
    // With speed 10 and 0.2 to go, spd is 8; a frame of 0.02 s then covers 0.16 of the rest, which
    // is 0.032. The factor grows towards speed as the rest shrinks.
    spd = speed - speed * dis;
    const float step = std::clamp(engine::Time::Delta() * spd, 0.f, 1.f);
    curPos += (destination - curPos) * step;
    // Over the seam the parameter runs on from the other end, where the loop's point is the same.
    if (curPos >= 1) {
        // Both values shift together so that the remaining way stays the same: 1.02 heading for
        // 1.1 becomes 0.02 heading for 0.1.
        curPos -= 1;
        destination -= 1;
    } else if (curPos < 0) {
        curPos += 1;
        destination += 1;
    }
    GetTransform().SetLocalPosition(GetPosition(true, curPos));
    // The easing closes in on the destination without landing on it, so less than 0.001 counts as
    // arrived. dis was measured before this frame's step.
    if (dis < 0.001f) {
        // Folds the destination into the range from 0 up to 1: stop 0 approached from below has
        // destination 1, which becomes 0.
        curPos = destination - std::floor(destination);
        destination = curPos;
        GetTransform().SetLocalPosition(GetPosition(true, curPos));
        // The car is marked as standing before the unlock check and the listeners run, so they
        // find move already false.
        Move(false);
        WorldFrame::CheckUnlockedWorlds();
        FinishMovement.Raise();
    }
}

void WorldCar::OnLateFrame() {
    if (WorldCamera::Instance)
        WorldCamera::Instance->curPos = curPos;
}

void WorldCar::SetLastGroup() {
    if (!LevelManager::Instance)
        return;
    // The index is stored if a map piece carries it; otherwise the previously stored group stays.
    for (const auto& piece : LevelManager::Instance->WorldGroups())
        if (piece && piece->groupIndex == setIndex) {
            WorldHandler::LastGroup(piece->groupIndex);
            return;
        }
}

// The points hold world positions, hence the comparison with the car's world position. If two
// stops are equally near, the lower index wins. Of six stops, the last is followed by 0.
void WorldCar::GetIndex() {
    if (points.empty())
        return;
    const engine::Vector3 here = GetTransform().Position();
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float distance = engine::Length(points[i] - here);
        if (distance < best) {
            best = distance;
            setIndex = static_cast<int>(i);
        }
    }
    nextIndex = setIndex + 1 >= static_cast<int>(points.size()) ? 0 : setIndex + 1;
}

void WorldCar::AssignIndex() {
    const int count = static_cast<int>(points.size());
    if (count == 0)
        return;
    setIndex = nextIndex;
    // Adding count - 1 steps back without going below zero: with six stops, 0 is followed by 5.
    nextIndex = forward ? (nextIndex + 1) % count : (nextIndex + count - 1) % count;
    if (WorldCamera::Instance)
        WorldCamera::Instance->index = setIndex;
}

float WorldCar::CurrentRotationSpeed() const {
    // With speed 10 and 0.1 to go this gives 4. The floor of 1 takes over below 0.025, so the
    // model still finishes its turn once the point has arrived.
    return std::max(dis * speed * 4, 1.f);
}

// points, dis and spd are not registered; Init and OnFrame work them out while running.
void WorldCar::Describe(engine::TypeBuilder<WorldCar>& type) {
    type.Name("VoxelLevel.WorldCar");
    type.Base<engine::Component>();
    type.Field("speed", &WorldCar::speed);
    type.Field("move", &WorldCar::move);
    type.Field("setIndex", &WorldCar::setIndex);
    type.Field("nextIndex", &WorldCar::nextIndex);
    type.Field("carSplineInstance", &WorldCar::carSplineInstance);
    type.Field("splineFactor", &WorldCar::splineFactor);
    type.Field("curPos", &WorldCar::curPos);
    type.Field("destination", &WorldCar::destination);
    type.Field("forward", &WorldCar::forward);
    type.Field("sign", &WorldCar::sign);
    type.Field("yOffset", &WorldCar::yOffset);
    type.Command("MoveToIndex", &WorldCar::MoveToIndex);
    type.Command("MaxIndex", &WorldCar::MaxIndex);
}

// The car model ----------------------------------------------------------------------------------------------------

void WorldCarAnimation::OnStart() {
    worldCar = WorldCar::Instance;
    wheelRotation = GetComponent<WheelRotation>();
}

void WorldCarAnimation::PrepareCar(engine::SceneObject& car) {
    if (!car.ActiveSelf())
        car.SetActive(true);
    // PrepareCar can be called before OnStart has fetched this component.
    if (!wheelRotation)
        wheelRotation = GetComponent<WheelRotation>();
    const engine::Ref<GarageVehicle> vehicle = car.GetComponent<GarageVehicle>();
    // Returning here leaves prepared unset for a new holder, so OnFrame tries again while the map
    // car moves.
    if (!vehicle) {
        engine::LogError("NULL: No GarageVehicle attached ");
        return;
    }
    // A display car's tyres stand beside its body under the car's root, so the root is where they hang already.
    wheels = vehicle->wheels;
    if (wheels.empty())
        engine::LogError("Wheels doesn't exist or name was changed");
    pivot = car.GetTransform().Find("Body");
    // The first child, or failing that the root, stands in for a missing body. The pivot is thus
    // set in any case, which OnFrame needs before it follows.
    if (!pivot)
        pivot = car.GetTransform().ChildCount() > 0 ? engine::Ref<engine::Transform>(&car.GetTransform().Child(0))
                                                    : engine::Ref<engine::Transform>(&car.GetTransform());
    wheelAnchor = car.GetTransform();
    prepared = true;
    if (!worldCar)
        worldCar = WorldCar::Instance;
    if (worldCar) {
        // A new copy stands where the map car is rather than gliding in from where the last one was left.
        const engine::Vector3 heading = worldCar->GetTransform().Forward();
        const engine::Vector3 flat(heading.x, 0, heading.z);
        GetTransform().SetPosition(worldCar->GetTransform().Position());
        if (engine::Length(flat) > 1e-4f)
            GetTransform().SetRotation(engine::LookRotation(engine::Normalized(flat)));
    }
    if (wheelRotation) {
        wheelRotation->AssignCarBody(car.GetTransform());
        wheelRotation->AssignWheels(wheels, true);
    }
    // The holder carries the motion, so the copy below it sits at the origin without a rotation of
    // its own.
    car.GetTransform().SetLocalPosition(engine::Vector3(0));
    car.GetTransform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    if (vehicle->veloRotation) {
        vehicle->veloRotation->useClamp = true;
        vehicle->veloRotation->maxForwardPitch = 3;
    }
}

void WorldCarAnimation::ResetCar() {
    // The body is straightened while the pivot is still known. Clearing prepared afterwards lets
    // OnFrame pick up the next copy; the links to the map car and the wheel rotation remain, as
    // they don't belong to the copy.
    if (pivot)
        pivot->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    pivot = {};
    wheelAnchor = {};
    wheels.clear();
    prepared = false;
}

void WorldCarAnimation::OnFrame() {
    if (!worldCar)
        worldCar = WorldCar::Instance;
    if (!worldCar)
        return;
    if (!prepared || !pivot) {
        // The search through the children runs while the map car drives, not on every idle frame.
        // Following begins on the frame after the copy has been prepared.
        if (worldCar->Moving())
            if (const auto display = GetComponentInChildren<GarageVehicle>())
                PrepareCar(display->Object());
        return;
    }
    engine::Transform& self = GetTransform();
    const engine::Transform& target = worldCar->GetTransform();
    // At speed 10 a frame of 0.02 s closes 0.2 of the gap; the clamp keeps a long frame from
    // overshooting the point.
    const float follow = std::clamp(engine::Time::Delta() * speed, 0.f, 1.f);
    self.SetPosition(self.Position() + (target.Position() - self.Position()) * follow);
    // Only the heading follows: the model stays level whatever the path's slope.
    const engine::Vector3 heading = target.Forward();
    const engine::Vector3 flat(heading.x, 0, heading.z);
    // A heading that points almost straight up or down leaves no level direction, so the rotation
    // stays as it is.
    if (engine::Length(flat) > 1e-4f) {
        const engine::Quaternion level = engine::LookRotation(engine::Normalized(flat));
        const float turn = engine::Time::Delta() * rotationSpeed * worldCar->CurrentRotationSpeed();
        self.SetRotation(engine::Slerp(self.Rotation(), level, std::clamp(turn, 0.f, 1.f)));
    }
}

void WorldCarAnimation::Describe(engine::TypeBuilder<WorldCarAnimation>& type) {
    type.Name("VoxelLevel.WorldCarAnimation");
    type.Base<engine::Component>();
    type.Field("speed", &WorldCarAnimation::speed);
    type.Field("rotationSpeed", &WorldCarAnimation::rotationSpeed);
    type.Command("Prepared", &WorldCarAnimation::Prepared);
}

} // namespace holdvane::VoxelLevel
