#pragma once

#include "framework/config/config_node.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Mesh;
}

namespace holdvane {

class WheelData;

/// Every wheel kind of the game, under "holdvane_wheelData".
class WheelDataConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_wheelData";
    /// The file the node is kept in when it is authored on its own.
    static constexpr std::string_view DefaultFileName = "WheelDataConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    /// The ids in list order; a record without an id takes its model's, when the model has a mesh.
    std::vector<std::string> GetAllWheelIDs();
    bool DoesWheelExist(const std::string& id) const;
    /// -1 when absent.
    int GetWheelIndex(const std::string& id) const;
    /// The id of the first kind whose model has that mesh; "" when none has.
    std::string GetWheelID(const std::shared_ptr<engine::Mesh>& mesh) const;
    /// The first kind of that id; null after logging.
    std::shared_ptr<WheelData> GetWheelData(const std::string& wheelID) const;
    const std::vector<std::shared_ptr<WheelData>>& GetAllWheels() const { return wheelData; }

    std::vector<std::shared_ptr<WheelData>> wheelData;
    /// The columns of the wheel table as it was imported, kept with the node; the game reads only `wheelData`.
    std::vector<std::string> ID, UnlockOrder, MeshID, Chance, SideGrip, ForwardGrip, RearSideGrip, RearForwardGrip,
        Mass, SuspensionTravel, ModSlots, GripUpgradeBase, HealUpgradeBase, JumpUpgradeBase, GripUpgrades, HealUpgrades,
        JumpUpgrades;

    static void Describe(engine::TypeBuilder<WheelDataConfigNode>& type);
};

} // namespace holdvane
