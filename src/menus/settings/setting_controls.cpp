/*
 * Ties toggles, step marks and click targets to values held by the data service, and glides a fill
 * bar. The property is looked up once, in OnCreate or OnStart, and kept; a missing service leaves
 * it null, and each use checks for that. The toggles first take their position from the stored
 * value and later write `val` on a click, with `initialized` keeping the two apart. The step marks
 * are drawn from the property's change event, so Increase and Decrease only write a new fraction.
 */
#include "menus/settings/setting_controls.h"

#include "data/service/data_service_interface.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "hud/frame/hud_controller.h"
#include "menus/properties/container_of.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

using Velmoran::Core;

namespace {

// A missing toggle counts as usable, so a click that arrives by a command, such as `Click` of
// ToggleSmartIntProperty, still stores its value.
bool Usable(const engine::Ref<engine::Toggle>& toggle) {
    return !toggle || (toggle->Interactable() && toggle->Enabled());
}

} // namespace

// Choice toggles.

template <class T>
void ToggleSmartPropertyBase<T>::OnCreate() {
    toggle = GetComponent<engine::Toggle>();
    if (toggle)
        toggle->ValueChanged.Add(this, [this](bool on) { OnPointerClick(on); });
}

template <class T>
void ToggleSmartPropertyBase<T>::OnStart() {
    if (Core::Data)
        property = Core::Data->GetProperty<T>(smartPropertyID, T{}, ContainerOf(dataContainerKey));
    if (property)
        property->ValueChanged.Add(this, [this](const T& value) { Highlight(value == val); });
    // With no property nothing counts as stored, so the toggle starts off and the highlight
    // hidden, whatever `val` is.
    const bool stored = property && property->Value() == val;
    // Not initialized yet, so the change this may raise is not taken for a click.
    if (toggle)
        toggle->SetIsOn(stored);
    initialized = true;
    Highlight(stored);
}

template <class T>
void ToggleSmartPropertyBase<T>::OnEnable() {
    // An enable before OnStart has no property to compare with yet, so the highlight is left to
    // OnStart.
    if (initialized)
        Highlight(property && property->Value() == val);
}

template <class T>
void ToggleSmartPropertyBase<T>::OnDestroy() {
    if (property)
        property->ValueChanged.RemoveAll(this);
    if (toggle)
        toggle->ValueChanged.RemoveAll(this);
}

template <class T>
void ToggleSmartPropertyBase<T>::OnPointerClick(bool on) {
    // A toggle that content has on, but whose `val` is not the stored one, is switched off in
    // OnStart. Switching off stores `val` too, so taking that change for a click would overwrite
    // the player's choice.
    if (!initialized || !Usable(toggle))
        return;
    if (property)
        property->SetValue(val);
    Highlight(on);
}

template <class T>
void ToggleSmartPropertyBase<T>::Highlight(bool on) {
    if (highlightButton)
        highlightButton->SetActive(on);
}

// Only these two value types get the template's code; another one needs its own line here.
template class ToggleSmartPropertyBase<std::string>;
template class ToggleSmartPropertyBase<std::int32_t>;

void ToggleSmartProperty::Describe(engine::TypeBuilder<ToggleSmartProperty>& type) {
    type.Name("Holdvane.UI.ToggleSmartProperty");
    type.Base<engine::Component>();
    type.Field("smartPropertyID", &ToggleSmartProperty::smartPropertyID)
        .Field("val", &ToggleSmartProperty::val)
        .Field("dataContainerKey", &ToggleSmartProperty::dataContainerKey)
        .Field("highlightButton", &ToggleSmartProperty::highlightButton);
}

void ToggleSmartIntProperty::Describe(engine::TypeBuilder<ToggleSmartIntProperty>& type) {
    type.Name("Holdvane.UI.ToggleSmartIntProperty");
    type.Base<engine::Component>();
    type.Field("smartPropertyID", &ToggleSmartIntProperty::smartPropertyID)
        .Field("val", &ToggleSmartIntProperty::val)
        .Field("dataContainerKey", &ToggleSmartIntProperty::dataContainerKey)
        .Field("highlightButton", &ToggleSmartIntProperty::highlightButton);
    type.Command("Click", &ToggleSmartIntProperty::Click);
}

// Steering mode.

void ToggleSetSteeringMode::OnCreate() {
    button = GetComponent<engine::Toggle>();
    if (button)
        button->ValueChanged.Add(this, [this](bool on) { OnPointerClick(on); });
}

void ToggleSetSteeringMode::OnStart() {
    // The steering mode is looked up in the default local container, while the fractions further
    // down use the default cloud one.
    if (Core::Data)
        property = Core::Data->GetProperty<std::string>(
            smartPropertyID, std::string(), Velmoran::Data::ContainerKey(Core::Data->DefaultLocalContainerKey()));
    // `initialized` is still false here, so OnPointerClick ignores the change this may raise and
    // nothing is written.
    if (button)
        button->SetIsOn(property && property->Value() == val);
    initialized = true;
}

void ToggleSetSteeringMode::OnDestroy() {
    if (button)
        button->ValueChanged.RemoveAll(this);
}

void ToggleSetSteeringMode::OnPointerClick(bool on) {
    // A mode that is switched off reports a change as well. Only the one coming on may write, or
    // the mode being left could overwrite the new one.
    if (!on || !initialized || !Usable(button))
        return;
    if (property)
        property->SetValue(val);
    // Read back from the HUD for the log alone; without a HUD an empty text is logged.
    const HUDController* hud = HUDController::Instance();
    engine::LogInfo("Value: {}", hud ? hud->SteeringMode() : std::string());
}

void ToggleSetSteeringMode::Describe(engine::TypeBuilder<ToggleSetSteeringMode>& type) {
    type.Name("Holdvane.UI.ToggleSetSteeringMode");
    type.Base<engine::Component>();
    type.Field("smartPropertyID", &ToggleSetSteeringMode::smartPropertyID).Field("val", &ToggleSetSteeringMode::val);
}

// Step marks.

void StepSlider::OnCreate() {
    if (Core::Data)
        sliderProperty = Core::Data->GetProperty<float>(
            "sliderPropertyName", defaultValue, Velmoran::Data::ContainerKey(Core::Data->DefaultCloudContainerKey()));
    // Without the property the marks stay as content set them.
    if (!sliderProperty)
        return;
    sliderProperty->ValueChanged.Add(this, &StepSlider::UpdateObjects);
    UpdateObjects(sliderProperty->Value());
}

void StepSlider::OnDestroy() {
    if (sliderProperty)
        sliderProperty->ValueChanged.RemoveAll(this);
}

void StepSlider::UpdateObjects(float value) {
    // The cast cuts off the fraction: 5 marks at 0.5 give 2.5, so 2 show. At 0 none show, at 1 all
    // of them.
    const int shown = static_cast<int>(static_cast<float>(steps.size()) * value);
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i])
            steps[i]->SetActive(static_cast<int>(i) < shown);
}

void StepSlider::Increase() {
    // An empty row would make the division below one by zero.
    if (steps.empty() || !sliderProperty)
        return;
    const float n = static_cast<float>(steps.size());
    // Steps from the marks shown, not from the raw value: 5 marks at 0.5 count as 2, so the new
    // value is 3 / 5 = 0.6. At 1 the sum gives 6 / 5, which the clamp brings back to 1.
    sliderProperty->SetValue(std::clamp((std::trunc(sliderProperty->Value() * n) + 1) / n, 0.f, 1.f));
}

void StepSlider::Decrease() {
    if (steps.empty() || !sliderProperty)
        return;
    const float n = static_cast<float>(steps.size());
    // 5 marks at 0.5 show 2, so this stores 1 / 5 = 0.2; at 0 the result is -1 / 5, which the
    // clamp raises to 0.
    sliderProperty->SetValue(std::clamp((std::trunc(sliderProperty->Value() * n) - 1) / n, 0.f, 1.f));
}

void StepSlider::Describe(engine::TypeBuilder<StepSlider>& type) {
    type.Name("Holdvane.UI.StepSlider");
    type.Base<engine::Component>();
    type.Field("steps", &StepSlider::steps).Field("defaultValue", &StepSlider::defaultValue);
    type.Command("Increase", &StepSlider::Increase).Command("Decrease", &StepSlider::Decrease);
}

// A stored fraction changed by clicks.

void ChangeValueOnFloatPrefs::OnCreate() {
    if (Core::Data)
        property = Core::Data->GetProperty<float>(propertyName, 0.f,
                                                  Velmoran::Data::ContainerKey(Core::Data->DefaultCloudContainerKey()));
}

void ChangeValueOnFloatPrefs::OnPointerClick(engine::PointerEventData&) {
    Change();
}

void ChangeValueOnFloatPrefs::Change() {
    // With the default bounds and step, 0.95 + 0.1 is cut to 1. A negative `valueChange` steps
    // down. std::clamp needs `minValue` to be no greater than `maxValue`, and both can be set in
    // content.
    if (property)
        property->SetValue(std::clamp(property->Value() + valueChange, minValue, maxValue));
}

void ChangeValueOnFloatPrefs::Describe(engine::TypeBuilder<ChangeValueOnFloatPrefs>& type) {
    type.Name("Holdvane.UI.ChangeValueOnFloatPrefs");
    type.Base<engine::Component>();
    type.Field("propertyName", &ChangeValueOnFloatPrefs::propertyName)
        .Field("valueChange", &ChangeValueOnFloatPrefs::valueChange)
        .Field("minValue", &ChangeValueOnFloatPrefs::minValue)
        .Field("maxValue", &ChangeValueOnFloatPrefs::maxValue);
    type.Command("Change", &ChangeValueOnFloatPrefs::Change);
}

// Fill bar.

void UISliderAnimation::OnStart() {
    if (!image)
        image = GetComponent<engine::Image>();
    // With no image assigned and none on the object there is nothing to fill, so the component
    // switches itself off.
    if (!image)
        SetEnabled(false);
}

// At speed 1 a fifth of the gap closes each frame: from 0 towards 1 the bar goes 0.2, 0.36, 0.488.
// From speed 5 on it reaches the target in one frame, and at 0 or below it stands still.
void UISliderAnimation::OnFrame() {
    // A share of the way per frame, not per second: the bar's glide is tuned for 60 frames a second.
    if (image)
        image->SetFillAmount(image->FillAmount() +
                             (targetValue - image->FillAmount()) * std::clamp(animationSpeed * 0.2f, 0.f, 1.f));
}

void UISliderAnimation::Describe(engine::TypeBuilder<UISliderAnimation>& type) {
    type.Name("Holdvane.UI.UISliderAnimation");
    type.Base<engine::Component>();
    type.Field("image", &UISliderAnimation::image)
        .Field("animationSpeed", &UISliderAnimation::animationSpeed)
        .Field("targetValue", &UISliderAnimation::targetValue);
}

} // namespace holdvane
