#include "multiplayer/multiplayer_car_controller_voxel.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "garage/cars/car_sequence.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "progression/items/player_gameplay_properties.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/drivetrain/drivetrain.h"

#include <algorithm>

namespace holdvane {

MultiplayerCarControllerVoxel::MultiplayerCarControllerVoxel()
    : playerProperties(std::make_unique<PlayerGameplayProperties>()) {}

MultiplayerCarControllerVoxel::~MultiplayerCarControllerVoxel() = default;

int MultiplayerCarControllerVoxel::ClampCarSequenceIndex(int index) {
    return index >= 0 && index <= 3 ? index : 0;
}

void MultiplayerCarControllerVoxel::SetCarSequence(std::shared_ptr<CarSequence> sequence) {
    carSequence = std::move(sequence);
    if (carSequence)
        carSequence->Reset();
}

bool MultiplayerCarControllerVoxel::IsCurrentCar() const {
    if (!entity)
        return false;
    const auto current = entity->GetCurrentCar();
    return current && current->myID == myID;
}

bool MultiplayerCarControllerVoxel::IsFinished() const {
    return entity && entity->isFinished();
}

void MultiplayerCarControllerVoxel::OnCreate() {
    AllCars.emplace_back(this);
}

void MultiplayerCarControllerVoxel::OnStart() {
    // TODO(multiplayer): the view id, owner and entity come from the car's networked object and its player.
    if (myID == -2)
        if (const auto collision = GetComponent<CarVoxelCollision>())
            myID = collision->viewID;
    if (entityID == -1)
        entityID = myID;
    isAlive = true;
    MultiplayerInitVoxel::RegisterCar(*this);
    OnCarInitialized();
}

void MultiplayerCarControllerVoxel::OnDestroy() {
    MultiplayerInitVoxel::UnregisterCar(*this);
    std::erase_if(AllCars, [this](const auto& car) { return !car || car.Get() == this; });
}

void MultiplayerCarControllerVoxel::OnCarInitialized() {
    IsCarInitialized = true;
    CarInitialized.Raise(*this);
    if (activateWhenInitialized) {
        activateWhenInitialized = false;
        ActivateCar();
    }
}

void MultiplayerCarControllerVoxel::ActivateCar() {
    if (!IsCarInitialized) {
        activateWhenInitialized = true;
        return;
    }
    if (const auto drivetrain = GetComponent<Drivetrain>())
        drivetrain->SetEnabled(true);
    if (const auto collision = GetComponent<CarVoxelCollision>())
        collision->SetEnabled(true);
    if (!SetAliveAfterReset)
        isAlive = true;
}

void MultiplayerCarControllerVoxel::DeactivateCar(bool /*gameOver*/) {
    // TODO(multiplayer): pop the wheels unless the match is over, once the collision component can throw them off.
    if (const auto drivetrain = GetComponent<Drivetrain>())
        drivetrain->SetEnabled(false);
    DisablePlayerControl();
}

void MultiplayerCarControllerVoxel::EnablePlayerControl(bool /*forceAI*/) {
    if (const auto drivetrain = GetComponent<Drivetrain>())
        drivetrain->blockWheels = false;
    playerControlEnabled = true;
    // TODO(multiplayer): a local bot's AIBuilder (or any car with forceAI) starts driving.
}

void MultiplayerCarControllerVoxel::DisablePlayerControl() {
    playerControlEnabled = false;
}

void MultiplayerCarControllerVoxel::Describe(engine::TypeBuilder<MultiplayerCarControllerVoxel>& type) {
    type.Base<engine::Component>();
    type.Field("myID", &MultiplayerCarControllerVoxel::myID);
    type.Field("vehicleType", &MultiplayerCarControllerVoxel::vehicleType);
    type.Field("AI", &MultiplayerCarControllerVoxel::AI);
    type.Field("spawnPointBind", &MultiplayerCarControllerVoxel::spawnPointBind);
    type.Field("deathParticleEnabled", &MultiplayerCarControllerVoxel::deathParticleEnabled);
}

} // namespace holdvane
