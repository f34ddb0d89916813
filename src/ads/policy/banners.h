#pragma once

#include "ads/policy/adverts_config_node.h"
#include "engine/core/ref.h"
#include "framework/util/semaphore.h"

namespace Velmoran::States {
class State;
}
namespace Velmoran::UI {
class Window;
}

namespace Velmoran::Advertisements {

/// The banner rules as the rest of the game holds them: started once with the configured rules, and a lock of
/// their own that keeps the banner away where no rule still allows it.
class IBanners {
public:
    virtual ~IBanners() = default;
    virtual void Initialize(BannersConfig rules) = 0;
    virtual void Deinitialize() = 0;
    virtual Semaphore& GetDisplayRestrictions() = 0;
};

/// The banner rules at work: follows the app states and the focused window, and asks `BannerBehaviour` to show
/// the banner where a rule allows one and to hide it where none does. While a fullscreen ad holds its lock, it
/// listens to nothing and the banner stays hidden; the next state change brings it back.
class Banners : public IBanners, public engine::Tracked {
public:
    Banners();
    ~Banners() override;
    Banners(const Banners&) = delete;
    Banners& operator=(const Banners&) = delete;

    /// Once; later calls do nothing.
    void Initialize(BannersConfig rules) override;
    void Deinitialize() override;
    Semaphore& GetDisplayRestrictions() override { return DisplayRestrictions; }

    /// The first configuration, in list order, with a context that allows a banner in this state and window.
    const BannerConfig* TryGetValidBanner(const States::State* state, const UI::Window* window) const;
    /// The configuration of the banner believed on screen, or null.
    const BannerConfig* CurrentConfig() const { return currentConfig; }

    /// Held, the banner hides unless a rule still allows it; freed, the rules are asked again.
    Semaphore DisplayRestrictions;

private:
    void ConnectStateEvents();
    void DisconnectStateEvents();
    void ConnectWindowEvents();
    void DisconnectWindowEvents();
    void DisconnectAll();

    void FullscreenLocked();
    void FullscreenUnlocked();
    void OwnLocked();
    void OwnUnlocked();
    void StateWillChange(States::State* previous, States::State* next);
    void StateChanged(States::State* previous, States::State* next);
    void WindowWillShow(UI::Window& window);
    void WindowShown(UI::Window& window);
    void WindowHidden(UI::Window& window);

    void TryShowingBanner(const States::State* state, const UI::Window* window);
    void TryHidingBanner(const States::State* state, const UI::Window* window);
    void HideCurrent();
    const States::State* ActiveState() const;

    bool isInitialized = false;
    bool eventsConnected = false;
    bool menuEventsConnected = false;
    BannersConfig bannersConfig;
    const BannerConfig* currentConfig = nullptr;
    /// The state that the last change made active; the window events are judged in it.
    engine::Ref<States::State> activeState;
};

} // namespace Velmoran::Advertisements
