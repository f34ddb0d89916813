#pragma once

#include "framework/config/config_node.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

class PowerUp;
class PowerUpData;

/// The power-up records of the game, and which of them every car owns as its jump and nitro: the node
/// "holdvane_powerUpDataConfig".
class PowerUpDataConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_powerUpDataConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    /// A new behaviour for the first record with this id, bound to that car and initialised; null for an unknown
    /// id or a base type that has no behaviour.
    std::shared_ptr<PowerUp> GetPowerUpInstance(std::string_view id, int targetID) const;

    std::vector<std::shared_ptr<PowerUpData>> powerUps;
    std::string DefaultNitro;
    std::string DefaultJump;

    static void Describe(engine::TypeBuilder<PowerUpDataConfig>& type);
};

/// Where the power-up records are read: the shipped configuration's node, or the defaults when there is none.
class PowerUpDataHandler {
public:
    static std::shared_ptr<PowerUpDataConfig> Config();
    static std::shared_ptr<PowerUp> GetPowerUpInstance(std::string_view id, int targetID);
};

} // namespace holdvane
