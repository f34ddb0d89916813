#pragma once

#include "framework/core/core_service.h"

#include <memory>
#include <vector>

namespace Velmoran {

/// The base of the game's modules. `Core` starts them like any service, but until the start-up state calls
/// `InitializeNow` a module only queues itself; the queue is then released at once, in the order of queuing, and
/// from then on a module initialises as soon as `Core` asks. The delay is switched off once per process. Modules
/// still queued when the services stop go with them.
///
/// A module's `Initialize` starts with `if (DelayInit()) return;`.
class DelayedCoreModule : public virtual ICoreModule,
                          public engine::Tracked,
                          public std::enable_shared_from_this<DelayedCoreModule> {
public:
    /// Every module overrides it, so that the class stays abstract; the base only complains.
    void Initialize() override = 0;
    void Deinitialize() override {}
    /// False until a module that reports readiness sets it.
    bool IsInitialized() const override { return initialized; }
    virtual void SetIsInitialized(bool value) { initialized = value; }

    /// Initialises every queued module, once; later calls do nothing. An error of a module leaves at once, and the
    /// modules after it stay uninitialised.
    static void InitializeNow();
    static bool IsDelaying() { return delay; }
    /// For services started anew in the same process: the delay is on again, as at the process's start, and the
    /// modules still queued are let go.
    static void ResetForRestart();

    static void Describe(engine::TypeBuilder<DelayedCoreModule>& type);

protected:
    /// True, with the module queued, while the delay is on.
    bool DelayInit();

private:
    bool initialized = false;

    /// Kept alive by the queue until the release, since `Core` may drop a module first.
    static inline std::vector<std::shared_ptr<DelayedCoreModule>> delayedModules;
    static inline bool delay = true;
    static inline bool initCalled = false;
};

} // namespace Velmoran
