/*
 * Keeps two stored player values, the index of the last car and the id of the last scenery, and
 * updates them when the store reports a purchase. Initialize fetches both properties and
 * subscribes to the store; from then on an item id is routed by the word it contains to the car or
 * the scenery setter. Until the properties are fetched, the setters do nothing and the getters
 * answer 0 and an empty string.
 */
#include "garage/cars/track_last_unlocked_car_and_scenery.h"

#include "data/service/data_service_interface.h"
#include "engine/math/number_text.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "services/remoteconfig/plugin_manager_util.h"
#include "store/store_service_interface.h"

namespace holdvane {

using namespace Velmoran;

void TrackLastUnlockedCarAndScenery::Describe(engine::TypeBuilder<TrackLastUnlockedCarAndScenery>& type) {
    type.Name("Holdvane.UI.TrackLastUnlockedCarAndScenery");
    type.Base<DelayedCoreModule>();
    type.Attribute(InitializeAfterServices{{"OstivStore.StoreService"}});
}

void TrackLastUnlockedCarAndScenery::Initialize() {
    // Leaves before the instance, the properties and the subscription are set, so a delayed start
    // exposes nothing half ready.
    if (DelayInit())
        return;
    instance = this;
    lastUnlockedCar =
        Core::Data->GetProperty<std::int32_t>("lastUnlockedCar", 0, Core::Data->CloudOrDefaultContainer());
    lastUnlockedScenery = Core::Data->GetProperty<std::string>("lastUnlockedScenery", std::string(),
                                                               Core::Data->CloudOrDefaultContainer());
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.Add(this, &TrackLastUnlockedCarAndScenery::Store_ItemPurchaseSuccess);
    SetIsInitialized(true);
}

void TrackLastUnlockedCarAndScenery::Deinitialize() {
    // The subscription is bound to this object's address, so it has to go before the object does.
    if (Core::Store)
        Core::Store->ItemPurchaseSuccess.RemoveAll(this);
    // Cleared only while it still points here; a newer module that has taken the place stays
    // registered.
    if (instance == this)
        instance = nullptr;
    SetIsInitialized(false);
}

int TrackLastUnlockedCarAndScenery::GetLastVehicleIndex(const std::string& itemID) {
    std::string rest = itemID;
    // Each cut is followed by a search from the front, so the loop ends only when no "vehicle" is
    // left: "vehicle12" leaves "12" and gives 11.
    for (std::size_t at; (at = rest.find("vehicle")) != std::string::npos;)
        rest.erase(at, 7);
    const auto number = engine::ParseInt(rest);
    // A parsed 0 also gives -1, so the result alone does not tell it from text that is no number.
    return number ? *number - 1 : -1;
}

void TrackLastUnlockedCarAndScenery::SetLastCar(const std::string& itemID) {
    if (lastUnlockedCar)
        lastUnlockedCar->SetValue(GetLastVehicleIndex(itemID));
}

void TrackLastUnlockedCarAndScenery::SetLastScenery(const std::string& itemID) {
    if (lastUnlockedScenery)
        lastUnlockedScenery->SetValue(itemID);
}

int TrackLastUnlockedCarAndScenery::LastCar() const {
    return lastUnlockedCar ? lastUnlockedCar->Value() : 0;
}

std::string TrackLastUnlockedCarAndScenery::LastScenery() const {
    return lastUnlockedScenery ? lastUnlockedScenery->Value() : std::string();
}

void TrackLastUnlockedCarAndScenery::Store_ItemPurchaseSuccess(const std::string& itemID) {
    // Tested before "scenery", so an id holding both words counts as a car.
    if (itemID.find("vehicle") != std::string::npos)
        return SetLastCar(itemID);
    if (itemID.find("scenery") == std::string::npos)
        return;
    // Two sceneries count only while the remote configuration has opened them.
    if (itemID == "sceneryLasVegas" && !PluginManagerUtil::GetRemoteParamBool("SCENERY_UNLOCKED_LASVEGAS", false))
        return;
    if (itemID == "sceneryNewYork" && !PluginManagerUtil::GetRemoteParamBool("SCENERY_UNLOCKED_NEWYORK", false))
        return;
    SetLastScenery(itemID);
}

} // namespace holdvane
