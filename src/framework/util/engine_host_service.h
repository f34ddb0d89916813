#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "framework/core/service_interfaces.h"

#include <unordered_map>

namespace Velmoran {

/// Tells when the object that it sits on is enabled, disabled or destroyed.
class ComponentWatcher : public engine::Component {
public:
    engine::Event<> Destroyed;
    engine::Event<> Enabled;
    engine::Event<> Disabled;

    static void Describe(engine::TypeBuilder<ComponentWatcher>& type);

private:
    void OnEnable() override { Enabled.Raise(); }
    void OnDisable() override { Disabled.Raise(); }
    void OnDestroy() override { Destroyed.Raise(); }
};

namespace Ombrel {

class EngineHostService;

/// The component on the host's persistent object, which hands the engine's callbacks to the service.
class EngineHostComponent : public engine::Component {
public:
    engine::Ref<EngineHostService> service;

    static void Describe(engine::TypeBuilder<EngineHostComponent>& type);

private:
    void OnFrame() override;
    void OnLateFrame() override;
    void OnPause(bool paused) override;
    void OnFocus(bool focused) override;
    void OnQuit() override;
    void OnDisable() override;
};

/// The engine host: one persistent object "EngineHost" whose component carries the services' frame callbacks and
/// routines, and drains the main-thread queue right after `Update`.
class EngineHostService : public IEngineHostService, public CoreService {
public:
    /// Runs what other threads have queued, before any service starts.
    EngineHostService();
    ~EngineHostService() override;

    void InvokeAfterRealtime(const DelayedCall& callback, float seconds) override;
    void InvokeAfter(const DelayedCall& callback, float seconds) override;
    void CancelInvokeAfter(const DelayedCall& callback) override;

    engine::Routine StartRoutine(engine::Routine routine) override;
    engine::Routine StartRoutine(engine::Routine routine, std::function<void(engine::Routine)> finished) override;
    void StopRoutine(const engine::Routine& routine) override;

    static void Describe(engine::TypeBuilder<EngineHostService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    struct RoutineHash {
        std::size_t operator()(const engine::Routine& routine) const { return routine.Hash(); }
    };

    void Schedule(const DelayedCall& callback, float seconds, bool realTime);
    engine::Routine Timer(DelayedCall callback, float seconds, bool realTime);
    engine::Routine AfterRoutine(engine::Routine inner, std::function<void(engine::Routine)> finished);

    engine::Ref<EngineHostComponent> behaviour;
    std::unordered_map<engine::Routine, engine::Routine, RoutineHash> callbackRoutinesMap;
    std::unordered_map<DelayedCall, engine::Routine> invokeAfterCallbackMap;
};

} // namespace Ombrel
} // namespace Velmoran
