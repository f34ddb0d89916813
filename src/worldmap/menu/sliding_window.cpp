/*
 * Keeps the list of sliding menu pages and tells each when it is selected or left. Pages add
 * themselves on creation and listen to the carousel's selection event; the page whose rectangle is
 * named runs OnSelected, which first deselects the page that was current. The manager's Initialize
 * sizes the pages and hooks the main menu, so that the current page is deselected when the menu
 * hides and selected again when it shows. The page list, the current page and the safe area are
 * static, and Initialize needs the instance that the manager's OnCreate sets.
 */
#include "worldmap/menu/sliding_window.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/effects/effect.h"
#include "menus/carousel/scroll_rect_window.h"
#include "menus/main/menu_window.h"
#include "ui/service/ui_service.h"

#include <algorithm>

namespace holdvane::SlidingWindows {

namespace {

// Shared by both lookups. The extra error comes first, so that a lookup made too early can be told
// from a page that does not exist.
void LogMiss(const std::string& what) {
    if (!SlidingWindowManager::IsInitialized())
        engine::LogError("SlidingWindowsManager not initialized");
    engine::LogError("{}", what);
}

} // namespace

// The manager.

void SlidingWindowManager::OnCreate() {
    instance = *this;
    if (const engine::Ref<engine::RectTransform> own = GetComponent<engine::RectTransform>())
        own->SetAnchoredPosition({0, 0});
}

void SlidingWindowManager::OnDestroy() {
    initialized = false;
    // Has to run while `instance` is still set, since the menu handlers are removed by the
    // manager's address; that is why `instance` is cleared last.
    UnhookMainMenu();
    slidingWindows.clear();
    if (instance.Get() == this)
        instance = {};
}

void SlidingWindowManager::UnhookMainMenu() {
    if (mainMenuWindow && instance) {
        mainMenuWindow->WillHide.RemoveAll(instance.Get());
        mainMenuWindow->WillShow.RemoveAll(instance.Get());
    }
    mainMenuWindow = {};
}

void SlidingWindowManager::Initialize() {
    if (!instance) {
        engine::LogError("No instance of SlidingWindowManager");
        return;
    }
    SlidingWindowManager& manager = *instance;
    if (!manager.mainCanvas)
        manager.GetCanvas();
    // The safe area is found by position, as the first child of the canvas, so another child
    // placed in front of it would be taken instead. It must be known before ScreenResized is
    // raised, because pages read its offsets in their handlers.
    manager.safeArea = {};
    if (const engine::Ref<engine::Canvas> canvas =
            manager.GetComponentInParent<engine::Canvas>(engine::Inactive::Include))
        if (canvas->GetTransform().ChildCount() > 0)
            manager.safeArea = canvas->GetTransform().Child(0).Object().GetComponent<engine::RectTransform>();
    // With no page listening there is nothing to size, and a missing canvas is not reported.
    if (ScreenResized.HasHandlers()) {
        if (manager.mainCanvas && manager.safeArea)
            ScreenResized.Raise(manager.mainCanvas->Size());
        else
            engine::LogError("Canvas not found for SlidingWindowManager || SafeArea not found");
    }
    // Drops the hooks of an earlier run, so that calling Initialize again does not make the menu
    // notify the pages twice.
    UnhookMainMenu();
    if (auto* ui = Velmoran::UI::UIService::Current())
        if (MenuWindow* menu = ui->GetWindow<MenuWindow>()) {
            mainMenuWindow = *menu;
            menu->WillHide.Add(&manager, [] { MainMenuWillHide(); });
            menu->WillShow.Add(&manager, [] { MainMenuWillShow(); });
        }
    // Handlers run before the `initialized` flag is set.
    Initialized.Raise();
    initialized = true;
}

// When two pages share an id, the one registered first is returned.
SlidingWindow* SlidingWindowManager::GetWindow(const std::string& id) {
    for (const engine::Ref<SlidingWindow>& window : slidingWindows)
        if (window && window->id == id)
            return window.Get();
    LogMiss("Sliding window with ID: " + id + " not found.");
    return nullptr;
}

// Matches the exact dynamic type: asking for a base class does not find a page of a derived one.
// The null test must precede `typeid`, which throws on a dereferenced null pointer.
SlidingWindow* SlidingWindowManager::GetWindowOfType(const std::type_info& type, const std::string& name) {
    for (const engine::Ref<SlidingWindow>& window : slidingWindows)
        if (SlidingWindow* const target = window.Get(); target && typeid(*target) == type)
            return target;
    LogMiss("Sliding window of type: " + name + " not found.");
    return nullptr;
}

void SlidingWindowManager::AddWindow(SlidingWindow& window) {
    slidingWindows.emplace_back(window);
}

SlidingWindow* SlidingWindowManager::CurrentWindow() {
    return currentWindow.Get();
}

void SlidingWindowManager::SetCurrentWindow(SlidingWindow* window) {
    currentWindow = window ? engine::Ref<SlidingWindow>(*window) : engine::Ref<SlidingWindow>();
}

std::vector<SlidingWindow*> SlidingWindowManager::SlidingWindows() {
    std::vector<SlidingWindow*> pages;
    for (const engine::Ref<SlidingWindow>& window : slidingWindows)
        if (window)
            pages.push_back(window.Get());
    return pages;
}

void SlidingWindowManager::SetSafeArea(engine::RectTransform* area) {
    safeArea = area ? engine::Ref<engine::RectTransform>(*area) : engine::Ref<engine::RectTransform>();
}

// The last offset read is kept, so callers still get it while there is no manager or safe area.
engine::Vector2 SlidingWindowManager::OffsetMin() {
    if (instance && instance->safeArea)
        offsetMin = instance->safeArea->OffsetMin();
    return offsetMin;
}

engine::Vector2 SlidingWindowManager::OffsetMax() {
    if (instance && instance->safeArea)
        offsetMax = instance->safeArea->OffsetMax();
    return offsetMax;
}

// The page stays current after it is deselected, which lets MainMenuWillShow select the same one
// again.
void SlidingWindowManager::MainMenuWillHide() {
    if (SlidingWindow* current = CurrentWindow())
        current->OnDeselected();
}

void SlidingWindowManager::MainMenuWillShow() {
    if (SlidingWindow* current = CurrentWindow())
        current->OnSelected();
    OnSliderEnter.Raise();
}

void SlidingWindowManager::GetCanvas() {
    if (const engine::Ref<engine::Canvas> canvas = GetComponentInParent<engine::Canvas>(engine::Inactive::Include))
        mainCanvas = canvas->GetComponent<engine::RectTransform>();
}

void SlidingWindowManager::ResizeTest() {
    if (!mainMenuWindow)
        return;
    engine::Ref<MenuWindow> menu = mainMenuWindow;
    // Passed as both of Hide's callbacks, so the menu returns whichever is called. The captured
    // reference is tested only then, as the menu may be gone by that time.
    auto showAgain = [menu] {
        if (menu)
            menu->Show();
    };
    menu->Hide(showAgain, showAgain);
}

void SlidingWindowManager::Describe(engine::TypeBuilder<SlidingWindowManager>& type) {
    type.Name("SlidingWindows.SlidingWindowManager");
    type.Base<engine::Component>();
    type.Field("mainCanvas", &SlidingWindowManager::mainCanvas);
    type.Command("Initialize", &SlidingWindowManager::Initialize)
        .Command("GetCanvas", &SlidingWindowManager::GetCanvas)
        .Command("ResizeTest", &SlidingWindowManager::ResizeTest);
}

// A page.

void SlidingWindow::OnCreate() {
    SlidingWindowManager::AddWindow(*this);
    rect = GetComponent<engine::RectTransform>();
    SlidingWindowManager::ScreenResized.Add(this, &SlidingWindow::OnScreenResized);
    // Registered under this page's address, which OnDestroy uses to remove it.
    ScrollRectWindow::Selected.Add(this,
                                   [this](engine::RectTransform& page, bool visible) { Selected(page, visible); });
}

void SlidingWindow::OnStart() {
    onStart.Initialize();
    onStart.Execute();
    engine::InvokeAll(onStart2);
}

void SlidingWindow::OnDestroy() {
    SlidingWindowManager::ScreenResized.RemoveAll(this);
    ScrollRectWindow::Selected.RemoveAll(this);
}

// The event is shared, so every page hears of every selection and keeps only those for its own
// rectangle.
void SlidingWindow::Selected(engine::RectTransform& page, bool visible) {
    if (&page != rect.Get())
        return;
    if (visible)
        OnSelected();
    else
        OnDeselected();
}

// The page takes the full canvas size, while the inner safe area takes the offsets the manager
// read from the canvas.
void SlidingWindow::OnScreenResized(engine::Vector2 size) {
    if (rect) {
        rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, size.x);
        rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, size.y);
    }
    if (safeArea) {
        safeArea->SetOffsetMin(SlidingWindowManager::OffsetMin());
        safeArea->SetOffsetMax(SlidingWindowManager::OffsetMax());
    }
}

void SlidingWindow::OnSelected() {
    if (selected)
        return;
    // Set before any handler runs, so a nested call returns at once. Going from page A to page B,
    // A finishes its whole deselection while still being the current page, and only then does B
    // take over and raise its own events.
    selected = true;
    SlidingWindow* current = SlidingWindowManager::CurrentWindow();
    if (current && current != this)
        current->OnDeselected();
    SlidingWindowManager::SetCurrentWindow(this);
    BeforeSelected.Raise();
    Selected();
    onSelected.Initialize();
    onSelected.Execute();
    engine::InvokeAll(onSelected2);
    AfterSelected.Raise();
    if (effect)
        effect->Play();
}

void SlidingWindow::OnDeselected() {
    if (!selected)
        return;
    // A page already deselected by its successor ignores the carousel's later notice, so its
    // actions and reversed effect run once per selection.
    selected = false;
    BeforeDeselected.Raise();
    Deselected();
    onDeselected.Initialize();
    onDeselected.Execute();
    engine::InvokeAll(onDeselected2);
    AfterDeselected.Raise();
    if (effect)
        effect->PlayReverse();
}

// An override has to call this one, as ChallengesSlidingWindow does, or the overlay stays off.
void SlidingWindow::Selected() {
    if (buttonOverlay)
        buttonOverlay->SetEnabled(true);
}

void SlidingWindow::Deselected() {
    if (buttonOverlay)
        buttonOverlay->SetEnabled(false);
}

void SlidingWindow::Describe(engine::TypeBuilder<SlidingWindow>& type) {
    type.Name("SlidingWindows.SlidingWindow");
    type.Base<engine::Component>();
    // Each moment has two sets of actions, and the one ending in 2 runs second.
    type.Field("id", &SlidingWindow::id)
        .Field("safeArea", &SlidingWindow::safeArea)
        .Field("buttonOverlay", &SlidingWindow::buttonOverlay)
        .Field("effect", &SlidingWindow::effect)
        .Field("onStart", &SlidingWindow::onStart)
        .Field("onSelected", &SlidingWindow::onSelected)
        .Field("onDeselected", &SlidingWindow::onDeselected)
        .Field("onStart2", &SlidingWindow::onStart2)
        .Field("onSelected2", &SlidingWindow::onSelected2)
        .Field("onDeselected2", &SlidingWindow::onDeselected2);
    type.Command("InvokeOnSelect", &SlidingWindow::InvokeOnSelect)
        .Command("InvokeOnDeselect", &SlidingWindow::InvokeOnDeselect);
}

} // namespace holdvane::SlidingWindows
