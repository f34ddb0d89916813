#include "voxel/objects/destruction/map_damage_report_operation.h"

namespace holdvane {

void MapDamageReportOperation::Perform() {
    // TODO(match): add damageValue to the dealer's "MapDamage" collection (CollectionsManager) when callerID >= 0.
    Operation::Perform();
}

} // namespace holdvane
