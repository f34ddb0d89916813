/*
 * Resolves references by path or name: scene objects made from templates, a timeline for a
 * director, and sprites from an atlas. A scene object reference lends out copies, which come back
 * through `StoreInstanceCopy` or after a given time, and are then lent again before a new one is
 * made.
 */
#include "app/persistence/object_references.h"
#include "app/persistence/sprite_handler.h"
#include "engine/animation/timeline.h"
#include "engine/canvas/sprite.h"
#include "game_types.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

using engine::Ref;
using engine::SceneObject;

class ReferencesTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
        WriteContent("Effects/Spark.template", R"({"name": "Spark"})");
    }
};

TEST_F(ReferencesTest, PrewarmedCopiesWaitInactiveAndDetached) {
    SceneObjectReference spark;
    spark.path = "Effects/Spark";
    spark.prewarmCount = 3;
    spark.Initialize();
    std::vector<Ref<SceneObject>> copies;
    // Asks for as many copies as were prewarmed, so each is a waiting one. It is handed out still
    // inactive, and activating it is left to the caller.
    for (int i = 0; i < 3; ++i) {
        copies.push_back(spark.GetInstanceCopy());
        ASSERT_TRUE(copies.back());
        EXPECT_FALSE(copies.back()->ActiveSelf());
    }
    EXPECT_NE(copies[0].Get(), copies[1].Get());

    // The copy gets a parent and is activated so that handing it back has both to undo.
    SceneObject& holder = SceneObject::Create("Holder");
    copies[0]->GetTransform().SetParent(holder.GetTransform());
    copies[0]->SetActive(true);
    spark.StoreInstanceCopy(copies[0]);
    EXPECT_FALSE(copies[0]->ActiveSelf());
    EXPECT_FALSE(copies[0]->GetTransform().Parent());
    EXPECT_EQ(spark.GetInstanceCopy().Get(), copies[0].Get()) << "the last one handed back goes out first";

    SceneObjectReference missing;
    missing.path = "Effects/Nothing";
    // Prewarming a template that does not exist leaves nothing to lend, and asking for a copy then
    // gives null.
    missing.prewarmCount = 2;
    missing.Initialize();
    EXPECT_FALSE(missing.GetInstanceCopy());
}

TEST_F(ReferencesTest, ACopyComesBackAfterItsTimeOnlyWhenOneIsGiven) {
    SceneObjectReference spark;
    spark.path = "Effects/Spark";
    const Ref<SceneObject> kept = spark.GetInstanceCopy();
    const Ref<SceneObject> lent = spark.GetInstanceCopy(2.5f);
    // The 2.5 seconds apply to that one copy; the reference's own setting stays as it was.
    EXPECT_EQ(spark.autoRetrieveTime, 0);
    // The checks lie on both sides of the 2.5 seconds: at 2.4 the copy is still out, at 2.6 it is
    // back.
    RunSeconds(2.4f);
    EXPECT_TRUE(lent->ActiveSelf());
    RunSeconds(0.2f);
    EXPECT_FALSE(lent->ActiveSelf());
    EXPECT_TRUE(kept->ActiveSelf()) << "without a time a copy is the caller's for good";
    EXPECT_EQ(spark.GetInstanceCopy().Get(), lent.Get());
}

TEST_F(ReferencesTest, ATimelineObjectGetsItsPlayable) {
    WriteContent("Intros/Fly.asset", R"({"$type": "TimelineAsset"})");
    // The template's director has no timeline of its own, so the one found below must have been
    // put there by the reference.
    WriteContent("Intros/Director.template", R"({"components": {"TimelineDirector": {}}})");
    TimelinePlayableReference intro;
    intro.path = "Intros/Director";
    intro.playable.path = "Intros/Fly";
    const Ref<SceneObject> object = intro.GetInstance(false);
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->GetComponent<engine::TimelineDirector>()->timeline);
}

TEST_F(ReferencesTest, SpritesAreFoundByAtlasAndName) {
    // The shipped atlas "Sprites/Ui".
    EXPECT_TRUE(SpriteHandler::GetSprite("coin"));
    EXPECT_EQ(SpriteHandler::GetSprite("Ui", "coin"), SpriteHandler::GetSprite("coin"));
    EXPECT_FALSE(SpriteHandler::GetSprite("ui", "coin")) << "atlas names are exact";
    EXPECT_FALSE(SpriteHandler::GetSprite("nothing"));
    EXPECT_TRUE(log.Contains("Atlas : Ui"));

    SpriteReference reference;
    reference.atlasID = "Ui";
    reference.spriteID = "star";
    EXPECT_TRUE(reference.GetSprite());
    SpriteReference unknown;
    // Only the sprite is named, so the lookup goes to the default atlas and fails, although "Ui"
    // has a "star".
    unknown.spriteID = "star";
    EXPECT_FALSE(unknown.GetSprite()) << "the default atlas is not shipped";
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
