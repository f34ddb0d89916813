/*
 * Keeps the ad plug-in's interactive icons in step with what is on screen. Places register
 * themselves at their start under a variant, and window events switch variants on and off. Popups
 * and store purchases share one counter, which hides the icons at the first opening and brings
 * them back at the last closing; a state change clears the flags and the counter. Icons are
 * unregistered by their coordinates, so the position stored in a place when it is shown has to
 * stay as it is until it is hidden.
 */
#include "ads/policy/advert_icon_manager.h"

#include "ads/policy/advert_icon_placement.h"
#include "app/widgets/draw_bounds.h"
#include "devtools/testplugins/ads_plugins.h"
#include "devtools/testplugins/test_plugins_service.h"
#include "engine/canvas/screen.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/states/state.h"
#include "framework/states/state_service.h"
#include "store/store_service_interface.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace holdvane {

namespace {
std::unique_ptr<AdvertIconManager> instance;

// Null when the plug-ins are absent or of another class, so callers check the result. The pointer
// leads into an object that the service owns; it is fetched for each use and not kept.
Velmoran::TestPlugins::Adverts::InteractiveIcons* Icons() {
    const auto plugins = std::dynamic_pointer_cast<Velmoran::TestPlugins::TestPluginsService>(Velmoran::Core::Plugins);
    return plugins ? &plugins->Ads().InteractiveIcons : nullptr;
}

// ActiveVariantsWithPlaces walks this list, so a new variant has to be added here too, or popups
// and purchases would not hide its icons.
constexpr std::array<IconPlacementVariant, 4> AllVariants = {
    IconPlacementVariant::CommonSceneLevelsMenu, IconPlacementVariant::MenuScenePlayMenu,
    IconPlacementVariant::GameSceneEndGameMenu, IconPlacementVariant::MenuSceneGarageMenu};

// The function is taken by value because the coroutine outlives the call: a reference could dangle
// once the frame has passed.
engine::Routine AfterOneFrame(std::function<void()> then) {
    co_await engine::NextFrame();
    then();
}
} // namespace

// Each access also checks the store, which is how the manager moves its subscriptions to a new
// store after a restart of the services.
AdvertIconManager& AdvertIconManager::Instance() {
    if (!instance)
        instance = std::make_unique<AdvertIconManager>();
    instance->ListenToStore();
    return *instance;
}

// Works on the existing instance only, so a place destroyed after Reset does not bring a new
// manager to life.
void AdvertIconManager::Forget(AdvertIconPlacement& placement) {
    if (instance)
        instance->RemoveClient(placement);
}

void AdvertIconManager::ListenToStore() {
    // A restart of the services makes a new store: the purchases of the old one are over.
    const std::shared_ptr<Velmoran::IStoreService>& store = Velmoran::Core::Store;
    // The weak pointer does not keep an old store alive. If that store is already gone, this is
    // null and there is nothing to unsubscribe from; if both are null, nothing has changed.
    const std::shared_ptr<Velmoran::IStoreService> heard = listenedStore.lock();
    if (store == heard)
        return;
    if (heard)
        for (auto* event : {&heard->ItemPurchasePopupOpened, &heard->ItemPurchaseStart, &heard->ItemPurchaseSuccess,
                            &heard->ItemPurchaseFail})
            event->RemoveAll(this);
    listenedStore = store;
    if (!store)
        return;
    // Two events can announce the same purchase, first its popup and then its start;
    // PurchaseStarted uses hidenByStore to count them once.
    for (auto* started : {&store->ItemPurchasePopupOpened, &store->ItemPurchaseStart})
        started->Add(this, [this](const std::string&) { PurchaseStarted(); });
    for (auto* finished : {&store->ItemPurchaseSuccess, &store->ItemPurchaseFail})
        finished->Add(this, [this](const std::string&) { PurchaseFinished(); });
}

void AdvertIconManager::Reset() {
    instance.reset();
}

void AdvertIconManager::InitIcons() {
    auto ui = Velmoran::UI::UIService::Current();
    // A restart of the start-up calls this again: never listen twice.
    if (Velmoran::UI::Hierarchy* hierarchy = ui ? ui->GetHierarchy() : nullptr) {
        for (auto* event : {&hierarchy->WindowShown, &hierarchy->WindowWillShow, &hierarchy->WindowHidden,
                            &hierarchy->WindowWillHide})
            event->RemoveAll(this);
        hierarchy->WindowShown.Add(this, &AdvertIconManager::WindowShown);
        hierarchy->WindowWillShow.Add(this, &AdvertIconManager::WindowWillShow);
        // A window that was already on top before the subscription sends no event for it here, so
        // it is handled by hand.
        if (Velmoran::UI::Window* top = ui->GetTopHistoryWindow())
            WindowShown(*top);
        hierarchy->WindowHidden.Add(this, &AdvertIconManager::WindowHidden);
        hierarchy->WindowWillHide.Add(this, &AdvertIconManager::WindowWillHide);
    }
    if (auto states = Velmoran::Core::GetService<Velmoran::States::StateService>()) {
        states->ActiveStateWillChange.RemoveAll(this);
        states->ActiveStateWillChange.Add(this, &AdvertIconManager::StateWillChange);
    }
}

bool AdvertIconManager::IconsAvailable() const {
    const auto* icons = Icons();
    return icons && icons->IsAvailable();
}

bool AdvertIconManager::ScreenVariantMatch(AdIconScreenVariant variant) {
    const engine::Vector2 size = engine::Screen::Size();
    // A height of 0 gives the aspect 0 instead of a division by zero, which then counts as a
    // narrow screen.
    return ScreenVariantMatch(variant, size.y > 0 ? size.x / size.y : 0.f);
}

bool AdvertIconManager::ScreenVariantMatch(AdIconScreenVariant variant, float aspect) {
    if (variant == AdIconScreenVariant::Aspect_Any)
        return true;
    // The limit lies a little under 16/9, so small deviations still count as wide. Examples: 1920
    // by 1080 gives about 1.78 and takes 16x9 places; 1280 by 800 gives 1.6 and takes 4x3 places.
    return aspect >= 1.7277778f ? variant == AdIconScreenVariant::Aspect_16x9
                                : variant == AdIconScreenVariant::Aspect_4x3;
}

void AdvertIconManager::RegisterClient(AdvertIconPlacement& placement) {
    auto& places = iconPlacements[placement.iconVariant];
    places.emplace_back(placement);
    // A place that registers after its window was shown has missed WindowShown, so its icon is
    // shown here.
    if (IsVariantActive(placement.iconVariant))
        ShowIcon(placement);
    // Lower priority values come first, equal ones keep the order of registration, and references
    // to vanished places go to the back. Example: the priorities 2, 0, 1 become 0, 1, 2, the order
    // in which ShowIcons registers them.
    std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) {
        return a && b ? a->priority < b->priority : static_cast<bool>(a);
    });
}

void AdvertIconManager::RemoveClient(AdvertIconPlacement& placement) {
    const auto found = iconPlacements.find(placement.iconVariant);
    if (found == iconPlacements.end())
        return;
    auto& places = found->second;
    const auto at = std::find_if(places.begin(), places.end(), [&](const auto& p) { return p.Get() == &placement; });
    if (at != places.end()) {
        // The icon is taken away before the entry is erased, since later calls of HideIcons can no
        // longer reach this place.
        HideIcon(placement, 0);
        places.erase(at);
    }
    if (places.empty())
        HideIcon(placement, 0);
}

void AdvertIconManager::ShowIcons(IconPlacementVariant variant) {
    const auto found = iconPlacements.find(variant);
    if (found == iconPlacements.end())
        return;
    for (const auto& place : found->second)
        if (place)
            ShowIcon(*place);
}

void AdvertIconManager::HideIcons(IconPlacementVariant variant, float hideTime) {
    const auto found = iconPlacements.find(variant);
    if (found == iconPlacements.end())
        return;
    for (const auto& place : found->second)
        if (place)
            HideIcon(*place, hideTime);
}

void AdvertIconManager::HideAllIcons(float hideTime) {
    for (auto& [variant, places] : iconPlacements) {
        for (const auto& place : places)
            if (place)
                HideIcon(*place, hideTime);
    }
    // With the flags down, a place that registers later stays without an icon until its window is
    // shown again.
    for (auto& [variant, active] : variantState)
        active = false;
}

int AdvertIconManager::GetVariantIconCount(IconPlacementVariant variant) const {
    const auto found = iconPlacements.find(variant);
    return found == iconPlacements.end() ? 0 : static_cast<int>(found->second.size());
}

// Stays true after the last place has left, because RemoveClient keeps the emptied list in the
// map.
bool AdvertIconManager::HasIconVarian(IconPlacementVariant variant) const {
    return iconPlacements.contains(variant);
}

bool AdvertIconManager::IsVariantActive(IconPlacementVariant variant) const {
    const auto found = variantState.find(variant);
    return found != variantState.end() && found->second;
}

void AdvertIconManager::ShowIcon(AdvertIconPlacement& placement) {
    engine::LogWarning("Reconfigure camera for interactive icons or rewrite the whole thing");
    const engine::Ref<engine::Camera> camera = engine::Camera::Main();
    if (!camera)
        return;
    // The position is cut to whole pixels and stored in the place, because HideIcon must pass the
    // same numbers to the plug-in later.
    const engine::Vector3 point = camera->WorldToScreenPoint(placement.GetTransform().Position());
    placement.PositionX = static_cast<int>(point.x);
    placement.PositionY = static_cast<int>(point.y);
    // The icon is as tall as the place's box appears through an orthographic camera.
    engine::LogWarning("Change camera detection for icon placement manager");
    const float halfHeight = placement.Bounds().extents.y;
    // Both values are half heights, so the halves cancel out. Example: an extent of 1 with an
    // orthographic size of 5 on a screen 1080 pixels high gives 1 / 5 * 1080 = 216. An
    // orthographic size of 0 or less gives 0.
    const float size = camera->orthographicSize > 0
                           ? std::trunc(halfHeight / camera->orthographicSize * engine::Screen::Size().y)
                           : 0.f;
    if (auto* icons = Icons())
        icons->RegisterInteractiveIconPlacement(static_cast<float>(placement.PositionX),
                                                static_cast<float>(placement.PositionY), size);
}

void AdvertIconManager::HideIcon(const AdvertIconPlacement& placement, float hideTime) {
    if (auto* icons = Icons())
        icons->UnregisterInteractiveIconPlacement(static_cast<float>(placement.PositionX),
                                                  static_cast<float>(placement.PositionY), hideTime);
}

std::string AdvertIconManager::ActiveStateKey() {
    const auto states = Velmoran::Core::GetService<Velmoran::States::StateService>();
    const Velmoran::States::State* active = states ? states->Active() : nullptr;
    return active ? active->Key() : std::string();
}

// A rule applies if the window's key matches and the active state is the rule's own, or the rule
// names none. Example: "Play" counts only in the state "menu", while "Levels" counts in each
// state. The flag stays set for places that register later.
void AdvertIconManager::WindowShown(Velmoran::UI::Window& window) {
    const std::string state = ActiveStateKey();
    for (const MenuVariantData& rule : menuVariants)
        if ((!rule.sceneName || *rule.sceneName == state) && window.Key() == rule.menuName) {
            variantState[rule.variant] = true;
            ShowIcons(rule.variant);
        }
}

// Listens to the start of hiding, so the icons go before the window has gone, whereas WindowShown
// adds them only once it is there.
void AdvertIconManager::WindowWillHide(Velmoran::UI::Window& window) {
    const std::string state = ActiveStateKey();
    for (const MenuVariantData& rule : menuVariants)
        if ((!rule.sceneName || *rule.sceneName == state) && window.Key() == rule.menuName) {
            variantState[rule.variant] = false;
            HideIcons(rule.variant);
        }
}

// Popups work the other way round from menu windows: icons leave before the popup shows and return
// after it is hidden, so they do not lie over it.
void AdvertIconManager::WindowWillShow(Velmoran::UI::Window& window) {
    if (std::find(hideIconsMenus.begin(), hideIconsMenus.end(), window.Key()) != hideIconsMenus.end())
        TryHideIconsOnOpenPopup();
}

void AdvertIconManager::WindowHidden(Velmoran::UI::Window& window) {
    if (std::find(hideIconsMenus.begin(), hideIconsMenus.end(), window.Key()) != hideIconsMenus.end())
        TryShowIconsOnClosePopup();
}

std::vector<IconPlacementVariant> AdvertIconManager::ActiveVariantsWithPlaces() const {
    std::vector<IconPlacementVariant> active;
    for (IconPlacementVariant variant : AllVariants)
        if (IsVariantActive(variant) && HasIconVarian(variant))
            active.push_back(variant);
    return active;
}

// Only the first opening hides the icons; nested ones just count. Example: "Settings" takes the
// counter from 0 to 1 and hides, and "CloudInfo" above it makes it 2 without a further call to the
// plug-in.
void AdvertIconManager::TryHideIconsOnOpenPopup() {
    const auto active = ActiveVariantsWithPlaces();
    if (hidePopupCounter == 0)
        for (IconPlacementVariant variant : active)
            HideIcons(variant);
    // With no active variant there is nothing to hide, so the opening is not counted.
    if (!active.empty())
        ++hidePopupCounter;
}

// The icons return when the counter stands at 1, that is, at the last closing. With two popups
// open, the first closing only takes it from 2 to 1.
void AdvertIconManager::TryShowIconsOnClosePopup() {
    const auto active = ActiveVariantsWithPlaces();
    if (hidePopupCounter == 1)
        for (IconPlacementVariant variant : active)
            ShowIcons(variant);
    // A close without its open leaves the count at 0: below it, later popups would no longer hide the icons.
    if (hidePopupCounter > 0)
        --hidePopupCounter;
}

// Asks the windows themselves instead of the counter, because the counter also includes a
// purchase.
bool AdvertIconManager::HidingPopupVisible() const {
    const auto ui = Velmoran::Core::UI;
    if (!ui)
        return false;
    return std::any_of(hideIconsMenus.begin(), hideIconsMenus.end(), [&](const std::string& key) {
        const Velmoran::UI::Window* window = ui->GetWindow(key);
        return window && window->IsVisible();
    });
}

void AdvertIconManager::PurchaseStarted() {
    // A second start event of the same purchase ends here, as does a purchase made from a hiding
    // popup: that popup has its own part in the counter, and the purchase must not add another.
    if (hidenByStore || HidingPopupVisible())
        return;
    hidenByStore = true;
    TryHideIconsOnOpenPopup();
}

void AdvertIconManager::PurchaseFinished() {
    // Only a purchase that hid the icons may bring them back. While a hiding popup is visible,
    // nothing is given back here.
    if (!hidenByStore || HidingPopupVisible())
        return;
    const auto finish = [this] {
        hidenByStore = false;
        TryShowIconsOnClosePopup();
    };
    // With an engine host the icons return one frame later, and hidenByStore stays set until then;
    // without one there is no routine to wait in, so the return happens at once.
    if (Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(AfterOneFrame(finish));
    else
        finish();
}

// The variants of the state being left must not carry over: WindowShown sets them again for the
// next one. The counter and the store flag restart too, so a purchase that ends after the change
// finds hidenByStore false and does nothing.
void AdvertIconManager::StateWillChange(Velmoran::States::State*, Velmoran::States::State*) {
    HideAllIcons(0);
    variantState.clear();
    hidePopupCounter = 0;
    hidenByStore = false;
}

// The component is looked up on first use and then kept. Without one the place has a default box,
// and as long as none is found, the next call looks again.
engine::Bounds AdvertIconPlacement::Bounds() {
    if (!drawBounds)
        drawBounds = Object().GetComponent<DrawBounds>();
    return drawBounds ? drawBounds->Bounds() : engine::Bounds();
}

// The screen shape is checked once, here: a place for the other shape does not register, and a
// later change of the screen size does not bring it in.
void AdvertIconPlacement::OnStart() {
    if (AdvertIconManager::ScreenVariantMatch(iconScreenVariant))
        AdvertIconManager::Instance().RegisterClient(*this);
}

// Also runs for places that did not register; RemoveClient finds no entry for them and erases
// nothing.
void AdvertIconPlacement::OnDestroy() {
    AdvertIconManager::Forget(*this);
}

// PositionX and PositionY are left out, since ShowIcon computes them anew each time it finds a
// camera.
void AdvertIconPlacement::Describe(engine::TypeBuilder<AdvertIconPlacement>& type) {
    type.Base<engine::Component>();
    type.Field("iconVariant", &AdvertIconPlacement::iconVariant);
    type.Field("iconScreenVariant", &AdvertIconPlacement::iconScreenVariant);
    type.Field("priority", &AdvertIconPlacement::priority);
}

} // namespace holdvane
