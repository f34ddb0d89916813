#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "foundation/modules/delayed_core_module.h"
#include "foundation/util/vector_records.h"
#include "framework/config/config_node.h"
#include "framework/util/smart_property.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class CanvasGroup;
class SceneObject;
class Transform;
} // namespace engine
namespace Velmoran::States {
class State;
}

namespace holdvane {

/// Where a layout puts one touch area of an element, by the area's object name; all local to the element.
struct HUDElementColliderData {
    std::string id;
    Velmoran::Float3 position{}, rotation{}; ///< rotation as Euler degrees
    Velmoran::Float3 scale{1, 1, 1};

    static void Describe(engine::TypeBuilder<HUDElementColliderData>& type);
};

/// One placement of a layout: the element of that id goes under the anchor of that tag, at this local pose.
struct HUDElementLayoutData {
    std::string id;
    /// Authoring aids that the game does not read.
    std::string gameObject, scene;
    std::string anchor;
    Velmoran::Float3 position{}, rotation{}; ///< rotation as Euler degrees
    Velmoran::Float3 scale{1, 1, 1};
    std::vector<HUDElementColliderData> colliders;

    static void Describe(engine::TypeBuilder<HUDElementLayoutData>& type);
};

/// A named set of placements: the controls that it names show where it says, every other one hides.
struct HUDLayout {
    std::string id;
    std::vector<HUDElementLayoutData> elements;

    static void Describe(engine::TypeBuilder<HUDLayout>& type);
};

/// The HUD layouts. "Buttons" is the layout a new player gets unless the remote settings pick another, "Keyboard"
/// the one of desktop play; a "_Mirror" suffix names the left-handed variant of a layout.
class HUDConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_HUD";
    std::string Key() const override { return std::string(ConfigKey); }

    std::vector<HUDLayout> layouts;
    /// Names of the anchor tags, for authoring.
    std::vector<std::string> anchors;
    /// The layout of a new player when the remote variants name none.
    std::string DefaultLayout = "Buttons";

    static void Describe(engine::TypeBuilder<HUDConfigNode>& type);
};

/// A widget of the match HUD that layouts place, found by `id`. It is managed only while it sits directly under a
/// `HUDAnchorTag`.
class HUDElement : public engine::Component {
public:
    std::string id;
    /// The touch areas that a layout may move, matched by object name.
    std::vector<engine::Ref<engine::Transform>> colliders;

    static void Describe(engine::TypeBuilder<HUDElement>& type);
};

/// A point of the HUD canvas under which layouts put elements; one without a tag is ignored.
class HUDAnchorTag : public engine::Component {
public:
    std::string tag;

    static void Describe(engine::TypeBuilder<HUDAnchorTag>& type);
};

/// What the player drove with last, as far as the HUD goes: keys, a pad, or a finger on the screen.
enum class HUDInput : std::uint8_t { None, Keys, Pad, Touch };

/// Owns the HUD layouts: keeps the player's chosen layout (stored as "SelectedHUDLayout") and the switches of the
/// controls editor, gathers the HUD's elements and anchors whenever the app enters the gameplay state, and shows the
/// elements of the shown layout where it says while hiding all others. Choosing another layout during a match
/// re-places the controls at once; outside a match the choice waits for the next one.
///
/// The shown layout follows the hands: a finger on the screen brings the chosen touch layout (the steering variant
/// when the keyboard's is chosen), a key brings the keyboard's legend and a pad the pad's. The mouse alone counts as
/// the keys until a key, pad or finger has been used. Before any input the chosen layout shows.
class HUDController : public Velmoran::DelayedCoreModule {
public:
    static constexpr std::string_view SelectedLayoutKey = "SelectedHUDLayout";
    static constexpr std::string_view SteeringModeKey = "Steering_Mode";
    static constexpr std::string_view KeyboardLayout = "Keyboard";
    static constexpr std::string_view PadLayout = "Pad";

    void Initialize() override;

    /// The initialized controller; null before.
    static HUDController* Instance() { return instance; }

    const std::string& SteeringMode() const;
    /// The chosen layout; "" without a controller, where writes are ignored too.
    static std::string CurrentLayout();
    static void SetCurrentLayout(const std::string& layout);
    static bool CurrentLayoutIsKeyboard() { return CurrentLayout() == KeyboardLayout; }
    /// Whether a layout id names on-screen controls rather than a legend of keys or pad buttons.
    static bool IsTouchLayout(std::string_view layout) { return layout != KeyboardLayout && layout != PadLayout; }
    /// The layout on screen now, by the chosen one and the input used last; "" without a controller.
    static std::string ShownLayout();
    HUDInput LastInput() const { return lastInput; }
    /// The elements placed by the last refresh; a list holding a destroyed element starts afresh, empty.
    const std::vector<engine::Ref<engine::Component>>& CurrentLayoutElements();
    void SetToKeyboard();
    /// A layout of the configuration, picked at random.
    static void SetRandom();
    static bool IsGameplay();
    /// Places the chosen layout; only during a match.
    void RefreshHUDLayout();

    std::shared_ptr<HUDConfigNode> Config() const { return config; }

    static void Describe(engine::TypeBuilder<HUDController>& type);

    /// Forgets the instance, for a process that starts the game again from nothing.
    static void ResetForRestart() { instance = nullptr; }

private:
    void OnStateChanged(Velmoran::States::State* previous, Velmoran::States::State* next);
    void GatherHUD();
    /// Takes in the device used last; a change of what shows re-places the controls during a match.
    void FollowInput();
    std::string LayoutFor(HUDInput input) const;

    std::shared_ptr<HUDConfigNode> config;
    std::shared_ptr<Velmoran::SmartProperty<std::string>> SelectedLayout;
    std::shared_ptr<Velmoran::SmartProperty<std::string>> steeringMode;
    std::vector<std::shared_ptr<Velmoran::SmartProperty<bool>>> switches;
    std::shared_ptr<Velmoran::SmartProperty<std::string>> selectedCategory;
    std::vector<engine::Ref<HUDElement>> allElements;
    std::vector<engine::Ref<HUDAnchorTag>> allAnchors;
    std::vector<engine::Ref<engine::Component>> currentLayoutElements;
    HUDInput lastInput = HUDInput::None;
    /// The layout that the last refresh placed.
    std::string placedLayout;

    static inline HUDController* instance = nullptr;
};

/// Hides and shows the whole HUD canvas ("Core UI") through its canvas group.
class HideHUD : public engine::Component {
public:
    void ToggleHUD();
    void ShowHUD();

    static void Describe(engine::TypeBuilder<HideHUD>& type);

private:
    engine::Ref<engine::CanvasGroup> group;
};

/// Hides and shows the gameplay UI under the ancestor named `groupTargetName`; a hidden UI comes back when the match
/// finishes. `disableButton` shows while it is hidden, to bring it back.
class HideGameplayUI : public engine::Component {
public:
    void HideUI();
    void ToggleUI();
    void ShowUI();
    /// Writes the local car's driving state to the log.
    void PrintDebug();

    engine::Ref<engine::SceneObject> disableButton;
    std::string groupTargetName = "SafeArea";

    static void Describe(engine::TypeBuilder<HideGameplayUI>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    void OnGameFinished();

    engine::Ref<engine::CanvasGroup> group;
    bool toggle = true;
};

} // namespace holdvane
