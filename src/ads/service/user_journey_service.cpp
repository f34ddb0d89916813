#include "ads/service/user_journey_service.h"

#include "engine/reflect/type_builder.h"

namespace Velmoran::Advertisements {

void LevelPlayUserJourneyService::ChangeUserId(std::string id) {
    userId = std::move(id);
    // TODO(ads/mediation): the ad-quality recorder's ChangeUserId, once the journey has started (levelPlayStarted).
}

void LevelPlayUserJourneyService::StartUserJourney(const std::string& appKey) {
    (void)appKey;
    // TODO(services/attribution): IAttributionService::UniqueDeviceId as the user id when none was given.
    levelPlayStarted = true;
    // TODO(ads/mediation): the ad-quality recorder's Initialize with appKey and userId.
}

void Describe(engine::TypeBuilder<IUserJourneyService>& type) {
    type.Base<ICoreService>();
    type.Attribute(ServiceIdentifyingType{});
}

void LevelPlayUserJourneyService::Describe(engine::TypeBuilder<LevelPlayUserJourneyService>& type) {
    type.Base<IUserJourneyService, CoreService>();
    type.Attribute(RequiredServices{});
}

} // namespace Velmoran::Advertisements
