/*
 * Holds the user id for the ad-quality SDK and starts that SDK with it. An id set before the start
 * is only stored and goes along with Initialize; one set later is passed to the SDK at once.
 */
#include "ads/service/user_journey_service.h"

#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "platform/ad_mediation.h"
#include "services/attribution/attribution_service.h"

namespace Velmoran::Advertisements {

void LevelPlayUserJourneyService::ChangeUserId(std::string id) {
    userId = std::move(id);
    if (levelPlayStarted)
        holdvane::platform::IAdQuality::Shared().ChangeUserId(userId);
}

void LevelPlayUserJourneyService::StartUserJourney(const std::string& appKey) {
    // An id given before the start wins over the device's attribution id.
    if (userId.empty())
        if (const auto attribution = Core::GetService<holdvane::IAttributionService>())
            userId = attribution->UniqueDeviceId();
    levelPlayStarted = true;
    // With neither a given id nor an attribution service, the SDK is started with an empty id.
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
