// Applies arbitrary bytes as the setup text of a car, as the car settings server answers it, to the game's base car
// standing on a floor, then drives the car on for a moment: the text must be applied or refused with a reason, and
// whatever it set, the car must stay a body in the world, not one at a place or speed that is no number.

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "presentation/visuals/physics_cast_processors.h"
#include "ui/input/player_input.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/processing/car_async_processor.h"
#include "vehicle/setup/settings_loader.h"
#include "vehicle/vehicle.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

bool Finite(const engine::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// The engine and a match with a floor, made once: the base car is made anew for each text.
engine::Engine& World() {
    static engine::Engine* running = [] {
        engine::SetTerminalLogLevel(engine::LogLevel::Fault);
        holdvane::RegisterGameTypes();
        engine::EngineOptions options;
        options.video = engine::EngineOptions::Video::None;
        options.sound = engine::EngineOptions::Sound::None;
        options.simulatedTime = true;
        options.contentFolders = {engine::DefaultContentFolder()};
        options.dataFolder = std::filesystem::temp_directory_path() / ("fuzz-car-settings-" + std::to_string(getpid()));
        auto* engine = new engine::Engine(options);
        engine::SceneObject& floor = engine::SceneObject::Create("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) { box.SetSize({2000, 1, 2000}); });
        engine::SceneObject& match = engine::SceneObject::Create("Match");
        match.AddComponent<holdvane::GameManager>();
        match.AddComponent<holdvane::SpherecastProcessor>();
        match.AddComponent<holdvane::CarAsyncProcessor>();
        if (const auto palette = holdvane::ColorPalette::Default())
            holdvane::VoxelCollector::SetColors(palette->colors);
        engine::SceneObject::Create("VoxelCollector").AddComponent<holdvane::VoxelCollector>();
        Velmoran::PlayerInput::Instance().UseRemote = true;
        Velmoran::PlayerInput::Instance().SetThrottle(1);
        return engine;
    }();
    return *running;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Engine& running = World();
    static const engine::Ref<engine::SceneObject> original =
        engine::Resources::LoadTemplate("Prefabs/PerLevel/Vehicles/BaseCar");
    if (!original)
        std::abort(); // the fuzzer needs the baked content beside its program
    engine::SceneObject& car = engine::Instantiate(*original, {.position = engine::Vector3(0, 0.25f, 0)});
    static const bool loaded = [&] {
        holdvane::GameManager::Instance()->SetVehicle(car.GetComponent<holdvane::Vehicle>());
        for (int frame = 0; frame < 600 && !holdvane::GameManager::Instance()->IsLevelLoaded(); ++frame)
            running.RunFrame();
        return holdvane::GameManager::Instance()->IsLevelLoaded();
    }();
    if (!loaded)
        std::abort();
    if (const auto control = car.GetComponent<holdvane::MultiplayerCarControllerVoxel>())
        control->EnablePlayerControl();
    running.RunFrame();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool applied =
        holdvane::KestravaSettingsProcessor().LoadSetting(text, *car.GetComponent<holdvane::CarDynamics>());
    (void)applied;
    for (int frame = 0; frame < 10; ++frame)
        running.RunFrame();
    const engine::Rigidbody& body = *car.GetComponent<engine::Rigidbody>();
    if (!Finite(car.GetTransform().Position()) || !Finite(body.Velocity()))
        std::abort();
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&car));
    return 0;
}
