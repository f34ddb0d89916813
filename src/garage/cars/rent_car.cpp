/*
 * Offers a car that the player does not own for a video, for coins or for free, and puts the
 * rented car into the match settings. The rent terms are read at the start, and ShowCar then picks
 * the one offer that fits the shown car and remembers that car and its price. The buttons'
 * commands act on those remembered values and end in ApplyRentedVehicle. That method also notes
 * the car chosen before, which CancelRentCar can put back.
 */
#include "garage/cars/rent_car.h"

#include "ads/policy/video_behaviour.h"
#include "data/service/data_service_interface.h"
#include "engine/math/date_time.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "framework/util/smart_property.h"
#include "garage/cars/garage_config.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "match/gameplay_settings.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"

#include <cctype>

namespace holdvane {

using namespace Velmoran;

namespace {

const VehicleInfo* FindVehicle(const std::string& id) {
    const VehiclesInfoConfigNode* cars = VehiclesInfo::Config();
    // Null both for an unknown id and when the vehicle config is absent, so callers need only one
    // test.
    return cars ? cars->Find(id) : nullptr;
}

bool Online() {
    return GameplaySettings::GameplayType.Value() == GameplayType::Multiplayer;
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

} // namespace

void RentCarConfigNode::Describe(engine::TypeBuilder<RentCarConfigNode>& type) {
    type.Base<Config::ConfigNode>();
    // The terms text has the same form as the remote parameter, and ReadRentTerms falls back to
    // it.
    type.Field("rentCarEnabled", &RentCarConfigNode::rentCarEnabled);
    type.Field("rentCarParam", &RentCarConfigNode::rentCarParam);
}

// The position in the list decides the car: "V;500" gives vehicle01 for a video and vehicle02 for
// 500 coins. An entry that is neither a V nor a usable price still takes its place with a default
// value, so the cars after it keep their numbers.
std::map<std::string, RentCar::RentOptionValue> RentCar::ParseRentTerms(std::string_view text) {
    std::map<std::string, RentOptionValue> terms;
    std::size_t start = 0;
    for (int i = 0;; ++i) {
        const std::size_t end = text.find(';', start);
        // Upper-casing lets "v" count as "V". For the last entry there is no semicolon, and npos
        // as the length takes the rest of the text.
        const std::string entry = Upper(text.substr(start, end == std::string_view::npos ? end : end - start));
        RentOptionValue value;
        if (entry == "V")
            value.option = RentOption::Video;
        else if (const auto price = engine::ParseInt(entry); price && *price >= 0)
            value = {RentOption::Coins, *price}; // a negative price would pay the player
        // The index starts at 0 but the store keys at 1, padded to two digits.
        terms["vehicle" + engine::FormatPadded(i + 1, 2)] = value;
        // The last entry is stored before this test, so it needs no closing semicolon. A text that
        // ends in one yields a further, empty entry.
        if (end == std::string_view::npos)
            return terms;
        start = end + 1;
    }
}

void RentCar::OnStart() {
    // A config that is already set is kept, and rentCarEnabled is then left as it is. If none can
    // be found, a default-made one stands in, so config is not null afterwards.
    if (!config) {
        config = Core::Config ? Core::Config->GetConfigNode<RentCarConfigNode>(RentCarConfigNode::ConfigKey) : nullptr;
        if (!config)
            config = std::make_shared<RentCarConfigNode>();
        rentCarEnabled = config->rentCarEnabled;
    }
    GarageConfigDataManager::Instance().Config().CurrentGarageVehicleTypeChanged.Add(this,
                                                                                     &RentCar::OnGarageVehicleChanged);
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.Add(this, &RentCar::OnItemPurchased);
    // The terms must be read before UpdateState, because ShowCar looks up the car's offer in them.
    ReadRentTerms();
    started = true;
    UpdateState();
    // Notes the car chosen at the start, so that CancelRentCar has one to return to even if
    // nothing was rented.
    if (lastValidVehicleType.empty())
        lastValidVehicleType = GameplaySettings::VehicleType.Value();
}

void RentCar::OnEnable() {
    // Enabling may come before OnStart, when neither config nor terms are there; OnStart then does
    // the first update itself.
    if (started)
        UpdateState();
}

void RentCar::OnDestroy() {
    // Both events hold handlers bound to this component, so they must be taken off before it goes.
    GarageConfigDataManager::Instance().Config().CurrentGarageVehicleTypeChanged.RemoveAll(this);
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
}

void RentCar::ReadRentTerms() {
    std::string text = Core::Plugins ? Core::Plugins->Config().GetParameter("VEHICLE_RENT_PRICE", "") : "";
    // The plugin parameter wins over the config node. If both are empty, the terms held so far
    // remain.
    if (text.empty() && config)
        text = config->rentCarParam;
    if (!text.empty())
        vehicleRentOption = ParseRentTerms(text);
}

void RentCar::UpdateState() {
    if (Online()) {
        const std::string& garageCar = GarageConfigDataManager::Instance().Config().CurrentVehicleType();
        // The garage's car may be unset or unknown to the config; the car chosen for the match is
        // shown instead.
        ShowCar(FindVehicle(garageCar) ? garageCar : GameplaySettings::VehicleType.Value());
    } else {
        Show(rentHolder, false);
    }
    // The renting panel belongs to multiplayer, and this object takes its turn in the other game
    // types.
    Show(unlockEverythingObj, !Online());
}

void RentCar::ShowCar(const std::string& vehicleID) {
    selectedVehicleType = vehicleID;
    const VehicleInfo* info = FindVehicle(vehicleID);
    if (!info)
        return;
    selectedVehicleKey = info->DisplayNameKey().value_or(std::string());
    selectedVehicleStoreKey = info->vehicleStoreItemKey;
    // An owned car needs no rent, and with renting switched off no offer is made for any car.
    if (info->IsOwned() || !rentCarEnabled) {
        Show(rentHolder, false);
        return;
    }
    Show(rentHolder, true);
    // All three offers are hidden first, since the panel may still show the one for the previous
    // car; at most one is turned on below.
    Show(rentForVideo, false);
    Show(rentForCoins, false);
    Show(tryForFree, false);
    // A running special offer makes the car free, and so does having it chosen already, so a car
    // rented a moment ago is not charged for again.
    if (SpecialOfferActive() || GameplaySettings::VehicleType.Value() == vehicleID) {
        Show(tryForFree, true);
        return;
    }
    // The terms are keyed by store key.
    const auto terms = vehicleRentOption.find(selectedVehicleStoreKey);
    // If no video is available the car falls through to the last branch and the whole panel is
    // hidden; there is no switch to coins.
    if (terms != vehicleRentOption.end() && terms->second.option == RentOption::Video &&
        VideoBehaviour::IsAvailable(videoVariant)) {
        Show(rentForVideo, true);
    } else if (terms != vehicleRentOption.end() && terms->second.option == RentOption::Coins) {
        Show(rentForCoins, true);
        // RentForCoins charges this remembered price, so it must be set together with the label.
        priceInCoins = terms->second.value;
        if (rentForCoinsValue)
            rentForCoinsValue->SetTextDirectly(std::to_string(priceInCoins));
    } else {
        Show(rentHolder, false);
    }
}

void RentCar::ShowVideoAd() {
    // The result arrives through a callback, when the component may be gone, so the callback tests
    // this reference before using it.
    const engine::Ref<RentCar> self(*this);
    VideoBehaviour::Show(videoVariant, [self](const std::string&, VideoBehaviour::Result result) {
        // Only a video watched to its end pays for the car, and only if the game is still in
        // multiplayer.
        if (self && result == VideoBehaviour::Result::Finished && Online())
            self->ApplyRentedVehicle();
    });
}

void RentCar::RentForCoins() {
    if (!Core::Store)
        return;
    // The balance is compared first, so that a player who is short gets the store window instead
    // of a silent refusal.
    if (Core::Store->GetCurrencyCount() < priceInCoins) {
        if (Core::UI)
            Core::UI->ShowWindow("CoinsStore");
        return;
    }
    // The car is handed over only when the store confirms the deduction.
    if (Core::Store->TryReduceCurrency(priceInCoins))
        ApplyRentedVehicle();
}

void RentCar::RentForFree() {
    ApplyRentedVehicle();
}

void RentCar::ApplyRentedVehicle() {
    auto& vehicle = GameplaySettings::VehicleType;
    // This must come before the new value is set, or the rented car itself would be remembered as
    // the one to return to. An id that the config does not know is not remembered.
    if (FindVehicle(vehicle.Value()))
        lastValidVehicleType = vehicle.Value();
    vehicle.SetValue(selectedVehicleType);
    // In multiplayer the player goes back from this screen; otherwise the choice of scenery comes
    // next.
    if (Online())
        Core::RequestBack();
    else if (Core::UI)
        Core::UI->ShowWindow("ScenerySelect");
}

void RentCar::OnGarageVehicleChanged(const std::string& vehicleID) {
    if (Online())
        ShowCar(vehicleID);
}

void RentCar::OnItemPurchased(const std::string& itemID) {
    // Buying the shown car redraws the panel, which ShowCar hides once the car counts as owned.
    if (Online() && itemID == selectedVehicleStoreKey)
        ShowCar(GarageConfigDataManager::Instance().Config().CurrentVehicleType());
}

void RentCar::Show(const engine::Ref<engine::SceneObject>& object, bool visible) {
    if (object)
        object->SetActive(visible);
}

// The chosen car counts as rented when the store sells it and the player has not bought it. A car
// that the store does not define is not rented, and neither is one that the config does not know.
bool RentCar::CarIsRented() {
    const VehicleInfo* info = FindVehicle(GameplaySettings::VehicleType.Value());
    return info && Core::Store && Core::Store->IsItemDefined(info->vehicleStoreItemKey) &&
           !Core::Store->IsItemPurchased(info->vehicleStoreItemKey);
}

int RentCar::GetCarIndex() {
    const VehicleInfo* info = FindVehicle(GameplaySettings::VehicleType.Value());
    if (!info || !info->vehicleStoreItemKey.starts_with("vehicle"))
        return -1;
    // 7 is the length of "vehicle": "vehicle07" gives 7, counted from 1 like the keys of the rent
    // terms. A rest that is not a number gives -1.
    return engine::ParseInt(std::string_view(info->vehicleStoreItemKey).substr(7)).value_or(-1);
}

bool RentCar::SpecialOfferActive() {
    if (!Core::Data)
        return false;
    const std::string cloud = Core::Data->DefaultCloudContainerKey();
    // Without a cloud container the end time is looked up in the default one.
    const auto container = IDataService::ContainerKey(cloud.empty() ? Core::Data->DefaultContainerKey() : cloud);
    const auto end = Core::Data->GetProperty<engine::DateTime>(std::string(specialOfferEndKey), container);
    // A missing property means no offer, and at the exact end time the offer is already over.
    return end && end->Value() > engine::DateTime::Now();
}

void RentCar::CancelRentCar() {
    // While the offer runs the car is free, so the choice stands.
    if (SpecialOfferActive())
        return;
    // The remembered car comes first, then the fallback if the config has it; with neither, the
    // chosen car stays.
    if (!lastValidVehicleType.empty())
        GameplaySettings::VehicleType.SetValue(lastValidVehicleType);
    else if (FindVehicle(std::string(FallbackVehicle)))
        GameplaySettings::VehicleType.SetValue(std::string(FallbackVehicle));
}

// The shown car, its keys and the rent terms are not described as fields; they are filled at run
// time by OnStart and ShowCar.
void RentCar::Describe(engine::TypeBuilder<RentCar>& type) {
    type.Name("Holdvane.RentCar");
    type.Base<engine::Component>();
    type.Field("rentHolder", &RentCar::rentHolder);
    type.Field("rentForVideo", &RentCar::rentForVideo);
    type.Field("rentForCoins", &RentCar::rentForCoins);
    type.Field("rentForCoinsValue", &RentCar::rentForCoinsValue);
    type.Field("priceInCoins", &RentCar::priceInCoins);
    type.Field("tryForFree", &RentCar::tryForFree);
    type.Field("unlockEverythingObj", &RentCar::unlockEverythingObj);
    type.Field("videoVariant", &RentCar::videoVariant);
    type.Command("ShowVideoAd", &RentCar::ShowVideoAd);
    type.Command("RentForCoins", &RentCar::RentForCoins);
    type.Command("RentForFree", &RentCar::RentForFree);
}

} // namespace holdvane
