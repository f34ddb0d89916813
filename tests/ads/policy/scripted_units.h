/*
 * Stands in for a real ad controller, so that a test decides when an ad is available and how a
 * show ends. A show with a callback records its placement and parks the callback in `pending`;
 * `Finish` then builds a result for the latest placement and hands it over. Readiness is a plain
 * flag that neither preparing nor showing changes.
 */
#pragma once

#include "ads/core/ad_unit_contracts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace holdvane {

using namespace Velmoran::Advertisements;

/// An ad unit that is ready when told and answers a show when the test finishes it.
template <class Contract, class ResultInterface, class ResultRecord>
class ScriptedUnit : public Contract {
public:
    bool ready = true;
    int prepares = 0;
    std::vector<std::string> shownPlacements;
    // Doubles as the showing state: `IsShowing` is true exactly while a callable is held here.
    std::function<void(std::shared_ptr<ResultInterface>)> pending;

    /// Answers the pending show; a shown video counts as rewarded unless `rewarded` says otherwise.
    void Finish(bool success, std::optional<bool> rewarded = {}) {
        // Needs a show with a callback first, since `back()` has no element to give on an empty
        // vector.
        auto result = std::make_shared<ResultRecord>(shownPlacements.back());
        result->SetWasSuccess(success);
        // Records without `SetWasRewarded` skip this at compile time. `Finish(true)` gives a
        // rewarded success, `Finish(true, false)` a success without its reward.
        if constexpr (requires { result->SetWasRewarded(true); })
            result->SetWasRewarded(rewarded.value_or(success));
        // Emptied before the call, so a callback that starts the next show keeps what it parks and
        // already sees `IsShowing` as false.
        std::exchange(pending, nullptr)(result);
    }

    AdState State() const override { return AdState::Default; }
    engine::Event<AdState>& StateChanged() override { return stateChanged; }
    void Initialize() override {}
    void Deinitialize() override {}
    void Prepare(const std::string&) override { ++prepares; }
    void Show(const std::string&) override {}
    std::shared_ptr<IAdUnitProvider<ResultInterface>> CurrentProvider() const override { return nullptr; }
    // Counts the request but drops the callback, so a caller that waits for it gets no answer.
    void Prepare(std::function<void(bool)>, const std::string&) override { ++prepares; }
    void Show(std::function<void(std::shared_ptr<ResultInterface>)> finished, const std::string& placement) override {
        shownPlacements.push_back(placement);
        pending = std::move(finished);
    }
    bool IsReady() const override { return ready; }
    bool IsShowing() const override { return static_cast<bool>(pending); }
    engine::Event<bool>& AvailabilityChanged() override { return availability; }
    std::span<const std::shared_ptr<IAdUnitProvider<ResultInterface>>> Providers() const override { return {}; }

private:
    engine::Event<AdState> stateChanged;
    engine::Event<bool> availability;
};

using RewardedUnit = ScriptedUnit<IRewardedController, IRewardedAdResult, RewardedAdResult>;
using InterstitialUnit = ScriptedUnit<IInterstitialController, IInterstitialAdResult, InterstitialAdResult>;

} // namespace holdvane
