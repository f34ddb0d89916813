#include "app/states/init_state.h"

#include "ads/policy/video_behaviour.h"
#include "combat/powerups/power_up_data.h"
#include "data/cloud/android_cloud_save_service.h"
#include "data/platforms/platform_achievements.h"
#include "data/service/data_service_interface.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/states/state_service.h"
#include "menus/modals/downloading_modal.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/performance/benchmark.h"
#include "presentation/performance/device_performance.h"
#include "progression/live/level_sequences_handler.h"
#include "services/analytics/exponea_wrapper.h"
#include "services/remoteconfig/remote_parameters.h"
#include "tutorial/tutorial_handler.h"
#include "ui/controls/label.h"
#include "ui/pools/predefined_windows.h"
#include "ui/service/ui_service.h"
#include "voxel/objects/palette/color_palette.h"

namespace holdvane {

using Velmoran::Core;
using Velmoran::Log;

namespace {

void StartOnHost(engine::Routine routine) {
    if (Core::EngineHost)
        Core::EngineHost->StartRoutine(std::move(routine));
    else
        Log::Error("The start-up cannot go on: the engine host service is not running");
}

} // namespace

void InitState::OnEntered(State* previousState) {
    State::OnEntered(previousState);
    StartOnHost(InitAsync());
}

engine::Routine InitState::InitAsync() {
    // The start-up's progress lines stand out in the log, so that a launch that stops shows how far it came.
    Log::Error("InitState.InitAsync()");
    Init(false);
    co_return;
}

void InitState::Init(bool /*unused*/) {
    StartOnHost(RunBenchmarking());
}

engine::Routine InitState::RunBenchmarking() {
    auto states = Velmoran::States::StateService::Current();
    while (states && states->IsSwitchingState())
        co_await engine::NextFrame();
    if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current()) {
        Velmoran::UI::Window* splash = ui->GetWindow("Splash");
        auto* loading = ui->GetWindow<Velmoran::UI::LoadingWindow>();
        if (splash && loading) {
            // The splash goes at once when the loading window has come over it.
            const engine::Ref<Velmoran::UI::Window> kept(splash);
            loading->Shown.Add(splash, [kept] {
                if (kept)
                    kept->HideWithoutTransition();
            });
        } else if (!splash) {
            Log::Error("Loading Null");
        }
    }
    // Classify at once, so that what starts meanwhile has a class; the benchmark's end classifies again.
    DevicePerformance::Instance().InitPerformance();
    // The start-up state is left for the benchmark's own while it measures, and dies then: the way on must not
    // belong to it.
    StartOnHost(Benchmark::RunBenchmarking(&InitState::OnBenchmarkFinished));
}

void InitState::OnBenchmarkFinished() {
    // The quality window's choice calls LoadMenu.
    if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current())
        if (Velmoran::UI::Window* select = ui->GetWindow("SelectQuality");
            select && RemoteParametersUtility::GetParameter(RemoteParameters::ManualQualitySelection, "") == "TRUE") {
            select->UIElement::Show();
            return;
        }
    LoadMenu();
}

void InitState::LoadMenu() {
    benchmarkingFinished = true;
    if (!delayApplied)
        engine::AudioListener::SetVolume(1);
    // Without a usable connection the app has been switched to the disconnected state, whose retry comes back here.
    if (!MultiplayerInitVoxel::ValidateConnectionWithAutoUnload())
        return;

    // Until the level sequences have started nobody knows whether a sequence comes before the menu.
    const LevelSequencesHandler* sequences = LevelSequencesHandler::Instance();
    const auto& active = LevelSequencesHandler::ActiveSequence();
    if (!sequences || (active && !active->IsSequenceFinished())) {
        if (!delayApplied) {
            StartOnHost(LoadAfterDelay());
            return;
        }
        HandleInitialization();
        // The module start above may have chosen the sequence.
        if (const auto sequence = LevelSequencesHandler::ActiveSequence();
            sequence && !TutorialHandler::TutorialCompleted() && sequence->LoadNext(true))
            return;
    }
    HandleInitialization();
    StartOnHost(LoadMenuAfterDelay());
}

engine::Routine InitState::LoadAfterDelay() {
    Log::Error("CoreInit.Start 0 ");
    co_await engine::NextFrame();
    Log::Error("CoreInit.Start 1 ");
    while (!Core::IsInitialized())
        co_await engine::NextFrame();
    RemoteParametersUtility::Initialize();
    // The cloud is waited for only when it was reachable once the services had started; without it both cloud
    // waits are skipped.
    const auto cloud = Core::GetService<Velmoran::Data::AndroidCloudSaveService>();
    const bool cloudAvailable = cloud && cloud->IsCloudAvailable();
    Log::Error("CoreInit.Start 2 ");
    while (Core::Data && !Core::Data->IsInitialized())
        co_await engine::NextFrame();
    Log::Error("CoreInit.Start 3 ");
    // The data service counts as started before its containers have read what is stored, and the modules that start
    // next must find the stored values.
    const std::string localContainer = Core::Data ? Core::Data->DefaultLocalContainerKey() : std::string();
    while (Core::Data && Core::Data->IsContainerInitializing(localContainer))
        co_await engine::NextFrame();
    if (cloudAvailable) {
        const std::string cloudContainer = Core::Data ? Core::Data->DefaultCloudContainerKey() : std::string();
        while (Core::Data && Core::Data->IsContainerInitializing(cloudContainer))
            co_await engine::NextFrame();
        // A cloud that cannot be opened reports it, so this wait ends either way.
        while (!cloud->IsReady() && !cloud->InitFailed())
            co_await engine::NextFrame();
    }
    Log::Error("CoreInit.Start 4 ");
    const double started = engine::Time::Realtime();
    const auto elapsedMilliseconds = [started] { return (engine::Time::Realtime() - started) * 1000; };
    while (RemoteParametersUtility::IsInitializing() && elapsedMilliseconds() < 3000)
        co_await engine::NextFrame();
    Log::ErrorFormat("CoreInit.Start 5, RC time  {0}", static_cast<long long>(elapsedMilliseconds()));
    delayApplied = true;
    LoadMenu();
}

void InitState::HandleInitialization() {
    if (initializeDone)
        return;
    initializeDone = true;
    Velmoran::DelayedCoreModule::InitializeNow();
    PowerUpDataHandler::CacheSpriteUVs();
    ExponeaImplementation::ExponeaWrapper::ReportExperiments();
    ColorPalette::Default();
}

engine::Routine InitState::LoadMenuAfterDelay() {
    // The menu's first offers want a video ready. A build whose videos are free (as the shipped flags say) has one
    // at once and does not wait.
    if (!VideoBehaviour::IsAvailable())
        VideoBehaviour::Cache();
    float maxDelay = RemoteParametersUtility::RVLoadingDelay();
    while (maxDelay > 0 && !VideoBehaviour::IsAvailable()) {
        maxDelay -= engine::Time::UnscaledDelta();
        co_await engine::NextFrame();
    }
    if (!VideoBehaviour::IsAvailable())
        VideoBehaviour::Cache();
    if (auto states = Velmoran::States::StateService::Current())
        states->SwitchState("menu");
    else
        Log::Error("The start-up cannot switch to the menu: the state service is not running");
    co_return;
}

bool InitState::CheckForError() {
    const auto& data = Core::Data;
    const auto platform = Core::GetService<Velmoran::Data::PlatformService>();
    const std::string dataError = platform && platform->DataErrorCode ? *platform->DataErrorCode : std::string();
    const std::string local = data ? data->DefaultLocalContainerKey() : std::string();
    const std::string cloud = data ? data->DefaultCloudContainerKey() : std::string();
    if (data && data->IsContainerInitialized(local) && data->IsContainerInitialized(cloud) && dataError.empty())
        return false;

    const bool localCorrupted = !data || !data->IsDataFormatCorrect(local);
    const bool cloudCorrupted = !data || !data->IsDataFormatCorrect(cloud);
    if (localCorrupted)
        Log::Error("Local container is not serialized properly");
    if (cloudCorrupted)
        Log::Error("Cloud container is not serialized properly");
    if (!dataError.empty())
        Log::Error("Cloud container threw an error: " + dataError);
    Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
    if (auto* window = ui ? ui->GetWindow<SaveCorruptedWindow>() : nullptr) {
        Log::Info("show error window");
        if (window->errorCode)
            window->errorCode->SetTextDirectly(dataError);
        window->Hidden.AddStatic(&InitState::ErrorWindowHidden);
        window->Show(localCorrupted, cloudCorrupted);
    }
    return true;
}

void InitState::ErrorWindowHidden() {
    if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current())
        if (auto* window = ui->GetWindow<SaveCorruptedWindow>())
            window->Hidden.RemoveStatic(&InitState::ErrorWindowHidden);
}

void InitState::ResetForRestart() {
    delayApplied = benchmarkingFinished = initializeDone = false;
}

namespace {

void CloseQualityWindow() {
    if (Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current())
        if (Velmoran::UI::Window* select = ui->GetWindow("SelectQuality"))
            select->Hide();
}

} // namespace

void InitState::ChooseLowQuality() {
    DevicePerformance::SetPlayersChoiceLow();
    CloseQualityWindow();
    LoadMenu();
}

void InitState::ChooseMediumQuality() {
    DevicePerformance::SetPlayersChoiceMedium();
    CloseQualityWindow();
    LoadMenu();
}

void InitState::ChooseHighQuality() {
    DevicePerformance::SetPlayersChoiceHigh();
    CloseQualityWindow();
    LoadMenu();
}

void InitState::Describe(engine::TypeBuilder<InitState>& type) {
    type.Base<Velmoran::States::State>();
    type.Command("LoadMenu", &InitState::LoadMenu);
    type.Command("ChooseLowQuality", &InitState::ChooseLowQuality);
    type.Command("ChooseMediumQuality", &InitState::ChooseMediumQuality);
    type.Command("ChooseHighQuality", &InitState::ChooseHighQuality);
}

} // namespace holdvane
