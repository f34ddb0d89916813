/*
 * Draws the decorations of every configuration and refreshes their visibility and affectors at a
 * steady pace. One controller per configuration holds chunks and managers, and the processor walks
 * the controllers on the main thread. A background thread turns request flags into due flags at
 * the pass interval; the next frame with a camera takes the due flags and runs the passes. The
 * controller map is static, so chunks can register without a processor instance. The thread works
 * on the processor's own atomics, so it is joined before the object goes.
 */
#include "voxel/objects/decorations/voxel_decoration_processor.h"

#include "engine/core/job_pool.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/performance/device_performance_settings.h"
#include "voxel/objects/decorations/decoration_chunk.h"
#include "voxel/objects/manager/voxel_manager.h"

#include <imgui.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace holdvane {

namespace {
// The smallest positive float, so a test against it in effect asks whether a value is above zero.
constexpr float epsilon = std::numeric_limits<float>::denorm_min();
}

// Chunk and manager are checked separately, so a manager with several chunks here is listed once
// and gets one update per pass. A null chunk is refused, which lets DrawChunks and RebuildChunks
// skip that test.
void VoxelDecorationController::RegisterChunk(const std::shared_ptr<DecorationChunk>& chunk,
                                              engine::Ref<VoxelManager> manager) {
    if (chunk && std::find(chunks.begin(), chunks.end(), chunk) == chunks.end()) {
        chunk->controller = this;
        chunks.push_back(chunk);
    }
    if (manager && std::find(managers.begin(), managers.end(), manager) == managers.end())
        managers.push_back(manager);
}

void VoxelDecorationController::UnregisterChunk(const std::shared_ptr<DecorationChunk>& chunk,
                                                engine::Ref<VoxelManager> manager) {
    chunks.erase(std::remove(chunks.begin(), chunks.end(), chunk), chunks.end());
    // Managers that have died since they registered are swept out here too; until then each pass
    // skips them.
    managers.erase(std::remove_if(managers.begin(), managers.end(),
                                  [&](const engine::Ref<VoxelManager>& m) { return !m || m == manager; }),
                   managers.end());
}

void VoxelDecorationController::UpdateTransforms() {
    for (const engine::Ref<VoxelManager>& manager : managers)
        if (manager)
            manager->UpdateTransform();
}

void VoxelDecorationController::UpdateVisibility(const engine::Vector3& cameraPosition) {
    for (const engine::Ref<VoxelManager>& manager : managers)
        if (manager)
            manager->UpdateVisibility(cameraPosition);
}

void VoxelDecorationController::UpdateVisibilityForce(const engine::Vector3& cameraPosition) {
    for (const engine::Ref<VoxelManager>& manager : managers)
        if (manager)
            manager->UpdateVisibilityForce(cameraPosition);
}

void VoxelDecorationController::UpdateAffectors() {
    if (!Affectors)
        return;
    // Managers with no visibility are passed over, so their affector values stay as the last pass
    // left them.
    for (const engine::Ref<VoxelManager>& manager : managers)
        if (manager && manager->Visibility() > epsilon)
            manager->UpdateAffectors();
}

void VoxelDecorationController::DrawChunks() {
    for (const std::shared_ptr<DecorationChunk>& chunk : chunks)
        chunk->Draw();
}

void VoxelDecorationController::PrintVisibility() const {
    const engine::Ref<engine::Camera> camera = engine::Camera::Main();
    if (!camera || !ImGui::GetCurrentContext())
        return;
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    const float height = ImGui::GetIO().DisplaySize.y;
    for (const engine::Ref<VoxelManager>& manager : managers) {
        if (!manager)
            continue;
        const float visibility = manager->Visibility();
        // Unseen managers get no label, so a printed 0.00 means a small visibility, not none.
        if (visibility <= std::numeric_limits<float>::min())
            continue;
        const engine::Vector3 screen = camera->WorldToScreenPoint(manager->GetTransform().Position());
        if (screen.z <= 0)
            continue;
        // The clamp is for the colour alone. A visibility of 1.5 is drawn white but still printed
        // as 1.50.
        const float v = std::clamp(visibility, 0.f, 1.f);
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(visibility));
        // The camera's pixels count from the bottom, the overlay's from the top.
        draw.AddText({screen.x, height - screen.y}, ImGui::ColorConvertFloat4ToU32({1, v, v, 1}), text);
    }
}

void VoxelDecorationController::RebuildChunks() {
    for (const std::shared_ptr<DecorationChunk>& chunk : chunks) {
        // Init makes the drawers that the rebuild then fills with samples, so it has to come
        // first.
        chunk->Init();
        if (chunk->chunk)
            chunk->chunk->RebuildDecorations();
    }
}

VoxelDecorationController&
VoxelDecorationProcessor::GetConfigController(const std::shared_ptr<VoxelDecorationConfig>& config) {
    // The key is the bare address. The controller's own shared pointer keeps the configuration
    // alive, so the address cannot pass to another configuration while the entry exists.
    auto& controller = configControllerMap[config.get()];
    if (!controller) {
        controller = std::make_unique<VoxelDecorationController>();
        controller->config = config;
    }
    return *controller;
}

bool VoxelDecorationProcessor::IsDecorated() {
    return std::any_of(configControllerMap.begin(), configControllerMap.end(),
                       [](const auto& entry) { return entry.second && entry.second->HasChunks(); });
}

void VoxelDecorationProcessor::OnCreate() {
    instance = *this;
    decorMaxDistance = DevicePerformanceSettings::activeQualitySettings.DecorationMaxDistance;
    // A class of device that draws no decorations needs no processor at all.
    if (decorMaxDistance <= epsilon)
        engine::Destroy(engine::Ref<engine::SceneObject>(Object()));
}

void VoxelDecorationProcessor::OnEnable() {
    if (decorMaxDistance <= epsilon)
        return;
    // Assigning to a std::thread that is still joinable ends the program, so a previous thread is
    // joined first.
    StopThread();
    // Each thread gets its own flag, since the previous one stays true after a stop.
    killMultithread = std::make_shared<std::atomic<bool>>(false);
    affectorThread = std::thread(&VoxelDecorationProcessor::UpdateDecorations, this, killMultithread,
                                 DevicePerformanceSettings::activeQualitySettings.TargetFPS);
    if (const engine::Ref<GameManager> match = GameManager::Instance()) {
        // OnDisable leaves the handler registered, so it is removed before being added, or each
        // re-enable would add another.
        match->LevelLoaded.Remove(this, &VoxelDecorationProcessor::UpdateTransforms);
        match->LevelLoaded.Add(this, &VoxelDecorationProcessor::UpdateTransforms);
    }
}

void VoxelDecorationProcessor::UpdateDecorations(std::shared_ptr<std::atomic<bool>> kill, int targetFPS) {
    engine::SetThreadName("Decoration Processor");
    // Below normal: the passes may wait, the frame may not.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
    // At 60 frames a second this is 1000 / 60 - 1 = 15 ms. A stop request waits up to one such
    // pause before the join returns.
    const auto pause = std::chrono::milliseconds(PassSleep(targetFPS));
    while (!kill->load()) {
        // Visibility is asked for as long as performUpdate stays up, while an affector request is
        // used up by the exchange and must be raised again by OnFrame. Passes that fall due before
        // a frame takes them merge into one.
        if (performUpdate.load())
            visibilityPassDue = true;
        if (performAffectorUpdate.exchange(false))
            affectorPassDue = true;
        std::this_thread::sleep_for(pause);
    }
}

void VoxelDecorationProcessor::OnFrame() {
    const engine::Ref<engine::Camera> camera = MultiplayerInitVoxel::GameplayCamera;
    if (!camera) {
        performUpdate = false;
        return;
    }
    camPosition = camera->GetTransform().Position();
    bool visible = GameManager::GameVisible;
    if (PostLoadingState) {
        PostLoadingState = false;
        visible = true;
    }
    performUpdate = visible;
    // Taken once ahead of the loop, so that every controller sees the same answer; an exchange
    // inside it would serve the first controller alone.
    const bool visibilityDue = visibilityPassDue.exchange(false);
    const bool affectorsDue = affectorPassDue.exchange(false);
    for (const auto& [config, controller] : configControllerMap) {
        if (!controller)
            continue;
        // Visibility goes before affectors, because the affector pass picks its managers by
        // visibility.
        if (visibilityDue)
            controller->UpdateVisibility(camPosition);
        if (affectorsDue)
            controller->UpdateAffectors();
        if (!GameManager::GameVisible)
            controller->UpdateTransforms();
        if (camera->Enabled())
            controller->DrawChunks();
    }
    // Starts the next round trip: the thread turns this request into a due flag, which a later
    // frame takes.
    if (affectorsExist && !performAffectorUpdate)
        performAffectorUpdate = true;
}

void VoxelDecorationProcessor::UpdateTransforms() {
    for (const auto& [config, controller] : configControllerMap)
        if (controller)
            controller->UpdateTransforms();
}

void VoxelDecorationProcessor::UpdateVisibilityOnAll(float delay) {
    // Without an instance there is no component to run the routine, so the delay is dropped and
    // the pass runs at once.
    if (delay > 0 && instance) {
        instance->StartRoutine(instance->DelayedVisibilityPass(delay));
        return;
    }
    ForcedVisibilityPass();
}

engine::Routine VoxelDecorationProcessor::DelayedVisibilityPass(float delay) {
    co_await engine::Seconds(delay);
    try {
        ForcedVisibilityPass();
    } catch (const std::exception&) {
        // A pass that fails on a half-loaded level is simply skipped; the next regular pass catches up.
    }
}

void VoxelDecorationProcessor::ForcedVisibilityPass() {
    const engine::Ref<engine::Camera> camera = MultiplayerInitVoxel::GameplayCamera;
    // With no gameplay camera the pass still runs, measured from the world origin.
    const engine::Vector3 position = camera ? camera->GetTransform().Position() : engine::Vector3(0);
    for (const auto& [config, controller] : configControllerMap)
        if (controller)
            controller->UpdateVisibilityForce(position);
}

// May be called repeatedly or before any start: the flag may be null and a joined thread is no
// longer joinable. The flag must be raised before the join, or the loop would not end.
void VoxelDecorationProcessor::StopThread() {
    if (killMultithread)
        *killMultithread = true;
    if (affectorThread.joinable())
        affectorThread.join();
}

void VoxelDecorationProcessor::OnDisable() {
    // The switch is static and OnEnable does not restore it, so affectors stay off until
    // EnableAffectors is called again.
    affectorsExist = false;
    StopThread();
}

void VoxelDecorationProcessor::OnDestroy() {
    StopThread();
    if (const engine::Ref<GameManager> match = GameManager::Instance())
        match->LevelLoaded.Remove(this, &VoxelDecorationProcessor::UpdateTransforms);
    // Ends the life of the controllers, and with them of any reference that GetConfigController
    // gave out.
    configControllerMap.clear();
    // A newer processor may already have taken the place, and its reference must stay.
    if (instance.Get() == this)
        instance = {};
}

void VoxelDecorationProcessor::Describe(engine::TypeBuilder<VoxelDecorationProcessor>& type) {
    type.Base<engine::Component>();
    type.Command("DecorMaxDistance", &VoxelDecorationProcessor::DecorMaxDistance);
}

} // namespace holdvane
