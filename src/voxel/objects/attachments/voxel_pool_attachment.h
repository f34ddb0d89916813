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
    /// Ties the attachment to the pool of `reference.path`, whose copies a level reset destroys rather than takes
    /// back: they may have been torn apart with the car they hung on.
    void Init() override;
    engine::Ref<engine::SceneObject> GetObject() override;
    /// Takes a copy when none is kept yet and hands its pooled-object handle to the callback once the pool delivers
    /// it; with a copy already kept the callback is not called.
    void GetObject(const std::function<void(IPoolObject&)>& callback);
    /// Sends the kept copy back to its pool.
    void Destroy() override;

    engine::Ref<SpawnManager> spawnManager;

    static void Describe(engine::TypeBuilder<VoxelPoolAttachment>& type);

private:
    /// The pool of `reference.path`, looked up once, without touching its reset flags.
    bool FindPool();

    /// Shared with a delivery that is still on its way.
    std::shared_ptr<engine::Ref<engine::SceneObject>> copy = std::make_shared<engine::Ref<engine::SceneObject>>();
};

} // namespace holdvane
