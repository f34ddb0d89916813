/*
 * Connects buttons that sell and choose a look with the store and with the shared visual settings.
 * On start a button looks up its store item, shows itself locked or unlocked, and then follows its
 * own setting, whose value decides whether it is drawn as chosen. A tap either buys the option or
 * writes it to the setting, and the look of a choice changes when the setting reports back. The
 * base class holds the whole sequence; the derived buttons replace the store lookup, the selection
 * and the subscription, so those overrides must agree on one and the same setting.
 */
#include "garage/widgets/visual_option_buttons.h"

#include "engine/canvas/image.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "framework/core/core.h"
#include "framework/util/smart_property.h"
#include "garage/widgets/store_item_displays.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "voxel/storage/chunk.h"

#include <algorithm>

namespace holdvane {

using namespace Velmoran;

namespace {

// Null when there is no configuration node; the store lookups then return an empty ID, which makes
// the option count as free.
const GameplayVisualsConfigNode* Visuals() {
    return GameplayVisualSettings::ConfigNode().get();
}

/// Each channel moved 15 % of the way to white.
engine::Color Lightened(const engine::Color& colour) {
    // A channel of 0.2 becomes 0.2 + 0.8 * 0.15 = 0.32, while one already at 1 stays there, so an
    // opaque colour stays opaque.
    const auto towardWhite = [](float channel) { return channel + (1 - channel) * 0.15f; };
    return {towardWhite(colour.r), towardWhite(colour.g), towardWhite(colour.b), towardWhite(colour.a)};
}

// Registers the members under the base class; the derived buttons get them through their
// Base<MeshTypeButton> entry and add just their own key.
void DescribeCommon(engine::TypeBuilder<MeshTypeButton>& type) {
    using Button = MeshTypeButton;
    type.Field("lockedObject", &Button::lockedObject);
    type.Field("unlockedObject", &Button::unlockedObject);
    type.Field("nameLabel", &Button::nameLabel);
    type.Field("displayIAPCurrencyCost", &Button::displayIAPCurrencyCost);
    type.Field("background", &Button::background);
    type.Field("defaultColor", &Button::defaultColor);
    type.Field("storeID", &Button::storeID);
    type.Field("unlockSound", &Button::unlockSound);
    type.Command("OnButtonClick", &Button::OnButtonClick);
    type.Command("UpdateLockButtons", &Button::UpdateLockButtons);
    type.Command("IsLocked", &Button::IsLocked);
    type.Command("IsChosen", &Button::IsChosen);
}

} // namespace

// The voxel style, and what the whole family shares.

void MeshTypeButton::Describe(engine::TypeBuilder<MeshTypeButton>& type) {
    type.Base<engine::Component>();
    type.Field("meshType", &MeshTypeButton::meshType);
    DescribeCommon(type);
}

// The order matters. The background's colour is read before Subscribe can tint it, or the
// lightened tint would be kept as the default. The store ID is set before UpdateLockButtons, which
// reads it through IsLocked. Subscribe comes last because it calls the handler at once, and that
// needs both. LookUpStoreID and Subscribe are virtual, so a derived button runs its own versions
// here.
void MeshTypeButton::OnStart() {
    if (background)
        defaultColor = background->GetColor();
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.Add(this, &MeshTypeButton::HandleStoreManagerInstanceInAppPurchuaseSuccess);
    storeID = LookUpStoreID();
    UpdateLockButtons();
    if (displayIAPCurrencyCost)
        displayIAPCurrencyCost->SetItemID(storeID);
    Subscribe();
}

// Takes this button off both events that OnStart put it on, so neither keeps a handler to a
// destroyed component.
void MeshTypeButton::OnDestroy() {
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
    Unsubscribe();
}

// Any doubt resolves to unlocked: an option without a store ID, a missing store and an ID the
// store does not define all return false. Only a defined item that has not been purchased locks
// the button.
bool MeshTypeButton::IsLocked() const {
    if (storeID.empty() || !Core::Store)
        return false;
    return Core::Store->IsItemDefined(storeID) && !Core::Store->IsItemPurchased(storeID);
}

void MeshTypeButton::UpdateLockButtons() {
    const bool locked = IsLocked();
    SetActive(lockedObject, locked);
    SetActive(unlockedObject, !locked);
}

// Buying and choosing are separate taps: a purchase returns without calling Select. When the
// purchase call returns false, for whatever reason, the coin store window opens instead.
void MeshTypeButton::OnButtonClick() {
    if (!IsLocked()) {
        Select();
        return;
    }
    if (Core::Store && Core::Store->TryItemPurchaseForCurrency(storeID, 1)) {
        // The store's purchase event turns the button to its owned look; a second tap chooses it.
        if (Core::Audio)
            Core::Audio->Play(unlockSound);
        return;
    }
    if (Core::UI)
        Core::UI->ShowWindow("CoinsStore");
}

// The chosen button hides both the locked and the unlocked object; losing the choice brings back
// whichever IsLocked calls for. The tint is computed from defaultColor and not from the current
// colour, so repeated calls do not brighten it further.
void MeshTypeButton::ShowChosen(bool isChosen) {
    chosen = isChosen;
    if (chosen) {
        SetActive(lockedObject, false);
        SetActive(unlockedObject, false);
        if (background)
            background->SetColor(Lightened(defaultColor));
        return;
    }
    UpdateLockButtons();
    if (background)
        background->SetColor(defaultColor);
}

// The event reports each purchased item, so other IDs are passed over. The objects are switched
// directly, without asking IsLocked, so the result does not depend on when the store starts to
// count the item as purchased.
void MeshTypeButton::HandleStoreManagerInstanceInAppPurchuaseSuccess(const std::string& iapID) {
    if (iapID != storeID)
        return;
    SetActive(lockedObject, false);
    SetActive(unlockedObject, true);
}

// Every subscribed button hears the same change and compares it with its own type. The button that
// was chosen before therefore clears itself, and no group object has to track the selection.
void MeshTypeButton::GameplayVisualSettings_MeshType_ValueChanged(std::int32_t value) {
    ShowChosen(static_cast<MeshTypeOverride>(value) == meshType);
}

std::string MeshTypeButton::LookUpStoreID() const {
    const GameplayVisualsConfigNode* visuals = Visuals();
    if (!visuals)
        return {};
    // A style without a case here gets an empty ID and is offered for free; a new sold style needs
    // its own case.
    switch (meshType) {
    case MeshTypeOverride::Hexagonal: return visuals->HexStoreKey;
    case MeshTypeOverride::MarchingSmooth: return visuals->SmoothStoreKey;
    case MeshTypeOverride::Marching: return visuals->MarchingStoreKey;
    default: return {};
    }
}

// Only writes the setting. The button's look follows through ValueChanged, not from here.
void MeshTypeButton::Select() {
    GameplayVisualSettings::SetMeshType(meshType);
}

// The direct handler call draws the button for the value already set, without waiting for a
// change. Without an option neither step happens, and the button keeps the look UpdateLockButtons
// gave it in OnStart.
void MeshTypeButton::Subscribe() {
    if (const auto& option = GameplayVisualSettings::MeshTypeOption()) {
        option->ValueChanged.Add(this, &MeshTypeButton::GameplayVisualSettings_MeshType_ValueChanged);
        GameplayVisualSettings_MeshType_ValueChanged(option->Value());
    }
}

void MeshTypeButton::Unsubscribe() {
    if (const auto& option = GameplayVisualSettings::MeshTypeOption())
        option->ValueChanged.RemoveAll(this);
}

// The colour filter.

void ColorTypeButton::Describe(engine::TypeBuilder<ColorTypeButton>& type) {
    type.Base<MeshTypeButton>();
    type.Field("colorType", &ColorTypeButton::colorType);
}

void ColorTypeButton::GameplayVisualSettings_ColorType_ValueChanged(std::int32_t value) {
    ShowChosen(static_cast<ColorTypeOverride>(value) == colorType);
}

// Same rule as for the voxel style: a filter without a case has no store ID and counts as free.
std::string ColorTypeButton::LookUpStoreID() const {
    const GameplayVisualsConfigNode* visuals = Visuals();
    if (!visuals)
        return {};
    switch (colorType) {
    case ColorTypeOverride::Grayscale: return visuals->GrayscaleStoreKey;
    case ColorTypeOverride::Sepia: return visuals->SepiaStoreKey;
    case ColorTypeOverride::Negative: return visuals->NegativeStoreKey;
    default: return {};
    }
}

void ColorTypeButton::Select() {
    GameplayVisualSettings::SetColorType(colorType);
}

// Replaces the base version and must not call it: the button would then also follow the voxel
// style and be marked as chosen or not by the wrong setting.
void ColorTypeButton::Subscribe() {
    if (const auto& option = GameplayVisualSettings::ColorTypeOption()) {
        option->ValueChanged.Add(this, &ColorTypeButton::GameplayVisualSettings_ColorType_ValueChanged);
        GameplayVisualSettings_ColorType_ValueChanged(option->Value());
    }
}

// Has to name the same option as Subscribe, since the base version would only detach from the
// voxel style.
void ColorTypeButton::Unsubscribe() {
    if (const auto& option = GameplayVisualSettings::ColorTypeOption())
        option->ValueChanged.RemoveAll(this);
}

// The environment.

void EnvironmentTypeButton::Describe(engine::TypeBuilder<EnvironmentTypeButton>& type) {
    type.Base<MeshTypeButton>();
    type.Field("environmentType", &EnvironmentTypeButton::environmentType);
}

// Environments are told apart by string ID, so the comparison is exact, including upper and lower
// case.
void EnvironmentTypeButton::GameplayVisualSettings_EnvironmentType_ValueChanged(const std::string& value) {
    ShowChosen(value == environmentType);
}

std::string EnvironmentTypeButton::LookUpStoreID() const {
    const GameplayVisualsConfigNode* visuals = Visuals();
    if (!visuals)
        return {};
    // Looked up among the records themselves: the configuration's own lookup falls back on the default record.
    const auto found =
        std::ranges::find(visuals->environmentSettings, environmentType, &GameplayEnvironmentSettings::ID);
    // An environment with no record gives an empty ID and so shows as unlocked, without taking
    // over the price of another record.
    return found == visuals->environmentSettings.end() ? std::string() : found->storeIDKey;
}

void EnvironmentTypeButton::Select() {
    GameplayVisualSettings::SetEnvironmentSettings(environmentType);
}

void EnvironmentTypeButton::Subscribe() {
    if (const auto& option = GameplayVisualSettings::EnvironmentOption()) {
        option->ValueChanged.Add(this, &EnvironmentTypeButton::GameplayVisualSettings_EnvironmentType_ValueChanged);
        GameplayVisualSettings_EnvironmentType_ValueChanged(option->Value());
    }
}

void EnvironmentTypeButton::Unsubscribe() {
    if (const auto& option = GameplayVisualSettings::EnvironmentOption())
        option->ValueChanged.RemoveAll(this);
}

// The environment's material.

void EnvironmentMaterialTypeButton::Describe(engine::TypeBuilder<EnvironmentMaterialTypeButton>& type) {
    type.Base<MeshTypeButton>();
    type.Field("materialID", &EnvironmentMaterialTypeButton::materialID);
}

void EnvironmentMaterialTypeButton::GameplayVisualSettings_EnvironmentMaterialType_ValueChanged(
    const std::string& value) {
    ShowChosen(value == materialID);
}

std::string EnvironmentMaterialTypeButton::LookUpStoreID() const {
    const GameplayVisualsConfigNode* visuals = Visuals();
    if (!visuals)
        return {};
    // Held by reference, so the search does not copy the list and the iterators compared below
    // belong to the same container.
    const auto& materials = visuals->environmentMaterials.objects;
    const auto found = std::ranges::find_if(materials, [&](const auto& material) { return material.ID == materialID; });
    return found == materials.end() ? std::string() : found->storeKeyID;
}

void EnvironmentMaterialTypeButton::Select() {
    GameplayVisualSettings::SetEnvironmentMaterialSettings(materialID);
}

void EnvironmentMaterialTypeButton::Subscribe() {
    if (const auto& option = GameplayVisualSettings::MaterialOption()) {
        option->ValueChanged.Add(
            this, &EnvironmentMaterialTypeButton::GameplayVisualSettings_EnvironmentMaterialType_ValueChanged);
        GameplayVisualSettings_EnvironmentMaterialType_ValueChanged(option->Value());
    }
}

void EnvironmentMaterialTypeButton::Unsubscribe() {
    if (const auto& option = GameplayVisualSettings::MaterialOption())
        option->ValueChanged.RemoveAll(this);
}

} // namespace holdvane
