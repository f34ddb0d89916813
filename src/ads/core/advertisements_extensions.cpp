/*
 * Turns the service's generic ad unit lookup into the three typed controllers that game code asks
 * for, and carries the non-template helpers of `PrepareAsync`. The timeout they refresh is one
 * static value shared by all preparations, so a new configuration takes effect with the next
 * preparation that has to wait.
 */
#include "ads/core/advertisements_extensions.h"

#include "ads/core/advertisements_config_node.h"
#include "engine/core/time.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"

namespace Velmoran::Advertisements {

namespace {
template <class Contract, class Result>
std::shared_ptr<Contract> Find(IAdvertisementsService* service) {
    if (!service)
        return nullptr;
    // A missing unit stays null through the cast, so it needs no check of its own.
    return std::dynamic_pointer_cast<Contract>(service->GetAdUnitController<Result>());
}
} // namespace

std::shared_ptr<IInterstitialController>
AdvertisementsServiceExtensions::GetInterstitialController(IAdvertisementsService* service) {
    return Find<IInterstitialController, IInterstitialAdResult>(service);
}

std::shared_ptr<IRewardedController>
AdvertisementsServiceExtensions::GetRewardedController(IAdvertisementsService* service) {
    return Find<IRewardedController, IRewardedAdResult>(service);
}

std::shared_ptr<IBannerController>
AdvertisementsServiceExtensions::GetBannerController(IAdvertisementsService* service) {
    return Find<IBannerController, IBannerAdResult>(service);
}

std::shared_ptr<IAdvertisementsService> AdvertisementsServiceExtensions::Service() {
    return Core::GetService<IAdvertisementsService>();
}

// Without a configuration or a node the last value stays, at first 10000. `PrepareAsync` divides
// it by 1000 for its timer, so 10000 waits ten seconds, while zero or less starts no timer at all.
void AdvertisementsExtensions::RefreshTimeout() {
    // The node of the configuration that runs now: a restart of the services reads the configuration anew.
    if (Core::Config)
        if (const auto node =
                Core::Config->GetConfigNode<AdvertisementsConfigNode>(AdvertisementsConfigNode::ConfigKey))
            timeoutDelay = node->timeoutPrepareAfterMs;
}

std::string AdvertisementsExtensions::TimeLabel() {
    return fmt::format("(time={:.2f}s)", engine::Time::Realtime());
}

void AdvertisementsExtensions::Info(const std::string& line) {
    Log::Info(line);
}

void AdvertisementsExtensions::Error(const std::string& line) {
    Log::Error(line);
}

// When the provider answers first, the timer may still be running; its result is then not read,
// and it is left to end by itself.
void AdvertisementsExtensions::Forget(const engine::Task<>& task) {
    // A timer called off ends as cancelled; that is expected and must not be reported as an unseen failure.
    try {
        if (task.IsDone())
            task.Result();
    } catch (const std::exception&) {
    }
}

} // namespace Velmoran::Advertisements
