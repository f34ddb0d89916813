/*
 * Matches the active app state and the focused window against the configured rules and asks
 * BannerBehaviour for a banner on a match. A coming state change drops the banner and stops
 * listening to windows; the finished change listens again and judges the new state. Between
 * changes, a focusable window about to show can only hide the banner, while one shown or hidden
 * can only bring it up. These steps share currentConfig, the rule that last asked for the banner.
 * The fullscreen ad lock cuts off both kinds of events, while the rules' own lock blocks new
 * banners and triggers a fresh check.
 */
#include "ads/policy/banners.h"

#include "ads/policy/ad_behaviour.h"
#include "ads/policy/banner_behaviour.h"
#include "engine/core/log.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/states/state.h"
#include "framework/states/state_service.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

#include <algorithm>

namespace Velmoran::Advertisements {

namespace {
UI::Hierarchy* WindowHierarchy() {
    const auto ui = std::dynamic_pointer_cast<UI::UIService>(Core::UI);
    return ui ? ui->GetHierarchy() : nullptr;
}

const UI::Window* FocusedWindow() {
    return Core::UI ? Core::UI->GetCurrentFocusedWindow() : nullptr;
}

std::string StateName(const States::State* state) {
    return state ? state->Identifier : "null";
}

std::string WindowName(const UI::Window* window) {
    return window ? window->Key() : "null";
}

bool Lists(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The state key must match exactly. With no focused window, None and ExcludedWindows match and
// SpecifiedWindows does not: a context that excludes "Shop" allows a banner with nothing focused,
// one that specifies "Shop" refuses it.
bool Matches(const BannerContext& context, const States::State& state, const UI::Window* window) {
    if (context.stateKey != state.Identifier)
        return false;
    switch (context.uiWindowContext) {
    case WindowContext::None: return true;
    case WindowContext::ExcludedWindows: return !window || !Lists(context.excludedWindows, window->Key());
    case WindowContext::SpecifiedWindows: return window && Lists(context.specifiedWindows, window->Key());
    }
    return false;
}

bool Focusable(const UI::Window& window) {
    return dynamic_cast<const UI::FocusableWindow*>(&window) != nullptr;
}
} // namespace

Banners::Banners() = default;

Banners::~Banners() {
    Deinitialize();
}

void Banners::Initialize(BannersConfig rules) {
    if (isInitialized)
        return;
    isInitialized = true;
    // currentConfig will point into this list, so the list must not change while a banner is
    // recorded.
    bannersConfig = std::move(rules);
    auto& fullscreen = holdvane::AdBehaviour::DisplayRestrictions();
    fullscreen.Locked.Add(this, &Banners::FullscreenLocked);
    fullscreen.Unlocked.Add(this, &Banners::FullscreenUnlocked);
    // Nothing is shown yet: the first banner comes with an event. Under a held lock,
    // FullscreenUnlocked connects the state events later.
    if (fullscreen.IsUnlocked())
        ConnectStateEvents();
    else
        Log::Info("Displaying ads is disabled. Banners won't be shown");
    DisplayRestrictions.Locked.Add(this, &Banners::OwnLocked);
    DisplayRestrictions.Unlocked.Add(this, &Banners::OwnUnlocked);
}

void Banners::Deinitialize() {
    if (!isInitialized)
        return;
    isInitialized = false;
    DisconnectAll();
    holdvane::AdBehaviour::DisplayRestrictions().Locked.RemoveAll(this);
    holdvane::AdBehaviour::DisplayRestrictions().Unlocked.RemoveAll(this);
    DisplayRestrictions.Locked.RemoveAll(this);
    DisplayRestrictions.Unlocked.RemoveAll(this);
}

const BannerConfig* Banners::TryGetValidBanner(const States::State* state, const UI::Window* window) const {
    Log::InfoFormat("TryGetValidBanner state = {0}, window = {1}", StateName(state), WindowName(window));
    if (!state)
        return nullptr;
    for (const BannerConfig& config : bannersConfig.configs)
        for (const BannerContext& context : config.contexts)
            if (Matches(context, *state, window))
                return &config;
    return nullptr;
}

void Banners::ConnectStateEvents() {
    if (eventsConnected)
        return;
    // With no state service yet the flag stays false, so a later call can try again.
    const auto states = States::StateService::Current();
    if (!states)
        return;
    states->ActiveStateWillChange.Add(this, &Banners::StateWillChange);
    states->ActiveStateChanged.Add(this, &Banners::StateChanged);
    eventsConnected = true;
}

void Banners::DisconnectStateEvents() {
    if (!eventsConnected)
        return;
    eventsConnected = false;
    if (const auto states = States::StateService::Current()) {
        states->ActiveStateWillChange.RemoveAll(this);
        states->ActiveStateChanged.RemoveAll(this);
    }
}

void Banners::ConnectWindowEvents() {
    if (menuEventsConnected)
        return;
    UI::Hierarchy* hierarchy = WindowHierarchy();
    if (!hierarchy)
        return;
    hierarchy->WindowWillShow.Add(this, &Banners::WindowWillShow);
    hierarchy->WindowShown.Add(this, &Banners::WindowShown);
    hierarchy->WindowHidden.Add(this, &Banners::WindowHidden);
    menuEventsConnected = true;
}

void Banners::DisconnectWindowEvents() {
    if (!menuEventsConnected)
        return;
    menuEventsConnected = false;
    if (UI::Hierarchy* hierarchy = WindowHierarchy()) {
        hierarchy->WindowWillShow.RemoveAll(this);
        hierarchy->WindowShown.RemoveAll(this);
        hierarchy->WindowHidden.RemoveAll(this);
    }
}

void Banners::DisconnectAll() {
    DisconnectWindowEvents();
    DisconnectStateEvents();
}

void Banners::FullscreenLocked() {
    // The rules keep believing in their banner, so the next state change can judge it again.
    DisconnectAll();
    // Calls BannerBehaviour directly, since HideCurrent would also clear currentConfig. Hide drops
    // the wish too, so freeing the banner lock during the ad does not bring the banner up.
    holdvane::BannerBehaviour::Hide();
}

void Banners::FullscreenUnlocked() {
    ConnectStateEvents();
}

void Banners::OwnLocked() {
    TryHidingBanner(ActiveState(), FocusedWindow());
}

void Banners::OwnUnlocked() {
    TryShowingBanner(ActiveState(), FocusedWindow());
}

void Banners::StateWillChange(States::State* previous, States::State* next) {
    // Window events during the change would be judged in the old state, so they are cut off until
    // StateChanged.
    DisconnectWindowEvents();
    Log::InfoFormat("State will change '{0}' >>> '{1}'", StateName(previous), StateName(next));
    // Clears currentConfig even if the next state matches the same rule; otherwise
    // TryShowingBanner would take that rule as already shown.
    HideCurrent();
}

const States::State* Banners::ActiveState() const {
    // Empty until the first change is heard, so a lock freed before then asks the service.
    if (activeState)
        return activeState.Get();
    const auto states = States::StateService::Current();
    return states ? states->Active() : nullptr;
}

void Banners::StateChanged(States::State* previous, States::State* next) {
    activeState = next;
    ConnectWindowEvents();
    Log::InfoFormat("State changed '{0}' >>> '{1}'", StateName(previous), StateName(next));
    TryShowingBanner(next, FocusedWindow());
}

void Banners::WindowWillShow(UI::Window& window) {
    // Judges the arriving window, not the focused one, so the banner is told to hide before a
    // window that forbids it appears.
    if (Focusable(window))
        TryHidingBanner(ActiveState(), &window);
}

void Banners::WindowShown(UI::Window& window) {
    if (Focusable(window))
        TryShowingBanner(ActiveState(), &window);
}

void Banners::WindowHidden(UI::Window& window) {
    if (Focusable(window))
        TryShowingBanner(ActiveState(), FocusedWindow());
}

void Banners::TryShowingBanner(const States::State* state, const UI::Window* window) {
    Log::InfoFormat("Try showing banner. State = {0}, Window = {1}", StateName(state), WindowName(window));
    if (DisplayRestrictions.IsLocked() || holdvane::AdBehaviour::DisplayRestrictions().IsLocked()) {
        Log::Info("Won't show banner as it's blocked from outside");
        return;
    }
    const BannerConfig* match = TryGetValidBanner(state, window);
    // No match leaves things as they are, as hiding belongs to TryHidingBanner. The same rule
    // matching again, say when focus moves between two windows it allows, makes no second Show; a
    // different rule takes over without a hide between.
    if (match && match != currentConfig) {
        currentConfig = match;
        holdvane::BannerBehaviour::Show();
    }
}

void Banners::TryHidingBanner(const States::State* state, const UI::Window* window) {
    Log::InfoFormat("Try hiding banner. State = {0}, Window = {1}", StateName(state), WindowName(window));
    // Any matching rule keeps the banner, even if it is not the one in currentConfig.
    if (TryGetValidBanner(state, window))
        return;
    HideCurrent();
}

void Banners::HideCurrent() {
    // With no rule's banner recorded, Hide is not called, so a wish set by another caller stays.
    if (!currentConfig)
        return;
    Log::Info("Hiding banner.");
    holdvane::BannerBehaviour::Hide();
    currentConfig = nullptr;
}

} // namespace Velmoran::Advertisements
