/*
 * Adds the number of destroyed map voxels to the caller's ledger entry for map damage; a negative
 * caller id counts for nobody.
 */
#include "voxel/objects/destruction/map_damage_report_operation.h"

#include "match/collections_manager.h"

namespace holdvane {

void MapDamageReportOperation::Perform() {
    Operation::Perform();
    if (callerID >= 0)
        if (const auto ledger = CollectionsManager::Instance())
            ledger->NewCollect(callerID, engine::Vector3(0), "MapDamage", static_cast<float>(damageValue), true, false);
}

} // namespace holdvane
