#include "ui/controls/controls.h"

#include "engine/canvas/graphic.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

namespace Velmoran::UI {

void Describe(engine::TypeBuilder<ExpandedTransition>& type) {
    type.Value("None", ExpandedTransition::None)
        .Value("ColorTint", ExpandedTransition::ColorTint)
        .Value("SpriteSwap", ExpandedTransition::SpriteSwap)
        .Value("Animation", ExpandedTransition::Animation)
        .Value("Effect", ExpandedTransition::Effect);
}

// Selectable.

void Selectable::ForwardClickToWindow(const engine::Component& control, engine::PointerEventData& data) {
    const engine::Ref<engine::Transform> parent = control.GetTransform().Parent();
    if (!parent)
        return;
    if (const engine::Ref<FocusableWindow> window = parent->Object().GetComponentInParent<FocusableWindow>())
        window->OnPointerClick(data);
}

void Selectable::OnPointerClick(engine::PointerEventData& data) {
    ForwardClickToWindow(*this, data);
}

void Selectable::Describe(engine::TypeBuilder<Selectable>& type) {
    type.Base<engine::Selectable>();
    type.Field("expandedTransition", &Selectable::expandedTransition);
}

// Button.

void Button::Describe(engine::TypeBuilder<Button>& type) {
    type.Base<engine::Button>();
    type.Field("trackingId", &Button::trackingId);
    type.Field("expandedTransition", &Button::expandedTransition);
    type.Command("Press", &Button::Press);
}

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable())
        return;
    const engine::Ref<Button> self(*this);
    engine::Button::Press();
    if (self)
        OnClick();
}

void Button::OnClick() {
    const engine::Ref<Button> self(*this);
    Click.Raise(*this);
    if (!self || trackingId.empty())
        return;
    if (UIService* service = UIService::Current())
        service->ButtonWasClicked(trackingId);
}

void Button::OnPointerClick(engine::PointerEventData& data) {
    UI::Selectable::ForwardClickToWindow(*this, data);
    if (data.button == engine::MouseButton::Left)
        Press();
}

void Button::OnSubmit(engine::BaseEventData& /*data*/) {
    Press();
    if (!IsActiveAndEnabled() || !IsInteractable() || showingSubmit)
        return;
    StartRoutine(ShowPressed());
}

engine::Routine Button::ShowPressed() {
    // Shown as pressed while the tint fades, in unscaled time, then back to whatever state it is in by then.
    showingSubmit = true;
    if (const engine::Ref<engine::Graphic> graphic = targetGraphic)
        graphic->CrossFadeColor(colors.pressed * colors.colorMultiplier, colors.fadeDuration, true);
    const double until = engine::Time::Realtime() + colors.fadeDuration;
    while (engine::Time::Realtime() < until)
        co_await engine::NextFrame();
    showingSubmit = false;
    ShowState(false);
}

// Slider and toggle.

void Slider::OnPointerClick(engine::PointerEventData& data) {
    UI::Selectable::ForwardClickToWindow(*this, data);
}

void Slider::Describe(engine::TypeBuilder<Slider>& type) {
    type.Base<engine::Slider>();
    type.Field("expandedTransition", &Slider::expandedTransition);
}

void Toggle::OnPointerClick(engine::PointerEventData& data) {
    UI::Selectable::ForwardClickToWindow(*this, data);
    engine::Toggle::OnPointerClick(data);
}

void Toggle::Describe(engine::TypeBuilder<Toggle>& type) {
    type.Base<engine::Toggle>();
    type.Field("expandedTransition", &Toggle::expandedTransition);
}

} // namespace Velmoran::UI
