#pragma once

#include "framework/core/core_service.h"

#include <functional>

namespace Velmoran {

// The service interfaces that `Core` knows by name. Each is configured: the configuration names its one
// implementation under "servicesFacade/servicesConfig". Their operations belong to the services that implement them.

class IDataService : public virtual ICoreService {};
class IEngineHostService : public virtual ICoreService {};
class IActivityService : public virtual ICoreService {};
class IInputService : public virtual ICoreService {};
class IAssetsService : public virtual ICoreService {};
/// Nothing implements it here; adverts go through a service of their own.
class IAdvertsService : public virtual ICoreService {};
class IAudioService : public virtual ICoreService {};
class ILocalizationService : public virtual ICoreService {};
class IPluginsService : public virtual ICoreService {};
class IStoreService : public virtual ICoreService {};
class IUIService : public virtual ICoreService {};
class ILoggerConfiguratorService : public virtual ICoreService {};
/// Reached through `Core::GetService`; nothing implements it here.
class IDateTimeProviderService : public virtual ICoreService {};

/// The app's state machine, which `Core` starts after every service and stops before them.
class IStateService : public virtual ICoreService {
public:
    /// Enters the start-up state and switches to the configured initial state.
    virtual void StartUp() = 0;
    virtual void ShutDown(std::function<void()> done) = 0;
    virtual void ProcessBackRequest() = 0;
};

/// Describes the interfaces above with their configuration keys.
void RegisterServiceInterfaces();

void Describe(engine::TypeBuilder<IDataService>& type);
void Describe(engine::TypeBuilder<IEngineHostService>& type);
void Describe(engine::TypeBuilder<IActivityService>& type);
void Describe(engine::TypeBuilder<IStateService>& type);
void Describe(engine::TypeBuilder<IInputService>& type);
void Describe(engine::TypeBuilder<IAssetsService>& type);
void Describe(engine::TypeBuilder<IAdvertsService>& type);
void Describe(engine::TypeBuilder<IAudioService>& type);
void Describe(engine::TypeBuilder<ILocalizationService>& type);
void Describe(engine::TypeBuilder<IPluginsService>& type);
void Describe(engine::TypeBuilder<IStoreService>& type);
void Describe(engine::TypeBuilder<IUIService>& type);
void Describe(engine::TypeBuilder<ILoggerConfiguratorService>& type);
void Describe(engine::TypeBuilder<IDateTimeProviderService>& type);

} // namespace Velmoran
