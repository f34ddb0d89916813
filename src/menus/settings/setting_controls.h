#pragma once

#include "engine/canvas/event_system.h"
#include "engine/scene/component.h"
#include "framework/util/smart_property.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class SceneObject;
class Toggle;
} // namespace engine

namespace holdvane {

/// One choice of a stored text or number: switching the toggle stores `val` (also when it is switched off), and
/// `highlightButton` shows while `val` is the stored value, whoever stored it.
template <class T>
class ToggleSmartPropertyBase : public engine::Component {
public:
    /// Ignored before the start and while the toggle cannot be used.
    void OnPointerClick(bool on);

    std::string smartPropertyID;
    T val{};
    std::string dataContainerKey;
    engine::Ref<engine::SceneObject> highlightButton;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Highlight(bool on);

    engine::Ref<engine::Toggle> toggle;
    std::shared_ptr<Velmoran::SmartProperty<T>> property;
    bool initialized = false;
};

class ToggleSmartProperty : public ToggleSmartPropertyBase<std::string> {
public:
    static void Describe(engine::TypeBuilder<ToggleSmartProperty>& type);
};

class ToggleSmartIntProperty : public ToggleSmartPropertyBase<std::int32_t> {
public:
    void Click() { OnPointerClick(true); }

    static void Describe(engine::TypeBuilder<ToggleSmartIntProperty>& type);
};

/// One steering mode of the local text `smartPropertyID`: only switching it on stores `val`.
class ToggleSetSteeringMode : public engine::Component {
public:
    void OnPointerClick(bool on);

    std::string smartPropertyID;
    std::string val;

    static void Describe(engine::TypeBuilder<ToggleSetSteeringMode>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Toggle> button;
    std::shared_ptr<Velmoran::SmartProperty<std::string>> property;
    bool initialized = false;
};

/// A row of marks for a stored fraction: with n marks, the first whole n x value of them show. Every step slider
/// shares the one stored value "sliderPropertyName".
class StepSlider : public engine::Component {
public:
    /// One mark more, at most all of them.
    void Increase();
    /// One mark less, at least none.
    void Decrease();
    void UpdateObjects(float value);

    std::vector<engine::Ref<engine::SceneObject>> steps;
    float defaultValue = 0.8f;

    static void Describe(engine::TypeBuilder<StepSlider>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Velmoran::SmartProperty<float>> sliderProperty;
};

/// Each click on its object moves the stored fraction `propertyName` by `valueChange`, kept within the bounds.
class ChangeValueOnFloatPrefs : public engine::Component, public engine::IPointerClickHandler {
public:
    void OnPointerClick(engine::PointerEventData& data) override;
    void Change();

    std::string propertyName;
    float valueChange = 0.1f;
    float minValue = 0;
    float maxValue = 1;

    static void Describe(engine::TypeBuilder<ChangeValueOnFloatPrefs>& type);

protected:
    void OnCreate() override;

private:
    std::shared_ptr<Velmoran::SmartProperty<float>> property;
};

/// A fill bar that glides towards `targetValue`, a share of the remaining way each frame.
class UISliderAnimation : public engine::Component {
public:
    engine::Ref<engine::Image> image;
    float animationSpeed = 1;
    float targetValue = 0;

    static void Describe(engine::TypeBuilder<UISliderAnimation>& type);

protected:
    void OnStart() override;
    void OnFrame() override;
};

} // namespace holdvane
