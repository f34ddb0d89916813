#pragma once

#include "async/client/data_records.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/stake_level.h"

#include <functional>
#include <memory>
#include <vector>

namespace QORVX {

/// The windows that the stake mode opens through the window system, found by these contracts. A game supplies those
/// it needs. The choose-flag window's contract lives beside that window.

class IChooseStakeWindow {
public:
    virtual ~IChooseStakeWindow() = default;
    /// As if the player tapped the panel of that stake level.
    virtual void StakePanelTapped(const StakeLevel& level, bool isFree) = 0;
};

class ILevelUpWindow {
public:
    enum class ButtonName : std::int32_t { Collect = 0, CollectAndShare = 1, OK = 2 };
    using LevelUpReward = LevellingConfig::LevelUpReward;

    virtual ~ILevelUpWindow() = default;
    virtual void Show(int level, int reward, const std::string& currency,
                      std::function<void(ButtonName)> actionOnCollectButton, bool isRewardItem) = 0;
    virtual void Show(int level, const std::vector<LevelUpReward>& rewards,
                      std::function<void(ButtonName)> actionOnCollectButton) = 0;
};

class IPersonalizationWindow {
public:
    virtual ~IPersonalizationWindow() = default;
    virtual void IntroduceItem(std::shared_ptr<VanityItem> item) = 0;
};

class IRewardPopupWindow {
public:
    virtual ~IRewardPopupWindow() = default;
    virtual void Show(const Reward& reward) = 0;
    virtual void Show(const std::vector<Reward>& rewards) = 0;
};

class IDailySpinWindow {
public:
    virtual ~IDailySpinWindow() = default;
};

class ILeaderboardsWindow {
public:
    virtual ~ILeaderboardsWindow() = default;
};

/// The gifts window, which the facade shows by this kind.
class IGiftsWindow {
public:
    virtual ~IGiftsWindow() = default;
};

} // namespace QORVX
