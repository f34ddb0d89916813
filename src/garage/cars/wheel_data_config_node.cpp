/*
 * Finds wheel records by id, position or mesh, and describes the list and its imported columns for
 * reflection. Lookups scan in list order, skip null records and take the first match, so a later
 * record with a duplicate id is not reached by id. A record without an id gains its model's only
 * when GetAllWheelIDs runs, and lookups by that id miss it before then.
 */
#include "garage/cars/wheel_data_config_node.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/mesh.h"
#include "garage/widgets/wheel_data.h"

#include <algorithm>

namespace holdvane {

// Null records are left out, so a place in the result is not a place in wheelData: for the list a,
// null, b this gives b place 1, while GetWheelIndex gives 2.
std::vector<std::string> WheelDataConfigNode::GetAllWheelIDs() {
    std::vector<std::string> ids;
    for (const auto& wheel : wheelData) {
        if (!wheel)
            continue;
        // Written back into the record, which is why the method is not const. Without a mesh the
        // id stays empty and is still listed.
        if (wheel->ID.empty() && wheel->modelData && wheel->modelData->GetMesh())
            wheel->ID = wheel->modelData->ID;
        ids.push_back(wheel->ID);
    }
    return ids;
}

bool WheelDataConfigNode::DoesWheelExist(const std::string& id) const {
    return GetWheelIndex(id) >= 0;
}

int WheelDataConfigNode::GetWheelIndex(const std::string& id) const {
    for (std::size_t i = 0; i < wheelData.size(); ++i)
        if (wheelData[i] && wheelData[i]->ID == id)
            return static_cast<int>(i);
    return -1;
}

std::string WheelDataConfigNode::GetWheelID(const std::shared_ptr<engine::Mesh>& mesh) const {
    for (const auto& wheel : wheelData)
        if (wheel && wheel->modelData && mesh && wheel->modelData->GetMesh() == mesh)
            return wheel->ID;
    return {};
}

std::shared_ptr<WheelData> WheelDataConfigNode::GetWheelData(const std::string& wheelID) const {
    for (const auto& wheel : wheelData)
        if (wheel && wheel->ID == wheelID)
            return wheel;
    // Absence counts as an error here; callers that expect it can ask DoesWheelExist first, which
    // does not log.
    engine::LogError("Returning NULL for wheels, ID {}", wheelID);
    return nullptr;
}

void WheelDataConfigNode::Describe(engine::TypeBuilder<WheelDataConfigNode>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("wheelData", &WheelDataConfigNode::wheelData);
    using W = WheelDataConfigNode;
    type.Field("ID", &W::ID).Field("UnlockOrder", &W::UnlockOrder).Field("MeshID", &W::MeshID);
    type.Field("Chance", &W::Chance).Field("SideGrip", &W::SideGrip).Field("ForwardGrip", &W::ForwardGrip);
    type.Field("RearSideGrip", &W::RearSideGrip).Field("RearForwardGrip", &W::RearForwardGrip);
    type.Field("Mass", &W::Mass).Field("SuspensionTravel", &W::SuspensionTravel).Field("ModSlots", &W::ModSlots);
    type.Field("GripUpgradeBase", &W::GripUpgradeBase).Field("HealUpgradeBase", &W::HealUpgradeBase);
    type.Field("JumpUpgradeBase", &W::JumpUpgradeBase).Field("GripUpgrades", &W::GripUpgrades);
    type.Field("HealUpgrades", &W::HealUpgrades).Field("JumpUpgrades", &W::JumpUpgrades);
}

} // namespace holdvane
