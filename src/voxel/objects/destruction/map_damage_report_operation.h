#pragma once

#include "voxel/scheduling/operation.h"

namespace holdvane {

/// Carries the number of map voxels that a participant destroyed (from the map volume it names) to the main thread,
/// where it is counted for them.
class MapDamageReportOperation : public VolumeOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "MapDamageReportOperation"; }

    int damageValue = 0;
};

} // namespace holdvane
