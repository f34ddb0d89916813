/*
 * Sets up a solid block of one chunk with a voxel manager, on which tests bind objects to voxels.
 * Attach wraps an object in an attachment and a record and hands the record to the manager; later
 * voxel writes then reach the object's components through it. Recorder listens on such an object
 * and keeps what it was told.
 */
#pragma once

#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "voxel/objects/attachments/attachment_data.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <memory>
#include <vector>

namespace holdvane {

/// A reaction that records what it hears.
class Recorder : public engine::Component, public IStateAndProgress {
public:
    // One entry is added per call, in order, so repeated reports show up as well.
    void OnProgress(float value) override { progress.push_back(value); }
    void StateChanged(bool value) override { states.push_back(value); }
    std::vector<float> progress;
    std::vector<bool> states;
};

/// A solid 16-voxel block whose one chunk has a voxel manager.
class AttachmentTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // Recorder belongs to the tests and is registered here, before one is added.
        engine::TypeRegistry::Add<Recorder>();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        // Follows the palette setting, which the collector receives while it is added.
        VoxelCollector::Recollect();
        VolumeConfig settings;
        settings.xSize = settings.ySize = settings.zSize = 16;
        volume = &Volume::Setup(settings, {}, {}, false, false);
        // The volume is as large as one chunk, so the first chunk is the whole block.
        chunk = volume->Chunks().front();
        chunk->Initiate();
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                for (int z = 0; z < 16; ++z)
                    volume->SetValueClean(x, y, z, 1);
        // Added after the block is filled, so the manager does not hear of the fill itself.
        manager = chunk->Object().AddComponent<VoxelManager>();
        RunFrames(1);
    }

    template <class T>
    std::shared_ptr<T> Attach(const engine::Vector3& voxel, engine::Ref<engine::SceneObject> object) {
        // The object goes into the record before the manager sees it, since binding tells the
        // object its state at once. The caller gets a shared record to inspect or detach.
        auto record = std::make_shared<T>();
        auto attachment = std::make_shared<VoxelAttachment>();
        attachment->SetObject(object);
        record->attachments.push_back(attachment);
        manager->AddDynamicAttachment(voxel, record);
        return record;
    }

    Volume* volume = nullptr;
    engine::Ref<Chunk> chunk;
    engine::Ref<VoxelManager> manager;
};

} // namespace holdvane
