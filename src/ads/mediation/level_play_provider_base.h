#pragma once

#include "ads/core/ad_unit_contracts.h"

#include <memory>
#include <optional>
#include <string>

namespace holdvane::platform {
class IAdMediation;
struct MediationAdInfo;
} // namespace holdvane::platform

namespace Velmoran::Advertisements {

class LevelPlayConfigNode;

/// The base of the providers that serve ads from the ad-mediation SDK. It holds a provider back until the SDK is up,
/// binds the SDK's callbacks once, turns them (in the subclasses) into states and result fields, keeps the revenue of
/// the loaded ad and moves the user into a value segment by the ad's eCPM.
template <class T>
class LevelPlayProviderBase : public StateEventBase, public IAdUnitProvider<T> {
public:
    std::shared_ptr<T> CurrentResult() const override;
    void Initialize() override;
    void Deinitialize() override {}
    void Prepare(const std::string& placement) override;
    void Show(const std::string& placement) override;
    double ExpectedRevenue() const override { return expectedRevenue; }
    AdState State() const override { return StateEventBase::State(); }
    engine::Event<AdState>& StateChanged() override { return StateEventBase::StateChanged(); }

    /// Declared for callers; the mediation providers never raise it.
    engine::Event<bool> AvailabilityChanged;

    /// Logs "[Class:IS] description".
    void LogIronSource(const std::string& description) const;
    /// Moves the user into the segment of the ad's eCPM, when the ad says its revenue and the kind asks for it.
    void SetDynamicSegment(const holdvane::platform::MediationAdInfo& adInfo, bool isInterstitial);

protected:
    virtual std::shared_ptr<T> CreateResult(const std::string& placement) const = 0;
    virtual void PrepareInternal(const std::string& placement) = 0;
    virtual void ShowInternal(const std::string& placement) = 0;
    virtual void BindEvents() = 0;
    virtual void UnbindEvents() = 0;

    std::string LogName() const override { return this->TypeName(); }
    static holdvane::platform::IAdMediation& Sdk();
    /// Keeps the revenue that an ad info carries.
    void TakeRevenue(const holdvane::platform::MediationAdInfo& adInfo);
    /// One SDK callback of a provider: `handler` of `self` on `event` while `on`, else taken off it.
    template <class Self, class Event, class Handler>
    static void Hook(bool on, Event& event, Self* self, Handler handler) {
        if (on)
            event.Add(self, handler);
        else
            event.RemoveAll(self);
    }

    std::string currentPlacement;
    mutable std::shared_ptr<T> currentResult;
    double expectedRevenue = 0;
    std::shared_ptr<LevelPlayConfigNode> configNode;
    bool eventBindingComplete = false;
    bool wereEventsAttached = false;
};

} // namespace Velmoran::Advertisements
