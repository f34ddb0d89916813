#pragma once

#include "engine/canvas/event_system.h"
#include "engine/canvas/rect.h"
#include "engine/core/event.h"
#include "engine/math/color.h"
#include "engine/resources/asset.h"
#include "engine/scene/command_binding.h"
#include "engine/scene/component.h"
#include "framework/util/semaphore.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class RectTransform;
class ScrollRect;
class Selectable;
} // namespace engine

namespace Velmoran {

namespace Effects {
class Effect;
}
namespace UI {
class Window;
}
namespace States {
class State;
}

/// Plays an effect while its control is selected, and can select its control for every local player a frame later.
class SelectEffect : public engine::Component, public engine::ISelectHandler, public engine::IDeselectHandler {
public:
    /// The one selected last; it stays after its deselection.
    static SelectEffect* Current() { return current.Get(); }

    /// Selects the control next frame, unless its window is not the current one.
    void SelectNextFrame();
    /// Selects it next frame whatever window is current.
    void SelectNextFrameForced();
    /// Gives the control an effect of its own, of half a second.
    void AddEffect();
    void Disable() { Object().SetActive(false); }
    bool IsSelected() const { return isSelected; }

    void OnSelect(engine::BaseEventData& data) override;
    void OnDeselect(engine::BaseEventData& data) override;

    engine::Ref<Effects::Effect> Effect;
    engine::Event<> Selected, Deselected;
    std::vector<engine::CommandBinding> onSelected, onDeselected;

    static void Describe(engine::TypeBuilder<SelectEffect>& type);

private:
    void OnDisable() override;
    void Select();
    void Deselect();
    static engine::Routine SelectAfterAFrame(engine::Ref<SelectEffect> effect, bool forced);

    bool isSelected = false;
    static inline engine::Ref<SelectEffect> current;
};

/// Joins pointer hover and pad selection into one pair of events: entered when the first begins, exited when the
/// last ends.
class HoveredTrackingButton : public engine::Component,
                              public engine::IPointerEnterHandler,
                              public engine::IPointerExitHandler,
                              public engine::ISelectHandler,
                              public engine::IDeselectHandler {
public:
    /// Ends every hover and selection counted.
    void Clear();
    void PrintDebug() const;
    bool IsEntered() const { return HoveredSemaphore.IsLocked(); }

    void OnPointerEnter(engine::PointerEventData&) override { Begin(); }
    void OnPointerExit(engine::PointerEventData&) override { End(); }
    void OnSelect(engine::BaseEventData&) override { Begin(); }
    void OnDeselect(engine::BaseEventData&) override { End(); }

    engine::Event<> Entered, Exited;
    std::vector<engine::CommandBinding> onEntered, onExited;
    /// Off: nothing new is counted.
    bool Enabled = true;
    bool debugHovered = false;

    static void Describe(engine::TypeBuilder<HoveredTrackingButton>& type);

private:
    void OnCreate() override;
    void Begin();
    void End();

    Semaphore HoveredSemaphore;
};

class ScrollRectSelectableGroup;

/// A list item that takes no input while it lies outside the list's visible part, and that brings itself into view
/// when selected.
class ScrollRectSelectable : public engine::Component, public engine::ISelectHandler {
public:
    /// Whether the item shows in the viewport decides whether it can be used.
    void Refresh(engine::Vector2 scrollPosition = {});

    void OnSelect(engine::BaseEventData& data) override;

    engine::Ref<engine::ScrollRect> scroll;
    engine::Ref<engine::RectTransform> viewport;
    /// The parent's rectangle when unset.
    engine::Ref<engine::RectTransform> rect;
    engine::Ref<engine::Selectable> selectable;
    engine::Ref<ScrollRectSelectableGroup> group;

    static void Describe(engine::TypeBuilder<ScrollRectSelectable>& type);

private:
    void OnEnable() override;
    void OnDisable() override;
};

/// Scrolls its list towards the item selected last, over 0.3 s.
class ScrollRectSelectableGroup : public engine::Component {
public:
    static constexpr float scrollDuration = 0.3f; ///< s of unscaled time

    void ScrollTo(engine::Ref<engine::RectTransform> item);

    engine::Ref<engine::ScrollRect> scroll;
    /// Used in place of the list's viewport.
    engine::Ref<engine::RectTransform> CustomViewport;
    engine::Event<engine::RectTransform&> OnScrollTo;
    engine::Event<> OnScrolling;
    /// The same two moments, for listeners set in content.
    std::vector<engine::CommandBinding> onScrollTo, onScrolling;
    engine::Ref<engine::RectTransform> Rect;

    static void Describe(engine::TypeBuilder<ScrollRectSelectableGroup>& type);

private:
    void OnFrame() override;

    float scrollTime = -1; ///< s of unscaled time
};

/// One frame that slides and resizes onto the control that pad navigation selects, shown and hidden with the windows.
class ButtonHighlightController : public engine::Component {
public:
    /// Moves the frame to the bounds of a control, in world units.
    void UpdateHighlight(engine::Rect bounds, float z = 0);
    void EnableHighlight();
    void DisableHighlight();
    void SetBoarderDimensions(engine::Vector2 size);
    void HandleTouchBlockingStateChanged(bool blockTouches);
    void HandleAllButtonsDeactivate() { DisableHighlight(); }
    bool HighlightIsDisabled() const { return highlightIsDisabled; }

    float zPosOffset = -0.5f;
    float boarderScaleFactor = 200;
    float addScaleFactor = 0;
    engine::Ref<engine::Image> border;
    float speed = 4;
    engine::Color movingColor{0.5f, 0.5f, 0.5f, 0.5f};

    static void Describe(engine::TypeBuilder<ButtonHighlightController>& type);

private:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;
    void OnWindowShown(UI::Window&) { EnableHighlight(); }
    void OnWindowWillHide(UI::Window&) { DisableHighlight(); }
    void OnWindowHidden(UI::Window& window);
    void OnStateWillChange(States::State*, States::State*) { DisableHighlight(); }
    void Place(engine::Vector3 position);

    engine::Vector2 targetScale, currentScale;
    engine::Vector3 currentPosition, targetPosition;
    engine::Color activeColor{1, 1, 1, 1};
    float tmpTime = 0;
    float deltaTime = 0;
    bool highlightIsDisabled = true;
    bool firstHighlightSet = true;
    float lastPlayedSoundTime = 0;
    bool stepping = false;
};

/// Where a driver of pad menu navigation hooks in: two game-wide notices.
class ControllerMenuSupportAgent {
public:
    /// Makes the one agent once.
    static void Init();
    static bool Exists() { return exists; }
    static void OnButtonActivate() { ButtonActivate.Raise(); }
    static void OnAllButtonsDeactivate() { AllButtonsDeactivate.Raise(); }

    static inline engine::Event<> ButtonActivate;
    static inline engine::Event<> AllButtonsDeactivate;

private:
    static inline bool exists = false;
};

/// A menu's default button and the buttons that pad navigation skips.
struct MenuConfiguration {
    std::string menuName;
    std::string defaultButtonName;
    std::vector<std::string> ignoredButtons;

    static void Describe(engine::TypeBuilder<MenuConfiguration>& type);
};

/// "Configuration/ControllerMenuSupport/ControllerMenuSupportSettings".
// Loaded through the settings assets' loader; its base stays the plain asset, since that loader lives with the app.
class ControllerMenuSupportSettings : public engine::Asset {
public:
    static constexpr std::string_view FileName = "ControllerMenuSupportSettings";
    static constexpr std::string_view SubFolder = "ControllerMenuSupport/";

    std::vector<MenuConfiguration> menuConfigurations;

    /// Null when the asset is missing.
    static std::shared_ptr<ControllerMenuSupportSettings> LoadSettings();

    static void Describe(engine::TypeBuilder<ControllerMenuSupportSettings>& type);
};

} // namespace Velmoran
