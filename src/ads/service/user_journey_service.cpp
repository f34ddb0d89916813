#include "ads/service/user_journey_service.h"

#include "engine/reflect/type_builder.h"
#include "platform/ad_mediation.h"

namespace Velmoran::Advertisements {

void LevelPlayUserJourneyService::ChangeUserId(std::string id) {
    userId = std::move(id);
    if (levelPlayStarted)
        holdvane::platform::IAdQuality::Shared().ChangeUserId(userId);
}

void LevelPlayUserJourneyService::StartUserJourney(const std::string& appKey) {
    // TODO(services/attribution): IAttributionService::UniqueDeviceId as the user id when none was given.
    levelPlayStarted = true;
    holdvane::platform::IAdQuality::Shared().Initialize(appKey, userId);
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
