/*
 * Fills shop labels and buttons from the store service and keeps them current through events.
 * Parameter and price labels are written at creation if the store is ready, otherwise on its
 * initialization event; coin costs are redrawn when the balance changes, and shop buttons change
 * state on purchases. Subscriptions made in OnCreate or OnEnable use the component as key and are
 * dropped by that key in the matching OnDestroy or OnDisable. The rental binding has no label:
 * Bind keeps the hours and ItemPurchased later grants them.
 */
#include "garage/widgets/store_item_displays.h"

#include "app/agents/application_initialization.h"
#include "engine/math/number_text.h"
#include "engine/physics/collider.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "garage/cars/currency_helper.h"
#include "garage/cars/rent_car.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "progression/live/daily_reward_module.h"
#include "ui/controls/label.h"

#include <fmt/format.h>

#include <algorithm>

namespace holdvane {

using namespace Velmoran;

namespace {

/// Into the label's first parameter, keeping its localized text around it, or as the whole text.
void Write(UI::Label& label, bool asParameter, std::string text) {
    if (asParameter)
        label.SetParameter(0, std::move(text));
    else
        label.SetTextDirectly(std::move(text));
}

// An assigned label wins over one on the owner's own object. The result can still be null, which
// is why the writing methods test the label first.
engine::Ref<UI::Label> LabelOrOwn(const engine::Ref<UI::Label>& label, const engine::Component& owner) {
    return label ? label : owner.Object().GetComponent<UI::Label>();
}

// Restoring and Purchasing count as ready beside Idle, so a component created during either writes
// its text at once instead of waiting for the initialization event.
bool StoreReady() {
    if (!Core::Store)
        return false;
    const StoreState state = Core::Store->State();
    return state == StoreState::Idle || state == StoreState::Restoring || state == StoreState::Purchasing;
}

// A missing store, item or parameter name gives an empty string, so callers cannot tell these
// cases apart; those that parse the result as a number fall back to 0.
std::string Parameter(const std::string& itemID, const std::string& name) {
    if (!Core::Store)
        return {};
    const auto parameters = Core::Store->GetItemParameters(itemID);
    if (!parameters)
        return {};
    const auto found = parameters->find(name);
    return found == parameters->end() ? std::string() : found->second;
}

std::string Grouped(double value) {
    return TextUtils::NumberFormat(value);
}

} // namespace

// A binding parameter.

void DisplayItemParameter::Describe(engine::TypeBuilder<DisplayItemParameter>& type) {
    type.Base<engine::Component>();
    type.Field("label", &DisplayItemParameter::label);
    type.Field("asParameter", &DisplayItemParameter::asParameter);
    type.Field("itemID", &DisplayItemParameter::itemID);
    type.Field("parameter", &DisplayItemParameter::parameter);
    type.Field("numberFomat", &DisplayItemParameter::numberFomat);
    type.Command("SetPriceText", &DisplayItemParameter::SetPriceText);
}

void DisplayItemParameter::OnCreate() {
    // The label found is kept in the field, so later writes need no new search.
    label = LabelOrOwn(label, *this);
    // Exactly one path is taken: write now, or subscribe and write later. With no store at all
    // neither happens, and the label keeps its text until SetPriceText is called.
    if (StoreReady())
        SetPriceText();
    else if (Core::Store)
        Core::Store->StoreInitializationSuccess.Add(this, &DisplayItemParameter::OnStoreReady);
}

void DisplayItemParameter::OnDestroy() {
    if (Core::Store)
        Core::Store->StoreInitializationSuccess.RemoveAll(this);
}

// Unsubscribes before writing, so the event is used once and a later initialization does not write
// the label again.
void DisplayItemParameter::OnStoreReady() {
    if (Core::Store)
        Core::Store->StoreInitializationSuccess.RemoveAll(this);
    SetPriceText();
}

void DisplayItemParameter::SetPriceText() {
    if (!label)
        return;
    std::string value = Parameter(itemID, parameter);
    // With number formatting on, a missing or unparsable value is shown as the number 0; with it
    // off, the raw text goes through, empty if the parameter is missing.
    if (numberFomat)
        value = Grouped(engine::ParseDouble(value).value_or(0));
    Write(*label, asParameter, std::move(value));
}

// A money price.

void DisplayItemPrice::Describe(engine::TypeBuilder<DisplayItemPrice>& type) {
    type.Base<engine::Component>();
    type.Field("label", &DisplayItemPrice::label);
    type.Field("asParameter", &DisplayItemPrice::asParameter);
    type.Field("itemID", &DisplayItemPrice::itemID);
    type.Command("SetPriceText", &DisplayItemPrice::SetPriceText);
}

void DisplayItemPrice::OnCreate() {
    label = LabelOrOwn(label, *this);
    if (StoreReady())
        SetPriceText();
    else if (Core::Store)
        Core::Store->StoreInitializationSuccess.Add(this, &DisplayItemPrice::OnStoreReady);
}

void DisplayItemPrice::OnDestroy() {
    if (Core::Store)
        Core::Store->StoreInitializationSuccess.RemoveAll(this);
}

void DisplayItemPrice::OnStoreReady() {
    if (Core::Store)
        Core::Store->StoreInitializationSuccess.RemoveAll(this);
    SetPriceText();
}

void DisplayItemPrice::SetPriceText() {
    if (!label)
        return;
    std::string text = CurrencyHelper::GetDisplayPriceInUSD(itemID);
    // Compares with the exact text "$0". When the label takes a parameter, only that parameter
    // becomes empty and the localized text around it stays.
    if (text == "$0")
        text.clear();
    Write(*label, asParameter, std::move(text));
}

// What a pack gives.

void DisplayItemCurrencyRewardCount::Describe(engine::TypeBuilder<DisplayItemCurrencyRewardCount>& type) {
    type.Base<engine::Component>();
    type.Field("label", &DisplayItemCurrencyRewardCount::label);
    type.Field("asParameter", &DisplayItemCurrencyRewardCount::asParameter);
    type.Field("itemID", &DisplayItemCurrencyRewardCount::itemID);
}

// Runs at each enabling and does not wait for the store: if the item is not defined yet, the label
// keeps its text until the next enabling. The label has to be assigned, as the owner's object is
// not searched for one here.
void DisplayItemCurrencyRewardCount::OnEnable() {
    if (!label || !Core::Store || !Core::Store->IsItemDefined(itemID))
        return;
    const auto count = engine::ParseInt64(Parameter(itemID, "count")).value_or(0);
    // The cast to double is exact for counts up to 2^53.
    Write(*label, asParameter, Grouped(static_cast<double>(count)));
}

// A coin cost.

void DisplayStoreItemCurrencyCost::Describe(engine::TypeBuilder<DisplayStoreItemCurrencyCost>& type) {
    type.Base<engine::Component>();
    type.Field("label", &DisplayStoreItemCurrencyCost::label);
    type.Field("itemID", &DisplayStoreItemCurrencyCost::itemID);
    type.Field("displayFormatLocaleKey", &DisplayStoreItemCurrencyCost::displayFormatLocaleKey);
    type.Field("changeColor", &DisplayStoreItemCurrencyCost::changeColor);
    type.Command("Refresh", &DisplayStoreItemCurrencyCost::Refresh);
    type.Command("SetItemID", &DisplayStoreItemCurrencyCost::SetItemID);
}

// The id is stored even without a label; OnCreate then looks for the label and draws the cost of
// the id set earlier.
void DisplayStoreItemCurrencyCost::SetItemID(std::string id) {
    itemID = std::move(id);
    if (label)
        SetLabel();
}

void DisplayStoreItemCurrencyCost::OnCreate() {
    label = LabelOrOwn(label, *this);
    // SetLabel is virtual, so a derived class supplies its own price here and on each balance
    // change, without subscribing itself.
    SetLabel();
    if (Core::Store)
        Core::Store->CurrencyCountChanged.Add(this, &DisplayStoreItemCurrencyCost::OnCurrencyChanged);
}

void DisplayStoreItemCurrencyCost::OnDestroy() {
    if (Core::Store)
        Core::Store->CurrencyCountChanged.RemoveAll(this);
}

void DisplayStoreItemCurrencyCost::OnCurrencyChanged(const std::string& currencyID, std::int64_t) {
    // The colour depends on the coin balance alone, so changes of other currencies are ignored.
    if (currencyID == CURRENCY_NAME)
        SetLabel();
}

void DisplayStoreItemCurrencyCost::SetLabel() {
    // Without a store both the cost and the balance are 0; as 0 is not less than 0, the label
    // shows a zero cost in the Affordable colour.
    const std::int64_t cost = Core::Store ? Core::Store->GetItemCurrencyCost(itemID, std::string(CURRENCY_NAME)) : 0;
    ShowCost(cost);
}

void DisplayStoreItemCurrencyCost::ShowCost(std::int64_t cost) {
    if (!label)
        return;
    const std::string amount = Grouped(static_cast<double>(cost));
    // With a locale key the grouped amount becomes the argument of the localized format; without
    // one it is the whole text.
    if (displayFormatLocaleKey.empty())
        label->SetTextDirectly(amount);
    else
        label->SetText(displayFormatLocaleKey, {amount});
    const std::int64_t balance = Core::Store ? Core::Store->GetCurrencyCount(std::string(CURRENCY_NAME)) : 0;
    // A balance equal to the cost pays it: for a cost of 100, a balance of 99 is red and 100 is
    // white. The colour is written on both outcomes, so a red label turns white again once the
    // balance suffices.
    label->SetColor(changeColor && balance < cost ? TooExpensive : Affordable);
}

void DisplayVoxelCarCurrencyCost::Describe(engine::TypeBuilder<DisplayVoxelCarCurrencyCost>& type) {
    type.Base<DisplayStoreItemCurrencyCost>();
    type.Field("carID", &DisplayVoxelCarCurrencyCost::carID);
}

// The price comes from the car data and not from the store item, so itemID plays no part. If the
// data or the car is not found, the cost shown is 0.
void DisplayVoxelCarCurrencyCost::SetLabel() {
    const auto data = VoxelModelDividerData::Instance();
    const auto car = data ? data->GetCar(carID) : nullptr;
    ShowCost(car ? car->GetSoftCurrencyPrice() : 0);
}

// A shop button that reacts to purchases.

void ShopButtonStateChangeWithIAP::Describe(engine::TypeBuilder<ShopButtonStateChangeWithIAP>& type) {
    type.Base<engine::Component>();
    type.Field("itemID", &ShopButtonStateChangeWithIAP::itemID);
    type.Field("stateWithIAP", &ShopButtonStateChangeWithIAP::stateWithIAP);
    type.Field("materialDisabled", &ShopButtonStateChangeWithIAP::materialDisabled);
    type.Field("renderers", &ShopButtonStateChangeWithIAP::renderers);
    type.Field("xmlControlled", &ShopButtonStateChangeWithIAP::xmlControlled);
    type.Command("Init", &ShopButtonStateChangeWithIAP::Init);
}

void ShopButtonStateChangeWithIAP::OnCreate() {
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.Add(this, &ShopButtonStateChangeWithIAP::OnPurchased);
    // An empty list means the renderers on the button's own object; a list filled beforehand is
    // kept as it is.
    if (renderers.empty())
        renderers = Object().GetComponents<engine::Renderer>();
    if (ApplicationInitialization::IsInitialized()) {
        Init();
        return;
    }
    // Sets a first state from what the store knows now; Init repeats the check when the
    // application has finished initializing, as the answer may differ by then.
    SetState(StoreCheck());
    ApplicationInitialization::InitializedEvent.Add(this, &ShopButtonStateChangeWithIAP::Init);
}

void ShopButtonStateChangeWithIAP::OnDestroy() {
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
    // Needed for a button destroyed before initialization ends, when Init has not yet removed the
    // handler.
    ApplicationInitialization::InitializedEvent.RemoveAll(this);
}

bool ShopButtonStateChangeWithIAP::StoreCheck() const {
    return Core::Store && Core::Store->IsItemPurchased(itemID);
}

void ShopButtonStateChangeWithIAP::Init() {
    ApplicationInitialization::InitializedEvent.RemoveAll(this);
    SetState(StoreCheck());
}

void ShopButtonStateChangeWithIAP::SetState(bool inAppState) {
    // The button works when the purchase state equals the wanted one. With stateWithIAP false, a
    // bought item gives true == false, so the collider goes off; with stateWithIAP true, the same
    // purchase turns it on.
    const bool usable = inAppState == stateWithIAP;
    if (const auto collider = Object().GetComponent<engine::Collider>())
        collider->SetEnabled(usable);
    if (usable || !materialDisabled)
        return;
    for (const auto& renderer : renderers)
        if (renderer)
            renderer->SetSharedMaterial(materialDisabled);
}

// Buying another item counts too when the store reports an unlock dependency between the two. The
// state is set straight from the event, without asking StoreCheck again.
void ShopButtonStateChangeWithIAP::OnPurchased(const std::string& purchasedID) {
    if (purchasedID == itemID || (Core::Store && Core::Store->IsItemUnlockDependent(purchasedID, itemID)))
        SetState(true);
}

// The daily videos.

void DailyAdRewardsPanel::Describe(engine::TypeBuilder<DailyAdRewardsPanel>& type) {
    type.Base<engine::Component>();
    type.Field("Button", &DailyAdRewardsPanel::Button);
    type.Field("Count", &DailyAdRewardsPanel::Count);
    type.Field("Active", &DailyAdRewardsPanel::Active);
    type.Command("Setup", &DailyAdRewardsPanel::Setup);
}

void DailyAdRewardsPanel::OnEnable() {
    if (DailyRewardModule* module = DailyRewardModule::Instance())
        module->DailyAdChanged.Add(this, &DailyAdRewardsPanel::Setup);
    // Changes raised while the panel was disabled did not reach it, so each enabling reads the
    // count afresh.
    Setup();
}

void DailyAdRewardsPanel::OnDisable() {
    if (DailyRewardModule* module = DailyRewardModule::Instance())
        module->DailyAdChanged.RemoveAll(this);
}

void DailyAdRewardsPanel::Setup() {
    const DailyRewardModule* module = DailyRewardModule::Instance();
    // Without the module the count is 0, which hides the button and reports false to the Active
    // bindings.
    const std::int32_t left = module ? module->AdRewardsLeft() : 0;
    // The count first: a label under a hidden button would keep its old text until shown again.
    if (Count)
        Count->SetTextDirectly(std::to_string(left));
    if (Button)
        Button->SetActive(left > 0);
    // Raised at each Setup, even if the answer is the same as before, and after the label and
    // button are up to date.
    engine::InvokeAll(Active, engine::Boxed::Of(left > 0));
}

// Free rental hours.

void RentCarItemBinding::Bind(const StoreItem& storeItem) {
    const auto found = std::ranges::find(storeItem.bindingParameters, hoursCountParamName, &BindingParameter::name);
    if (found == storeItem.bindingParameters.end())
        return;
    // A value that parses is stored and ends the method. One that does not parse sets 0, so hours
    // from an earlier Bind are not granted by mistake, and is logged.
    if (const auto hours = engine::ParseInt(found->value)) {
        hoursCount = *hours;
        return;
    }
    hoursCount = 0;
    // The format is a member and not a compile-time constant, so fmt needs the runtime wrapper;
    // {0} takes the parameter name and {1} the item ID.
    Log::Error(fmt::format(fmt::runtime(bindingParameterErrorFormat), hoursCountParamName, storeItem.itemID));
}

void RentCarItemBinding::ItemPurchased(const StoreItem&) {
    // Uses the hours kept by Bind, which has to run first: until then hoursCount is 0.
    RentCar::IncreaseRentCarForFreeTime(0, hoursCount, 0);
}

} // namespace holdvane
