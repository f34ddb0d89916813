/*
 * Checks how attachment records follow their voxels, from a lamp on one voxel to an area that
 * reports progress, and how a pool attachment keeps and returns its copy. Voxel writes leave a
 * pending state that lands in a later frame, so the tests run frames between a write and its
 * check. The kinds test needs no world, and the pool test asks its attachment directly without
 * binding it to a voxel.
 */
#include "attachment_test.h"
#include "level/spawn_manager.h"
#include "multiplayer/pool_container.h"
#include "multiplayer/pool_object.h"
#include "voxel/objects/attachments/voxel_pool_attachment.h"

namespace holdvane {
namespace {

TEST_F(AttachmentTest, DestroyingALampsVoxelSwitchesItOffAFrameLaterAndHealingRestoresIt) {
    engine::SceneObject& lamp = engine::SceneObject::Create("Lamp");
    const auto record = Attach<AttachmentData>({3, 15, 4}, lamp);
    ASSERT_TRUE(record->CurrentlyActive());
    EXPECT_EQ(&lamp.GetTransform().Parent()->Object(), &chunk->Object()) << "placed on the chunk";

    volume->SetValue(3, 15, 4, 0);
    EXPECT_TRUE(lamp.ActiveSelf()) << "not at once";
    // The write only leaves a state pending; the frames let it reach the lamp and the record.
    RunFrames(3);
    EXPECT_FALSE(lamp.ActiveSelf());
    EXPECT_FALSE(record->CurrentlyActive());

    volume->SetValue(3, 15, 4, 1);
    RunFrames(3);
    EXPECT_TRUE(lamp.ActiveSelf());

    // Destroyed and restored in one frame: the one pending state applies the last report.
    volume->SetValue(3, 15, 4, 0);
    volume->SetValue(3, 15, 4, 1);
    RunFrames(3);
    EXPECT_TRUE(lamp.ActiveSelf());

    // Another voxel changes nothing; at (-1, 0, 0) the record wraps to x 15.
    volume->SetValue(2, 15, 4, 0);
    RunFrames(3);
    EXPECT_TRUE(lamp.ActiveSelf());
    const auto wrapped = Attach<AttachmentData>({-1, 0, 0}, engine::SceneObject::Create("Wrapped"));
    EXPECT_EQ(wrapped->index, chunk->Data()->Flatten3DIndex(15, 0, 0));
    wrapped->Detach();
    // A second Detach has nothing left to remove, so the lamp's record is still the one that
    // remains.
    wrapped->Detach();
    EXPECT_EQ(manager->Attachments().size(), 1u);
}

TEST_F(AttachmentTest, AnAreaReportsProgressAndTurnsOffPastItsThreshold) {
    engine::SceneObject& sign = engine::SceneObject::Create("Sign");
    Recorder& reaction = sign.AddComponent<Recorder>();
    // Built by hand, because Attach would bind the record before its size and count are set.
    auto record = std::make_shared<AreaAttachmentData>();
    record->size = {10, 1, 1};
    record->attachedCount = 10;
    auto attachment = std::make_shared<VoxelAttachment>();
    attachment->SetObject(sign);
    record->attachments.push_back(attachment);
    manager->AddDynamicAttachment({0, 0, 0}, record);
    ASSERT_EQ(reaction.states, std::vector<bool>{true});

    struct Step {
        int lost;
        float progress;
        bool active;
    };
    int lost = 0;
    // Progress is the standing share above the threshold, scaled to 1. With a threshold of half, 4
    // lost leaves 0.6 and gives (0.6 - 0.5) / 0.5 = 0.2. At 5 lost it is 0 but the area is still
    // active; at 6 it is held at 0 and the area turns off.
    for (const Step& step : {Step{4, 0.2f, true}, Step{5, 0.f, true}, Step{6, 0.f, false}}) {
        // The count runs on through the steps, so a step destroys just the voxels it adds.
        while (lost < step.lost)
            volume->SetValue(lost++, 0, 0, 0);
        RunFrames(3);
        EXPECT_NEAR(record->GetProgress(), step.progress, 1e-5f) << step.lost;
        EXPECT_EQ(record->CurrentlyActive(), step.active) << step.lost;
    }
    EXPECT_EQ(reaction.states, (std::vector<bool>{true, false})) << "told once per change";

    // The far face (x 10) lies outside the area's own count and changes nothing.
    volume->SetValue(10, 0, 0, 0);
    volume->SetValue(10, 0, 0, 1);
    RunFrames(3);
    // Puts back the six voxels lost above, which brings the area to 10 of 10 and past its
    // threshold again.
    for (int x = 0; x < 6; ++x)
        volume->SetValue(x, 0, 0, 1);
    RunFrames(3);
    EXPECT_TRUE(record->CurrentlyActive());
    EXPECT_FLOAT_EQ(record->GetProgress(), 1.f);
}

// Runs without the fixture, as making a record touches neither a volume nor a scene.
TEST(VoxelAttachmentKinds, EachKindMakesItsOwnRecordAndAnUnknownOneNone) {
    const auto area = VoxelAttachmentsData::GetInstance(VoxelAttachmentTypes::Area);
    const auto simple = VoxelAttachmentsData::GetInstance(VoxelAttachmentTypes::Simple);
    ASSERT_TRUE(area && simple);
    EXPECT_EQ(VoxelAttachmentsData::KindOf(*area), VoxelAttachmentTypes::Area);
    EXPECT_EQ(VoxelAttachmentsData::KindOf(*simple), VoxelAttachmentTypes::Simple);
    EXPECT_EQ(VoxelAttachmentsData::Name(VoxelAttachmentTypes::Area), "Area");
    // The value 2 has no record type, and the answer is null rather than a default record.
    EXPECT_EQ(VoxelAttachmentsData::GetInstance(static_cast<VoxelAttachmentTypes>(2)), nullptr);
}

TEST_F(AttachmentTest, APoolAttachmentKeepsTheCopyItTookAndSendsItBackWhenDestroyed) {
    // The template is written before Init, and the reference names it without its extension.
    WriteContent("Prefabs/Gun.template", R"({"name": "Gun", "components": {"PoolObject": {}}})");
    VoxelPoolAttachment attachment;
    attachment.reference.path = "Prefabs/Gun";
    attachment.Init();
    ASSERT_TRUE(attachment.spawnManager);
    // Copies hang on cars that a reset may have torn apart, so the reset destroys them.
    EXPECT_FALSE(attachment.spawnManager->cleanUpOnLevelReset);
    EXPECT_TRUE(attachment.spawnManager->destroyOnLevelReset);

    int calls = 0;
    engine::SceneObject* delivered = nullptr;
    attachment.GetObject([&](IPoolObject& pooled) {
        ++calls;
        delivered = &pooled.PoolSceneObject();
    });
    // The callback has run by the time GetObject returns, so the copy can be compared right away.
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(attachment.GetObject().Get(), delivered);
    attachment.GetObject([&](IPoolObject&) { ++calls; });
    // While a copy is held the callback stays silent, so a caller who needs it again uses the form
    // without arguments.
    EXPECT_EQ(calls, 1) << "a kept copy is not delivered again";

    const auto pool = attachment.spawnManager->GetPoolContainer();
    ASSERT_TRUE(pool);
    // Read while the copy is out, so giving it back must raise the count by one.
    const int waiting = pool->FreeCount();
    attachment.Destroy();
    EXPECT_EQ(pool->FreeCount(), waiting + 1);
    EXPECT_TRUE(attachment.GetObject()) << "after giving it back the attachment takes a copy again";
}

} // namespace
} // namespace holdvane
