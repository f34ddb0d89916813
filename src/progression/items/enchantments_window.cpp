/*
 * Runs the window in which the player picks a modifier item for the selected slot. The
 * instantiator makes one entry per modifier item and files it under the item's unique id in the
 * window's `enchantmentsObjects`. Entries outlive a showing: they are switched on when the window
 * is about to show and off once it is hidden. The pick and the target slot are held by
 * `EnchantmentManager`, so the window reads them there when the player confirms in the popup.
 * Confirming writes the modifier into the slot before the popup closes, because closing the popup
 * clears the pick.
 */
#include "progression/items/enchantments_window.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "framework/effects/effect.h"
#include "garage/screens/car_upgrade_ui.h"
#include "progression/items/destroy_item_buttons.h"
#include "progression/items/enchantment_manager.h"
#include "progression/items/randomized_item_data.h"
#include "progression/items/randomized_item_data_base.h"
#include "ui/controls/label.h"
#include "ui/input/entity_window.h"

#include <algorithm>
#include <vector>

namespace holdvane {

namespace {

constexpr std::string_view WindowKey = "EnchantmentsWindow";

// Looks only in the player's container; callers check for null, since an id may have no item
// there.
std::shared_ptr<RandomizedItemData> PlayerItem(const std::string& id) {
    return RandomizedItemDataBase::GetItem(id, false, std::string(RandomizedItemDataBase::PlayerContainer));
}

void SetGroup(engine::CanvasGroup* group, float alpha, bool interactable) {
    if (!group)
        return;
    group->SetAlpha(alpha);
    group->interactable = interactable;
}

} // namespace

// Records parent, sibling index and local position as they are at construction, so it must be
// built before the object is moved.
EnchantmentsWindow::AnimationObject::AnimationObject(engine::SceneObject& object)
    : obj(object), localPos(object.GetTransform().LocalPosition()) {
    previousParent = object.GetTransform().Parent();
    previousSiblingIndex = object.GetTransform().SiblingIndex();
}

// Puts the object back where it was recorded. The parent comes first because sibling index and
// local position are relative to it. An object that is gone or has no parent is left alone. The
// object always ends up active, which also undoes an earlier `ObjectsSetVisibility(false)`.
void EnchantmentsWindow::AnimationObject::Reparent() {
    if (!obj || !obj->GetTransform().Parent())
        return;
    obj->GetTransform().SetParent(previousParent);
    obj->GetTransform().SetSiblingIndex(previousSiblingIndex);
    obj->GetTransform().SetLocalPosition(localPos);
    obj->SetActive(true);
}

// Looks the window up by key on first use and keeps it; an empty reference leads to a new lookup.
// Null while there is no UI service or no window of this type under the key, so callers check.
EnchantmentsWindow* EnchantmentsWindow::Instance() {
    if (!instance && Velmoran::Core::UI)
        if (auto* found = dynamic_cast<EnchantmentsWindow*>(Velmoran::Core::UI->GetWindow(WindowKey)))
            instance = *found;
    return instance.Get();
}

void EnchantmentsWindow::InitializeInternal() {
    HudWindow::InitializeInternal();
    // The popup is looked up by key only when none was assigned, and its labels are searched only
    // then; a label that is already set is kept.
    if (!popupWindow && !popupKey.empty() && Velmoran::Core::UI)
        if (Velmoran::UI::Window* popup = Velmoran::Core::UI->GetWindow(popupKey)) {
            popupWindow = *popup;
            const auto part = [&](std::string_view path) {
                auto found = popup->GetTransform().Find(path);
                return found ? found->Object().GetComponent<Velmoran::UI::Label>() : engine::Ref<Velmoran::UI::Label>();
            };
            if (!popUpLabelApplyEnchantment)
                popUpLabelApplyEnchantment = part("Window/Apply");
            if (!popUpLabelOverrideEnchantment)
                popUpLabelOverrideEnchantment = part("Window/Override");
        }
    Shown.Add(this, [this] { ShowDimmer(); });
    WillHide.Add(this, [this] { HideDimmer(); });
    if (dimmerEffect && !dimmerCanvasGroup)
        dimmerCanvasGroup = dimmerEffect->Object().GetComponent<engine::CanvasGroup>();
    if (dimmerCanvasGroup)
        dimmerCanvasGroup->SetAlpha(0);
    if (dimmerEffect)
        dimmerEffect->Initialize();
    // `CloseAll` is shared by all listeners and outlives this window, so `OnDestroy` has to take
    // the handler off again.
    CarUpgradeUI::CloseAll.Add(this, [this] { Hide(); });
}

void EnchantmentsWindow::OnDestroy() {
    CarUpgradeUI::CloseAll.RemoveAll(this);
    enchantmentsObjects = {};
    objects.clear();
    anchors = {};
    // Cleared only if it points here, so that destroying one window doesn't drop the reference to
    // another.
    if (instance.Get() == this)
        instance = {};
    HudWindow::OnDestroy();
}

void EnchantmentsWindow::OnWillShow() {
    HudWindow::OnWillShow();
    SetGroup(functionalButtonsCanvasGroup.Get(), 0, false);
    // `OnHidden` switched the entries off; only those whose item the player still owns come back.
    for (const std::string& id : EnchantmentManager::ModifiersUniqueIDs())
        if (auto* entry = enchantmentsObjects.TryGet(id); entry && *entry)
            (*entry)->Object().SetActive(true);
    // Mirrors the selected slot's modifier; with no slot or an empty one it gets none, which hides
    // it. This must precede the sort, whose hint refresh reads this modifier.
    if (currentSelected) {
        const EnchantmentSlot* slot = EnchantmentManager::SelectedSlot();
        currentSelected->SetModifier(slot ? slot->Modifier() : std::nullopt);
    }
    SortEnchantments();
}

// Puts the highest tier first: tiers 1, 3, 0, 3 become 3, 3, 1, 0, and the stable sort keeps equal
// tiers in the map's order. Inactive entries are sorted too, so the sibling indices run from 0
// without gaps.
void EnchantmentsWindow::SortEnchantments() {
    RefreshEmptyHint();
    std::vector<Enchantment*> entries;
    for (auto& [id, entry] : enchantmentsObjects)
        if (entry)
            entries.push_back(entry.Get());
    std::ranges::stable_sort(entries, [](const Enchantment* a, const Enchantment* b) { return a->Tier > b->Tier; });
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
        entries[i]->GetTransform().SetSiblingIndex(i);
}

// Closes one layer per request: an open scrap question first, then the popup, then the window.
// Returns false only when the window is hidden or already hiding, leaving the request to others.
bool EnchantmentsWindow::TakeBackRequest() {
    if (IsHidden() || IsHiding())
        return false;
    if (ItemScrapButton::CancelOpenQuestion())
        return true;
    if (popupWindow && !popupWindow->IsHidden() && !popupWindow->IsHiding())
        HidePopUp();
    else
        Hide();
    return true;
}

// Reads the entries' own active flags, so call it after entries are switched on or off, added or
// removed. A missing `currentSelected` counts as an empty slot.
void EnchantmentsWindow::RefreshEmptyHint() {
    if (emptySlotHint)
        emptySlotHint->SetActive(!currentSelected || !currentSelected->Modifier());
    if (!emptyHint)
        return;
    bool any = false;
    for (auto& [id, entry] : enchantmentsObjects)
        any = any || (entry && entry->Object().ActiveSelf());
    emptyHint->SetActive(!any);
}

void EnchantmentsWindow::ShowDimmer() {
    if (auto navigation = Object().GetComponent<Velmoran::EntityWindow>())
        navigation->SetEnabled(true);
    if (dimmerEffect)
        dimmerEffect->Play();
}

void EnchantmentsWindow::HideDimmer() {
    if (auto navigation = Object().GetComponent<Velmoran::EntityWindow>())
        navigation->SetEnabled(false);
    if (dimmerCanvasGroup)
        dimmerCanvasGroup->SetAlpha(0);
    // Objects moved for the showing return to their parents before the window hides.
    ReparentAllObjects();
}

void EnchantmentsWindow::OnWillHide() {
    HudWindow::OnWillHide();
    SetGroup(functionalButtonsCanvasGroup.Get(), 1, true);
}

void EnchantmentsWindow::OnHidden() {
    HudWindow::OnHidden();
    EnchantmentManager::SetSelectedEnchantment(nullptr);
    // The player has now had the chance to see the entries, so both the icon and the item's own
    // new mark are cleared. An entry whose item is no longer in the player's container just loses
    // the icon.
    for (auto& [id, entry] : enchantmentsObjects) {
        if (!entry)
            continue;
        entry->ClearNewIcon();
        entry->Object().SetActive(false);
        if (const auto item = PlayerItem(id); item && item->IsNew())
            item->NoLongerNew();
    }
}

// Both texts go off first, so the one from an earlier question can't stay beside the new one.
// Every type but `OverrideEnchantment` shows the apply text.
void EnchantmentsWindow::ShowPopUp(MessageType type) {
    if (popUpLabelApplyEnchantment)
        popUpLabelApplyEnchantment->Object().SetActive(false);
    if (popUpLabelOverrideEnchantment)
        popUpLabelOverrideEnchantment->Object().SetActive(false);
    const auto& shown =
        type == MessageType::OverrideEnchantment ? popUpLabelOverrideEnchantment : popUpLabelApplyEnchantment;
    if (shown)
        shown->Object().SetActive(true);
    if (popupWindow)
        popupWindow->Show();
}

void EnchantmentsWindow::HidePopUp() {
    if (popupWindow)
        popupWindow->Hide();
    EnchantmentManager::SetSelectedEnchantment(nullptr);
}

// The assignment must come before `HidePopUp`, which resets the selected entry to null. Without a
// pick or a slot nothing is written, but the popup still closes.
void EnchantmentsWindow::ProceedAndHide() {
    if (Enchantment* picked = EnchantmentManager::SelectedEnchantment())
        if (EnchantmentSlot* slot = EnchantmentManager::SelectedSlot())
            slot->AssignValueAndSave(picked);
    HidePopUp();
}

// Static, so a button in the popup needs no reference to the window; without a window it does
// nothing.
void EnchantmentsWindow::ProceedPopUp() {
    if (EnchantmentsWindow* window = Instance())
        window->ProceedAndHide();
}

void EnchantmentsWindow::CancelPopUp() {
    if (EnchantmentsWindow* window = Instance())
        window->CancelAndHide();
}

void EnchantmentsWindow::UseSelected() {
    if (Enchantment* picked = EnchantmentManager::SelectedEnchantment())
        picked->SelectEnchantment();
}

// Emptying the map afterwards keeps a later call from moving the same objects again.
void EnchantmentsWindow::ReparentAllObjects() {
    for (auto& [object, moved] : objects)
        moved.Reparent();
    objects = {};
}

void EnchantmentsWindow::ReparentObject(engine::SceneObject& obj) {
    const auto found = objects.find(&obj);
    if (found == objects.end())
        return;
    if (auto rect = obj.GetComponent<engine::RectTransform>())
        anchors.push(rect);
    // The record is used before `erase`, which invalidates `found`.
    found->second.Reparent();
    objects.erase(found);
}

void EnchantmentsWindow::ObjectsSetVisibility(bool enable) {
    for (auto& [object, moved] : objects)
        if (moved.obj)
            moved.obj->SetActive(enable);
}

// Finds the entry by its `ID`, which must equal its key in the map. An entry that isn't listed is
// logged and left as it is. It leaves the map before the hint is refreshed, so removing the last
// active one brings the empty hint up.
void EnchantmentsWindow::RemoveEnchantmentCompletly(Enchantment* enchantment) {
    EnchantmentsWindow* window = Instance();
    if (!window || !enchantment)
        return;
    if (!window->enchantmentsObjects.erase(enchantment->ID)) {
        engine::LogError("Enchantment not found");
        return;
    }
    enchantment->Object().SetActive(false);
    engine::Destroy(engine::Ref<engine::SceneObject>(enchantment->Object()));
    window->RefreshEmptyHint();
}

void EnchantmentsWindow::Describe(engine::TypeBuilder<EnchantmentsWindow>& type) {
    type.Base<Velmoran::UI::HudWindow>();
    type.Field("dimmerEffect", &EnchantmentsWindow::dimmerEffect);
    type.Field("popupWindow", &EnchantmentsWindow::popupWindow);
    type.Field("popupKey", &EnchantmentsWindow::popupKey);
    type.Field("popUpLabelApplyEnchantment", &EnchantmentsWindow::popUpLabelApplyEnchantment);
    type.Field("popUpLabelOverrideEnchantment", &EnchantmentsWindow::popUpLabelOverrideEnchantment);
    type.Field("currentSelected", &EnchantmentsWindow::currentSelected);
    type.Field("functionalButtonsCanvasGroup", &EnchantmentsWindow::functionalButtonsCanvasGroup);
    type.Field("dimmerCanvasGroup", &EnchantmentsWindow::dimmerCanvasGroup);
    type.Field("emptyHint", &EnchantmentsWindow::emptyHint);
    type.Field("emptySlotHint", &EnchantmentsWindow::emptySlotHint);
    type.Command("ProceedAndHide", &EnchantmentsWindow::ProceedAndHide);
    type.Command("CancelAndHide", &EnchantmentsWindow::CancelAndHide);
    type.Command("UseSelected", &EnchantmentsWindow::UseSelected);
    type.Command("ProceedPopUp", &EnchantmentsWindow::ProceedPopUp);
    type.Command("CancelPopUp", &EnchantmentsWindow::CancelPopUp);
}

// The entries.

EnchantmentsWindow* EnchantmentsInstantiator::Window() const {
    // Inside the window's own template the window is its parent, registered or not yet.
    if (auto parent = Object().GetComponentInParent<EnchantmentsWindow>(engine::Inactive::Include))
        return parent.Get();
    return EnchantmentsWindow::Instance();
}

// Lists the items owned so far, then listens for new ones. Ids that already have an entry are
// skipped, so a repeated item gives no second entry.
void EnchantmentsInstantiator::OnStart() {
    EnchantmentsWindow* window = Window();
    for (const std::string& id : EnchantmentManager::ModifiersUniqueIDs()) {
        if (window && window->enchantmentsObjects.contains(id))
            continue;
        if (const auto item = PlayerItem(id))
            InstantiateEnchantment(item);
        else
            engine::LogError("Item {} not found in DataBase", id);
    }
    RandomizedItemDataBase::ItemGrantedToPlayer.Add(this, &EnchantmentsInstantiator::OnItemCreated);
}

void EnchantmentsInstantiator::OnDestroy() {
    RandomizedItemDataBase::ItemGrantedToPlayer.RemoveAll(this);
}

// The event reports granted items of other types too; only modifiers get an entry.
void EnchantmentsInstantiator::OnItemCreated(const std::shared_ptr<RandomizedItemData>& item) {
    if (item && item->Type == RandomizedItemTypes::Modifier)
        InstantiateEnchantment(item);
}

// Adds an entry for the item's first modifier. Does nothing when the id is already listed or the
// item has no modifier at index 0, so it may be called repeatedly for one item.
void EnchantmentsInstantiator::InstantiateEnchantment(const std::shared_ptr<RandomizedItemData>& randomizedItem) {
    EnchantmentsWindow* window = Window();
    if (!randomizedItem || !window || !enchantmentTemplate)
        return;
    const std::string id = randomizedItem->ItemUniqueID();
    if (window->enchantmentsObjects.contains(id))
        return;
    const auto mod = randomizedItem->TryGetModInstance(0);
    if (!mod)
        return;
    engine::SceneObject& copy = engine::Instantiate(*enchantmentTemplate, {.parent = content});
    copy.GetTransform().SetLocalPosition({});
    copy.GetTransform().SetLocalRotation({});
    auto entry = copy.GetComponent<Enchantment>();
    // A template without the component would leave a stray object in the list, so the copy is
    // destroyed.
    if (!entry) {
        engine::Destroy(engine::Ref<engine::SceneObject>(copy));
        return;
    }
    if (randomizedItem->IsNew() && entry->newIcon)
        entry->newIcon->Object().SetActive(true);
    // Setting a modifier shows the entry, so switching the copy off for a hidden window has to
    // come later. The entry must also be in the map before `SortEnchantments`, which walks only
    // the map.
    entry->SetModifier(mod);
    window->enchantmentsObjects[id] = entry;
    // The list fills while the window is hidden; an entry made while it shows (the list's first start) stays.
    if (window->IsHidden() || window->IsHiding())
        copy.SetActive(false);
    else
        window->SortEnchantments();
    // The same id as the map key; `RemoveEnchantmentCompletly` relies on the match.
    entry->ID = id;
}

void EnchantmentsInstantiator::Describe(engine::TypeBuilder<EnchantmentsInstantiator>& type) {
    type.Base<engine::Component>();
    type.Field("enchantmentTemplate", &EnchantmentsInstantiator::enchantmentTemplate);
    type.Field("content", &EnchantmentsInstantiator::content);
}

} // namespace holdvane
