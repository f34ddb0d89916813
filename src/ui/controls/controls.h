#pragma once

#include "engine/canvas/controls.h"
#include "engine/core/routine.h"

#include <string>

namespace Velmoran::UI {

/// The framework's extra transition kinds of a control; stored for the screens that read them.
enum class ExpandedTransition : std::int32_t { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3, Effect = 4 };

/// What the framework's controls add to the engine's: a click on any of them reaches the focusable window that holds
/// it first, so that the window takes the focus.
class Selectable : public engine::Selectable, public engine::IPointerClickHandler {
public:
    void OnPointerClick(engine::PointerEventData& data) override;
    /// Hands a click to the nearest focusable window above `control`.
    static void ForwardClickToWindow(const engine::Component& control, engine::PointerEventData& data);

    ExpandedTransition expandedTransition = ExpandedTransition::None;

    static void Describe(engine::TypeBuilder<Selectable>& type);
};

/// The clickable control of every screen: runs its commands and raises `Click` on a press, and reports the press to
/// the UI service under `trackingId` when it has one. A submit from keys or a pad shows the pressed tint for its fade.
class Button : public engine::Button {
public:
    /// Only while active and interactable.
    void Press();
    void OnPointerClick(engine::PointerEventData& data) override;
    void OnSubmit(engine::BaseEventData& data) override;

    engine::Event<Button&> Click;

    std::string trackingId;
    ExpandedTransition expandedTransition = ExpandedTransition::None;

    static void Describe(engine::TypeBuilder<Button>& type);

protected:
    virtual void OnClick();

private:
    engine::Routine ShowPressed();

    bool showingSubmit = false;
};

/// A slider whose click reaches its window first.
class Slider : public engine::Slider, public engine::IPointerClickHandler {
public:
    void OnPointerClick(engine::PointerEventData& data) override;
    float Content() const { return Value(); }
    void SetContent(float value) { SetValue(value); }

    ExpandedTransition expandedTransition = ExpandedTransition::None;

    static void Describe(engine::TypeBuilder<Slider>& type);
};

/// A toggle whose click reaches its window first.
class Toggle : public engine::Toggle {
public:
    void OnPointerClick(engine::PointerEventData& data) override;
    bool Content() const { return IsOn(); }
    void SetContent(bool value) { SetIsOn(value); }

    ExpandedTransition expandedTransition = ExpandedTransition::None;

    static void Describe(engine::TypeBuilder<Toggle>& type);
};

/// Stores a new value only when it differs; says whether it did, so that a setter knows to refresh.
class SetPropertyUtility {
public:
    template <class T>
    static bool SetStruct(T& current, const T& value) {
        if (current == value)
            return false;
        current = value;
        return true;
    }
    template <class T>
    static bool SetClass(T& current, const T& value) {
        return SetStruct(current, value);
    }
    template <class T>
    static bool SetColor(T& current, const T& value) {
        return SetStruct(current, value);
    }
};

void Describe(engine::TypeBuilder<ExpandedTransition>& type);

} // namespace Velmoran::UI
