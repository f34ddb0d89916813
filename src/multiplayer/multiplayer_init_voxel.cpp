#include "multiplayer/multiplayer_init_voxel.h"

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/states/state_service.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "progression/live/features.h"
#include "services/appstate/disconnected_state.h"
#include "services/remoteconfig/remote_parameters.h"
#include "tutorial/tutorial_handler.h"
#include "vehicle/vehicle.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <vector>

namespace holdvane {

namespace {

std::vector<engine::Ref<MultiplayerCarControllerVoxel>>& Registered() {
    static std::vector<engine::Ref<MultiplayerCarControllerVoxel>> cars;
    return cars;
}

} // namespace

void MultiplayerInitVoxel::RegisterCar(MultiplayerCarControllerVoxel& car) {
    auto& cars = Registered();
    std::erase_if(cars, [](const auto& listed) { return !listed; });
    if (std::find(cars.begin(), cars.end(), engine::Ref<MultiplayerCarControllerVoxel>(&car)) != cars.end())
        return;
    cars.emplace_back(&car);
    OnNewCarRegistered.Raise(car);
}

void MultiplayerInitVoxel::UnregisterCar(MultiplayerCarControllerVoxel& car) {
    auto& cars = Registered();
    const auto found = std::find(cars.begin(), cars.end(), engine::Ref<MultiplayerCarControllerVoxel>(&car));
    if (found == cars.end())
        return;
    OnCarUnregistered.Raise(car);
    cars.erase(std::find(cars.begin(), cars.end(), engine::Ref<MultiplayerCarControllerVoxel>(&car)));
}

engine::Ref<MultiplayerCarControllerVoxel> MultiplayerInitVoxel::GetCar(int viewID) {
    for (const auto& car : Registered())
        if (car && car->myID == viewID)
            return car;
    return {};
}

bool MultiplayerInitVoxel::IsPositionOutsidePlayersViewport(const engine::Vector3& position, float maxDistance) {
    if (!GameplayCamera)
        return true;
    const engine::Vector3 v = GameplayCamera->WorldToViewportPoint(position);
    return v.z < -0.1f || v.x < -0.1f || v.y < -0.1f || v.x > 1.1f || v.z > maxDistance;
}

float MultiplayerInitVoxel::DistanceFromCamera(const engine::Vector3& position) {
    if (!GameplayCamera)
        return 99999.f;
    return engine::Distance(GameplayCamera->GetTransform().Position(), position);
}

void MultiplayerInitVoxel::ActivateAllLocalCars() {
    // TODO(multiplayer): only each local participant's current car once participants and car sequences exist;
    // remote cars are switched on by their own peers.
    const auto cars = MultiplayerCarControllerVoxel::AllCars();
    for (const engine::Ref<MultiplayerCarControllerVoxel>& car : cars) {
        if (!car)
            continue;
        car->ActivateCar();
        if (const auto match = GameManager::Instance(); match && car->isLocalPlayerCar)
            match->OnVehicleLoaded(car->Vehicle());
    }
}

bool MultiplayerInitVoxel::ValidateConnection(std::function<void()> onReconnected) {
    const auto feature = Features::ValidateConnection();
    if (!TutorialHandler::TutorialCompleted() || DisconnectedState::DebugIgnore() ||
        !RemoteParametersUtility::ConnectionRequired() || !feature || !feature->Enabled())
        return true;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string host(ConnectionCheckHost);
    const int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found)
        freeaddrinfo(found);
    if (status == 0)
        return true;
    DisconnectedState::SetDisconnected();
    if (onReconnected)
        DisconnectedState::OnReconnected.push_back(std::move(onReconnected));
    Velmoran::Log::ErrorFormat("The connection check failed: {0}", gai_strerror(status));
    return false;
}

bool MultiplayerInitVoxel::ValidateConnectionWithAutoUnload(std::function<void()> onReconnected) {
    if (ValidateConnection(std::move(onReconnected)))
        return true;
    if (const auto states = std::dynamic_pointer_cast<Velmoran::States::StateService>(Velmoran::Core::States))
        states->SwitchState<DisconnectedState>();
    return false;
}

} // namespace holdvane
