#pragma once

#include "engine/core/ref.h"
#include "voxel/objects/attachments/attachment_data.h"

#include <functional>

namespace holdvane {

class IPoolObject;
class SpawnManager;

/// An attachment whose object is a copy from the shared pool of its template: the first request takes a copy and
/// keeps it, every later one gives that same copy back, so that one attachment shows one object however often it
/// is bound to a voxel.
class VoxelPoolAttachment : public VoxelAttachment {
public:
    /// Ties the attachment to the pool of `reference.path`.
    void Init() override;
    engine::Ref<engine::SceneObject> GetObject() override;
    /// The kept copy's pooled-object handle, to the callback; nothing when there is no copy.
    void GetObject(const std::function<void(IPoolObject&)>& callback);

    engine::Ref<SpawnManager> spawnManager;

    static void Describe(engine::TypeBuilder<VoxelPoolAttachment>& type);

private:
    engine::Ref<engine::SceneObject> copy;
};

} // namespace holdvane
