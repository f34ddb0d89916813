/*
 * Names the vehicle module's types to the engine's type registry. RegisterVehicleTypes is the
 * single entry point: it passes the types as template arguments, in groups, to TypeRegistry::Add,
 * and keeps no state of its own. The listing is by hand, which is why so many headers are included
 * here. The fields of MyPhysicMaterial are described here too, while component classes such as
 * BrakeLights and CarLights describe themselves in their own source files.
 */
#include "vehicle/vehicle_types.h"

#include "engine/physics/physics_material.h"
#include "engine/reflect/type_builder.h"
#include "vehicle/abilities/ability_pedals.h"
#include "vehicle/abilities/base_car_abilities.h"
#include "vehicle/aids/action_focus_entry.h"
#include "vehicle/aids/align_helper.h"
#include "vehicle/aids/arcader.h"
#include "vehicle/aids/car_drift_helper.h"
#include "vehicle/aids/pedals.h"
#include "vehicle/car_proximity_sensor.h"
#include "vehicle/control/car_controller.h"
#include "vehicle/control/car_sport_mode.h"
#include "vehicle/control/force_feedback.h"
#include "vehicle/control/mouse_car_controller.h"
#include "vehicle/control/touch_screen_car_controller.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_mesh_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/drift/drift_points_manager.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/dynamics/my_physic_material.h"
#include "vehicle/dynamics/wing.h"
#include "vehicle/fuel/fuel_tank.h"
#include "vehicle/gameplay_value_cache.h"
#include "vehicle/modifications/drivetrain_modificator.h"
#include "vehicle/processing/car_async_processor.h"
#include "vehicle/reset/reset_platform_manager.h"
#include "vehicle/rigidbody_helpers.h"
#include "vehicle/setup/settings_loader.h"
#include "vehicle/setup/setup.h"
#include "vehicle/setup/voxel_car_body.h"
#include "vehicle/skidmarks/skidmarks.h"
#include "vehicle/sound/sound_controller.h"
#include "vehicle/stunts/stunt_check.h"
#include "vehicle/trailer.h"
#include "vehicle/tuning/settings_menu.h"
#include "vehicle/vehicle.h"
#include "vehicle/velocity_providers.h"
#include "vehicle/visuals/blob_shadow_controller.h"
#include "vehicle/visuals/brake_lights.h"
#include "vehicle/visuals/car_lights.h"
#include "vehicle/visuals/car_visual_parts.h"
#include "vehicle/visuals/dash_board.h"
#include "vehicle/visuals/exhaust_particle_controller.h"
#include "vehicle/visuals/steering_wheel.h"
#include "vehicle/visuals/wheel_rotation.h"
#include "vehicle/wheels/wheel.h"

namespace holdvane {

// Pairs each registered name with a member pointer. The name is a separate string, so renaming a
// member in C++ leaves its registered name as it was, and a new member stays out of the
// description until it gets a line here. No Base call is made, unlike in the Describe functions of
// the components.
void MyPhysicMaterial::Describe(engine::TypeBuilder<MyPhysicMaterial>& type) {
    type.Field("physicMaterial", &MyPhysicMaterial::physicMaterial);
    type.Field("grip", &MyPhysicMaterial::grip);
    type.Field("rollingFriction", &MyPhysicMaterial::rollingFriction);
    type.Field("staticFriction", &MyPhysicMaterial::staticFriction);
    type.Field("isSkidSmoke", &MyPhysicMaterial::isSkidSmoke);
    type.Field("isSkidMark", &MyPhysicMaterial::isSkidMark);
    type.Field("isDirty", &MyPhysicMaterial::isDirty);
    type.Field("surfaceType", &MyPhysicMaterial::surfaceType);
}

// Having a Describe function does not put a type on these lists; a new vehicle type has to be
// named in one of the calls as well. Each type is named once over all the calls, so look for an
// existing entry before adding one.
void RegisterVehicleTypes() {
    // Nested types such as Drivetrain::Transmissions and CarDynamics::Controller are entries in
    // their own right, beside the classes that enclose them.
    engine::TypeRegistry::Add<Drivetrain::Transmissions, WheelPos, Tires, CarDynamics::Controller, Vehicle, Car,
                              GameplayValueCache, Drivetrain, Wheel, Axle, Axles, CarDynamics, AerodynamicResistance,
                              CarController, AxisCarController, CarAsyncProcessor>();
    engine::TypeRegistry::Add<CarProximitySensor, SoundController, Skidmarks>();
    engine::TypeRegistry::Add<CarDamageInstance, StoredCarDamageState, CarDamageManager, CarDamageProxy,
                              CarVoxelCollision, DriftPointsManager>();
    engine::TypeRegistry::Add<DrivetrainModifications, ModificationsType, DrivetrainModificator, EncapsulateVoxelCar,
                              DoFVehicleLoaded, ModificationAnchors>();
    engine::TypeRegistry::Add<TouchScreenCarController, MobileCarController, AlignHelper, BackTurnPedal, DriftPedal,
                              WheeliePedal, ActionFocusEntry, BaseCarJump, BaseCarNitro, JumpPedal, NitroPedal,
                              StuntCheck, StuntCheckDebug>();
    // BrakeLights and BrakeLightController belong together: a controller looks up the BrakeLights
    // above it when enabled and signs itself up as a flare.
    engine::TypeRegistry::Add<RotationBySlipAngle, RotationByVelocity, RotateTowardsCamera, SetActiveBasedOnCarHealth,
                              ResetPlatformManager, CarLights, BrakeLights, BrakeLightController>();
    engine::TypeRegistry::Add<Wing, FuelTank, Modifier, Arcader, ForceFeedback, MouseCarController, Setup,
                              SettingsLoader, VoxelCarBody>();
    engine::TypeRegistry::Add<SettingsMenu, CarDriftHelper, Trailer>();
    // The three velocity sources are listed but their shared interface IGetVelocity is not: it is
    // no component itself, and IGetVelocity::Find reaches it by casting the components of an
    // object.
    engine::TypeRegistry::Add<GetGameplayValueCacheVelocity, GetWheelRigidbodyVelocity, GetWheelTransformVelocity,
                              WheelRotation>();
    engine::TypeRegistry::Add<CarDynamics::SurfaceType, MyPhysicMaterial, CarDamage, SteeringWheel,
                              BlobShadowController>();
    engine::TypeRegistry::Add<CarSportMode, ExhaustParticleController, AdditionalRigidbodyHelper,
                              ExposeRigidbodyVelocity>();
    // The dashboard's nested types get entries of their own, ahead of DashBoard itself.
    engine::TypeRegistry::Add<DashBoard::Docking, DashBoard::SpeedoMeterType, DashBoard::Unit, DashBoard::Gauge,
                              DashBoard::Readout, DashBoard::Lamp, DashBoard, StartGame, CarDebug>();
}

} // namespace holdvane
