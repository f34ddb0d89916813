#pragma once

#include "engine/core/ordered_map.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "ui/core/window.h"

#include <cstdint>
#include <memory>
#include <stack>
#include <string>
#include <unordered_map>

namespace engine {
class CanvasGroup;
class RectTransform;
class SceneObject;
class Transform;
} // namespace engine

namespace Velmoran::Effects {
class Effect;
}

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class Enchantment;
class RandomizedItemData;

/// The modifiers window over the garage's upgrade screen: the player's modifier items, highest tier first, the
/// modifier that the selected slot holds now, and the popup that confirms putting the picked one into the slot.
class EnchantmentsWindow : public Velmoran::UI::HudWindow {
public:
    enum class MessageType : std::int32_t { UseEnchantment = 0, OverrideEnchantment = 1 };

    /// An object moved for the window and where it goes back to.
    struct AnimationObject {
        explicit AnimationObject(engine::SceneObject& object);
        void Reparent();

        engine::Ref<engine::Transform> previousParent;
        int previousSiblingIndex = 0;
        engine::Ref<engine::SceneObject> obj;
        engine::Vector3 localPos;
    };

    /// The window of the loaded garage; null without one.
    static EnchantmentsWindow* Instance();
    static void RemoveEnchantmentCompletly(Enchantment* enchantment);

    /// Highest tier first; entries of one tier keep the order in which they were made.
    void SortEnchantments();
    /// Shows the empty list's hint exactly while no entry shows, and the empty slot's while the preview is empty.
    void RefreshEmptyHint();
    /// The back key: closes the open question first, else the window; false when the window is not up.
    bool TakeBackRequest();
    void ShowPopUp(MessageType type);
    void HidePopUp();
    void CancelAndHide() { HidePopUp(); }
    /// Puts the picked entry into the selected slot; the window stays open.
    void ProceedAndHide();
    /// The use button: asks to confirm the picked entry.
    void UseSelected();
    static void ProceedPopUp();
    static void CancelPopUp();
    void ShowDimmer();
    void HideDimmer();
    void ReparentAllObjects();
    void ReparentObject(engine::SceneObject& obj);
    void ObjectsSetVisibility(bool enable);
    void ShowObject(engine::SceneObject&) {}

    engine::Ref<Velmoran::Effects::Effect> dimmerEffect;
    engine::Ref<Velmoran::UI::Window> popupWindow;
    /// The popup's window key, when it is not given itself; its messages are then "Window/Apply" and
    /// "Window/Override", and its buttons call `ProceedPopUp` and `CancelPopUp`.
    std::string popupKey;
    engine::Ref<Velmoran::UI::Label> popUpLabelApplyEnchantment;
    engine::Ref<Velmoran::UI::Label> popUpLabelOverrideEnchantment;
    engine::Ref<Enchantment> currentSelected;
    engine::Ref<engine::CanvasGroup> functionalButtonsCanvasGroup;
    engine::Ref<engine::CanvasGroup> dimmerCanvasGroup;
    /// Shown over the list while it holds no entry.
    engine::Ref<engine::SceneObject> emptyHint;
    /// Shown in place of the preview entry while the selected slot is empty.
    engine::Ref<engine::SceneObject> emptySlotHint;
    /// The entries by the unique id of their modifier item, in the order they were made.
    engine::OrderedMap<std::string, engine::Ref<Enchantment>> enchantmentsObjects;

    static inline std::unordered_map<const engine::SceneObject*, AnimationObject> objects;
    static inline std::stack<engine::Ref<engine::RectTransform>> anchors;

    static void Describe(engine::TypeBuilder<EnchantmentsWindow>& type);

protected:
    void InitializeInternal() override;
    void OnWillShow() override;
    void OnWillHide() override;
    void OnHidden() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<EnchantmentsWindow> instance;
};

/// Makes the modifiers window's entries: one for each modifier item that the player holds at the start, and one
/// for each granted later. The entries wait hidden until the window shows.
class EnchantmentsInstantiator : public engine::Component {
public:
    void InstantiateEnchantment(const std::shared_ptr<RandomizedItemData>& randomizedItem);
    void OnItemCreated(const std::shared_ptr<RandomizedItemData>& item);

    engine::Ref<engine::SceneObject> enchantmentTemplate;
    engine::Ref<engine::Transform> content;

    static void Describe(engine::TypeBuilder<EnchantmentsInstantiator>& type);

private:
    void OnStart() override;
    void OnDestroy() override;
    EnchantmentsWindow* Window() const;
};

} // namespace holdvane
