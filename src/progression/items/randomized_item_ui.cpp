/*
 * Fills an item panel with rows copied from templates: a title, bars for a wheel's stats and a row
 * for each modifier place. DisplayItem first returns the rows in use to their pools through Clear,
 * then fetches what it needs through GetTemplateInstance, which reuses a pooled row or makes a new
 * one. The row components only put text, pictures and fill amounts into the parts they have. A
 * panel that is disabled goes back as a whole to the pool of the template named by its id.
 */
#include "progression/items/randomized_item_ui.h"

#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "garage/cars/car_settings_state.h"
#include "garage/widgets/wheel_upgrades_settings.h"
#include "progression/items/item_data.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "ui/controls/label.h"

#include <array>
#include <utility>

namespace holdvane {

namespace {

std::string KindName(RandomizedItemTypes type) {
    switch (type) {
    case RandomizedItemTypes::Wheel: return "Wheel";
    case RandomizedItemTypes::WheelHub: return "WheelHub";
    case RandomizedItemTypes::Hat: return "Hat";
    case RandomizedItemTypes::CarSlots: return "CarSlots";
    case RandomizedItemTypes::Modifier: return "Modifier";
    }
    // A value without a case gives an empty title text.
    return {};
}

// The bars appear in the order of this table.
constexpr std::array<std::pair<WheelUpgradeType, std::string_view>, 3> WheelStats{
    {{WheelUpgradeType::Grip, "Grip"}, {WheelUpgradeType::Heal, "Heal"}, {WheelUpgradeType::Jump, "Jump"}}};

void SetPicture(const engine::Ref<engine::Image>& image, std::shared_ptr<engine::Sprite> sprite) {
    if (!image)
        return;
    // The test has to come before the move below, which leaves sprite null. Without a picture the
    // image object is hidden, and a later call with one shows it again.
    image->Object().SetActive(sprite != nullptr);
    image->SetSprite(std::move(sprite));
}

} // namespace

void RandomizedItemUI::DisplayItem(const std::shared_ptr<RandomizedItemData>& item) {
    // Clearing comes before the null test, so displaying no item empties the panel.
    Clear();
    if (!item)
        return;
    if (titleTemplate)
        if (auto title = GetTemplateInstance(titleTemplate).GetComponent<RandomizedItemTitleUI>()) {
            const auto data = item->GetItemData();
            title->SetContent(KindName(item->Type), data ? data->GetSprite() : nullptr);
        }
    // The cast gives null for any item that is not a wheel, and those get no bars.
    if (auto* wheel = dynamic_cast<RandomizedWheelData*>(item.get()); wheel && barTemplate)
        if (const auto settings = wheel->UpgradeSettings())
            for (const auto& [stat, name] : WheelStats)
                if (auto bar = GetTemplateInstance(barTemplate).GetComponent<RandomizedItemBarUI>())
                    bar->SetContent(std::string(name),
                                    settings->GetStatDisplayUpgradeValue(stat, UpgradeValueStage::Current),
                                    settings->GetStatDisplayUpgradeValue(stat, UpgradeValueStage::Max));
    if (!slotTemplate)
        return;
    // Every place gets a row, filled or not: with a count of 2 and a modifier only in place 0, the
    // second row reads "Empty Slot" and shows no picture.
    for (int i = 0; i < item->GetModCount(); ++i) {
        auto row = GetTemplateInstance(slotTemplate).GetComponent<RandomizedItemSlotUI>();
        if (!row)
            continue;
        if (const auto mod = item->TryGetModInstance(i)) {
            const auto data = mod->GetData();
            row->SetContent(mod->GetDisplayText(), data ? data->GetSprite() : nullptr);
        } else {
            row->SetContent("Empty Slot", nullptr);
        }
    }
}

engine::SceneObject& RandomizedItemUI::GetTemplateInstance(const engine::Ref<engine::SceneObject>& rowTemplate) {
    // Rows are pooled by the address of their template, so a row is reused only for the template
    // it was copied from.
    const engine::SceneObject* key = rowTemplate.Get();
    auto& pool = subPanelPool[key];
    auto& instances = subPanelInstances[key];
    // Copies destroyed in the meantime are thrown away until a living one is on top; dead ones
    // further down go when they reach the top.
    while (!pool.empty() && !pool.top())
        pool.pop();
    engine::Ref<engine::SceneObject> copy;
    if (pool.empty()) {
        copy = engine::Instantiate(*rowTemplate, {.parent = layoutGroup});
        // Only new copies are listed. A reused one is in the list already, and a second entry
        // would make InstanceCount too high.
        instances.push_back(copy);
    } else {
        copy = pool.top();
        pool.pop();
    }
    // Being active is also the sign by which Clear knows a row in use.
    copy->SetActive(true);
    // A reused row still sits at its old position; moving it to the end makes the rows follow the
    // order of the calls.
    copy->GetTransform().SetAsLastSibling();
    return *copy;
}

void RandomizedItemUI::Clear() {
    for (auto& [key, instances] : subPanelInstances) {
        auto& pool = subPanelPool[key];
        // Inactive rows are skipped because they are in the pool already; pushing one again would
        // hand it out twice. If three slot rows were shown and the next item needs one, all three
        // are pooled, one is taken back and two stay hidden.
        for (auto& copy : instances)
            if (copy && copy->ActiveSelf()) {
                copy->SetActive(false);
                pool.push(copy);
            }
    }
}

std::size_t RandomizedItemUI::InstanceCount(const engine::Ref<engine::SceneObject>& rowTemplate) const {
    // Counts the copies made for the template, whether in use or pooled. A plain find adds no
    // entry for a template that was never used.
    const auto found = subPanelInstances.find(rowTemplate.Get());
    return found == subPanelInstances.end() ? 0 : found->second.size();
}

void RandomizedItemUI::OnDisable() {
    // A panel without an id belongs to no pool and is left alone. For the others, hiding the panel
    // is enough to give it back.
    if (!id.empty())
        RandomizedItemDataBaseUtility::StoreItemUIPanel(id, &Object());
}

void RandomizedItemUI::Describe(engine::TypeBuilder<RandomizedItemUI>& type) {
    type.Base<engine::Component>();
    type.Field("layoutGroup", &RandomizedItemUI::layoutGroup);
    type.Field("titleTemplate", &RandomizedItemUI::titleTemplate);
    type.Field("barTemplate", &RandomizedItemUI::barTemplate);
    type.Field("slotTemplate", &RandomizedItemUI::slotTemplate);
    type.Field("id", &RandomizedItemUI::id);
}

// Text and picture parts are both optional; a missing one is skipped and the other still filled.
void RandomizedItemTitleUI::SetContent(const std::string& text, std::shared_ptr<engine::Sprite> sprite) {
    if (description)
        description->SetTextDirectly(text);
    SetPicture(icon, std::move(sprite));
}

void RandomizedItemTitleUI::Describe(engine::TypeBuilder<RandomizedItemTitleUI>& type) {
    type.Base<engine::Component>();
    type.Field("description", &RandomizedItemTitleUI::description);
    type.Field("icon", &RandomizedItemTitleUI::icon);
}

void RandomizedItemSlotUI::SetContent(const std::string& text, std::shared_ptr<engine::Sprite> sprite) {
    if (description)
        description->SetTextDirectly(text);
    SetPicture(icon, std::move(sprite));
}

void RandomizedItemSlotUI::Describe(engine::TypeBuilder<RandomizedItemSlotUI>& type) {
    type.Base<engine::Component>();
    type.Field("description", &RandomizedItemSlotUI::description);
    type.Field("icon", &RandomizedItemSlotUI::icon);
}

// The two values drive separate images and are passed on without scaling or clamping, so the
// caller must supply them as fill amounts.
void RandomizedItemBarUI::SetContent(const std::string& text, float current, float max) {
    if (description)
        description->SetTextDirectly(text);
    if (slider)
        slider->SetFillAmount(current);
    if (sliderMax)
        sliderMax->SetFillAmount(max);
}

void RandomizedItemBarUI::Describe(engine::TypeBuilder<RandomizedItemBarUI>& type) {
    type.Base<engine::Component>();
    type.Field("description", &RandomizedItemBarUI::description);
    type.Field("slider", &RandomizedItemBarUI::slider);
    type.Field("sliderMax", &RandomizedItemBarUI::sliderMax);
}

void ItemDataBaseUI::Describe(engine::TypeBuilder<ItemDataBaseUI>& type) {
    type.Base<engine::Component>();
}

} // namespace holdvane
