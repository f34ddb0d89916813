/*
 * Makes or finds the one initializer, waits until the core has finished starting, then starts the
 * agents and announces it. Control runs from OnStart through a routine to InitializeComponents and
 * OnInitialize. Apart from that, updates of the remote parameters are passed on as Refresh for as
 * long as the object lives.
 */
#include "app/agents/application_initialization.h"

#include "ads/policy/advert_icon_manager.h"
#include "app/agents/custom_plugin_agent.h"
#include "app/agents/social_agent.h"
#include "app/states/gameplay_state.h"
#include "app/widgets/build_version.h"
#include "async/modes/ostiv_async_multiplayer_manager.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/states/state_service.h"
#include "presentation/performance/device_performance.h"
#include "services/appstate/game_state_agent.h"
#include "services/remoteconfig/remote_parameters.h"
#include "ui/input/selection_feedback.h"

namespace holdvane {

engine::Ref<ApplicationInitialization> ApplicationInitialization::Instance() {
    InitInstance();
    return instance;
}

void ApplicationInitialization::InitInstance() {
    if (instance)
        return;
    // An initializer placed in the scene wins over a new one, and inactive objects are searched
    // too, so that a second one is not made beside it.
    if (const auto placed = engine::Scenes::FindComponent<ApplicationInitialization>(engine::Inactive::Include)) {
        instance = placed;
        return;
    }
    engine::SceneObject& object = engine::SceneObject::Create(std::string(ObjectName));
    instance = &object.AddComponent<ApplicationInitialization>();
}

// Asking is enough to create the initializer, since Instance makes one when there is none; the
// answer is then false until its routine has run.
bool ApplicationInitialization::IsInitialized() {
    const auto initializer = Instance();
    return initializer && initializer->isInitialized;
}

void ApplicationInitialization::OnStart() {
    // The build record is read as its keeper is found or made.
    BuildVersion::Instance().Init();
    engine::Scenes::KeepAcrossLoads(Object());
    RemoteParametersUtility::ParametersUpdated.Add(this, &ApplicationInitialization::HandleRefreshConfigSuccessEvent);
    StartRoutine(InitializeWhenServicesRun());
}

engine::Routine ApplicationInitialization::InitializeWhenServicesRun() {
    // The agents follow the services' events: an initializer made before the services have started waits for them.
    while (Velmoran::Core::IsInitializing())
        co_await engine::NextFrame();
    // The order matters: the plug-in agent and the gameplay state subscribe only to services that
    // exist at this moment, so the wait above must be over.
    InitializeComponents();
    OnInitialize();
}

void ApplicationInitialization::OnDestroy() {
    RemoteParametersUtility::ParametersUpdated.RemoveAll(this);
    // Only the registered initializer clears the reference; the end of a duplicate leaves the real
    // one in place.
    if (instance.Get() == this)
        instance = {};
}

void ApplicationInitialization::InitializeComponents() {
    DevicePerformance::Instance().InitPerformance();
    AdvertIconManager::Instance().InitIcons();
    CustomPluginAgent::Init();
    GameStateAgent::Init();
    if (const auto states = Velmoran::States::StateService::Current())
        GameplayState::FollowStateChanges(*states);
    SocialAgent::Init();
    Velmoran::ControllerMenuSupportAgent::Init();
    OstivAsyncMultiplayerManager::Init();
}

void ApplicationInitialization::OnInitialize() {
    // Set before the event is raised, so a handler that asks IsInitialized already gets true.
    isInitialized = true;
    if (InitializedEvent.HasHandlers())
        InitializedEvent.Raise();
}

void ApplicationInitialization::OnRefresh() {
    if (Refresh.HasHandlers())
        Refresh.Raise();
}

void ApplicationInitialization::Describe(engine::TypeBuilder<ApplicationInitialization>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
