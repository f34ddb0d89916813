#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "voxel/scheduling/operation.h"

#include <atomic>
#include <memory>
#include <vector>

namespace engine {
class Rigidbody;
class Transform;
} // namespace engine

namespace holdvane {

class CarDamageState;
class Chunk;
class VolumeData;
class CollapseOperationController;
class VolumeManager;
struct CollapseGroup;
struct CollapseMegaGroup;

/// Drops the unsupported voxel groups that a collapse run found, on the main thread. Each group of an unstable mega
/// group (its part in one chunk) is copied into a pooled falling piece that stays frozen until the hole shows in the
/// source chunk's mesh, then falls from rest; mega groups of 4 voxels or fewer without attachments simply vanish. In
/// every case the group is cleared from its chunk on the voxel worker. The operation ends the run.
class CollapseResultOperation : public VolumeOperation, public engine::Tracked {
public:
    void Perform() override;
    const char* TypeName() const override { return "CollapseResultOperation"; }

    /// Releases the pieces to physics once the source chunk shows its new mesh.
    void ActivateRigidbodies(Chunk& chunk);

    /// Largest first.
    std::vector<CollapseMegaGroup*> groups;
    engine::Ref<VolumeManager> volumeManager;
    std::shared_ptr<CollapseOperationController> controller;
    std::vector<engine::Ref<engine::Rigidbody>> rbs;

    /// The voxels that a run clears from a car body, counted on the workers as each clearing runs and reported
    /// to the car by the last of them.
    struct CarLoss {
        std::shared_ptr<CarDamageState> state;
        int ownerID = -1;
        engine::Vector3 position{0};
        std::atomic<int> pending{0};
        std::atomic<int> count{0};

        /// One clearing is done; the last reports the count.
        void Finish(const std::shared_ptr<VolumeData>& volume);
    };

private:
    void MakePiece(const CollapseGroup& group, std::vector<engine::Ref<engine::Transform>>& carried,
                   bool includeInRoll);
    static void QueueClear(const CollapseGroup& group, const std::shared_ptr<CarLoss>& carLoss);
    /// The loss record when the volume is a car body with a damage state; null otherwise.
    std::shared_ptr<CarLoss> FindCarLoss() const;
};

} // namespace holdvane
