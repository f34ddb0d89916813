#pragma once

#include "engine/canvas/controls.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config_node.h"
#include "framework/util/authoring_attributes.h"
#include "framework/util/smart_property.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class BoxCollider2D;
class CanvasGroup;
class RectTransform;
} // namespace engine

namespace Velmoran {

class UIScalableObject;
namespace Effects {
class Effect;
}

struct ScalableElement {
    std::string id;
    float scale = 1;

    static void Describe(engine::TypeBuilder<ScalableElement>& type);
};

/// The scales of the elements for one screen aspect, written "16:9".
struct ScalableSet {
    std::string aspect;
    std::vector<ScalableElement> scalableElements;

    static void Describe(engine::TypeBuilder<ScalableSet>& type);
};

/// One UI size, such as "Small" or "Medium", with a set per aspect.
struct Sets {
    std::string size;
    std::vector<ScalableSet> sets;

    static void Describe(engine::TypeBuilder<Sets>& type);
};

struct Aspect {
    int x = 16;
    int y = 9;
    /// x / y, cut to two decimals, worked out at start.
    float D = 0;

    /// "16:9".
    std::string Text() const;

    static void Describe(engine::TypeBuilder<Aspect>& type);
};

/// The starting scales of the resizable match controls, per UI size and screen aspect: "holdvane_uiScaleConfig".
class UIScaleConfig : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_uiScaleConfig";
    static constexpr std::string_view DefaultNodeFileName = "UIScaleConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    /// The node of the configuration tree, read once.
    static std::shared_ptr<UIScaleConfig> Instance();

    std::vector<Sets> sets;
    /// The element keys and sizes that exist, for authoring.
    std::vector<std::string> ids;
    std::vector<std::string> sizes;
    std::vector<Aspect> aspects;

    static void Describe(engine::TypeBuilder<UIScaleConfig>& type);

private:
    static inline std::shared_ptr<UIScaleConfig> instance;
    friend class UIScaleHandler;
};

/// Authoring lists of the scale configuration: aspects as "x:y", element keys and size names. They list what the
/// configuration given to them holds, else the one that the authoring asset lookup finds; while the game runs it finds
/// none, so they list nothing.
struct AspectSelector : SelectorAttribute {
    std::shared_ptr<UIScaleConfig> config;
    std::vector<std::string> Elements() const;
};
struct UIScaleElementSelector : SelectorAttribute {
    std::shared_ptr<UIScaleConfig> config;
    std::vector<std::string> Elements() const;
};
struct UIScaleSizeSelector : SelectorAttribute {
    std::shared_ptr<UIScaleConfig> config;
    std::vector<std::string> Elements() const;
};

/// Picks the UI size's scales for the screen's aspect, and until the player has seen the size choice, writes the
/// default size's scales into the stored ones at every start.
class UIScaleHandler : public DelayedCoreModule {
public:
    void Initialize() override;

    /// Takes the configuration and the stored choice, and works out the screen's aspect.
    static void InitSizes();
    static bool IsMobile();
    /// The window's width over its height.
    static float AspectFloat();
    /// Whether the size choice has been offered; stored.
    static bool PredefinedChanged();
    static void SetPredefinedChanged(bool value);
    static void SetSizesToChanged() { SetPredefinedChanged(true); }
    static std::string CurrentSize();
    static const std::string& ScreenAspect() { return screenAspect; }
    static const std::vector<Sets>& AvailableSets() { return availableSets; }

    /// The configured aspect with the largest quotient not above the screen's, the later among equals; "0:0", with
    /// an error, when none fits.
    static std::string GetAspect() { return GetAspect(AspectFloat()); }
    /// The same for a screen of that width over height.
    static std::string GetAspect(float screenRatio);
    /// The size's set for the screen's aspect.
    static std::optional<ScalableSet> GetScalableSet(std::string_view size);
    /// Writes the size's scales into the stored ones.
    static void SetUIElementsSizeOnMenu(std::string size);
    /// Applies the size's scales to the live elements.
    static void SetUIElementsSizeOnGameplay(std::string size);

    /// "Small", or "Medium" on a phone.
    static inline std::string DefaultSize = "Small";

    /// Forgets the state, for a process that starts the game again from nothing.
    static void Reset();

    static void Describe(engine::TypeBuilder<UIScaleHandler>& type);

private:
    static std::shared_ptr<SmartProperty<float>> ElementScale(const std::string& id, float defaultValue);

    static inline std::shared_ptr<UIScaleConfig> config;
    static inline std::shared_ptr<SmartProperty<bool>> shown;
    static inline std::shared_ptr<SmartProperty<std::string>> currentSize;
    static inline std::string screenAspect = "0:0";
    static inline std::vector<Sets> availableSets;

    friend class UIScalableObject;
};

/// A slider that edits the scale of one resizable element.
class SliderScalar : public engine::Slider {
public:
    /// Moves the handle.
    void SetScalarValue(float newValue) { SetValue(newValue); }
    /// Gives the element the stored scale of the object it edits.
    void ScaleElement(engine::RectTransform* elementToScale);
    bool IsDragged() const { return isDragged; }

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;

    engine::Vector2 scale{1, 1};
    engine::Ref<UIScalableObject> scalableObject;

    static void Describe(engine::TypeBuilder<SliderScalar>& type);

private:
    void OnStart() override;

    bool isDragged = false;
};

/// An element of the match screen that the player can resize; its scale is stored under "UIScalableObject" and its
/// key, in the local container.
class UIScalableObject : public engine::Component {
public:
    static std::span<UIScalableObject* const> Scalables() { return scalables; }

    float Scale() const { return sliderValueProperty ? sliderValueProperty->Value() : 1.f; }
    bool Initialized() const { return initialized; }
    /// Gives the element its stored scale.
    virtual void AssignValues();
    /// Stores the scale and applies it.
    void ScaleObjectFromConfig(float scale);
    /// Moves the slider to the stored scale.
    void SetValueToSlider();
    /// Stores what the editor changed.
    virtual void SaveKey() {}
    void Colliding() {}
    engine::RectTransform* Rect() const { return rect.Get(); }

    std::string uniqueKey;
    engine::Ref<SliderScalar> slider;
    bool checkOverlap = false;

    static void Describe(engine::TypeBuilder<UIScalableObject>& type);

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;

    engine::Ref<engine::RectTransform> rect;
    std::shared_ptr<SmartProperty<float>> sliderValueProperty;
    bool initialized = false;

private:
    static inline std::vector<UIScalableObject*> scalables;
};

/// The power-up panel: scaled as any element, and also as wide as the player sets it, in grid cells.
class UIScalablePowerUpPanel : public UIScalableObject {
public:
    void AssignValues() override;
    void SaveKey() override;
    /// Widens the grid to the width slider's cells while the scaled grid is narrower than `maxWidth` less a cell;
    /// otherwise takes one cell off.
    void SetWidth();
    void ScaleElement(engine::RectTransform* elementToScale);

    float minWidth = 0;
    engine::Ref<engine::RectTransform> gridTransform;
    engine::Ref<engine::RectTransform> col; ///< the area that takes the editor's touches
    engine::Ref<SliderScalar> widthSlider;
    float maxWidth = 1600; ///< units
    int cellSize = 160;    ///< units
    engine::Vector2 scale{2, 2};

    static void Describe(engine::TypeBuilder<UIScalablePowerUpPanel>& type);

private:
    void OnStart() override;
    void OnFrame() override;

    std::shared_ptr<SmartProperty<float>> widthSliderValue;
};

/// The size choice offered once, at the first start light of the first offline match: it stops the game until the
/// player picks a size.
class UIPredefinedSize : public engine::Component {
public:
    void Show();
    void Hide();
    void SetInteractables();
    void DisableInteractionGroupProperties();

    /// Shows the panel forward and hides it in reverse; without one the panel appears and goes at once.
    engine::Ref<Effects::Effect> effect;
    engine::Ref<engine::CanvasGroup> interactionGroup;

    static void Describe(engine::TypeBuilder<UIPredefinedSize>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void StopListening();
};

} // namespace Velmoran
