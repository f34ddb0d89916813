/*
 * Feeds setup texts into the car and the trailer, from a caller's strings or from texts downloaded
 * earlier. The static calls share one cached car and two cached texts. A download only fills the
 * cache and reports back; a separate call to LoadFetchedCar applies it. Downloads run as a routine
 * on the loader in the scene, so they need one, while applying a text does not.
 */
#include "vehicle/setup/settings_loader.h"

#include "engine/core/log.h"
#include "engine/net/http.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "match/game_manager.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/setup/setup.h"
#include "vehicle/vehicle.h"

namespace holdvane {

namespace {

// A missing vehicle and a vehicle without dynamics both give null, so callers need a single test.
engine::Ref<CarDynamics> DynamicsOf(const engine::Ref<Vehicle>& vehicle) {
    return vehicle ? vehicle->GetComponent<CarDynamics>() : nullptr;
}

engine::Ref<Vehicle> MatchTrailer() {
    const engine::Ref<GameManager> match = GameManager::Instance();
    return match ? match->Trailer() : nullptr;
}

} // namespace

bool KestravaSettingsProcessor::LoadSetting(std::string_view data, CarDynamics& carDynamics) {
    Setup& setup = carDynamics.Object().AddComponent<Setup>();
    // The result is kept in a local because the component that produced it is destroyed before the
    // return.
    const bool loaded = setup.LoadSetup(data);
    engine::DestroyImmediately(engine::Ref<engine::Component>(&setup));
    return loaded;
}

void SettingsLoader::OnCreate() {
    instance = this;
}

void SettingsLoader::OnDestroy() {
    // Only the loader that holds the slot clears it, so a newer one stays in place.
    if (instance == this)
        instance = nullptr;
}

engine::Ref<Car> SettingsLoader::Car() {
    // Filled on first use and searched for again whenever the reference is empty.
    if (!car) {
        engine::LogError("FOOOOT");
        car = engine::Scenes::FindComponent<holdvane::Car>();
    }
    return car;
}

void SettingsLoader::LoadCar(std::string_view carData, std::optional<std::string_view> trailerData) {
    if (carData.empty())
        return;
    LoadFromData(carData, trailerData);
}

void SettingsLoader::LoadFromData(std::string_view carData, std::optional<std::string_view> trailerData) {
    if (const engine::Ref<CarDynamics> dynamics = DynamicsOf(Car()))
        KestravaSettingsProcessor().LoadSetting(carData, *dynamics);
    // A trailer text goes to the trailer whenever one is given and the match has a trailer, fetched or not.
    if (!trailerData)
        return;
    if (const engine::Ref<CarDynamics> dynamics = DynamicsOf(MatchTrailer()))
        KestravaSettingsProcessor().LoadSetting(*trailerData, *dynamics);
}

void SettingsLoader::LoadFetchedCar(std::string_view, bool forceSettingsReload) {
    if (!settingsData || forceSettingsReload)
        return;
    const std::optional<std::string_view> trailer =
        settingsDataTrailer ? std::optional<std::string_view>(*settingsDataTrailer) : std::nullopt;
    LoadFromData(*settingsData, trailer);
}

// The strings and the callback are passed by value, so the routine owns them while it is
// suspended.
void SettingsLoader::LoadCarWWW(std::string name, std::function<void(std::optional<std::string>)> downloaded) {
    if (!instance) {
        downloaded("CAR SETTING\nNOT FOUND");
        return;
    }
    instance->StartRoutine(instance->LoadCarSettingsWWW(std::move(name), std::move(downloaded)));
}

engine::Routine SettingsLoader::LoadCarSettingsWWW(std::string carName,
                                                   std::function<void(std::optional<std::string>)> downloaded) {
    const std::string address = levelURL + carName + ".txt";
    engine::LogInfo("START REQUEST:{}", address);
    const engine::Task<engine::HttpResponse> carRequest =
        engine::Http::Shared().Send(engine::HttpRequest::Get(address));
    co_await carRequest;
    // Asked after the car's request has ended, so a trailer that joined the match meanwhile is
    // counted.
    const bool hasTrailer = static_cast<bool>(MatchTrailer());
    std::optional<engine::Task<engine::HttpResponse>> trailerRequest;
    if (hasTrailer) {
        trailerRequest =
            engine::Http::Shared().Send(engine::HttpRequest::Get(levelURL + GetTrailerFileName(carName) + ".txt"));
        const engine::Task<engine::HttpResponse> waited = *trailerRequest;
        co_await waited;
    }
    // A failed transfer becomes a blank response, so one check covers both it and an error status.
    const engine::HttpResponse carText = carRequest.Succeeded() ? carRequest.Result() : engine::HttpResponse{};
    const engine::HttpResponse trailerText =
        trailerRequest && trailerRequest->Succeeded() ? trailerRequest->Result() : engine::HttpResponse{};
    // A missing text answers with an error status, which counts as not found as much as a failed transfer.
    if (!carText.Succeeded()) {
        downloaded("CAR SETTING\nNOT FOUND");
        co_return;
    }
    // The cache changes only once the car's text has arrived; a failed fetch leaves the earlier
    // texts in place.
    settingsData = carText.body;
    if (hasTrailer && trailerText.Succeeded())
        settingsDataTrailer = trailerText.body;
    downloaded(std::nullopt);
}

void SettingsLoader::Describe(engine::TypeBuilder<SettingsLoader>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
