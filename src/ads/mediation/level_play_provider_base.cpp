/*
 * Takes an ad of any kind from settings to show. Initialize fetches the settings; Prepare binds
 * the SDK callbacks, waits for the SDK to start if need be and hands over to the subclass's
 * PrepareInternal. Show makes a fresh result, hands over to ShowInternal, and the subclass's
 * callbacks later fill that result through CurrentResult.
 */
#include "ads/mediation/level_play_provider_base.h"

#include "ads/mediation/level_play_config_node.h"
#include "ads/mediation/level_play_utils.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/platform.h"
#include "platform/ad_mediation.h"

#include <fmt/format.h>

namespace Velmoran::Advertisements {

template <class T>
std::shared_ptr<T> LevelPlayProviderBase<T>::CurrentResult() const {
    // Created on first use, so a callback that comes before the first show still has a result to
    // write to.
    if (!currentResult)
        currentResult = CreateResult(currentPlacement);
    return currentResult;
}

template <class T>
void LevelPlayProviderBase<T>::Initialize() {
    if (Core::Config)
        configNode = Core::Config->GetConfigNode<LevelPlayConfigNode>(LevelPlayConfigNode::ConfigKey);
    if (!configNode)
        configNode = std::make_shared<LevelPlayConfigNode>();
}

template <class T>
void LevelPlayProviderBase<T>::Prepare(const std::string& placement) {
    Log::Info(fmt::format("[{}]: prepare starting (state {})", this->TypeName(), AdStateName(State())));
    currentPlacement = placement;
    // The flag is set after BindEvents returns, so a binding that throws is tried again by the
    // next Prepare.
    if (!wereEventsAttached) {
        try {
            UnbindEvents();
        } catch (const std::exception&) {
        }
        BindEvents();
        wereEventsAttached = true;
    }
    // A banner reports itself ready before its first load, so without the state test a provider in
    // PreInitialization would stop here and never load.
    if (this->IsReady() && State() != AdState::PreInitialization) {
        Log::Info(
            fmt::format("[{}]: Prepare not starting (already in state {})", this->TypeName(), AdStateName(State())));
        return;
    }
    SetState(AdState::Preparing);
    if (LevelPlayUtils::IsInitialized()) {
        PrepareInternal(placement);
        return;
    }
    Log::Info(fmt::format("[{}]: prepare starting, Initializing IronSource (state {})", this->TypeName(),
                          AdStateName(State())));
    // The provider outlives its controller's calls only as long as someone holds it; a start-up that ends after it
    // went must not reach it.
    const engine::LifeToken life = Life();
    LevelPlayUtils::EnsureIronSourceIsInitialized([this, life, placement] {
        if (!life.IsAlive())
            return;
        // The callbacks are bound anew once after a start-up; taking them off first keeps a
        // handler from being added twice.
        if (!eventBindingComplete) {
            UnbindEvents();
            BindEvents();
            eventBindingComplete = true;
        }
        PrepareInternal(placement);
    });
}

template <class T>
void LevelPlayProviderBase<T>::Show(const std::string& placement) {
    Log::Info(fmt::format("[{}]: {} starting (state {})", this->TypeName(), "Show", AdStateName(State())));
    if (State() != AdState::Ready)
        Prepare(placement);
    const std::string used = placement.empty() ? currentPlacement : placement;
    // A new result for each show keeps the flags of the previous one, such as a click or a reward,
    // out of it.
    currentResult = CreateResult(used);
    ShowInternal(used);
}

template <class T>
void LevelPlayProviderBase<T>::LogIronSource(const std::string& description) const {
    Log::Info(fmt::format("[{}:IS] {}", this->TypeName(), description));
}

template <class T>
void LevelPlayProviderBase<T>::TakeRevenue(const holdvane::platform::MediationAdInfo& adInfo) {
    if (adInfo.revenue)
        expectedRevenue = *adInfo.revenue;
}

template <class T>
void LevelPlayProviderBase<T>::SetDynamicSegment(const holdvane::platform::MediationAdInfo& adInfo,
                                                 bool isInterstitial) {
    if (!adInfo.revenue || !configNode)
        return;
    if (!(isInterstitial ? configNode->interstitialDynamicSegmentation : configNode->rewardedDynamicSegmentation))
        return;
    const double ecpm = *adInfo.revenue * 1000;
    Log::Info(fmt::format("[{}:IS] :: {} :: eCPM => {}", this->TypeName(), "SetDynamicSegment", ecpm));
    const bool android = Platform::Current() == Platform::Android;
    const DynamicSegment* chosen = nullptr;
    // Highest threshold first: the last entry still at or above the eCPM is the tightest bound.
    for (const DynamicSegment& segment : configNode->dynamicSegments) {
        const double threshold = android ? segment.androidThreshold : segment.appleThreshold;
        // With thresholds 10, 5 and 1, an eCPM of 4 passes 10 and 5, stops at 1 and picks 5; an
        // eCPM of exactly 5 picks 5 too. The early stop needs falling thresholds, and the list is
        // sorted by appleThreshold, so the Android ones must fall in the same order.
        if (ecpm > threshold)
            break;
        chosen = &segment;
    }
    // An empty list, or an eCPM above the highest threshold, leaves the user's segment as it was.
    if (!chosen)
        return;
    Sdk().SetSegment(chosen->segmentName);
    Log::Info(fmt::format("[{}:IS] :: {} :: set new segment => {}", this->TypeName(), "SetDynamicSegment",
                          chosen->segmentName));
}

template <class T>
holdvane::platform::IAdMediation& LevelPlayProviderBase<T>::Sdk() {
    return holdvane::platform::IAdMediation::Shared();
}

// The template's bodies live here, so a provider with another result type needs its own line or it
// will not link.
template class LevelPlayProviderBase<IInterstitialAdResult>;
template class LevelPlayProviderBase<IRewardedAdResult>;
template class LevelPlayProviderBase<IBannerAdResult>;

} // namespace Velmoran::Advertisements
