#pragma once

#include "engine/core/event.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Velmoran {

/// The root contract of everything that `Core` creates, starts and stops.
class ICoreServiceBase {
public:
    virtual ~ICoreServiceBase() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
};

/// Marks a service: every registered class that implements it and can be made is started by `Core`.
/// Service interfaces derive from it virtually, so that a class can implement one and derive from `CoreService`.
class ICoreService : public virtual ICoreServiceBase {};

/// A service whose start and stop finish after the call; `Core` waits for its events.
class IAsyncCoreService : public virtual ICoreService {
public:
    engine::Event<> WillInitialize;
    engine::Event<> InitializationSucceeded;
    engine::Event<> InitializationFailed;
    engine::Event<> WillDeinitialize;
    engine::Event<> Deinitialized;
};

/// A service that is ready when its start returns.
class CoreService : public virtual ICoreService, public engine::Tracked {
public:
    bool IsInitialized() const final { return initialized; }
    /// Runs `OnInitialize` unless already initialized, which is warned about.
    void Initialize() final;
    void Deinitialize() final;

protected:
    virtual void OnInitialize() = 0;
    virtual void OnDeinitialize() = 0;

private:
    bool initialized = false;
};

/// A service whose start reports later: `OnInitialize` calls its callback once, with true for success.
class AsyncCoreService : public virtual IAsyncCoreService, public engine::Tracked {
public:
    bool IsInitialized() const final { return initialized; }
    void Initialize() final;
    /// A service that never started reports its stop at once.
    void Deinitialize() final;

protected:
    virtual void OnInitialize(std::function<void(bool)> done) = 0;
    virtual void OnDeinitialize(std::function<void()> done) = 0;

private:
    bool initialized = false;
};

// The older names of the same contracts, which the game's modules still use.
using ICoreModuleBase = ICoreServiceBase;
using ICoreModule = ICoreService;
using IAsyncCoreModule = IAsyncCoreService;
using CoreModule = CoreService;
using AsyncCoreModule = AsyncCoreService;

// Declarations on service types, added with `TypeBuilder::Attribute`. Type names are the registry's full names.

/// Services that must exist, each exactly once, and have started before this one.
struct RequiredServices {
    std::vector<std::string> typeNames;
};
/// Services that start before this one when they exist.
struct InitializeAfterServices {
    std::vector<std::string> typeNames;
};
/// The older forms of the two above, read only where those are absent.
struct RequiredModules {
    std::vector<std::string> typeNames;
};
struct InitializeAfterModules {
    std::vector<std::string> typeNames;
};
/// Makes an interface a configured one: exactly one implementation is started for it, the one that the
/// configuration names under `typeKey`, or else `defaultType`.
struct ServiceTypeKey {
    std::string typeKey;
    std::string defaultType;
};
/// The interface by which an unconfigured service is known and matched.
struct ServiceIdentifyingType {};
/// On an interface or class: whether the service's failure fails the whole start-up.
struct ServiceInitializationConfiguration {
    bool failCoreInitializationOnServiceInitializationFail = false;
};
void Describe(engine::TypeBuilder<ICoreServiceBase>& type);
void Describe(engine::TypeBuilder<ICoreService>& type);
void Describe(engine::TypeBuilder<IAsyncCoreService>& type);
void Describe(engine::TypeBuilder<CoreService>& type);
void Describe(engine::TypeBuilder<AsyncCoreService>& type);

/// An older alias interface: it names the services of the interface it derives from, or that derive from it.
struct LegacyServiceName {};

} // namespace Velmoran
