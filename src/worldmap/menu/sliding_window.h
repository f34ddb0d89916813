#pragma once

#include "engine/core/event.h"
#include "engine/math/vector.h"
#include "engine/reflect/type_info.h"
#include "engine/scene/command_binding.h"
#include "engine/scene/component.h"
#include "framework/events/inspector_event.h"

#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace engine {
class Image;
class RectTransform;
} // namespace engine
namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

class MenuWindow;

namespace SlidingWindows {

class SlidingWindow;

/// The main menu's row of full-screen pages: the registry of every page, the current one, the safe area that the
/// pages inset their content by, and the main menu's show and hide hooks that stop and restart the current page
/// with the menu. One per menu scene; its state is shared (static), as pages and other screens reach it by name.
class SlidingWindowManager : public engine::Component {
public:
    /// Each time the menu becomes active after a load: finds the safe area, lays the pages out once, hooks the main
    /// menu window and raises `Initialized`.
    static void Initialize();
    /// The first page registered under that id; a miss logs and gives null.
    static SlidingWindow* GetWindow(const std::string& id);
    /// The first page whose class is exactly `T`; a subclass does not match.
    template <class T>
    static T* GetWindow() {
        return static_cast<T*>(GetWindowOfType(typeid(T), engine::TypeOf<T>().name));
    }
    /// No duplicate check.
    static void AddWindow(SlidingWindow& window);

    static bool IsInitialized() { return initialized; }
    static bool Exists() { return static_cast<bool>(instance); }
    static SlidingWindowManager* Instance() { return instance.Get(); }
    static SlidingWindow* CurrentWindow();
    static void SetCurrentWindow(SlidingWindow* window);
    static std::vector<SlidingWindow*> SlidingWindows();
    /// The safe area's lower-left and upper-right offsets, read anew while the manager exists.
    static engine::Vector2 OffsetMin();
    static engine::Vector2 OffsetMax();

    static void MainMenuWillHide();
    static void MainMenuWillShow();

    /// Takes the enclosing canvas's rectangle as `mainCanvas`.
    void GetCanvas();
    /// Hides the main menu and shows it again once the hide ends, however it ended.
    void ResizeTest();

    engine::RectTransform* SafeArea() const { return safeArea.Get(); }
    void SetSafeArea(engine::RectTransform* area);

    engine::Ref<engine::RectTransform> mainCanvas;

    /// The canvas size, in canvas units; raised only by `Initialize`.
    static inline engine::Event<engine::Vector2> ScreenResized;
    /// Screens re-hang their content into page safe areas on it.
    static inline engine::Event<> OnSliderEnter;
    static inline engine::Event<> Initialized;

    static void Describe(engine::TypeBuilder<SlidingWindowManager>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static SlidingWindow* GetWindowOfType(const std::type_info& type, const std::string& name);
    static void UnhookMainMenu();

    engine::Ref<engine::RectTransform> safeArea;

    static inline engine::Ref<SlidingWindowManager> instance;
    static inline bool initialized = false;
    static inline engine::Ref<SlidingWindow> currentWindow;
    static inline std::vector<engine::Ref<SlidingWindow>> slidingWindows;
    static inline engine::Ref<MenuWindow> mainMenuWindow;
    static inline engine::Vector2 offsetMin{0}, offsetMax{0};
};

/// One page of the main menu: it is sized to the canvas, insets its content by the safe area, and becomes
/// selected when the page carousel snaps to it, deselecting the page that was current.
class SlidingWindow : public engine::Component {
public:
    /// Nothing when already selected.
    void OnSelected();
    /// Nothing when not selected. `CurrentWindow` keeps naming the page.
    void OnDeselected();
    void InvokeOnSelect() { OnSelected(); }
    void InvokeOnDeselect() { OnDeselected(); }
    bool IsSelected() const { return selected; }
    engine::RectTransform* Rect() const { return rect.Get(); }

    /// The page carousel's notice: acts only on this page's own rectangle.
    void Selected(engine::RectTransform& page, bool visible);
    void OnScreenResized(engine::Vector2 size);

    engine::Event<> BeforeSelected, AfterSelected, BeforeDeselected, AfterDeselected;

    std::string id;
    /// Carries the page's content; other screens hang theirs into it.
    engine::Ref<engine::RectTransform> safeArea;
    engine::Ref<engine::Image> buttonOverlay;
    engine::Ref<Velmoran::Effects::Effect> effect;
    Velmoran::Events::Event onStart, onSelected, onDeselected;
    std::vector<engine::CommandBinding> onStart2, onSelected2, onDeselected2;

    static void Describe(engine::TypeBuilder<SlidingWindow>& type);

protected:
    virtual void Selected();
    virtual void Deselected();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    bool selected = false;
    engine::Ref<engine::RectTransform> rect;
};

} // namespace SlidingWindows
} // namespace holdvane
