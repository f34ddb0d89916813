/*
 * Holds the framework's process-wide state and leaves the making, starting and stopping of
 * services to a single CoreInitializer. Setup creates it, loads the configuration and, if the
 * configuration allows, goes on to Initialize. The initializer fills the static members through
 * the setters that Property builds, and the completion callbacks here update the flags, raise the
 * events and call the caller's function. Back presses and service lookups read the same members,
 * which may be null.
 */
#include "framework/core/core.h"

#include "data/service/data_service_interface.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core_initializer.h"
#include "framework/core/services_facade_config_node.h"
#include "framework/logging/log.h"
#include "framework/util/file_utility.h"
#include "framework/util/performance.h"
#include "store/store_service_interface.h"
#include "ui/core/back_request_handler.h"
#include "ui/service/ui_service.h"

namespace Velmoran {

namespace {

// The cast from void makes no pointer adjustment, so whoever calls the setter must pass a pointer
// already adjusted to T. Passing null clears the member.
template <class T>
CoreProperty Property(std::shared_ptr<T>& member) {
    return {&engine::TypeOf<T>(),
            [&member](std::shared_ptr<void> object) { member = std::static_pointer_cast<T>(std::move(object)); }};
}

} // namespace

std::unique_ptr<CoreInitializer> Core::initializer;

CoreInitializer& Core::Initializer() {
    if (!initializer)
        initializer = std::make_unique<CoreInitializer>(
            "Core",
            std::vector<CoreProperty>{Property(Config), Property(Data), Property(EngineHost), Property(Activity),
                                      Property(States), Property(Input), Property(Assets), Property(Adverts),
                                      Property(Audio), Property(Localization), Property(Plugins), Property(Store),
                                      Property(UI), Property(LoggerConfigurator), Property(RemoteConfigHandler)});
    return *initializer;
}

void Core::Setup() {
    // An existing initializer, even one made by a direct call to Initializer, makes this a no-op.
    if (initializer)
        return;
    // The measurement is closed in the callback that Initialize passes on, so it also covers
    // services that finish later.
    Performance::StartExecution("core_init");
    Application::CacheRuntimeValues();
    Initializer().InitializeLocalConfig();
    if (Initializer().GetServicesFacadeConfigNode()->initializeCoreAutomatically)
        Initialize();
}

bool Core::IsInitialized() {
    return initializer && initializer->IsInitialized();
}

bool Core::IsInitializing() {
    return initializer && initializer->IsInitializing();
}

void Core::Initialize(std::function<void(bool)> done) {
    CoreInitializer& core = Initializer();
    if (core.IsInitialized() || core.IsInitializing())
        return;
    WillInitialize.Raise();
    // Does nothing after Setup, but loads the configuration again on a restart, because stopping
    // drops the initializer's copy.
    core.InitializeLocalConfig();
    core.Initialize([done = std::move(done)](bool success) {
        Performance::EndExecution("core_init");
        if (success) {
            // The state machine is started before the event and the callback, so both can count on
            // StartUp having been called.
            if (States)
                States->StartUp();
            InitializationSucceeded.Raise();
        } else {
            InitializationFailed.Raise();
        }
        if (done)
            done(success);
    });
}

void Core::Deinitialize(std::function<void()> done) {
    WillDeinitialize.Raise();
    isDeinitializing = true;
    auto stopServices = [done = std::move(done)] {
        for (const auto& object : Scene().RootObjects())
            if (object)
                engine::Destroy(object);
        Initializer().Deinitialize(true, [done] {
            isDeinitializing = false;
            Deinitialized.Raise();
            if (done)
                done();
        });
    };
    // The rest of the stop is handed over as a callback, so the scene and the services outlast the
    // state machine's own shutdown.
    if (States)
        States->ShutDown(std::move(stopServices));
    else
        stopServices();
}

void Core::ShutDown(bool clearServiceInstances, std::function<void()> done) {
    isShuttingDown = true;
    WillDeinitialize.Raise();
    isDeinitializing = true;
    Initializer().Deinitialize(clearServiceInstances, [done = std::move(done)] {
        isDeinitializing = false;
        isShuttingDown = false;
        Deinitialized.Raise();
        if (done)
            done();
    });
}

std::shared_ptr<void> Core::FindService(const engine::TypeInfo& type) {
    return initializer ? initializer->GetService(type) : nullptr;
}

void Core::RequestBack() {
    UI::UIService* ui = UI::UIService::Current();
    // The focused window is asked first, then the state machine; hiding the window is the fallback
    // when there is no state machine.
    if (ui)
        if (auto* handler = dynamic_cast<UI::IBackRequestHandler*>(ui->GetCurrentFocusedWindow())) {
            handler->ProcessBackRequest();
            return;
        }
    if (States)
        States->ProcessBackRequest();
    else if (ui)
        ui->HideCurrentFocusedWindow();
}

engine::Scene& Core::Scene() {
    if (!scene)
        scene = engine::Scenes::Find("Core");
    if (!scene)
        scene = engine::Scenes::Create("Core");
    return *scene;
}

// Stops nothing and only lets go of the objects; subscribers of the events stay subscribed.
void Core::Reset() {
    initializer.reset();
    Config.reset();
    Data.reset();
    EngineHost.reset();
    Activity.reset();
    States.reset();
    Input.reset();
    Assets.reset();
    Adverts.reset();
    Audio.reset();
    Localization.reset();
    Plugins.reset();
    Store.reset();
    UI.reset();
    LoggerConfigurator.reset();
    RemoteConfigHandler.reset();
    scene = nullptr;
    isDeinitializing = false;
    isShuttingDown = false;
}

} // namespace Velmoran
