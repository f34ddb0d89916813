#pragma once

#include "engine/canvas/event_system.h"
#include "engine/math/color.h"
#include "engine/scene/command_binding.h"

#include <optional>

namespace engine {

class Graphic;
class Image;
class RectTransform;
class Sprite;

enum class SelectionState : std::uint8_t { Normal, Highlighted, Pressed, Selected, Disabled };
enum class SelectableTransition : std::uint8_t { None, ColorTint, SpriteSwap };

/// The tints of a control's states, multiplied by `colorMultiplier`.
struct ColorBlock {
    Color normal = Color::white;
    Color highlighted{0.96f, 0.96f, 0.96f, 1};
    Color pressed{0.78f, 0.78f, 0.78f, 1};
    Color selected{0.96f, 0.96f, 0.96f, 1};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f; ///< s

    static void Describe(TypeBuilder<ColorBlock>& type);
};

/// The sprites that replace the target image's in other states; null keeps the normal one.
struct SpriteState {
    std::shared_ptr<Sprite> highlighted, pressed, selected, disabled;

    static void Describe(TypeBuilder<SpriteState>& type);
};

class Selectable;

enum class NavigationMode : std::uint8_t {
    None,
    Horizontal, ///< Automatic, left and right only.
    Vertical,   ///< Automatic, up and down only.
    Automatic,  ///< The nearest selectable in the direction of the move.
    Explicit,   ///< The ones named.
};

struct Navigation {
    NavigationMode mode = NavigationMode::Automatic;
    /// Automatic moves off one end come back in at the other.
    bool wrapAround = false;
    Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;

    static void Describe(TypeBuilder<Navigation>& type);
};

/// The base of every control: it shows its state (normal, highlighted, pressed, selected, disabled) by tinting or
/// swapping the sprite of its target graphic, and moves the selection with the pad and the keys.
class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
public:
    /// Enabled ones on active objects.
    static std::span<Selectable* const> All();

    bool Interactable() const { return interactable; }
    void SetInteractable(bool value);
    /// Its own switch and every canvas group's above it.
    bool IsInteractable() const;
    SelectionState State() const;
    void Select();
    /// Shows the state again at once, for when a canvas group above it changed.
    void RefreshState() { ShowState(true); }
    /// Where the middle of its rectangle lies on the window, in pixels; none outside a canvas.
    std::optional<Vector2> WindowCentre() const;

    /// Where a move in that direction goes from here; null when nowhere.
    Ref<Selectable> FindSelectable(Vector2 direction) const;
    Ref<Selectable> FindSelectableOnLeft() const;
    Ref<Selectable> FindSelectableOnRight() const;
    Ref<Selectable> FindSelectableOnUp() const;
    Ref<Selectable> FindSelectableOnDown() const;

    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;
    void OnMove(AxisEventData& data) override;

    bool interactable = true;
    /// A press spends what the player owns (a purchase, or an unlock, a skip or a refill paid for): the first focus of
    /// a screen never rests on such a control, so that a press meant to get past the screen buys nothing. The player
    /// reaches it by moving there.
    bool spends = false;
    SelectableTransition transition = SelectableTransition::ColorTint;
    Ref<Graphic> targetGraphic;
    ColorBlock colors;
    SpriteState spriteState;
    engine::Navigation navigation;

    static void Describe(TypeBuilder<Selectable>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Shows the current state; `instant` skips the fade.
    void ShowState(bool instant);
    bool IsPressed() const { return pointerDown && pointerInside; }

private:
    bool pointerInside = false;
    bool pointerDown = false;
    bool hasSelection = false;
    std::shared_ptr<Sprite> normalSprite;
};

/// Runs its commands and raises `Clicked` when clicked or submitted while interactable.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    /// As a click does.
    void Press();

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit(BaseEventData& data) override;

    std::vector<CommandBinding> onClick;
    Event<Button&> Clicked;

    static void Describe(TypeBuilder<Button>& type);
};

class ToggleGroup;

/// How a toggle's graphic follows its state: at once, or fading over a tenth of a second.
enum class ToggleTransition : std::uint8_t { None = 0, Fade = 1 };

/// On or off; its graphic (a check mark) fades in when on, or shows at once without a transition. In a group, at
/// most one is on.
class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    bool IsOn() const { return isOn; }
    /// Runs the commands when it changes; `ValueChanged` is raised on every change, also without notifying, so that
    /// code bound to the toggle always shows its state.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    /// Leaves its group and joins `newGroup` (remembered only with `setMemberValue`; registered while active). A
    /// toggle that is on and active turns the others of a new group off.
    void SetToggleGroup(Ref<ToggleGroup> newGroup, bool setMemberValue);
    /// Joins the group for good and shows its mark at once.
    void SetGroup(Ref<ToggleGroup> newGroup);

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit(BaseEventData& data) override;

    bool isOn = false;
    ToggleTransition toggleTransition = ToggleTransition::Fade;
    Ref<ToggleGroup> group;
    Ref<Graphic> graphic;
    std::vector<CommandBinding> onValueChanged;
    Event<bool> ValueChanged;

    static void Describe(TypeBuilder<Toggle>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(bool value, bool notify);
    void ShowGraphic(bool instant);
};

/// Keeps at most one of its toggles on; with `allowSwitchOff` false, exactly one once any is.
class ToggleGroup final : public Component {
public:
    std::vector<Ref<Toggle>> ActiveToggles() const;
    bool AnyTogglesOn() const;
    void SetAllTogglesOff();
    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    /// Turns the others off, with their commands, as one comes on. A toggle that is not registered throws
    /// `std::invalid_argument`.
    void NotifyToggleOn(Toggle& toggle);

    bool allowSwitchOff = false;

    static void Describe(TypeBuilder<ToggleGroup>& type);

private:
    friend class Toggle;
    /// Every toggle of the list but this one goes off, with its commands.
    void TurnOthersOff(const Toggle& toggle);

    std::vector<Ref<Toggle>> toggles;
};

enum class SliderDirection : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

/// A value between two bounds, set by dragging its handle or by moves along its direction.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    float Value() const { return value; }
    void SetValue(float newValue);
    void SetValueWithoutNotify(float newValue);
    /// 0 to 1 between the bounds.
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnMove(AxisEventData& data) override;
    /// With `includeRectLayouts`, the slider's children are laid out anew for the direction: mirrored across when
    /// the axis turns, flipped along it when the reversal changes; the slider's own rectangle stays where it is.
    void SetDirection(SliderDirection newDirection, bool includeRectLayouts);

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;
    std::vector<CommandBinding> onValueChanged;
    Event<float> ValueChanged;

    static void Describe(TypeBuilder<Slider>& type);

protected:
    void OnEnable() override;
    void OnRectResized() override;

private:
    void Set(float newValue, bool notify);
    void UpdateVisuals();
    void SetFromPointer(const PointerEventData& data);
    int Axis() const {
        return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    }
    bool Reversed() const {
        return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    }
    Ref<RectTransform> dragArea;
};

/// A handle that shows and sets where a scroll view stands: `value` 0 to 1, `size` the visible part.
class Scrollbar : public Selectable,
                  public IDragHandler,
                  public IBeginDragHandler,
                  public IInitializePotentialDragHandler {
public:
    float Value() const { return value; }
    void SetValue(float newValue);
    void SetValueWithoutNotify(float newValue);
    void SetSize(float newSize);

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnMove(AxisEventData& data) override;

    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float value = 0;
    float size = 0.2f;
    /// 0 or 1 for no steps.
    int numberOfSteps = 0;
    Event<float> ValueChanged;

    static void Describe(TypeBuilder<Scrollbar>& type);

protected:
    void OnEnable() override;
    void OnRectResized() override;

private:
    void Set(float newValue, bool notify);
    void UpdateVisuals();
    int Axis() const {
        return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    }
    bool Reversed() const {
        return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    }
    Vector2 grabOffset{0};
};

} // namespace engine
