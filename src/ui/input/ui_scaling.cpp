/*
 * Sizes the on-screen controls from a config that holds one set of scales for each named size and
 * screen aspect, and keeps one stored scale per element id. UIScaleHandler::InitSizes loads the
 * config and lets GetAspect fill availableSets, which both SetUIElementsSize methods read, so it
 * has to run before them. The menu method writes only the stored scales, while the gameplay method
 * also resizes the objects that have started. Those objects, their sliders and the handler meet in
 * the stored property of the element's id. UIPredefinedSize brings up the choice of size at the
 * first start light and holds game time still meanwhile.
 */
#include "ui/input/ui_scaling.h"

#include "data/service/data_service_interface.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/screen.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/util/platform.h"
#include "hud/start_lights.h"
#include "menus/settings/settings_window.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/performance/device_info.h"
#include "voxel/objects/palette/asset_util.h"

#include <algorithm>

namespace Velmoran {

namespace {

// The result can still be null, so the selectors test it and then offer an empty list.
std::shared_ptr<UIScaleConfig> SelectorSource(const std::shared_ptr<UIScaleConfig>& given) {
    return given ? given : holdvane::AssetUtil::LoadFirstOrDefaultAsset<UIScaleConfig>();
}

} // namespace

std::vector<std::string> AspectSelector::Elements() const {
    std::vector<std::string> texts;
    if (const auto source = SelectorSource(config))
        for (const Aspect& aspect : source->aspects)
            texts.push_back(aspect.Text());
    return texts;
}

std::vector<std::string> UIScaleElementSelector::Elements() const {
    const auto source = SelectorSource(config);
    return source ? source->ids : std::vector<std::string>();
}

std::vector<std::string> UIScaleSizeSelector::Elements() const {
    const auto source = SelectorSource(config);
    return source ? source->sizes : std::vector<std::string>();
}

void ScalableElement::Describe(engine::TypeBuilder<ScalableElement>& type) {
    type.Field("id", &ScalableElement::id).With(UIScaleElementSelector{});
    type.Field("scale", &ScalableElement::scale);
}

void ScalableSet::Describe(engine::TypeBuilder<ScalableSet>& type) {
    type.Field("aspect", &ScalableSet::aspect).With(AspectSelector{});
    type.Field("scalableElements", &ScalableSet::scalableElements);
}

void Sets::Describe(engine::TypeBuilder<Sets>& type) {
    type.Field("size", &Sets::size).With(UIScaleSizeSelector{});
    type.Field("sets", &Sets::sets);
}

// This text is also a key: GetAspect compares it with ScalableSet::aspect as a string, so 16:9 and
// 32:18 are different aspects although their quotients agree. A new format would no longer match
// existing configs.
std::string Aspect::Text() const {
    return std::to_string(x) + ":" + std::to_string(y);
}

void Aspect::Describe(engine::TypeBuilder<Aspect>& type) {
    type.Field("x", &Aspect::x);
    type.Field("y", &Aspect::y);
    // Worked out again by GetAspect from x and y, so a loaded value is overwritten there.
    type.Field("D", &Aspect::D);
}

// The first result is kept, an empty default included, until UIScaleHandler::Reset clears it.
std::shared_ptr<UIScaleConfig> UIScaleConfig::Instance() {
    if (!instance && Core::Config)
        instance = Core::Config->GetConfigNode<UIScaleConfig>(std::string(ConfigKey));
    if (!instance)
        instance = std::make_shared<UIScaleConfig>();
    return instance;
}

void UIScaleConfig::Describe(engine::TypeBuilder<UIScaleConfig>& type) {
    type.Base<Config::ConfigNode>();
    type.Field("sets", &UIScaleConfig::sets);
    type.Field("ids", &UIScaleConfig::ids);
    type.Field("sizes", &UIScaleConfig::sizes);
    type.Field("aspects", &UIScaleConfig::aspects);
}

// The handler.

namespace {

/// The stored property in the data service's default local container. Without a data service (tools and tests of
/// single parts) it is a value of its own, shared by key for the run.
template <class T>
std::shared_ptr<SmartProperty<T>> LocalProperty(const std::string& key, T defaultValue) {
    if (Core::Data) {
        // The service gets a copy: when the key is taken by another type it gives none, and the default is kept.
        const std::string container = Core::Data->DefaultLocalContainerKey();
        // An empty container key means that the service is asked without naming a container.
        if (auto property = container.empty()
                                ? Core::Data->GetProperty<T>(key, defaultValue)
                                : Core::Data->GetProperty<T>(key, defaultValue, Data::ContainerKey(container)))
            return property;
    }
    // There is one map for each T, so the same key under two types gives two separate values. The
    // default counts only at the first use of a key.
    static std::map<std::string, std::shared_ptr<SmartProperty<T>>> unstored;
    auto& property = unstored[key];
    if (!property)
        property = std::make_shared<SmartProperty<T>>(std::move(defaultValue));
    return property;
}

} // namespace

void UIScaleHandler::Initialize() {
    // While this holds back, nothing is loaded and the module isn't marked as initialized.
    if (DelayInit())
        return;
    InitSizes();
    SetIsInitialized(true);
}

// Returns the static state to its values before InitSizes. The unstored properties of
// LocalProperty are not part of it and keep their values.
void UIScaleHandler::Reset() {
    config.reset();
    UIScaleConfig::instance.reset();
    shown.reset();
    currentSize.reset();
    screenAspect = "0:0";
    availableSets.clear();
    // InitSizes changes this only on mobile and never sets it back, so it is restored here.
    DefaultSize = "Small";
}

bool UIScaleHandler::IsMobile() {
    // A desktop counts as not mobile, whatever phone it stands in for.
    return holdvane::DeviceInfo::IsMobile;
}

float UIScaleHandler::AspectFloat() {
    const engine::Vector2 size = engine::Screen::Size();
    return size.y > 0 ? size.x / size.y : 0.f;
}

// The order matters: DefaultSize is the default of the stored size, and the aspect must be known
// before any size can be applied.
void UIScaleHandler::InitSizes() {
    if (IsMobile())
        DefaultSize = "Medium";
    config = UIScaleConfig::Instance();
    shown = LocalProperty<bool>("Predefined_UI_Shown3", false);
    currentSize = LocalProperty<std::string>("UI_Controlls_Size", DefaultSize);
    screenAspect = GetAspect();
    // Until the size choice has been shown once, each start writes the scales of the default size
    // again. Afterwards the stored scales are left as the player has them.
    if (!shown->Value())
        SetUIElementsSizeOnMenu(DefaultSize);
}

bool UIScaleHandler::PredefinedChanged() {
    return shown && shown->Value();
}

void UIScaleHandler::SetPredefinedChanged(bool value) {
    // May be called before InitSizes, when the property hasn't been fetched yet.
    if (!shown)
        shown = LocalProperty<bool>("Predefined_UI_Shown3", false);
    shown->SetValue(value);
    // Comes after the new value is set, so that this value is the one saved.
    if (Core::Data)
        Core::Data->SaveProperty("Predefined_UI_Shown3");
}

std::string UIScaleHandler::CurrentSize() {
    return currentSize ? currentSize->Value() : DefaultSize;
}

// Picks the widest configured aspect that is no wider than the screen, and reduces the config's
// sets to it. With 4:3 (1.33), 16:9 (1.77) and 20:9 (2.22), a screen of 2.0 gets 16:9, and one of
// 1.25 gets none.
std::string UIScaleHandler::GetAspect(float screen) {
    if (!config)
        config = UIScaleConfig::Instance();
    std::vector<Aspect>& aspects = config->aspects;
    for (Aspect& aspect : aspects)
        // Two decimals, cut in whole numbers so that no float rounding moves a quotient such as 16:9 up.
        aspect.D = aspect.y > 0 ? static_cast<float>(static_cast<long long>(100LL * aspect.x / aspect.y)) / 100.f : 0.f;
    // Sorts pointers, so the config keeps its own order. They stay valid because aspects isn't
    // resized in this method.
    std::vector<const Aspect*> ordered;
    ordered.reserve(aspects.size());
    for (const Aspect& aspect : aspects)
        ordered.push_back(&aspect);
    std::stable_sort(ordered.begin(), ordered.end(), [](const Aspect* a, const Aspect* b) { return a->D < b->D; });
    const Aspect* chosen = nullptr;
    // Runs to the end on purpose of the ascending order: the last match is the widest. Of two
    // equal quotients the one listed later wins.
    for (const Aspect* aspect : ordered)
        if (aspect->D <= screen)
            chosen = aspect;
    // Leaves availableSets as it was; the text "0:0" is what makes the size methods refuse to
    // work.
    if (!chosen) {
        engine::LogError("Aspect not found, returning (0:0)");
        return "0:0";
    }
    std::string text = chosen->Text();
    availableSets.clear();
    // A size without a set for this aspect still gets an entry, an empty one, so that
    // GetScalableSet can tell a missing aspect from an unknown size.
    for (const Sets& entry : config->sets) {
        Sets reduced{entry.size, {}};
        for (const ScalableSet& set : entry.sets)
            if (set.aspect == text)
                reduced.sets.push_back(set);
        availableSets.push_back(std::move(reduced));
    }
    return text;
}

// Gives a copy, so the caller's set doesn't depend on availableSets, which GetAspect rebuilds. An
// unknown size returns nothing without a message of its own; the callers log it.
std::optional<ScalableSet> UIScaleHandler::GetScalableSet(std::string_view size) {
    if (availableSets.empty()) {
        engine::LogError("Sets are null or empty");
        return std::nullopt;
    }
    for (const Sets& entry : availableSets)
        if (entry.size == size) {
            if (!entry.sets.empty())
                return entry.sets.front();
            engine::LogError("Sets for specified aspect are not set in confgi? Aspect: {}", screenAspect);
            return std::nullopt;
        }
    return std::nullopt;
}

// The id is part of the stored key, for example "UIScalableObject" and "Brake" give
// "UIScalableObjectBrake". Changing the prefix or an id therefore loses touch with scales stored
// earlier.
std::shared_ptr<SmartProperty<float>> UIScaleHandler::ElementScale(const std::string& id, float defaultValue) {
    return LocalProperty<float>("UIScalableObject" + id, defaultValue);
}

// Objects on screen are not resized here. They read the stored scale when they start, and their
// sliders take it over when they are enabled.
void UIScaleHandler::SetUIElementsSizeOnMenu(std::string size) {
    if (screenAspect == "0:0") {
        engine::LogError("Aspect is not defined");
        return;
    }
    const std::optional<ScalableSet> set = GetScalableSet(size);
    if (!set) {
        engine::LogError("Scalable set with {} size not found", size);
        return;
    }
    if (currentSize)
        currentSize->SetValue(size);
    // The default of 1 serves only to create a missing property; its value is replaced at once.
    for (const ScalableElement& element : set->scalableElements)
        ElementScale(element.id, 1)->SetValue(element.scale);
}

void UIScaleHandler::SetUIElementsSizeOnGameplay(std::string size) {
    if (screenAspect == "0:0") {
        engine::LogError("Aspect is not defined");
        return;
    }
    const std::optional<ScalableSet> set = GetScalableSet(size);
    if (!set) {
        engine::LogError("Scalable set with {} size not found", size);
        return;
    }
    if (currentSize)
        currentSize->SetValue(size);
    // OnStart and OnDestroy of the objects change the shared list, so the loop goes over a copy of
    // it.
    const std::vector<UIScalableObject*> objects(UIScalableObject::Scalables().begin(),
                                                 UIScalableObject::Scalables().end());
    for (UIScalableObject* object : objects) {
        const auto element = std::find_if(set->scalableElements.begin(), set->scalableElements.end(),
                                          [&](const ScalableElement& e) { return e.id == object->uniqueKey; });
        // An object whose id isn't in the set keeps its present scale.
        if (element != set->scalableElements.end())
            object->ScaleObjectFromConfig(element->scale);
    }
}

void UIScaleHandler::Describe(engine::TypeBuilder<UIScaleHandler>& type) {
    type.Base<DelayedCoreModule>();
    type.Command("SetSizesToChanged", &UIScaleHandler::SetSizesToChanged);
    type.Command("SetUIElementsSizeOnGameplay", &UIScaleHandler::SetUIElementsSizeOnGameplay);
    type.Command("SetUIElementsSizeOnMenu", &UIScaleHandler::SetUIElementsSizeOnMenu);
}

// The slider.

void SliderScalar::OnStart() {
    SetValue(0.5f);
    // An object that has not started yet applies its stored scale itself when it does.
    if (scalableObject && scalableObject->Initialized())
        scalableObject->AssignValues();
}

void SliderScalar::ScaleElement(engine::RectTransform* elementToScale) {
    if (!scalableObject || !elementToScale) {
        engine::LogError("Scalable Object or elementToScale was null");
        return;
    }
    // The factor comes from the scalable object and not from the slider's own value, and is the
    // same on all three axes.
    const float s = scalableObject->Scale();
    elementToScale->GetTransform().SetLocalScale({s, s, s});
}

void SliderScalar::OnPointerDown(engine::PointerEventData& data) {
    // The base slider handles the press first. From here to the release isDragged is true, even if
    // the pointer doesn't move.
    Slider::OnPointerDown(data);
    isDragged = true;
}

void SliderScalar::OnPointerUp(engine::PointerEventData& data) {
    Slider::OnPointerUp(data);
    isDragged = false;
}

void SliderScalar::Describe(engine::TypeBuilder<SliderScalar>& type) {
    type.Base<engine::Slider>();
    type.Field("scale", &SliderScalar::scale);
    type.Field("scalableObject", &SliderScalar::scalableObject);
    // Content knows this command as SetValue, but it is bound to SetScalarValue.
    type.Command("SetValue", &SliderScalar::SetScalarValue);
}

// The resizable element.

void UIScalableObject::OnStart() {
    // Makes the object reachable for SetUIElementsSizeOnGameplay; OnDestroy takes it out again.
    scalables.push_back(this);
    // The slider's value is only the default for an id that has no stored scale yet.
    sliderValueProperty = UIScaleHandler::ElementScale(uniqueKey, slider ? slider->Value() : 1.f);
    // Fetched before AssignValues, which passes it on to be scaled.
    rect = GetComponent<engine::RectTransform>();
    AssignValues();
    // Its per-frame step runs only while the settings' element editor switches it on.
    SetEnabled(false);
    // Set last: until then OnEnable leaves the slider alone, as the stored property may not be
    // there.
    initialized = true;
}

void UIScalableObject::OnEnable() {
    if (initialized)
        SetValueToSlider();
}

void UIScalableObject::OnDestroy() {
    // Without this the shared list would keep a pointer to a destroyed object.
    std::erase(scalables, this);
}

void UIScalableObject::AssignValues() {
    if (!slider) {
        engine::LogError("Scalable Object or elementToScale was null");
        return;
    }
    slider->ScaleElement(rect.Get());
}

// Brings the stored scale, the transform and the slider to the same value.
void UIScalableObject::ScaleObjectFromConfig(float scale) {
    engine::LogInfo("Scale for : {} is: {}", Object().Name(), scale);
    // Lets the method work before OnStart has fetched the property. The transform below is used
    // for the same reason, since rect isn't set until then.
    if (!sliderValueProperty)
        sliderValueProperty = UIScaleHandler::ElementScale(uniqueKey, scale);
    sliderValueProperty->SetValue(scale);
    GetTransform().SetLocalScale({scale, scale, scale});
    if (slider)
        slider->SetValue(scale);
}

// The stored scale may have changed while the object was disabled, for example from the menu, so
// the slider is brought into line with it.
void UIScalableObject::SetValueToSlider() {
    if (slider && sliderValueProperty)
        slider->SetValue(sliderValueProperty->Value());
}

void UIScalableObject::Describe(engine::TypeBuilder<UIScalableObject>& type) {
    type.Base<engine::Component>();
    type.Field("uniqueKey", &UIScalableObject::uniqueKey).With(UIScaleElementSelector{});
    type.Field("slider", &UIScalableObject::slider);
    type.Field("checkOverlap", &UIScalableObject::checkOverlap);
    type.Command("ScaleObjectFromConfig", &UIScalableObject::ScaleObjectFromConfig);
    type.Command("SetValueToSlider", &UIScalableObject::SetValueToSlider);
    type.Command("SaveKey", &UIScalableObject::SaveKey);
}

// The power-up panel.

void UIScalablePowerUpPanel::OnStart() {
    rect = GetComponent<engine::RectTransform>();
    // Set before the base class starts, because AssignValues takes the slider's value as the
    // default of the stored width.
    if (widthSlider)
        widthSlider->SetValue(6);
    UIScalableObject::OnStart();
}

void UIScalablePowerUpPanel::AssignValues() {
    UIScalableObject::AssignValues();
    if (!widthSliderValue)
        widthSliderValue =
            LocalProperty<float>("UIScalableObjectPowerUpsWidth", widthSlider ? widthSlider->Value() : 6.f);
    // SetWidth reads the width from the slider, so the stored width goes there first.
    if (widthSlider)
        widthSlider->SetValue(widthSliderValue->Value());
    SetWidth();
}

// The slider counts cells: at 6 with a cellSize of 100 the grid becomes 600 wide. This applies
// while the grid's scaled width is below maxWidth less one cell; otherwise the grid loses a cell.
// With a maxWidth of 800 the limit is 700, so 600 at a scale of 1.2 makes 720 and the grid shrinks
// to 500.
void UIScalablePowerUpPanel::SetWidth() {
    if (!gridTransform || !rect)
        return;
    const float gridWidth = gridTransform->SizeDelta().x;
    if (gridWidth * GetTransform().LocalScale().x < maxWidth - static_cast<float>(cellSize)) {
        const float width = (widthSlider ? widthSlider->Value() : 0.f) * static_cast<float>(cellSize);
        gridTransform->SetSizeDelta({width, gridTransform->SizeDelta().y});
        if (col)
            col->SetSizeDelta({width, col->SizeDelta().y});
    } else if (gridWidth > static_cast<float>(cellSize)) {
        gridTransform->SetSizeDelta({gridWidth - static_cast<float>(cellSize), gridTransform->SizeDelta().y});
    }
}

void UIScalablePowerUpPanel::OnFrame() {
    if (!holdvane::SettingsWindow::ScalingUI)
        return;
    if (slider && slider->IsDragged() && widthSlider && widthSlider->IsDragged())
        SetWidth();
}

// Moving the width slider and SetWidth change only the slider and the layout; the width reaches
// the stored property here.
void UIScalablePowerUpPanel::SaveKey() {
    if (widthSliderValue && widthSlider)
        widthSliderValue->SetValue(widthSlider->Value());
}

// Grows the element only while there is room for another cell within maxWidth. Past that it gives
// up a cell instead: a slider at 6 goes to 5, and with a cellSize of 100 the grid becomes 500
// wide.
void UIScalablePowerUpPanel::ScaleElement(engine::RectTransform* elementToScale) {
    if (!elementToScale || !gridTransform)
        return;
    const float sliderValue = slider ? slider->Value() : 1.f;
    if (gridTransform->SizeDelta().x * GetTransform().LocalScale().x < maxWidth - static_cast<float>(cellSize)) {
        elementToScale->GetTransform().SetLocalScale({scale.x * sliderValue, scale.y * sliderValue, 0});
    } else if (widthSlider) {
        widthSlider->SetValue(widthSlider->Value() - 1);
        // Reads the slider again after the change, so the grid follows the value it now holds.
        gridTransform->SetSizeDelta(
            {widthSlider->Value() * static_cast<float>(cellSize), gridTransform->SizeDelta().y});
    }
}

void UIScalablePowerUpPanel::Describe(engine::TypeBuilder<UIScalablePowerUpPanel>& type) {
    type.Base<UIScalableObject>();
    type.Field("minWidth", &UIScalablePowerUpPanel::minWidth);
    type.Field("gridTransform", &UIScalablePowerUpPanel::gridTransform);
    type.Field("col", &UIScalablePowerUpPanel::col);
    type.Field("widthSlider", &UIScalablePowerUpPanel::widthSlider);
    type.Field("maxWidth", &UIScalablePowerUpPanel::maxWidth);
    type.Field("cellSize", &UIScalablePowerUpPanel::cellSize);
    type.Field("scale", &UIScalablePowerUpPanel::scale);
    type.Command("SetWidth", &UIScalablePowerUpPanel::SetWidth);
}

// The size choice.

void UIPredefinedSize::OnStart() {
    // Invisible from the start, and it stays so if the choice has been shown before, since nothing
    // is listened for then.
    if (interactionGroup)
        interactionGroup->SetAlpha(0);
    if (UIScaleHandler::PredefinedChanged())
        return;
    holdvane::StartLights::OnFirstLight.Add(this, &UIPredefinedSize::Show);
}

void UIPredefinedSize::OnDestroy() {
    // The start lights' event isn't owned by this object and would otherwise go on calling it
    // after its end.
    StopListening();
}

void UIPredefinedSize::StopListening() {
    holdvane::StartLights::OnFirstLight.RemoveAll(this);
}

void UIPredefinedSize::Show() {
    // One light is enough; later ones must not open the choice again.
    StopListening();
    // Leaves before the flag is set, so the choice is still due in a later game without
    // multiplayer.
    if (holdvane::MultiplayerInitVoxel::UseMultiplayer())
        return;
    // Game time stands still until the hiding has finished. The effect is played under this scale,
    // so it has to run on unscaled time to reach its end.
    engine::Time::SetScale(0);
    // Set on showing, not on choosing, so closing the choice without picking a size also counts.
    UIScaleHandler::SetPredefinedChanged(true);
    // Input is kept from what lies behind at once, while the group itself reacts only after
    // SetInteractables.
    if (interactionGroup)
        interactionGroup->blocksRaycasts = true;
    if (effect) {
        // Removed before it is added, so that showing again doesn't leave the handler bound twice.
        effect->PlayFinished.RemoveAll(this);
        effect->PlayFinished.Add(this, &UIPredefinedSize::SetInteractables);
        effect->Play();
    } else {
        if (interactionGroup)
            interactionGroup->SetAlpha(1);
        SetInteractables();
    }
}

void UIPredefinedSize::SetInteractables() {
    if (interactionGroup)
        interactionGroup->interactable = true;
    StopListening();
}

void UIPredefinedSize::Hide() {
    // Switched off before the effect starts, so no size can be picked while the choice fades.
    if (interactionGroup)
        interactionGroup->interactable = false;
    if (effect) {
        effect->PlayReverseFinished.RemoveAll(this);
        effect->PlayReverseFinished.Add(this, &UIPredefinedSize::DisableInteractionGroupProperties);
        // Time and raycasts are given back by the handler above once the reverse play has ended,
        // not here.
        effect->PlayReverse();
    } else {
        if (interactionGroup)
            interactionGroup->SetAlpha(0);
        DisableInteractionGroupProperties();
    }
}

void UIPredefinedSize::DisableInteractionGroupProperties() {
    // Sets the scale to exactly 1, whatever it was before Show.
    engine::Time::SetScale(1);
    if (interactionGroup)
        interactionGroup->blocksRaycasts = false;
    StopListening();
}

void UIPredefinedSize::Describe(engine::TypeBuilder<UIPredefinedSize>& type) {
    type.Base<engine::Component>();
    type.Field("effect", &UIPredefinedSize::effect);
    type.Field("interactionGroup", &UIPredefinedSize::interactionGroup);
    type.Command("Show", &UIPredefinedSize::Show);
    type.Command("Hide", &UIPredefinedSize::Hide);
}

} // namespace Velmoran
