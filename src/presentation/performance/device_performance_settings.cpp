/*
 * Turns the established performance class into active settings and switches the voxel budgets and
 * the UI bloom as matches come and go. OnCreate subscribes to the class, match and scene events;
 * HandlePerformanceInitialized then picks the table rows and passes them to the engine, the
 * collector and the materials. The chosen rows are static, so they are shared by successive
 * components, while the tables they are copied from belong to the component.
 * ApplyProcessingSettings records the current phase, which lets a class that arrives in mid-match
 * get the match budgets. Bloom changes with a fade run through one routine handle, so a new fade
 * replaces the one before.
 */
#include "presentation/performance/device_performance_settings.h"

#include "app/agents/application_initialization.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/image_effect.h"
#include "engine/scene/scene.h"
#include "framework/logging/log.h"
#include "match/game_manager.h"
#include "presentation/performance/device_info.h"
#include "presentation/performance/frame_timer.h"
#include "voxel/meshing/mesh_builder.h"
#include "voxel/objects/materials/material_manager.h"
#include "voxel/scheduling/voxel_collector.h"

#include <algorithm>

namespace holdvane {

using Velmoran::Log;

namespace {

// Intensity at the end of a fade in; a fade out ends at 0.
constexpr float bloomOn = 0.4f;
// Length of a fade whatever the distance: going from 0.2 to 0.4 takes as long as going from 0 to
// 0.4.
constexpr float bloomFadeSeconds = 2.5f;

std::string ClassName(DevicePerformanceClass c) {
    return engine::EnumName(c);
}

} // namespace

// With 8 processors and the default 2 extra builders this gives 10. The collector's builder count
// and the prebuilt pool both take their size from here, so they agree.
int CollectorProcessingClassParameters::GetMeshBuilderCount() const {
    return DeviceInfo::ProcessorCount() + AdditionalMeshBuilderCount;
}

// The scenes are searched only while the stored reference is empty. OnCreate normally fills it
// first, and a search result is kept for later calls.
engine::Ref<DevicePerformanceSettings> DevicePerformanceSettings::Instance() {
    if (!_instance) {
        Log::Error("FOOOOOT");
        _instance = engine::Scenes::FindComponent<DevicePerformanceSettings>();
    }
    return _instance;
}

void DevicePerformanceSettings::OnCreate() {
    _instance = this;
    ApplicationInitialization::InitInstance();
    FrameTimer::Install();
    // The levels must be installed before a class is handled, because SetQualitySettings looks its
    // level up by name in that list.
    if (!qualityLevels.empty())
        engine::QualitySettings::SetLevels(qualityLevels);
    // Subscribing and then testing covers both orders: a class established earlier is handled at
    // once, a later or repeated one through the event.
    DevicePerformance::PerformanceInitialized.Add(this, &DevicePerformanceSettings::HandlePerformanceInitialized);
    if (DevicePerformance::IsInitialized())
        HandlePerformanceInitialized();
    // A match loads with the large budgets and plays with the small ones; leaving it brings the large ones back.
    GameManager::InstanceInit.Add(this, [this](GameManager& match) {
        ApplyProcessingSettings(false);
        // Dropping this component's earlier handler first keeps a single one per match object,
        // even if the same match is announced again.
        match.LevelLoaded.RemoveAll(this);
        match.LevelLoaded.Add(this, [this] {
            ApplyProcessingSettings(true);
            SetUIPostProcess(false);
        });
    });
    engine::Scenes::Unloaded.Add(this, [this](engine::Scene&) {
        // Unloading some scene in mid-match must not bring the menu budgets back, so the match has
        // to be gone as well. Once IsGameplay is false, further unloads do nothing here.
        if (IsGameplay && !GameManager::Instance()) {
            ApplyProcessingSettings(false);
            SetUIPostProcess(true);
        }
    });
}

void DevicePerformanceSettings::OnDestroy() {
    DevicePerformance::PerformanceInitialized.Remove(this, &DevicePerformanceSettings::HandlePerformanceInitialized);
    GameManager::InstanceInit.RemoveAll(this);
    engine::Scenes::Unloaded.RemoveAll(this);
    // A newer component may already have stored itself as the instance; only the current holder
    // may clear the reference.
    if (_instance.Get() == this)
        _instance = {};
}

// The order matters. The class is stored first because the debris and processing steps read it;
// the debris row must stand before the queue pool and the debris materials are prepared from it,
// and the processing row before its budgets are applied.
void DevicePerformanceSettings::HandlePerformanceInitialized() {
    performanceClass = DevicePerformance::Instance().PerformanceClass();
    Log::Error(fmt::format("Set game memory setting to {}", isLowMemoryDevice ? "True" : "False"));
    // The platform overrides change nothing on the phone target that this build follows.
    SetDebris();
    SetQualitySettings(performanceClass);
    InitDebrisQueuePool();
    InitProcessingSettings();
    // The budgets follow the new row at once, in whichever phase the game is.
    ApplyProcessingSettings(IsGameplay);

    if (activeQualitySettings.UIBloom) {
        // Starting from 0 makes the bloom rise from nothing, whatever intensity the profile held
        // before.
        SetBloomValue(0);
        SetBloomAnimated(true);
    }
    // load() returns a shared pointer that keeps the row alive until the call ends, even if the
    // active row is replaced meanwhile.
    if (MaterialManager::Exists())
        MaterialManager::Instance().PrepareDebrisMaterials(debrisActiveSetting.load()->UseECS);
}

void DevicePerformanceSettings::InitDebrisQueuePool() {
    // Destructions collect their debris in pooled queues sized for this class's usual burst. The collector sits on
    // the same start-up object, before these settings.
    if (VoxelCollector::Exists())
        VoxelCollector::Instance().InitDebrisQueuePool(20, debrisActiveSetting.load()->predictedDebrisCount);
}

void DevicePerformanceSettings::InitProcessingSettings() {
    bool found = false;
    // The loop runs to the end, so if two rows name the same class the last one wins. The debris
    // and quality tables take the first match instead.
    for (const CollectorProcessingClassParameters& row : processingSettings)
        if (row.devicePerformance == performanceClass) {
            processingActiveSettings = row;
            processingChosen = found = true;
            Log::Info("Processing setting used: " + ClassName(performanceClass));
        }
    // The defaults come in only when nothing was ever chosen. A class without a row of its own
    // keeps the row chosen before it.
    if (!found && !processingChosen) {
        processingActiveSettings = {};
        processingChosen = true;
        Log::Info("Requested Processing settings not found, using default");
    }
    // Reached whether or not a new row was found, so the collector also gets its count from a kept
    // or default row.
    VoxelCollector::SetMeshBuilderCount(processingActiveSettings.GetMeshBuilderCount());
    // The builders are made on a worker before the first chunks need them, rather than one by one in the first
    // builds.
    MeshBuilderPool::InitPools(processingActiveSettings.GetMeshBuilderCount(), true);
}

void DevicePerformanceSettings::SetDebris() {
    SetDebrisSettings(performanceClass);
}

void DevicePerformanceSettings::SetDebrisSettings(DevicePerformanceClass c) {
    const auto row = std::find_if(debrisSettings.begin(), debrisSettings.end(),
                                  [c](const auto& r) { return r.devicePerformance == c; });
    if (row != debrisSettings.end()) {
        // A worker that loaded the previous row keeps its own reference, so it finishes on
        // consistent values; the old row is freed when the last holder lets go.
        debrisActiveSetting = std::make_shared<DebrisDensityClassParameters>(*row);
        debrisChosen = true;
        Log::Info("Debris setting used: " + ClassName(c));
    } else if (!debrisChosen) {
        // As with the processing rows, a missing match falls back to defaults once and afterwards
        // leaves the standing row alone.
        debrisActiveSetting = std::make_shared<DebrisDensityClassParameters>();
        debrisChosen = true;
        Log::Info("Requested Debris settings not found, using default");
    }
}

void DevicePerformanceSettings::SetQualitySettings(DevicePerformanceClass c) {
    const auto row = std::find_if(qualitySettings.begin(), qualitySettings.end(),
                                  [c](const auto& r) { return r.devicePerformance == c; });
    // No chosen flag is needed here: the static row begins with its default values, and a class
    // without a match leaves both the row and the engine level untouched.
    if (row == qualitySettings.end())
        return;
    activeQualitySettings = *row;
    const int level = engine::QualitySettings::IndexOf(row->QualitySettings);
    // A name that is not among the installed levels gives a negative index. The row's other
    // switches are still active then; only the engine level stays as it was. A level already in
    // force is not set again.
    if (level >= 0 && level != engine::QualitySettings::LevelIndex())
        engine::QualitySettings::SetLevel(level);
    Log::Error("Quality setting used: " + ClassName(c));
}

void DevicePerformanceSettings::ApplyProcessingSettings(bool isGameplay) {
    // Stored before the early return, so that a row chosen later is applied for the right phase.
    IsGameplay = isGameplay;
    if (!processingChosen)
        return;
    const CollectorProcessingClassParameters& row = processingActiveSettings;
    if (!isGameplay) {
        VoxelCollector::ApplyProcessingSettings(false, row.meshOutsideOfGameplay, row.mainOperationsOutsideOfGameplay,
                                                row.rebuildOutsideOfGameplay);
        // Between matches the workers may take what the processor has: a level loads behind a still screen.
        VoxelCollector::SetThreadPriority(ThreadPriority::Highest);
        return;
    }
    // The menu branch raised the priority, so entering a match has to lower it again to leave
    // processor time for the game.
    VoxelCollector::SetThreadPriority(ThreadPriority::Normal);
    // Without worker threads the rebuilds share the frame with the game, so they get the smallest budget.
    const bool threaded =
        !VoxelCollector::Exists() || VoxelCollector::Instance().rebuildType == RebuildType::MultiThread;
    // The budgets are passed in the order mesh, main operations, rebuild. A default row gives 1,
    // 8, 8 here, while the branch without threads passes 1, 16, 1 and ignores the row. A collector
    // that does not exist yet counts as threaded.
    if (threaded)
        VoxelCollector::ApplyProcessingSettings(true, row.meshInGameplay, row.mainOperationsInGameplay,
                                                row.rebuildInGameplay);
    else
        VoxelCollector::ApplyProcessingSettings(true, 1, 16, 1);
}

bool DevicePerformanceSettings::IsLowMemory() {
    return DeviceInfo::SystemMemorySize() < 1800;
}

void DevicePerformanceSettings::SetUIPostProcess(bool on) {
    if (ppb)
        SetBloomAnimated(on);
}

// The bloom entry is added to the profile when it is missing. The profile is held by shared
// pointer, so the volume that uses it sees the new intensity too.
void DevicePerformanceSettings::SetBloomValue(float intensity) {
    if (uiProfile)
        uiProfile->GetOrAdd<engine::BloomSettings>().intensity.Override(intensity);
}

// Without a profile or a bloom entry the answer is 0, and a fade then starts from 0.
float DevicePerformanceSettings::GetBloomValue() const {
    if (!uiProfile)
        return 0;
    const auto* bloom = uiProfile->Get<engine::BloomSettings>();
    return bloom ? bloom->intensity.Or(1) : 0;
}

void DevicePerformanceSettings::SetBloomAnimated(bool on) {
    // Two fades at once would write the same intensity in turn, and the older one, on ending,
    // could switch the volume to the wrong state.
    if (SetBloomEffectInstance)
        SetBloomEffectInstance.Stop();
    SetBloomEffectInstance = StartRoutine(FadeBloom(on ? bloomOn : 0.f, on));
}

engine::Routine DevicePerformanceSettings::FadeBloom(float target, bool on) {
    if (ppb) {
        if (uiProfile)
            ppb->profile = uiProfile;
        // The volume is enabled for a fade out as well, since the falling intensity has to be
        // visible until it reaches 0; the last step then disables it.
        ppb->SetEnabled(true);
    }
    // Starting from the present value lets a fade that interrupts another go on without a jump.
    const float start = GetBloomValue();
    // Unscaled time keeps the fade running while the game's time scale is 0.
    const float began = engine::Time::UnscaledNow();
    for (;;) {
        // Capping at 1 makes the last step land exactly on the target. From 0 to 0.4, 1.25 s gives
        // progress 0.5 and intensity 0.2.
        const float progress = std::min((engine::Time::UnscaledNow() - began) / bloomFadeSeconds, 1.f);
        SetBloomValue(start + (target - start) * progress);
        if (progress >= 1)
            break;
        co_await engine::NextFrame();
    }
    if (ppb)
        ppb->SetEnabled(on);
}

// Static members survive the components, so they are put back by hand. Clearing the two chosen
// flags matters as much as the rows: it lets the default branches run again when no row matches.
void DevicePerformanceSettings::ResetForRestart() {
    debrisActiveSetting = std::make_shared<DebrisDensityClassParameters>();
    activeQualitySettings = {};
    processingActiveSettings = {};
    IsGameplay = false;
    performanceClass = DevicePerformanceClass::None;
    debrisChosen = processingChosen = false;
    _instance = {};
}

// The strings are the registered names, independent of the C++ identifiers: renaming a member
// alone does not rename its field. A new member also needs a line here to be registered.
void DebrisDensityClassParameters::Describe(engine::TypeBuilder<DebrisDensityClassParameters>& type) {
    using T = DebrisDensityClassParameters;
    type.Field("devicePerformance", &T::devicePerformance);
    type.Field("spawnInterval", &T::spawnInterval);
    type.Field("diminishInterval", &T::diminishInterval);
    type.Field("diminishAmount", &T::diminishAmount);
    type.Field("exposureDistribution", &T::exposureDistribution);
    type.Field("maxDistance", &T::maxDistance);
    type.Field("predictedDebrisCount", &T::predictedDebrisCount);
    type.Field("perFrameLimit", &T::perFrameLimit);
    type.Field("explosionForce", &T::explosionForce);
    type.Field("explosionForceUpMultiplier", &T::explosionForceUpMultiplier);
    type.Field("chanceDistribution", &T::chanceDistribution);
    type.Field("MinChanceCount", &T::MinChanceCount);
    type.Field("MaxChanceCount", &T::MaxChanceCount);
    type.Field("UseECS", &T::UseECS);
    type.Field("InstancesPerMaterial", &T::InstancesPerMaterial);
    type.Field("CountPerInstance", &T::CountPerInstance);
    type.Field("CollisionDetection", &T::CollisionDetection);
    type.Field("Raycasting", &T::Raycasting);
    type.Field("AnimatedHide", &T::AnimatedHide);
}

void AvailableGraphicsSettings::Describe(engine::TypeBuilder<AvailableGraphicsSettings>& type) {
    type.Field("Name", &AvailableGraphicsSettings::Name);
    type.Field("Index", &AvailableGraphicsSettings::Index);
    type.Field("Default", &AvailableGraphicsSettings::Default);
}

void QualityClassParameters::Describe(engine::TypeBuilder<QualityClassParameters>& type) {
    using T = QualityClassParameters;
    type.Field("devicePerformance", &T::devicePerformance);
    type.Field("QualitySettings", &T::QualitySettings);
    type.Field("TargetFPS", &T::TargetFPS);
    type.Field("DrawDistance", &T::DrawDistance);
    type.Field("Fog", &T::Fog);
    type.Field("HQWater", &T::HQWater);
    type.Field("HQClouds", &T::HQClouds);
    type.Field("PixelLights", &T::PixelLights);
    type.Field("GameplayShadowDistance", &T::GameplayShadowDistance);
    type.Field("DebrisShadows", &T::DebrisShadows);
    type.Field("GameplayShadowQuality", &T::GameplayShadowQuality);
    type.Field("DeferredRendering", &T::DeferredRendering);
    type.Field("VoxelsAO", &T::VoxelsAO);
    type.Field("VoxelsCollapseDetach", &T::VoxelsCollapseDetach);
    type.Field("DebrisEnabled", &T::DebrisEnabled);
    type.Field("DecorationMaxDistance", &T::DecorationMaxDistance);
    type.Field("NightMode", &T::NightMode);
    type.Field("LightsOnPlayer", &T::LightsOnPlayer);
    type.Field("LightsOnBots", &T::LightsOnBots);
    type.Field("LampLights", &T::LampLights);
    type.Field("LampsNightOnly", &T::LampsNightOnly);
    type.Field("PlayersMaxCount", &T::PlayersMaxCount);
    type.Field("RaceRouteParticle", &T::RaceRouteParticle);
    type.Field("PlayerSkidmarks", &T::PlayerSkidmarks);
    type.Field("NonPlayerSkidmarks", &T::NonPlayerSkidmarks);
    type.Field("SkidmarkSmoke", &T::SkidmarkSmoke);
    type.Field("SkyDecoration", &T::SkyDecoration);
    type.Field("RenderTextureRatio", &T::RenderTextureRatio);
    type.Field("UIBloom", &T::UIBloom);
    // A nested list, whose elements are described by their own type above.
    type.Field("availableGraphics", &T::availableGraphics);
}

void CollectorProcessingClassParameters::Describe(engine::TypeBuilder<CollectorProcessingClassParameters>& type) {
    using T = CollectorProcessingClassParameters;
    type.Field("devicePerformance", &T::devicePerformance);
    type.Field("meshInGameplay", &T::meshInGameplay);
    type.Field("meshOutsideOfGameplay", &T::meshOutsideOfGameplay);
    type.Field("rebuildInGameplay", &T::rebuildInGameplay);
    type.Field("rebuildOutsideOfGameplay", &T::rebuildOutsideOfGameplay);
    type.Field("mainOperationsInGameplay", &T::mainOperationsInGameplay);
    type.Field("mainOperationsOutsideOfGameplay", &T::mainOperationsOutsideOfGameplay);
    type.Field("navMeshRefreshRate", &T::navMeshRefreshRate);
    type.Field("AdditionalMeshBuilderCount", &T::AdditionalMeshBuilderCount);
}

// Registers the tables and references that belong to a component. The static active rows are left
// out, as they are worked out from the tables at run time.
void DevicePerformanceSettings::Describe(engine::TypeBuilder<DevicePerformanceSettings>& type) {
    using T = DevicePerformanceSettings;
    type.Base<engine::Component>();
    type.Field("qualityLevels", &T::qualityLevels);
    type.Field("uiProfile", &T::uiProfile);
    type.Field("ppb", &T::ppb);
    type.Field("debrisSettings", &T::debrisSettings);
    type.Field("processingSettings", &T::processingSettings);
    type.Field("qualitySettings", &T::qualitySettings);
    // The quality window's choice, for a scenario that plays one class as a player who chose it.
    type.Command("SetPlayersChoice", &DevicePerformance::SetPlayersChoice);
    // These commands lead to DevicePerformance, not to members of this component.
    type.Command("PlayersChoice", &DevicePerformance::PlayersChoice);
    type.Command("QualityLevel", &DevicePerformance::QualityLevelName);
    type.Command("PerformanceClass", &DevicePerformance::CurrentClass);
}

} // namespace holdvane
