#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

namespace holdvane {

/// Starts the game's agents that are neither services nor modules (device performance, ad icons, the plug-in,
/// game-state and social agents, controller support in menus), once, in its first frame (or as soon as the services
/// run), and then raises
/// `InitializedEvent`. It is made on first use, lives on an object of its own that survives every scene change,
/// and an initializer placed in a scene is used instead. What needs the agents tests `IsInitialized` first and
/// otherwise waits for the event, which is raised only once.
class ApplicationInitialization : public engine::Component {
public:
    static constexpr std::string_view ObjectName = "ApplicationInitializer";

    /// Makes the initializer when there is none.
    static engine::Ref<ApplicationInitialization> Instance();
    static void InitInstance();
    static bool IsInitialized();

    static inline engine::Event<> InitializedEvent;
    /// Raised when the remote values were refreshed; those that read remote values read them again.
    static inline engine::Event<> Refresh;

    void HandleRefreshConfigSuccessEvent() { OnRefresh(); }
    /// Starts the agents and tells the game it is initialised, as the start does; nothing binds it yet.
    void HandlePluginManagerIsReadyEvent() {
        InitializeComponents();
        OnInitialize();
    }

    static void Describe(engine::TypeBuilder<ApplicationInitialization>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    engine::Routine InitializeWhenServicesRun();
    void InitializeComponents();
    void OnInitialize();
    void OnRefresh();

    bool isInitialized = false;

    static inline engine::Ref<ApplicationInitialization> instance;
};

} // namespace holdvane
