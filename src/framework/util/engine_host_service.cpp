#include "framework/util/engine_host_service.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/logging/log.h"
#include "framework/util/thread_utility.h"

namespace Velmoran {

void ComponentWatcher::Describe(engine::TypeBuilder<ComponentWatcher>& type) {
    type.Base<engine::Component>();
}

namespace Ombrel {

void EngineHostComponent::Describe(engine::TypeBuilder<EngineHostComponent>& type) {
    type.Base<engine::Component>();
}

void EngineHostComponent::OnFrame() {
    if (service)
        service->Update.Raise();
    // What other threads queued during the frame's updates runs in this same frame.
    ThreadUtility::InvokeAwaitingCallbacks();
}

void EngineHostComponent::OnLateFrame() {
    if (service)
        service->LateUpdate.Raise();
}

void EngineHostComponent::OnPause(bool paused) {
    if (service)
        service->ApplicationPause.Raise(paused);
}

void EngineHostComponent::OnFocus(bool focused) {
    if (service)
        service->ApplicationFocus.Raise(focused);
}

void EngineHostComponent::OnQuit() {
    if (service)
        service->ApplicationQuit.Raise();
}

void EngineHostComponent::OnDisable() {
    if (service)
        service->Disable.Raise();
}

void EngineHostService::Describe(engine::TypeBuilder<EngineHostService>& type) {
    type.Base<IEngineHostService, CoreService>();
    type.Attribute(RequiredServices{});
    type.Attribute(InitializeAfterServices{{"Velmoran.ILoggerConfiguratorService"}});
}

EngineHostService::EngineHostService() {
    ThreadUtility::InvokeAwaitingCallbacks();
}

EngineHostService::~EngineHostService() {
    if (behaviour)
        engine::Destroy(engine::Ref<engine::SceneObject>(&behaviour->Object()));
}

void EngineHostService::OnInitialize() {
    engine::SceneObject& host = engine::SceneObject::Create("EngineHost");
    engine::Scenes::KeepAcrossLoads(host);
    EngineHostComponent& component = host.AddComponent<EngineHostComponent>();
    component.service = this;
    behaviour = component;
}

void EngineHostService::OnDeinitialize() {
    if (behaviour) {
        behaviour->StopAllRoutines();
        callbackRoutinesMap.clear();
        behaviour->service = nullptr;
        engine::Destroy(engine::Ref<engine::SceneObject>(&behaviour->Object()));
    }
    behaviour = nullptr;
    // Handlers do not outlive the stop: a restart has a host without any.
    Update.Clear();
    LateUpdate.Clear();
    ApplicationPause.Clear();
    ApplicationFocus.Clear();
    ApplicationQuit.Clear();
    Disable.Clear();
}

engine::Routine EngineHostService::StartRoutine(engine::Routine routine) {
    if (!behaviour || !routine)
        return {};
    return behaviour->StartRoutine(std::move(routine));
}

engine::Routine EngineHostService::AfterRoutine(engine::Routine inner, std::function<void(engine::Routine)> finished) {
    co_await inner;
    callbackRoutinesMap.erase(inner);
    if (finished)
        finished(inner);
}

engine::Routine EngineHostService::StartRoutine(engine::Routine routine,
                                                std::function<void(engine::Routine)> finished) {
    if (!behaviour || !routine)
        return {};
    engine::Routine wrapper = AfterRoutine(routine, std::move(finished));
    callbackRoutinesMap.insert_or_assign(routine, wrapper);
    return behaviour->StartRoutine(wrapper);
}

void EngineHostService::StopRoutine(const engine::Routine& routine) {
    if (!behaviour || !routine)
        return;
    if (const auto found = callbackRoutinesMap.find(routine); found != callbackRoutinesMap.end()) {
        found->second.Stop();
        callbackRoutinesMap.erase(found);
    }
    routine.Stop();
}

engine::Routine EngineHostService::Timer(DelayedCall callback, float seconds, bool realTime) {
    float fraction = 0;
    while (fraction < 1) {
        const float delta = realTime ? engine::Time::UnscaledDelta() : engine::Time::Delta();
        fraction = seconds > 0 ? fraction + delta / seconds : 1;
        co_await engine::NextFrame();
    }
    invokeAfterCallbackMap.erase(callback);
    (*callback)();
}

void EngineHostService::Schedule(const DelayedCall& callback, float seconds, bool realTime) {
    if (!callback || !*callback)
        return;
    engine::Routine timer = Timer(callback, seconds, realTime);
    invokeAfterCallbackMap.insert_or_assign(callback, timer);
    StartRoutine(timer);
}

void EngineHostService::InvokeAfterRealtime(const DelayedCall& callback, float seconds) {
    Schedule(callback, seconds, true);
}

void EngineHostService::InvokeAfter(const DelayedCall& callback, float seconds) {
    Schedule(callback, seconds, false);
}

void EngineHostService::CancelInvokeAfter(const DelayedCall& callback) {
    const auto found = invokeAfterCallbackMap.find(callback);
    if (found == invokeAfterCallbackMap.end()) {
        Log::Warning("Could not find delegate. Impossible to cancel invokation.");
        return;
    }
    StopRoutine(found->second);
    invokeAfterCallbackMap.erase(found);
}

} // namespace Ombrel
} // namespace Velmoran
