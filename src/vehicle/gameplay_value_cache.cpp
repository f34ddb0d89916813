#include "vehicle/gameplay_value_cache.h"

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/hazards/gravity_handler.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "vehicle/damage/car_voxel_collision.h"

#include <cmath>

namespace holdvane {

using engine::Vector3;

namespace {

/// The shortest turn from one angle in degrees to another, -180..180, so that 359 to 1 reads as 2.
float DeltaAngle(float from, float to) {
    float delta = std::fmod(to - from, 360.f);
    if (delta > 180)
        delta -= 360;
    else if (delta < -180)
        delta += 360;
    return delta;
}

} // namespace

void GameplayValueCache::OnCreate() {
    body = GetComponent<engine::Rigidbody>();
}

void GameplayValueCache::EarlyInit(MultiplayerCarControllerVoxel& carController) {
    car = engine::Ref<MultiplayerCarControllerVoxel>(&carController);
    body = GetComponent<engine::Rigidbody>();
    SetEnabled(false);
}

void GameplayValueCache::Init(MultiplayerCarControllerVoxel& carController) {
    car = engine::Ref<MultiplayerCarControllerVoxel>(&carController);
    body = GetComponent<engine::Rigidbody>();
    initialized = true;
    SetEnabled(true);
}

void GameplayValueCache::OnEnable() {
    Gravity = engine::Physics::Instance().Gravity();
    CacheLastPosition();
}

void GameplayValueCache::OnDestroy() {
    // The car's other parts may be gone already, so the controller is the one kept from the last step.
    if (const std::shared_ptr<GravityTriggerController> controller = gravityController.lock()) {
        controller->triggers.clear();
        controller->car = {};
    }
    gravityController.reset();
}

void GameplayValueCache::CacheLastPosition() {
    lastPosition = GetTransform().Position();
    lastRotation = GetTransform().EulerAngles();
}

void GameplayValueCache::OnStep() {
    Refresh(engine::Time::FixedDelta());
    const engine::Transform& transform = GetTransform();
    FixedForward = transform.Forward();
    FixedUp = transform.Up();
    FixedRight = transform.Right();
}

void GameplayValueCache::OnFrame() {
    if (initialized && car)
        IsLocal = car->IsLocalCar();
    const engine::Transform& transform = GetTransform();
    Forward = transform.Forward();
    Up = transform.Up();
    Right = transform.Right();
    InCameraView = SeenByPlayer();
}

bool GameplayValueCache::SeenByPlayer() const {
    const engine::Ref<CarVoxelCollision> own = GetComponent<CarVoxelCollision>();
    if (own && own == CarVoxelCollision::LocalPlayersCar())
        return true;
    const engine::Ref<engine::Camera> camera = engine::Camera::Main();
    if (!camera)
        return true;
    // A little beyond the screen's edges still counts, so that effects do not pop in at the border.
    const Vector3 position = GetTransform().Position();
    const Vector3 seen = camera->WorldToViewportPoint(position);
    return seen.z > 0 && seen.x >= -0.1f && seen.x <= 1.1f && seen.y >= -0.1f && seen.y <= 1.1f &&
           engine::Length(position - camera->GetTransform().Position()) < maxViewDistance;
}

void GameplayValueCache::Refresh(float deltaSeconds) {
    PreviousVelocity = Velocity;
    PreviousAngularVelocity = AngularVelocity;
    // Inside gravity zones the car falls along their mean force, which the zones' registry keeps.
    const auto collision = GetComponent<CarVoxelCollision>();
    const std::shared_ptr<GravityTriggerController> controller = GravityHandler::GetCarController(collision.Get());
    gravityController = controller;
    Gravity = controller ? GravityHandler::GetCarGravity(collision.Get()) : engine::Physics::Instance().Gravity();
    if (IsLocal && body) {
        Velocity = body->Velocity();
        AngularVelocity = body->AngularVelocity();
        return;
    }
    if (deltaSeconds <= 0)
        return;
    const Vector3 position = GetTransform().Position();
    const Vector3 rotation = GetTransform().EulerAngles();
    Velocity = (position - lastPosition) / deltaSeconds;
    // A car that the network moves far in one step (a respawn, a late pose) must not read as a rocket.
    if (const float speed = engine::Length(Velocity); speed > maxRemoteSpeed)
        Velocity *= maxRemoteSpeed / speed;
    const Vector3 turned{DeltaAngle(lastRotation.x, rotation.x), DeltaAngle(lastRotation.y, rotation.y),
                         DeltaAngle(lastRotation.z, rotation.z)};
    AngularVelocity = turned * (0.017453292f / deltaSeconds);
    lastPosition = position;
    lastRotation = rotation;
}

void GameplayValueCache::Describe(engine::TypeBuilder<GameplayValueCache>& type) {
    type.Base<engine::Component>();
    // Before the car's own step callbacks, which read it.
    type.Attribute(engine::ExecutionPriority{-50});
    type.Field("IsLocal", &GameplayValueCache::IsLocal);
}

} // namespace holdvane
