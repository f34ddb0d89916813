#pragma once

#include "engine/core/routine.h"
#include "framework/core/core_service.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Velmoran::FilteredLoggerConfigurator {
class LoggerConfiguratorConfigNode;
}

namespace engine {
class Camera;
class EventSystem;
} // namespace engine

namespace Velmoran::UI {
class Window;
}

namespace Velmoran {

// The service interfaces that `Core` knows by name. Each is configured: the configuration names its one
// implementation under "servicesFacade/servicesConfig". Their operations belong to the services that implement them.

class IDataService : public virtual ICoreService {};
/// The engine's loop for services, which are no components: per-frame calls, routines, delayed calls, and the
/// application's pause, focus and quit notices. Handlers go with the service when it stops.
class IEngineHostService : public virtual ICoreService {
public:
    /// A delayed call is known by this pointer, so that scheduling the same one again replaces it.
    using DelayedCall = std::shared_ptr<std::function<void()>>;

    engine::Event<> Update;
    engine::Event<> LateUpdate;
    engine::Event<bool> ApplicationPause; ///< true when paused
    engine::Event<bool> ApplicationFocus; ///< true when focused
    engine::Event<> ApplicationQuit;
    /// The host's component was disabled or destroyed.
    engine::Event<> Disable;

    /// After that much unscaled time; it fires in the frame after the one in which the time is reached.
    virtual void InvokeAfterRealtime(const DelayedCall& callback, float seconds) = 0;
    /// After that much game time, so never while the time scale is 0.
    virtual void InvokeAfter(const DelayedCall& callback, float seconds) = 0;
    /// Warns when the call is not pending.
    virtual void CancelInvokeAfter(const DelayedCall& callback) = 0;

    /// Runs a routine on the host; an empty handle while the service is stopped.
    virtual engine::Routine StartRoutine(engine::Routine routine) = 0;
    /// The same, and calls `finished` with the routine when it has ended, unless it is stopped.
    virtual engine::Routine StartRoutine(engine::Routine routine, std::function<void(engine::Routine)> finished) = 0;
    virtual void StopRoutine(const engine::Routine& routine) = 0;
};
class IActivityService : public virtual ICoreService {};
/// Owns the object that turns pointers and keys into events for the screens.
class IInputService : public virtual ICoreService {
public:
    /// Null where the configuration asks for none.
    virtual engine::Ref<engine::EventSystem> EventSystem() const = 0;
};
class IAssetsService : public virtual ICoreService {};
/// Nothing implements it here; adverts go through a service of their own.
class IAdvertsService : public virtual ICoreService {};
class IAudioService : public virtual ICoreService {};
namespace Localization {
class ILanguage;
}
/// Texts by key in the player's language; see `Localization::LocalizationService`.
class ILocalizationService : public virtual ICoreService {
public:
    /// Raised with the new language.
    engine::Event<const Localization::ILanguage&> LanguageChanged;

    /// Null while no language is usable.
    virtual const Localization::ILanguage* ActiveLanguage() const = 0;
    /// The key itself where there is no text for it.
    virtual std::string GetString(std::string_view key) const = 0;
    /// False where there is no text for the key; `text` then gets what `GetString` would show.
    virtual bool TryGetString(std::string_view key, std::string& text) const = 0;
    virtual void SetActiveLanguage(std::string_view languageName) = 0;
};
/// The plug-in service's remote parameters.
class IPluginsConfig {
public:
    virtual ~IPluginsConfig() = default;
    /// The remote value of the key, or `defaultValue` when there is none.
    virtual std::string GetParameter(std::string_view key, std::string_view defaultValue) const = 0;
    /// After each new download of the parameters.
    engine::Event<> NewConfigDownloaded;
};
/// The native plug-ins. `IsInitialized` is true once its own start has finished.
class IPluginsService : public virtual ICoreService {
public:
    /// Raised when its start has finished.
    engine::Event<> Initialized;
    /// Never null while the service exists.
    virtual IPluginsConfig& Config() = 0;
};
class IStoreService : public virtual ICoreService {};
/// The window system; see `UI::UIService`, which also finds windows by class.
class IUIService : public virtual ICoreService {
public:
    virtual engine::Camera* Camera() const = 0;
    virtual int Layer() const = 0;
    virtual bool IsShrankToSafeArea() const = 0;
    virtual bool IsHistoryInTransition() const = 0;
    virtual bool IsFocusInTransition() const = 0;

    /// Null for an unknown key.
    virtual UI::Window* GetWindow(std::string_view key) const = 0;
    virtual UI::Window* ShowWindow(std::string_view key) = 0;
    virtual UI::Window* HideWindow(std::string_view key) = 0;
    virtual UI::Window* GetCurrentFocusedWindow() const = 0;
    /// Gives the window that will be in front afterwards.
    virtual UI::Window* HideCurrentFocusedWindow() = 0;
    virtual void RegisterWindow(UI::Window* window) = 0;
    virtual void UnregisterWindow(UI::Window* window) = 0;
    virtual UI::Window* LoadAndRegisterWindow(std::string_view resourcesPath, std::string_view overrideKey) = 0;
    virtual void UnloadAndUnregisterWindow(UI::Window* window) = 0;
    virtual void PushWindowToHistory(std::string_view windowKey) = 0;
    virtual void DropWindowsFromGroup(const std::string& groupKey) = 0;
    virtual void CleanUpCanvases() = 0;
    virtual void LookForNewWindows() = 0;

    /// A control with a tracking id was clicked.
    engine::Event<const std::string&> ButtonClicked;
};
class ILoggerConfiguratorService : public virtual ICoreService {
public:
    /// The logger's loaded configuration; null before it is loaded.
    virtual std::shared_ptr<FilteredLoggerConfigurator::LoggerConfiguratorConfigNode> LoggerOutputConfig() const = 0;
};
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
