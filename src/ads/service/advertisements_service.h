#pragma once

#include "ads/core/ad_unit_contracts.h"
#include "ads/selectors/selector_types.h"
#include "ads/service/ad_type_catalogue.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Velmoran::Advertisements {

/// The advertisements service: at its start it makes one ad unit per kind of ad that has a controller class, lets
/// each take its selector from the configuration, and then hands the units out by kind. It passes the fullscreen
/// events between the units and tells the game, through `FullscreenAdShown` and `AdImpression`, what is on screen.
///
/// On a desktop build advertising stays off unless the configuration's `desktopStandIn` or the remote flag
/// "DESKTOP_ADS" switches it on: then the units run against the mediation SDK's stand-in. Switched off, the service
/// makes no unit, so every lookup is null and the ad policies go on without ads.
class AdvertisementsService : public CoreService, public IAdvertisementsService {
public:
    static constexpr std::string_view RemoteSwitch = "DESKTOP_ADS";

    /// Null, with a line in the log, for a kind without a unit. Starts the service when it has not started yet.
    std::shared_ptr<IAdUnitControllerBase> GetAdUnitController(std::string_view resultName) override;
    std::shared_ptr<IAdUnitControllerBase> GetController(std::string_view resultName) {
        return GetAdUnitController(resultName);
    }
    using IAdvertisementsService::GetAdUnitController;
    using IAdvertisementsService::GetController;

    /// A new selector for the kind, as the configuration names it; the first-ready selector when that cannot be
    /// made. Throws, as the configuration does, when the kind has no entry.
    template <class T>
    std::shared_ptr<ISelector<T>> GetSelector() {
        return MakeSelector<T>();
    }
    /// The same for a unit made outside a running service.
    template <class T>
    static std::shared_ptr<ISelector<T>> MakeSelector();

    /// Passes the event to every unit that handles it, then tells `FullscreenAdShown` of the two fullscreen events.
    /// The list of handlers of an event is fixed at its first raise.
    template <class TEvent>
    void RaiseEvent() {
        RaiseEvent(
            std::type_index(typeid(TEvent)), []() -> std::shared_ptr<IAdEvent> { return std::make_shared<TEvent>(); },
            [](IAdUnitControllerBase& unit, const IAdEvent* event) {
                auto* handler = dynamic_cast<IAdEventHandler<TEvent>*>(&unit);
                if (handler && event)
                    handler->OnAdEvent(static_cast<const TEvent&>(*event));
                return handler != nullptr;
            });
    }

    /// The kinds of ad that have a controller class, in registration order.
    static std::vector<AdTypeCatalogue::Kind> GetAdResultTypes();
    /// "AdUnitController<IBannerAdResult>": the name without its generic mark, then its arguments.
    static std::string GetTypeLabel(std::string_view typeName, std::span<const std::string> arguments = {});

    /// Whether advertising runs in this build (see the class comment); the service reads it once, at its start.
    static bool SwitchedOn();
    /// The running service, or null.
    static AdvertisementsService* Current();

    AdvertisementsService() = default;
    ~AdvertisementsService() override;

    static void Describe(engine::TypeBuilder<AdvertisementsService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    using MakeEvent = std::shared_ptr<IAdEvent> (*)();
    /// Hands the event to the unit when it handles it; without an event, only tells whether it does.
    using Dispatch = bool (*)(IAdUnitControllerBase& unit, const IAdEvent* event);
    struct EventHandlers {
        std::shared_ptr<IAdEvent> event; ///< one object for every raise
        std::vector<std::shared_ptr<IAdUnitControllerBase>> units;
        Dispatch dispatch = nullptr;
    };

    void RaiseEvent(std::type_index type, MakeEvent make, Dispatch dispatch);
    /// The configured selector of the kind; empty, with an error, when it names none.
    static std::string SelectorNameFor(std::string_view resultName);
    static void ReportSelectorFallback(const std::string& type);
    void CreateControllers();

    /// Absent until the start makes it; kinds in registration order.
    std::unique_ptr<std::vector<std::pair<std::string, std::shared_ptr<IAdUnitControllerBase>>>> controllers;
    std::shared_ptr<class AdvertisementsConfigNode> configNode;
    std::map<std::type_index, EventHandlers> adEventDelegates;
    bool switchedOn = false;
    bool quitSubscribed = false;
    static inline AdvertisementsService* running = nullptr;
};

template <class T>
std::shared_ptr<ISelector<T>> AdvertisementsService::MakeSelector() {
    const std::string type = SelectorNameFor(T::ResultName);
    if (!type.empty())
        if (auto selector = SelectorTypes::Create<T>(type))
            return selector;
    ReportSelectorFallback(type);
    return SelectorTypes::Create<T>(SelectorTypes::FirstReady);
}

} // namespace Velmoran::Advertisements
