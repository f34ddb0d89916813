/*
 * Starts advertising: it reads the configuration, decides whether ads run in this build, and makes
 * and initialises one controller per registered kind of ad. The units then come back through
 * lookups by result name, and call into the service for their selectors and to pass events to one
 * another. The controllers list doubles as the sign that the start has happened, so it exists even
 * when advertising is off. The handlers of an event type are collected at its first raise and
 * reused from then on.
 */
#include "ads/service/advertisements_service.h"

#include "ads/core/advertisements_config_node.h"
#include "ads/service/stand_in_ad_windows.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "services/remoteconfig/remote_parameters.h"

#include <regex>

namespace Velmoran::Advertisements {

namespace {
constexpr std::string_view ServiceName = "AdvertisementsService";

// Without a configuration a fresh default node stands in, so OnInitialize can read its unit list
// in that case too.
std::shared_ptr<AdvertisementsConfigNode> ReadNode() {
    if (!Core::Config)
        return std::make_shared<AdvertisementsConfigNode>();
    return Core::Config->GetConfigNode<AdvertisementsConfigNode>(AdvertisementsConfigNode::ConfigKey);
}
} // namespace

// Either switch is enough: the remote flag can turn on a build whose configuration leaves
// desktopStandIn off, but can't turn off one where it is set. Without a configuration only the
// flag counts, whatever a default node would say.
bool AdvertisementsService::SwitchedOn() {
    if (holdvane::RemoteParametersUtility::DefaultOffFlag(RemoteSwitch))
        return true;
    const auto node = Core::Config ? ReadNode() : nullptr;
    return node && node->desktopStandIn;
}

// The registered service comes first; the fallback is the instance that last began its start, for
// callers that run when Core doesn't return one. The caller gets a plain pointer and no share in
// its lifetime.
AdvertisementsService* AdvertisementsService::Current() {
    if (auto service = Core::GetService<AdvertisementsService>())
        return service.get();
    return running;
}

AdvertisementsService::~AdvertisementsService() {
    // A later instance may have taken the place already, and its pointer must survive this one's
    // end.
    if (running == this)
        running = nullptr;
}

void AdvertisementsService::OnInitialize() {
    // Set before the units are made, so that code running during their start can already reach
    // this service through Current.
    running = this;
    configNode = ReadNode();
    if (configNode->adUnitConfigs.empty()) {
        Log::InfoFormat("[{0}] No ad unit configurations found, creating defaults", ServiceName);
        configNode->InitializeTypes();
    }
    // Made even when advertising is off: GetAdUnitController takes a null list to mean that the
    // service has not started, and would call Initialize again at each lookup.
    controllers = std::make_unique<std::vector<std::pair<std::string, std::shared_ptr<IAdUnitControllerBase>>>>();
    switchedOn = SwitchedOn();
    if (switchedOn) {
        // The windows subscribe before the units start, so an ad event raised during a unit's
        // start already has its handlers.
        holdvane::StandInAdWindows::Install();
        CreateControllers();
    } else
        Log::InfoFormat("[{0}] Advertising is off in this build: no ad unit is made (set {1} in the configuration "
                        "or the remote flag {2} to switch the desktop stand-in on)",
                        ServiceName, "AdvertisementsConfigNode/desktopStandIn", RemoteSwitch);
    // The exchange keeps a repeated start from subscribing twice, which would run the shutdown
    // twice at one quit.
    if (Core::EngineHost && !std::exchange(quitSubscribed, true))
        Core::EngineHost->ApplicationQuit.Add(this, [this] { OnDeinitialize(); });
}

void AdvertisementsService::CreateControllers() {
    for (const AdTypeCatalogue::Kind& kind : GetAdResultTypes()) {
        // With several classes for one kind the first registered is used and the others are only
        // reported. A kind with no class, or whose factory returns null, is logged and skipped,
        // and the loop goes on with the next kind.
        const auto classes = AdTypeCatalogue::ControllersOf(kind.resultName);
        std::shared_ptr<IAdUnitControllerBase> controller;
        if (classes.size() > 1)
            Log::InfoFormat("[{0}:{1}] Multiple controller types found for {2},", ServiceName, "Initialize",
                            kind.resultName);
        if (classes.empty())
            Log::InfoFormat("[{0}:{1}] Failed creating a type of controller for {2}", ServiceName, "Initialize",
                            kind.resultName);
        else if (!(controller = classes.front().create()))
            Log::InfoFormat("[{0}:{1}] Failed creating an instance of {2}", ServiceName, "Initialize",
                            GetTypeLabel("AdUnitController`1", std::vector{kind.resultName}));
        if (controller) {
            // The unit asks this service for its selector while it starts, so it is listed first.
            controllers->emplace_back(kind.resultName, controller);
            controller->Initialize();
        } else {
            Log::InfoFormat("[{0}] Controller not created for Velmoran.Advertisements.{1}", ServiceName,
                            kind.resultName);
        }
        if (controllers->empty())
            Log::InfoFormat("[{0}] No suitable providers found", ServiceName);
    }
}

// Does nothing before the first start. The units stay listed afterwards, so a later lookup still
// returns them and doesn't start the service again.
void AdvertisementsService::OnDeinitialize() {
    if (!controllers)
        return;
    for (const auto& [kind, controller] : *controllers)
        controller->Deinitialize();
}

std::shared_ptr<IAdUnitControllerBase> AdvertisementsService::GetAdUnitController(std::string_view resultName) {
    if (!controllers)
        Initialize();
    if (controllers)
        for (const auto& [kind, controller] : *controllers)
            if (kind == resultName)
                return controller;
    // Switched off, every lookup is expected to find nothing.
    if (switchedOn)
        Log::InfoFormat("[{0}:{1}] could not find an instance of controller for result type {2}", ServiceName,
                        "GetAdUnitController", resultName);
    return nullptr;
}

// Reads the node afresh, not the member, because MakeSelector is static and also serves units made
// outside a running service. An empty result sends MakeSelector to its first-ready fallback.
std::string AdvertisementsService::SelectorNameFor(std::string_view resultName) {
    std::string type = ReadNode()->GetSelectorTypeForAdUnit(resultName);
    if (type.empty())
        Log::ErrorFormat("[Advertisements:{0}] NO SELECTOR TYPE FOUND for {1}.", "GetSelector", resultName);
    return type;
}

void AdvertisementsService::ReportSelectorFallback(const std::string& type) {
    Log::InfoFormat("[{0}:{1}] Failed creating selector instance of '{2}', using '{3}' as fallback.", ServiceName,
                    "GetSelector", type, "FirstReadySelector`1");
}

void AdvertisementsService::RaiseEvent(std::type_index type, MakeEvent make, Dispatch dispatch) {
    // At the first raise of a type, dispatch is called with a null event to ask each unit whether
    // it handles it, without delivering anything. The one event object made here is passed at
    // every later raise, so it can't carry data for a single raise.
    auto found = adEventDelegates.find(type);
    if (found == adEventDelegates.end()) {
        EventHandlers handlers{make(), {}, dispatch};
        if (controllers)
            for (const auto& entry : *controllers)
                if (dispatch(*entry.second, nullptr))
                    handlers.units.push_back(entry.second);
        found = adEventDelegates.emplace(type, std::move(handlers)).first;
    }
    // A copy: a handler may raise another event, which adds to the map.
    const EventHandlers handlers = found->second;
    // The copied handlers share ownership of the units and the event, so both outlive this loop.
    // An exception from a unit isn't caught here and skips the units after it.
    for (const auto& unit : handlers.units)
        handlers.dispatch(*unit, handlers.event.get());
    const bool shown = type == std::type_index(typeid(Events::FullscreenAdShownEvent));
    const bool hidden = type == std::type_index(typeid(Events::FullscreenAdHiddenEvent));
    // The game's callback gets true for the shown event and false for the hidden one, after the
    // units have been told. Its standard exceptions end here as a log line, so they don't reach
    // the unit that raised the event.
    if ((shown || hidden) && FullscreenAdShown) {
        try {
            FullscreenAdShown(shown);
        } catch (const std::exception& error) {
            Log::ErrorFormat("[{0}:{1}] Exception while invoking event {2}.", ServiceName, "FullscreenAdShown",
                             error.what());
        }
    }
}

std::vector<AdTypeCatalogue::Kind> AdvertisementsService::GetAdResultTypes() {
    return AdTypeCatalogue::KindsWithControllers();
}

std::string AdvertisementsService::GetTypeLabel(std::string_view typeName, std::span<const std::string> arguments) {
    // Cuts from the backtick to the end: "AdUnitController`1" with the argument "IBannerAdResult"
    // becomes "AdUnitController" and then "AdUnitController<IBannerAdResult>". Two arguments are
    // parted by a comma and a space.
    std::string bare = std::regex_replace(std::string(typeName), std::regex("`.+"), "");
    if (arguments.empty())
        return bare;
    std::string label = bare + "<";
    for (std::size_t i = 0; i < arguments.size(); ++i)
        label += (i ? ", " : "") + arguments[i];
    return label + ">";
}

void AdvertisementsService::Describe(engine::TypeBuilder<AdvertisementsService>& type) {
    type.Base<IAdvertisementsService, CoreService>();
    type.Attribute(RequiredServices{});
    // The mediation reads the attribution and the consent while it starts, and the journey names the player.
    type.Attribute(
        InitializeAfterServices{{"Velmoran.IEngineHostService", "IAttributionService",
                                 "Velmoran.Privacy.IConsentService", "Velmoran.Advertisements.IUserJourneyService"}});
}

} // namespace Velmoran::Advertisements
