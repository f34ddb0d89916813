#pragma once

#include "engine/math/curve.h"
#include "engine/scene/component.h"
#include "framework/events/inspector_event.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class RectTransform;
class SceneObject;
class Text;
} // namespace engine

namespace holdvane {

class BattleRewardMultiplierThreshold;

/// The bonus bar after a battle: a fill value runs along `FillCurve` over a scale of multipliers, and the multiplier
/// under it scales the bonus shown. Claiming stops the bar and plays a rewarded video; a watched video pays the bonus
/// at the stop in coins. Declining offers an interstitial. Everything it shows goes out through its events, which
/// the screen binds to labels, fills and the pointer. It keeps nothing between games.
class BattleRewardMultiplier : public engine::Component {
public:
    /// Where on the bar (0 to 1, the fill value's scale) a multiplier begins.
    struct Threshold {
        float point = 0;
        float multiplier = 1;

        /// `multiplier` x `reward` in single precision, halves to the even integer.
        std::int32_t CalculateReward(std::int32_t reward) const;
        std::int32_t CalculateRewardDiff(std::int32_t reward) const { return CalculateReward(reward) - reward; }
        bool operator==(const Threshold&) const = default;
        static void Describe(engine::TypeBuilder<Threshold>& type);
    };

    /// The rewarded-video placement of a claim.
    static constexpr std::string_view VIDEO_CRASH = "crash";

    /// Starts the offer: `v` is the bonus before multiplication; `baseReward` is what the screen paid already, shown
    /// beside the bar (`v` when 0).
    void SetReward(std::int32_t v, std::int32_t baseReward);
    void Claim();
    void Decline();

    const Threshold& CurrentThreshold() const { return ThresholdAtValue(value); }
    /// The last threshold whose point is at or below `v`, or `DefaultThreshold` below the first.
    const Threshold& ThresholdAtValue(float v) const;
    /// Moves the bar on by `t` seconds of curve time (scaled by the speed) and reports the new state.
    void Run(float t);
    void ResetStates();
    /// Marks the paid threshold on every marker; none clears the marks.
    void SetGranted(const std::optional<Threshold>& threshold);
    void ClearThresholdObjects();
    /// Sorts the scale and makes one marker per threshold under `Parent`; an editing step, not called in play.
    void RebuildThresholds();

    float Value() const { return value; }
    bool IsRunning() const { return running; }

    std::int32_t Reward = 1000;
    float Duration = 2; ///< seconds per unit of curve time; at least 0.01
    engine::Curve FillCurve;
    Velmoran::Events::Event Reset;
    Velmoran::Events::Event RewardSet;
    Velmoran::Events::TypedEvent<float> FillValue;
    Velmoran::Events::TypedEvent<std::int32_t> BaseRewardValue;
    Velmoran::Events::TypedEvent<std::string> BaseRewardValueString;
    Velmoran::Events::TypedEvent<std::int32_t> RewardValue;
    Velmoran::Events::TypedEvent<std::string> RewardValueString;
    Velmoran::Events::TypedEvent<float> MultiplierValue;
    Velmoran::Events::TypedEvent<std::string> MultiplierValueString;
    Velmoran::Events::Event RewardGranted;
    /// Before `RewardGranted`, when the paid threshold is the last of the scale.
    Velmoran::Events::Event MaxReward;
    Velmoran::Events::Event RewardDeclined;
    engine::Ref<engine::RectTransform> Parent;
    std::vector<Threshold> Thresholds;
    engine::Ref<engine::SceneObject> ThresholdTemplate;
    std::vector<engine::Ref<BattleRewardMultiplierThreshold>> ThresholdObjects;
    bool IsRadial = false;
    float Angle = 180; ///< degrees of the dial for fill values 0 to 1
    engine::Ref<engine::RectTransform> Pointer;
    Threshold DefaultThreshold;

    static void Describe(engine::TypeBuilder<BattleRewardMultiplier>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnFrame() override;

private:
    void OnVideo(bool finished);

    float speed = 0.5f;
    bool initialized = false;
    bool running = false;
    /// Curve time: it only grows, so a bar shown again goes on along its curve.
    float time = 0;
    float value = 0;
};

/// The marker of one threshold on the bonus bar.
class BattleRewardMultiplierThreshold : public engine::Component {
public:
    void Set(const BattleRewardMultiplier::Threshold& t);
    /// Active while the fill value is past this marker's point.
    void CurrentValue(float v);
    void WasGranted(const std::optional<BattleRewardMultiplier::Threshold>& t);

    bool IsActive() const { return isActive; }
    void SetIsActive(bool active);
    bool IsGranted() const { return isGranted; }
    void SetIsGranted(bool granted);

    engine::Ref<engine::Text> MultiplierText;
    Velmoran::Events::Event Initialized;
    Velmoran::Events::TypedEvent<bool> ActiveChanged;
    Velmoran::Events::TypedEvent<bool> GrantedChanged;
    BattleRewardMultiplier::Threshold Threshold;
    /// Kept upright on a dial.
    engine::Ref<engine::RectTransform> Background;

    static void Describe(engine::TypeBuilder<BattleRewardMultiplierThreshold>& type);

protected:
    void OnCreate() override;

private:
    bool isActive = false;
    bool isGranted = false;
};

/// The multiplier as the bar shows it: general decimal form with "x" (2x, 1.5x).
std::string MultiplierText(float multiplier);

} // namespace holdvane
