/*
 * Destroys and restores voxels and checks how components on the attached objects react: a prop
 * that breaks loose, animations, rewards and a HUD pointer, a progress panel and a carried object.
 * Control runs from a voxel write through the voxel manager's record to the attachment, which
 * reports the new state to the components. Binding a record reports the standing state too, so a
 * reaction has to be set up before Attach is called. Some tests set static match values and put
 * them back at their end.
 */
#include "attachment_test.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/scene/transform.h"
#include "hud/panels/target_pointer.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/effects/custom_animation.h"
#include "voxel/objects/attachments/progress_panel.h"
#include "voxel/objects/attachments/rigidbody_attachment.h"
#include "voxel/objects/attachments/state_change_reactions.h"

#include <string>

namespace holdvane {
namespace {

/// An animation that counts its plays and stops.
class CountedAnimation : public engine::Component, public ICustomAnimation {
public:
    // Counts calls and nothing else, so a test can tell one play from a repeated one.
    void Play() override { ++plays; }
    void Stop() override { ++stops; }
    int plays = 0, stops = 0;
};

class AttachmentReactionTest : public AttachmentTest {
protected:
    void SetUp() override {
        AttachmentTest::SetUp();
        // This component is defined here, so the fixture registers it itself, before a test adds
        // one.
        engine::TypeRegistry::Add<CountedAnimation>();
    }
    /// Destroys or restores the voxel (2, 15, 2) and lets the record's state land.
    void SetVoxel(bool solid) {
        // Value 0 destroys and 1 restores. The state is applied in a later frame, so a check made
        // without the wait would still see the old one.
        volume->SetValue(2, 15, 2, solid ? 1 : 0);
        RunFrames(3);
    }
    static constexpr engine::Vector3 voxel{2, 15, 2};
};

TEST_F(AttachmentReactionTest, ABrokenOffPropFallsLooseAndFliesBackWhenItsVoxelIsRestored) {
    engine::SceneObject& look = engine::SceneObject::Create("Barrel");
    // The model to copy is inactive itself, so it takes no part in the scene.
    look.SetActive(false);
    engine::SceneObject& prop = engine::SceneObject::Create("Prop");
    // The visual is set in the callback because the detached copy already exists when AddComponent
    // returns.
    prop.AddComponent<RigidbodyAttachment>([&](RigidbodyAttachment& a) { a.visual = look; });
    const auto& reaction = *prop.GetComponent<RigidbodyAttachment>();
    const engine::Ref<engine::SceneObject> loose = reaction.DetachedVisual();
    ASSERT_TRUE(loose);
    EXPECT_FALSE(loose->ActiveSelf());
    ASSERT_TRUE(loose->GetComponent<engine::Rigidbody>());
    Attach<AttachmentData>(voxel, prop);

    SetVoxel(false);
    // Prop and copy change places: the prop is hidden, and the copy leaves its parent so that it
    // can fall by its own rigidbody.
    EXPECT_FALSE(prop.ActiveSelf());
    EXPECT_TRUE(loose->ActiveSelf());
    EXPECT_FALSE(loose->GetTransform().Parent()) << "free in the world";
    RunSeconds(0.5f);
    EXPECT_LT(loose->GetTransform().Position().y, prop.GetTransform().Position().y) << "it falls";

    // Restoring takes time: the copy flies back first, and until it arrives the prop stays hidden
    // although its voxel stands again.
    SetVoxel(true);
    EXPECT_FALSE(prop.ActiveSelf()) << "shown once the copy is back";
    RunSeconds(1.2f);
    EXPECT_TRUE(prop.ActiveSelf());
    EXPECT_FALSE(loose->ActiveSelf());
    // Back under the prop at local zero, the copy is where the next break will need it.
    EXPECT_EQ(loose->GetTransform().Parent().Get(), &prop.GetTransform());
    EXPECT_EQ(loose->GetTransform().LocalPosition(), engine::Vector3(0));
}

TEST_F(AttachmentReactionTest, StateAnimationsPlayTheirStatesListOrShowAndHideTheObject) {
    engine::SceneObject& sign = engine::SceneObject::Create("Sign");
    auto& rise = sign.AddComponent<CountedAnimation>();
    auto& fall = sign.AddComponent<CountedAnimation>();
    sign.AddComponent<StateChangeAnimation>([&](StateChangeAnimation& a) {
        // The two lists are kept apart so that the counters show which one a state used.
        a.enableAnimations = {engine::Ref<engine::Component>(&rise)};
        a.disableAnimations = {engine::Ref<engine::Component>(&fall)};
    });
    Attach<AttachmentData>(voxel, sign);
    EXPECT_EQ(rise.plays, 1) << "told the state at binding";
    SetVoxel(false);
    // A change stops the list of the old state and plays that of the new one. With lists given,
    // the object itself is not hidden.
    EXPECT_EQ(rise.stops, 1);
    EXPECT_EQ(fall.plays, 1);
    EXPECT_TRUE(sign.ActiveSelf());

    // Without animations, and turned round: the object shows only while its voxel is gone.
    engine::SceneObject& debris = engine::SceneObject::Create("Debris");
    debris.AddComponent<StateChangeAnimation>([](StateChangeAnimation& a) { a.inverseState = true; });
    // Debris gets a voxel of its own, since the one used above has been destroyed by now.
    volume->SetValue(3, 15, 3, 1);
    Attach<AttachmentData>({3, 15, 3}, debris);
    EXPECT_FALSE(debris.ActiveSelf());
    volume->SetValue(3, 15, 3, 0);
    RunFrames(3);
    EXPECT_TRUE(debris.ActiveSelf());
}

TEST_F(AttachmentReactionTest, ATargetCreditsTheLocalCarAndPointsTheHudAtItWhileItStands) {
    engine::SceneObject& match = engine::SceneObject::Create("Match");
    auto& game = match.AddComponent<GameManager>();
    auto& ledger = match.AddComponent<CollectionsManager>();
    const engine::Ref<TargetPointer> pointer = &engine::SceneObject::Create("Pointer").AddComponent<TargetPointer>();
    game.SetState(GameState::Playing);
    // Set before Attach, because binding already credits a reward to the local car, here 7.
    MultiplayerInitVoxel::localCarViewID = 7;
    RunFrames(1);

    engine::SceneObject& target = engine::SceneObject::Create("Target");
    target.AddComponent<StateChangeCollectionReward>([](StateChangeCollectionReward& r) {
        // Different amounts and names keep the two ledgers apart: repairs go to 1 at binding and 2
        // after the restore, while destruction adds 3 once.
        r.disableRewards = {CollectionReward{"TargetsDestroyed", 3}};
        r.enableRewards = {CollectionReward{"TargetsRepaired", 1}};
    });
    auto& arrow = target.AddComponent<StateChangeTargetPointer>();
    Attach<AttachmentData>(voxel, target);
    EXPECT_EQ(ledger.GetCarCollectionCount(7, "TargetsRepaired"), 1) << "told the standing state at binding";
    ASSERT_TRUE(pointer->Pointers().contains(arrow.PointerId()));
    EXPECT_EQ(pointer->Pointers().at(arrow.PointerId())->targetTransform.Get(), &target.GetTransform());

    SetVoxel(false);
    EXPECT_EQ(ledger.GetCarCollectionCount(7, "TargetsDestroyed"), 3);
    EXPECT_FALSE(pointer->Pointers().contains(arrow.PointerId()));
    SetVoxel(true);
    EXPECT_EQ(ledger.GetCarCollectionCount(7, "TargetsRepaired"), 2);
    EXPECT_TRUE(pointer->Pointers().contains(arrow.PointerId()));
    // Disabling the component takes the pointer away even though the target's voxel still stands.
    arrow.SetEnabled(false);
    EXPECT_FALSE(pointer->Pointers().contains(arrow.PointerId()));
    // The ID is static and would otherwise carry over into later tests.
    MultiplayerInitVoxel::localCarViewID = -1;
}

TEST_F(AttachmentReactionTest, AProgressPanelGlidesToTheShareStillStandingAndFacesTheCamera) {
    // Without the gameplay camera it switches itself off.
    engine::SceneObject& lost = engine::SceneObject::Create("Lost");
    lost.AddComponent<engine::Canvas>();
    // The panel looks for the camera while it is being added, so it is already disabled when
    // AddComponent returns. This needs the static camera to be empty at this point.
    EXPECT_FALSE(lost.AddComponent<ProgressPanel>().Enabled());

    engine::SceneObject& eye = engine::SceneObject::Create("Eye");
    // Turned away from the default direction, so a panel that never rotated would fail the facing
    // check below.
    eye.GetTransform().SetEulerAngles({0, 90, 0});
    MultiplayerInitVoxel::GameplayCamera = &eye.AddComponent<engine::Camera>();
    engine::SceneObject& panelObject = engine::SceneObject::Create("Panel");
    panelObject.AddComponent<engine::Canvas>([](engine::Canvas& c) { c.renderMode = engine::CanvasRenderMode::World; });
    auto& fill = engine::SceneObject::Create("Fill", panelObject.GetTransform()).AddComponent<engine::Image>();
    auto& label = engine::SceneObject::Create("Label", panelObject.GetTransform()).AddComponent<engine::Text>();
    auto& panel = panelObject.AddComponent<ProgressPanel>([&](ProgressPanel& p) {
        // The fill and label are handed over in the callback, so they have to be created before
        // the panel.
        p.progressSlider = fill;
        p.progressValue = label;
    });
    ASSERT_TRUE(panel.Enabled());
    EXPECT_EQ(panelObject.GetComponent<engine::Canvas>()->worldCamera.Get(),
              MultiplayerInitVoxel::GameplayCamera.Get());

    // The record is made by hand because Attach binds at once and leaves no chance to set size,
    // count and threshold first.
    auto record = std::make_shared<AreaAttachmentData>();
    record->size = {4, 1, 1};
    record->attachedCount = 4;
    record->activeThreshold = 0.5f;
    auto attachment = std::make_shared<VoxelAttachment>();
    attachment->SetObject(panelObject);
    record->attachments.push_back(attachment);
    manager->AddDynamicAttachment({0, 14, 0}, record);
    // One of four voxels lost leaves 0.75. Above a threshold of 0.5 that is (0.75 - 0.5) / (1 -
    // 0.5) = 0.5.
    volume->SetValue(0, 14, 0, 0);
    RunFrames(2);
    EXPECT_FLOAT_EQ(panel.TargetProgress(), 0.5f);
    // The target jumps at once while the shown value trails behind it, still on its way down from
    // 1.
    EXPECT_GT(panel.CurrentProgress(), 0.5f) << "it glides";
    RunSeconds(2);
    EXPECT_FLOAT_EQ(panel.CurrentProgress(), 0.5f);
    EXPECT_FLOAT_EQ(fill.FillAmount(), 0.5f);
    EXPECT_EQ(label.GetText(), "50%");
    // A dot product of 1 means the panel looks the same way as the camera, rather than toward the
    // camera's position.
    EXPECT_NEAR(engine::Dot(panelObject.GetTransform().Forward(), eye.GetTransform().Forward()), 1, 1e-4f);

    // A hidden panel shows a new value at once.
    panelObject.SetActive(false);
    panel.OnProgress(0.257f);
    // The percentage is cut off, not rounded: 25.7 shows as 25.
    EXPECT_EQ(label.GetText(), "25%");
    MultiplayerInitVoxel::GameplayCamera = {};
}

TEST_F(AttachmentReactionTest, ACarriedObjectComesBackToItsPlaceBeforeItsStateIsTold) {
    engine::SceneObject& holder = engine::SceneObject::Create("Holder");
    engine::SceneObject& lamp = engine::SceneObject::Create("Lamp", holder.GetTransform());
    // The place to come back to. It is set before the component is added, and Attach then moves
    // the lamp onto the chunk, so the home has to be the one from before binding.
    lamp.GetTransform().SetLocalPosition({1, 2, 3});
    auto& carried = lamp.AddComponent<TransfarableAttachment>();
    Recorder& states = lamp.AddComponent<Recorder>();
    std::vector<std::string> heard;
    carried.Transfered.Add(&states, [&](bool away) { heard.push_back(away ? "away" : "back"); });
    const auto record = Attach<AttachmentData>(voxel, lamp);

    // The loose piece takes the lamp along.
    SetVoxel(false);
    engine::SceneObject& piece = engine::SceneObject::Create("Piece");
    // The test plays the part of the breaking piece: it takes the lamp under a new parent and
    // reports the transfer itself.
    lamp.GetTransform().SetParent(&piece.GetTransform());
    lamp.GetTransform().SetLocalPosition({9, 9, 9});
    record->attachments[0]->OnTransfer();
    EXPECT_EQ(heard, std::vector<std::string>{"away"});
    // Drops the states heard at binding and on destruction, so that what remains comes from the
    // restore.
    states.states.clear();
    SetVoxel(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"away", "back"}));
    EXPECT_EQ(states.states, std::vector<bool>{true});
    EXPECT_EQ(lamp.GetTransform().Parent().Get(), &holder.GetTransform()) << "where it first stood";
    EXPECT_EQ(lamp.GetTransform().LocalPosition(), engine::Vector3(1, 2, 3));
}

} // namespace
} // namespace holdvane
