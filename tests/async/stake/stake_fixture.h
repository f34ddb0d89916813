#pragma once

#include "async/async_types.h"
#include "async/client/player_profile.h"
#include "async/modes/betting_coins_manager.h"
#include "async/modes/betting_manager.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "game_types.h"
#include "store/store_test.h"

#include <string>

namespace QORVX {

/// The framework with the store's coins as the stake currency, two stake levels and the player's container.
class StakeTest : public holdvane::StoreTest {
protected:
    StakeTest() { nodes = Tree(""); }
    void SetUp() override {
        holdvane::RegisterGameTypes();
        holdvane::StoreTest::SetUp();
        Reload();
    }
    void TearDown() override {
        holdvane::StoreTest::TearDown();
        BettingManager::Reset();
        BettingCoinsManager::Reset();
        BettingBoosts::ResetBoosts();
        PlayerProfile::Reset();
        LevellingManager::Reset();
        Betting::Reset();
    }
    static constexpr std::string_view Levels = R"([{"levelId": "duel", "levelName": "Duel", "stakeAmount": 200,
                                                    "baseExperienceGain": 10},
        {"levelId": "arena", "levelName": "Arena", "stakeAmount": 1000, "tax": 0.25, "requiredLevelToUnlock": 5,
         "prestigeStakes": [{"prestigeID": "gold", "stakeAmount": 500}, {"prestigeID": "silver", "stakeAmount": 300}]}])";
    /// The settings with these stake levels and `more` as further members of the competitive section.
    static std::string Tree(std::string_view more, std::string_view levels = Levels) {
        return holdvane::FeatureSet() + R"("store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins",
                "nameLocaleKey": "coinsName"}, {"id": "Stars"}]},
            "QORVX": {"dataContainerKey": "Local", "bettingCurrency": "Coins", "bettingSecondaryCurrency": "Stars",
                "stakeLevels": )" +
               std::string(levels) + std::string(more) + "}";
    }
    void Load(std::string_view more, std::string_view levels = Levels) {
        nodes = Tree(more, levels);
        Restart();
        Reload();
    }
    /// Start-up as the client runs it: the settings read anew, the boosts reset, a free first stake.
    static void Reload() {
        BettingManager::Init();
        BettingCoinsManager::Reset();
    }
};

} // namespace QORVX
