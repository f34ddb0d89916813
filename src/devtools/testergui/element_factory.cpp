#include "devtools/testergui/element_factory.h"

#include "devtools/testergui/console_foldouts.h"
#include "devtools/testergui/prefs_param.h"
#include "devtools/testergui/tester_gui_service.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "framework/core/core.h"

#include <fmt/format.h>

#include <cmath>

namespace Velmoran::TesterGUI {

namespace {

std::weak_ptr<TesterGUIService> cachedService;

std::string SliderValueText(float value) {
    return fmt::format("{}", value);
}

/// The slider of every Get: its own label, its value beside it, and the house classes.
std::shared_ptr<Slider> MakeSlider(std::string label, float low, float high, float value) {
    auto slider = std::make_shared<Slider>(std::move(label), low, high);
    slider->AddClass(UIStyles::sliderClass);
    slider->SetValueWithoutNotify(value);
    slider->valueLabel = std::make_shared<Label>(SliderValueText(value));
    slider->valueLabel->AddClass(UIStyles::sliderValueClass);
    slider->RegisterValueChanged(
        [label = slider->valueLabel.get()](float, float now) { label->text = SliderValueText(now); });
    return slider;
}

} // namespace

// Make and place

std::shared_ptr<Label> IElementFactory::AddLabel(std::string text) {
    auto made = GetLabel(std::move(text));
    Add(made);
    return made;
}
std::shared_ptr<Button> IElementFactory::AddButton(std::string label, std::function<void()> callback) {
    auto made = GetButton(std::move(label), std::move(callback));
    Add(made);
    return made;
}
std::shared_ptr<Toggle> IElementFactory::AddToggle(std::string label, std::function<void(bool)> callback,
                                                   bool defaultValue) {
    auto made = GetToggle(std::move(label), std::move(callback), defaultValue);
    Add(made);
    return made;
}
std::shared_ptr<TextField> IElementFactory::AddTextField(std::string label, std::string initialValue,
                                                         std::function<void(const std::string&)> onChanged) {
    auto made = GetTextField(std::move(label), std::move(initialValue), std::move(onChanged));
    Add(made);
    return made;
}
std::shared_ptr<Slider> IElementFactory::AddSlider(std::string label) {
    auto made = GetSlider(std::move(label));
    Add(made);
    return made;
}
std::shared_ptr<Slider> IElementFactory::AddSlider(std::string label, float defaultValue,
                                                   std::function<void(float)> callback) {
    auto made = GetSlider(std::move(label), defaultValue, std::move(callback));
    Add(made);
    return made;
}
std::shared_ptr<Dropdown> IElementFactory::AddDropdownField(std::string label,
                                                            std::function<void(const std::string&)> callback,
                                                            std::vector<std::string> choices) {
    auto made = GetDropdownField(std::move(label), std::move(callback), std::move(choices));
    Add(made);
    return made;
}
std::shared_ptr<Foldout> IElementFactory::AddSubFoldout(std::string name) {
    auto made = GetSubFoldout(std::move(name));
    Add(made);
    return made;
}
std::shared_ptr<Foldout> IElementFactory::AddConfirmation(std::string foldoutName, std::function<void()> confirmed) {
    auto made = GetConfirmation(std::move(foldoutName), std::move(confirmed));
    Add(made);
    return made;
}
std::shared_ptr<Element> IElementFactory::AddCopiableValue(std::string label, std::optional<std::string> value) {
    auto made = GetCopiableValue(std::move(label), std::move(value));
    Add(made);
    return made;
}
std::shared_ptr<Element> IElementFactory::AddValueLabel(std::string label, std::optional<std::string> value,
                                                        bool copyable) {
    auto made = GetValueLabel(std::move(label), std::move(value), copyable);
    Add(made);
    return made;
}
std::shared_ptr<IBoolStatusDisplay> IElementFactory::AddBoolStatus(std::string name, bool value) {
    auto made = GetBoolStatus(std::move(name), value);
    Add(made->GetElement());
    return made;
}
std::shared_ptr<IProgressBar> IElementFactory::AddProgressBar(std::string name) {
    auto made = GetProgressBar(std::move(name));
    Add(made->GetElement());
    return made;
}
std::shared_ptr<ILogFoldout> IElementFactory::AddLogFoldout(std::string name) {
    auto made = GetLogFoldout(std::move(name));
    Add(made->GetElement());
    return made;
}
std::shared_ptr<Element> IElementFactory::AddRoundedBox() {
    auto made = GetRoundedBox();
    Add(made);
    return made;
}
std::shared_ptr<IElementFactory> IElementFactory::AddRow(std::string name) {
    auto made = GetRow(std::move(name));
    Add(made->Content());
    return made;
}
std::shared_ptr<IElementFactory> IElementFactory::AddSubFactory(std::string name) {
    auto made = GetSubFactory(std::move(name));
    Add(made->Content());
    return made;
}

void IElementFactory::ExecuteEvery(std::function<void()> action, float intervalMs, bool onlyWhenExpanded) {
    Content()->Schedule(
        // The content may outlive its factory, which the action then no longer concerns.
        [this, life = Life(), action = std::move(action), onlyWhenExpanded] {
            if (!life.IsAlive())
                return;
            if (!onlyWhenExpanded || IsBranchExpanded())
                action();
        },
        intervalMs);
}

std::shared_ptr<Label> AddLabelTo(IElementFactory& factory, std::string text, Element& target) {
    auto made = factory.GetLabel(std::move(text));
    target.Add(made);
    return made;
}

std::shared_ptr<Button> AddButtonTo(IElementFactory& factory, std::string text, std::function<void()> callback,
                                    Element& target) {
    auto made = factory.GetButton(std::move(text), std::move(callback));
    target.Add(made);
    return made;
}

std::shared_ptr<IProgressBar> AddProgressBarTo(IElementFactory& factory, std::string name, Element& target) {
    auto made = factory.GetProgressBar(std::move(name));
    target.Add(made->GetElement());
    return made;
}

std::shared_ptr<ILogFoldout> AddLogFoldoutTo(IElementFactory& factory, std::string name, Element& target) {
    auto made = factory.GetLogFoldout(std::move(name));
    target.Add(made->GetElement());
    return made;
}

// ElementFactory

ElementFactory::ElementFactory() : content(std::make_shared<Element>()) {
    ListenToHide();
}

ElementFactory::ElementFactory(std::string name) : labelText(std::move(name)), content(std::make_shared<Element>()) {
    ListenToHide();
}

ElementFactory::ElementFactory(std::shared_ptr<Element> content, ElementFactory* parent)
    : content(std::move(content)), parentFactory(parent) {
    ListenToHide();
}

ElementFactory::~ElementFactory() = default;

std::shared_ptr<TesterGUIService> ElementFactory::Service() {
    auto service = cachedService.lock();
    if (!service) {
        service = Core::GetService<TesterGUIService>();
        cachedService = service;
    }
    return service;
}

void ElementFactory::ListenToHide() {
    if (auto service = Service())
        service->Hidden.Add(this, &ElementFactory::OnHidden);
}

void ElementFactory::OnHidden() {
    if (auto service = cachedService.lock())
        service->Hidden.RemoveAll(this);
    cachedService.reset();
    Destroyed.Raise();
}

std::string ElementFactory::Text() const {
    if (auto foldout = std::dynamic_pointer_cast<Foldout>(content))
        return foldout->text;
    if (auto button = std::dynamic_pointer_cast<Button>(content))
        return button->text;
    if (auto toggle = std::dynamic_pointer_cast<Toggle>(content))
        return toggle->label;
    return {};
}

void ElementFactory::SetText(std::string text) {
    if (auto foldout = std::dynamic_pointer_cast<Foldout>(content))
        foldout->text = std::move(text);
    else if (auto button = std::dynamic_pointer_cast<Button>(content))
        button->text = std::move(text);
    else if (auto toggle = std::dynamic_pointer_cast<Toggle>(content))
        toggle->label = std::move(text);
}

bool ElementFactory::IsExpanded() const {
    auto foldout = GetFoldout();
    return foldout && foldout->IsOpen();
}

void ElementFactory::SetIsExpanded(bool open) {
    if (auto foldout = GetFoldout())
        foldout->SetValue(open);
}

bool ElementFactory::IsBranchExpanded() const {
    for (const ElementFactory* at = this; at; at = at->parentFactory) {
        auto foldout = at->GetFoldout();
        if (!foldout || !foldout->IsOpen())
            return false;
    }
    return true;
}

void ElementFactory::LogResult(std::string message) {
    if (logTarget)
        logTarget->Add(GetLabel(message));
    engine::LogInfo("[{}] {}", labelText, message);
}

std::shared_ptr<IElementFactory> ElementFactory::GetSubFactory(std::string name) {
    auto sub = std::make_shared<ElementFactory>(GetSubFoldout(name), this);
    sub->labelText = std::move(name);
    made.push_back(sub);
    return sub;
}

std::shared_ptr<IElementFactory> ElementFactory::GetFactory(std::shared_ptr<Element> element) {
    auto sub = std::make_shared<ElementFactory>(std::move(element), this);
    made.push_back(sub);
    return sub;
}

std::shared_ptr<Label> ElementFactory::GetLabel(std::string text) {
    return std::make_shared<Label>(std::move(text));
}

std::shared_ptr<Button> ElementFactory::GetButton(std::string label, std::function<void()> callback) {
    return std::make_shared<Button>(std::move(label), std::move(callback));
}

std::shared_ptr<Toggle> ElementFactory::GetToggle(std::string label, std::function<void(bool)> callback,
                                                  bool defaultValue) {
    auto toggle = std::make_shared<Toggle>(std::move(label));
    toggle->AddClass(UIStyles::toggleClass);
    toggle->SetValueWithoutNotify(defaultValue);
    if (callback)
        toggle->RegisterValueChanged([callback = std::move(callback)](bool, bool now) { callback(now); });
    return toggle;
}

std::shared_ptr<Toggle> ElementFactory::GetToggle(std::string label, std::string prefKey,
                                                  std::function<void(bool)> callback, bool defaultValue) {
    auto stored = std::make_shared<BoolParam>(prefKey, defaultValue);
    auto toggle = GetToggle(std::move(label), std::move(callback), stored->Value());
    toggle->RegisterValueChanged([stored](bool, bool now) { stored->SetValue(now); });
    toggle->SetValueWithoutNotify(stored->Value());
    return toggle;
}

std::shared_ptr<TextField> ElementFactory::GetTextField(std::string label, std::string initialValue,
                                                        std::function<void(const std::string&)> onChanged) {
    auto field = std::make_shared<TextField>(std::move(label));
    field->SetValueWithoutNotify(std::move(initialValue));
    if (onChanged)
        field->RegisterValueChanged(
            [onChanged = std::move(onChanged)](const std::string&, const std::string& now) { onChanged(now); });
    return field;
}

std::shared_ptr<Slider> ElementFactory::GetSlider(std::string label) {
    return MakeSlider(std::move(label), 0, 1, 0);
}

std::shared_ptr<Slider> ElementFactory::GetSlider(std::string label, float lowValue, float highValue,
                                                  float currentValue) {
    return MakeSlider(std::move(label), lowValue, highValue, currentValue);
}

std::shared_ptr<Slider> ElementFactory::GetSlider(std::string label, float defaultValue,
                                                  std::function<void(float)> callback) {
    auto slider = MakeSlider(std::move(label), 0, 1, defaultValue);
    if (callback)
        slider->RegisterValueChanged([callback = std::move(callback)](float, float now) { callback(now); });
    return slider;
}

std::shared_ptr<Slider> ElementFactory::GetSlider(std::string label, std::string prefKey, float defaultValue,
                                                  std::function<void(float)> callback) {
    auto stored = std::make_shared<FloatParam>(prefKey, defaultValue);
    auto slider = MakeSlider(std::move(label), 0, 1, stored->HasValue() ? stored->Value() : defaultValue);
    slider->RegisterValueChanged([stored, callback = std::move(callback)](float, float now) {
        stored->SetValue(now);
        if (callback)
            callback(now);
    });
    return slider;
}

std::shared_ptr<Dropdown> ElementFactory::GetDropdownField(std::string label,
                                                           std::function<void(const std::string&)> callback,
                                                           std::vector<std::string> choices) {
    auto dropdown = std::make_shared<Dropdown>();
    dropdown->label = std::move(label);
    dropdown->AddClass(UIStyles::dropdownFieldClass);
    dropdown->choices = std::move(choices);
    if (!dropdown->choices.empty()) {
        dropdown->index = 0;
        dropdown->SetValueWithoutNotify(dropdown->choices.front());
    }
    if (callback)
        dropdown->RegisterValueChanged(
            [callback = std::move(callback)](const std::string&, const std::string& now) { callback(now); });
    return dropdown;
}

std::shared_ptr<Foldout> ElementFactory::GetSubFoldout(std::string name) {
    auto foldout = std::make_shared<Foldout>(std::move(name));
    foldout->AddClass(UIStyles::subFoldout);
    return foldout;
}

std::shared_ptr<Foldout> ElementFactory::GetConfirmation(std::string foldoutName, std::function<void()> confirmed) {
    auto foldout = GetSubFoldout(std::move(foldoutName));
    Foldout* section = foldout.get();
    auto buttons = std::make_shared<Element>();
    buttons->row = true;
    auto cancel = GetButton("Cancel", [section] { section->SetValue(false); });
    cancel->AddClass(UIStyles::cancelButton);
    auto confirm = GetButton("Confirm", [confirmed = std::move(confirmed)] {
        if (confirmed)
            confirmed();
    });
    confirm->AddClass(UIStyles::confirmButton);
    buttons->Add(cancel);
    buttons->Add(confirm);
    foldout->Add(buttons);
    return foldout;
}

std::shared_ptr<Element> ElementFactory::GetValueLabel(std::string label, std::optional<std::string> value,
                                                       bool copyable) {
    auto box = std::make_shared<Element>();
    box->AddClass(UIStyles::valueBoxClass);
    auto head = std::make_shared<Element>();
    head->row = true;
    auto name = GetLabel(std::move(label));
    name->AddClass(UIStyles::dimText);
    head->Add(name);
    if (copyable && value) {
        auto copy = GetButton("Copy", [text = *value] { engine::Input::SetClipboardText(text); });
        copy->AddClass(UIStyles::valueCopyClass);
        head->Add(copy);
    }
    box->Add(head);
    if (value) {
        box->Add(GetLabel(*value));
    } else {
        auto none = GetLabel("no value");
        none->AddClass(UIStyles::valueDescriptionClass);
        box->Add(none);
    }
    return box;
}

std::shared_ptr<IBoolStatusDisplay> ElementFactory::GetBoolStatus(std::string name, bool value) {
    return std::make_shared<BoolStatusDisplay>(std::move(name), value);
}

std::shared_ptr<IProgressBar> ElementFactory::GetProgressBar(std::string name) {
    return std::make_shared<ProgressBar>(*this, std::move(name));
}

std::shared_ptr<IElementFactory> ElementFactory::GetRow(std::string name) {
    auto row = std::make_shared<RowFactory>(std::move(name), this);
    made.push_back(row);
    return row;
}

std::shared_ptr<ILogFoldout> ElementFactory::GetLogFoldout(std::string name) {
    return std::make_shared<LogFoldout>(*this, std::move(name), false);
}

std::shared_ptr<Element> ElementFactory::GetRoundedBox() {
    auto box = std::make_shared<Element>();
    box->AddClass(UIStyles::roundedBox);
    return box;
}

std::shared_ptr<Element> ElementFactory::GetOnOffToggle(std::string parameterName, bool defaultValue,
                                                        std::function<void()> onAction,
                                                        std::function<void()> offAction) {
    auto row = std::static_pointer_cast<RowFactory>(GetRow(parameterName));
    auto spacer = std::make_shared<Element>();
    spacer->fixedWidth = 8;
    row->Add(spacer);
    auto on = GetButton("On", {});
    on->AddClass(UIStyles::onClass);
    auto off = GetButton("Off", {});
    off->AddClass(UIStyles::offClass);
    row->Add(on);
    row->Add(off);
    RowFactory* rowPtr = row.get();
    Button* onPtr = on.get();
    Button* offPtr = off.get();
    const auto apply = [rowPtr, onPtr, offPtr, parameterName](bool state) {
        onPtr->opacity = state ? 1 : 0.4f;
        offPtr->opacity = state ? 0.4f : 1;
        rowPtr->SetText(parameterName + fmt::format(" : {}", state ? "True" : "False"));
    };
    on->onClicked.push_back([apply, onAction = std::move(onAction)] {
        if (onAction)
            onAction();
        apply(true);
    });
    off->onClicked.push_back([apply, offAction = std::move(offAction)] {
        if (offAction)
            offAction();
        apply(false);
    });
    apply(defaultValue);
    return row->Content();
}

std::shared_ptr<Element> ElementFactory::AddOnOffToggle(std::string parameterName, bool defaultValue,
                                                        std::function<void()> onAction,
                                                        std::function<void()> offAction) {
    auto made = GetOnOffToggle(std::move(parameterName), defaultValue, std::move(onAction), std::move(offAction));
    Add(made);
    return made;
}

FoldoutFactory::FoldoutFactory(const ITesterGUIFoldout& panel) {
    labelText = panel.Name();
    auto foldout = std::make_shared<Foldout>(labelText);
    foldout->AddClass(UIStyles::toolbarFoldout);
    content = foldout;
    logTarget = foldout;
}

RowFactory::RowFactory(std::string name, ElementFactory* parent) {
    parentFactory = parent;
    content = std::make_shared<Element>();
    content->AddClass(UIStyles::rowClass);
    content->row = true;
    label = std::make_shared<Label>(name);
    label->displayed = !name.empty();
    content->Add(label);
}

std::string RowFactory::Text() const {
    return label->text;
}

void RowFactory::SetText(std::string text) {
    label->displayed = !text.empty();
    label->text = std::move(text);
}

// Status boxes and bars

BoolStatusDisplay::BoolStatusDisplay(std::string name, bool initial) {
    AddClass(UIStyles::statusBoxInactive);
    Add(std::make_shared<Label>(std::move(name)));
    SetValue(initial);
}

void BoolStatusDisplay::SetValue(bool on) {
    value = on;
    if (on) {
        AddClass(UIStyles::statusBoxActive);
        background = engine::Color(0.1f, 0.55f, 0.2f, 0.9f);
    } else {
        RemoveClass(UIStyles::statusBoxActive);
        background = engine::Color(0.35f, 0.1f, 0.1f, 0.9f);
    }
}

ProgressBar::ProgressBar(IElementFactory& factory, std::string name) {
    isActive = true;
    label = factory.GetLabel({});
    SetText(std::move(name));
    SetIsWarning(false);
    SetRightToLeft(false);
    Add(label);
}

void ProgressBar::SetText(std::string text) {
    label->displayed = !text.empty();
    label->text = std::move(text);
}

void ProgressBar::SetRightToLeft(bool value) {
    rightToLeft = value;
    SetNormalizedValue(normalizedValue);
}

void ProgressBar::SetIsWarning(bool value) {
    isWarning = value;
}

int ProgressBar::Percent() const {
    return static_cast<int>(std::nearbyint(normalizedValue * 100));
}

void ProgressBar::SetNormalizedValue(float value) {
    normalizedValue = std::clamp(value, 0.f, 1.f);
    fillPercent = rightToLeft ? 100 - normalizedValue * 100 : normalizedValue * 100;
}

void ProgressBar::SetIsActive(bool value) {
    isActive = value;
    opacity = value ? 1 : 0.4f;
}

// Status line

StatusDisplayer::StatusDisplayer(Document& document) {
    auto root = document.Root();
    auto bar = root ? root->Q<Element>(UIObjectNames::StatusBar) : nullptr;
    if (!bar)
        throw std::runtime_error("the layout has no element \"statusBar\"");
    statusLabel = bar->Q<Label>();
    if (!statusLabel) {
        statusLabel = std::make_shared<Label>();
        statusLabel->AddClass(UIStyles::statusText);
        bar->Add(statusLabel);
    }
}

void StatusDisplayer::DisplayStatus(std::string message) {
    if (!statusLabel)
        return;
    statusLabel->text = std::move(message);
    fadePhase = 0;
    FadeStep(0);
    if (fadeRunning)
        return;
    fadeRunning = true;
    // The label lives in the document, which may outlive this line (a new one is made each time the overlay opens).
    std::weak_ptr<bool> alive = aliveToken;
    statusLabel->ScheduleEveryFrame(
        [this, alive] { return !alive.expired() && FadeStep(engine::Time::UnscaledDelta()); });
}

bool StatusDisplayer::FadeStep(float seconds) {
    fadePhase = std::min(1.f, fadePhase + seconds * fadeSpeed);
    const engine::Color white{1, 1, 1, 1};
    statusLabel->textColor =
        engine::Color(color.r + (white.r - color.r) * fadePhase, color.g + (white.g - color.g) * fadePhase,
                      color.b + (white.b - color.b) * fadePhase, color.a + (white.a - color.a) * fadePhase);
    statusLabel->opacity = 1 + fadePhase * (targetOpacity - 1);
    if (fadePhase >= 1)
        fadeRunning = false;
    return fadePhase < 1;
}

} // namespace Velmoran::TesterGUI

#include <imgui.h>

namespace Velmoran::TesterGUI {

void ProgressBar::DrawSelf() {
    const engine::Color back = isWarning ? warningTrack : track;
    const engine::Color front = isWarning ? warningFill : fill;
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const float height = ImGui::GetTextLineHeight() * 0.8f;
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    draw.AddRectFilled(start, {start.x + width, start.y + height},
                       ImGui::ColorConvertFloat4ToU32({back.r, back.g, back.b, back.a}));
    const float filled = (width - 2) * fillPercent / 100;
    const float left = rightToLeft ? start.x + width - 1 - filled : start.x + 1;
    draw.AddRectFilled({left, start.y + 1}, {left + filled, start.y + height - 1},
                       ImGui::ColorConvertFloat4ToU32({front.r, front.g, front.b, front.a}));
    ImGui::Dummy({width, height + 4});
}

} // namespace Velmoran::TesterGUI
