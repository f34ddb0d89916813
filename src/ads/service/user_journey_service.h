#pragma once

#include "framework/core/core_service.h"

#include <string>

namespace Velmoran::Advertisements {

/// Keeps the user id under which the ad-quality SDK tracks ads, and starts that SDK beside the mediation SDK.
class IUserJourneyService : public virtual ICoreService {
public:
    virtual const std::string& UserId() const = 0;
    virtual void ChangeUserId(std::string userId) = 0;
};

/// The user journey of the mediation vendor. Its start takes the device's attribution id when no user id was given.
class LevelPlayUserJourneyService : public CoreService, public IUserJourneyService {
public:
    const std::string& UserId() const override { return userId; }
    /// Keeps the id, and tells the ad-quality SDK once the journey has started.
    void ChangeUserId(std::string userId) override;
    /// Called by the mediation start, right before the SDK itself starts, with the application key.
    virtual void StartUserJourney(const std::string& appKey);
    bool Started() const { return levelPlayStarted; }

    static void Describe(engine::TypeBuilder<LevelPlayUserJourneyService>& type);

protected:
    void OnInitialize() override {}
    void OnDeinitialize() override {}

private:
    std::string userId;
    bool levelPlayStarted = false;
};

} // namespace Velmoran::Advertisements
