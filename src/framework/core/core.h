#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "framework/core/service_interfaces.h"

#include <functional>
#include <memory>

namespace engine {
class Scene;
struct TypeInfo;
} // namespace engine

namespace Velmoran {

namespace Config {
class Config;
class IRemoteConfigHandler;
} // namespace Config
class CoreInitializer;

/// The one way in to the framework: the configuration, the service of each configured interface, any other service
/// by type, the framework's own scene, and the start and stop of everything. The members are filled by the
/// initializer from the moment a service's object is made, before it has started.
class Core {
public:
    /// The first touch: takes the engine's storage folders, loads the configuration, and starts every service unless
    /// the configuration says otherwise. Runs once, on the main thread, after the engine is made and before the
    /// first scene.
    static void Setup();

    static void Initialize(std::function<void(bool)> done = {});
    /// The state machine first, then the framework's scene, then every service in reverse order, dropping their
    /// objects. `Deinitialize(Initialize)` restarts the framework with new objects.
    static void Deinitialize(std::function<void()> done = {});
    /// Stops the services only, leaving the state machine and the scene alone.
    static void ShutDown(bool clearServiceInstances, std::function<void()> done = {});

    static bool IsInitialized();
    static bool IsInitializing();
    static bool IsDeinitializing() { return isDeinitializing; }
    static bool IsShuttingDown() { return isShuttingDown; }

    /// The first service in start order whose class is or derives from `T`; null when none was made.
    template <class T>
    static std::shared_ptr<T> GetService();
    template <class T>
    static std::shared_ptr<T> GetModule() {
        return GetService<T>();
    }

    /// One press of the back key: the state machine's to handle.
    static void RequestBack();
    /// The framework's own scene "Core", made anew when it is gone.
    static engine::Scene& Scene();

    static CoreInitializer& Initializer();

    static inline std::shared_ptr<Config::Config> Config;
    static inline std::shared_ptr<IDataService> Data;
    static inline std::shared_ptr<IEngineHostService> EngineHost;
    static inline std::shared_ptr<IActivityService> Activity;
    static inline std::shared_ptr<IStateService> States;
    static inline std::shared_ptr<IInputService> Input;
    static inline std::shared_ptr<IAssetsService> Assets;
    static inline std::shared_ptr<IAdvertsService> Adverts;
    static inline std::shared_ptr<IAudioService> Audio;
    static inline std::shared_ptr<ILocalizationService> Localization;
    static inline std::shared_ptr<IPluginsService> Plugins;
    static inline std::shared_ptr<IStoreService> Store;
    static inline std::shared_ptr<IUIService> UI;
    static inline std::shared_ptr<ILoggerConfiguratorService> LoggerConfigurator;
    static inline std::shared_ptr<Config::IRemoteConfigHandler> RemoteConfigHandler;
    static const std::shared_ptr<ILocalizationService>& Locale() { return Localization; }

    static inline engine::Event<> WillInitialize;
    static inline engine::Event<> InitializationSucceeded;
    static inline engine::Event<> InitializationFailed;
    static inline engine::Event<> WillDeinitialize;
    static inline engine::Event<> Deinitialized;

    /// Forgets the initializer and every member, for a process that starts the framework again from nothing.
    static void Reset();

private:
    static std::shared_ptr<void> FindService(const engine::TypeInfo& type);

    static std::unique_ptr<CoreInitializer> initializer; // defined where the initializer is complete
    static inline engine::Ref<engine::Scene> scene;
    static inline bool isDeinitializing = false;
    static inline bool isShuttingDown = false;
};

} // namespace Velmoran

#include "engine/reflect/type_builder.h"

template <class T>
std::shared_ptr<T> Velmoran::Core::GetService() {
    return std::static_pointer_cast<T>(FindService(engine::TypeOf<T>()));
}
