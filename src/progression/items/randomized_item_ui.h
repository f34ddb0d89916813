#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <map>
#include <memory>
#include <stack>
#include <string>
#include <vector>

namespace engine {
class Image;
class SceneObject;
class Sprite;
class Transform;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class RandomizedItemData;

/// A panel that lays out one generated item: a title row with its kind and picture, a bar per wheel stat for
/// wheels, and a row per modifier entry. Row copies are pooled per template and reused by the next item.
class RandomizedItemUI : public engine::Component {
public:
    void DisplayItem(const std::shared_ptr<RandomizedItemData>& item);
    /// A free or new copy of `rowTemplate`, active and last in the layout.
    engine::SceneObject& GetTemplateInstance(const engine::Ref<engine::SceneObject>& rowTemplate);
    void Clear();
    void SetID(std::string value) { id = std::move(value); }
    void RandomizedItemDataBase_ItemGenerated(const std::shared_ptr<RandomizedItemData>& item) { DisplayItem(item); }
    /// Every copy made of a template, free or in use.
    std::size_t InstanceCount(const engine::Ref<engine::SceneObject>& rowTemplate) const;

    engine::Ref<engine::Transform> layoutGroup;
    engine::Ref<engine::SceneObject> titleTemplate, barTemplate, slotTemplate;
    /// The item view template this panel was copied from; a panel that names one goes back to its pool when it is
    /// switched off.
    std::string id;
    /// Given back to its template's pool and not handed out since.
    bool pooled = false;

    static void Describe(engine::TypeBuilder<RandomizedItemUI>& type);

private:
    void OnDisable() override;

    std::map<const engine::SceneObject*, std::vector<engine::Ref<engine::SceneObject>>> subPanelInstances;
    std::map<const engine::SceneObject*, std::stack<engine::Ref<engine::SceneObject>>> subPanelPool;
};

/// The title row of an item panel: the item's kind and picture.
class RandomizedItemTitleUI : public engine::Component {
public:
    void SetContent(const std::string& text, std::shared_ptr<engine::Sprite> sprite);

    engine::Ref<Velmoran::UI::Label> description;
    engine::Ref<engine::Image> icon;

    static void Describe(engine::TypeBuilder<RandomizedItemTitleUI>& type);
};

/// One modifier entry of an item panel.
class RandomizedItemSlotUI : public engine::Component {
public:
    void SetContent(const std::string& text, std::shared_ptr<engine::Sprite> sprite);

    engine::Ref<Velmoran::UI::Label> description;
    engine::Ref<engine::Image> icon;

    static void Describe(engine::TypeBuilder<RandomizedItemSlotUI>& type);
};

/// One stat of an item panel: its value now and at its last stage, each as a share from 0 to 1.
class RandomizedItemBarUI : public engine::Component {
public:
    void SetContent(const std::string& text, float current, float max);

    engine::Ref<Velmoran::UI::Label> description;
    engine::Ref<engine::Image> slider;
    engine::Ref<engine::Image> sliderMax;

    static void Describe(engine::TypeBuilder<RandomizedItemBarUI>& type);
};

/// Marks the object that holds the garage's item panels.
class ItemDataBaseUI : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ItemDataBaseUI>& type);
};

} // namespace holdvane
