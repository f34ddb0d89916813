/*
 * Checks how item panels are handed out and taken back. A panel is made from the template of its
 * id, returns to that template's pool when it is switched off, and is reused by a later request.
 */
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "items_test.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/randomized_item_ui.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

class ItemUIPoolTest : public ItemsTest {
protected:
    void SetUp() override {
        WriteContent("Test/ItemPanel.template", R"({"components": {"RandomizedItemUI": {}}})");
        // The text starts with a comma because it is added to other configuration nodes. The one
        // template doubles as the default.
        Start("", R"(, "holdvane_ItemDataBase": {"defaultItemUITemplateID": "Panel",
            "itemUITemplates": {"objects": [{"ID": "Panel", "path": "Test/ItemPanel"}]}})");
    }
    void TearDown() override {
        ItemsTest::TearDown();
        // The data base is static, so it is reset to keep panels of one test out of the next.
        RandomizedItemDataBase::Reset();
    }
};

TEST_F(ItemUIPoolTest, APanelSwitchedOffGoesBackToItsPoolOnceAndIsHandedOutAgain) {
    const engine::Ref<engine::SceneObject> first = RandomizedItemDataBaseUtility::GetItemUIPanel("");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetComponent<RandomizedItemUI>()->id, "Panel") << "an empty id takes the default template";
    const engine::Ref<engine::SceneObject> second = RandomizedItemDataBaseUtility::GetItemUIPanel("Panel");
    ASSERT_TRUE(second);
    EXPECT_NE(first, second) << "a panel in use is not handed out twice";

    // Switched off twice (its parent, then itself), it is pooled once: two asks get two panels.
    first->SetActive(false);
    // Brings about a second switch-off of a panel that is already in the pool.
    first->SetActive(true);
    first->SetActive(false);
    const engine::Ref<engine::SceneObject> reused = RandomizedItemDataBaseUtility::GetItemUIPanel("Panel");
    EXPECT_EQ(reused, first);
    // If the pool held the panel twice, this request would return first again while it is in use.
    const engine::Ref<engine::SceneObject> fresh = RandomizedItemDataBaseUtility::GetItemUIPanel("Panel");
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, first);
}

TEST_F(ItemUIPoolTest, APanelOfNoKnownTemplateIsDestroyedAndAnUnknownIdGivesNone) {
    EXPECT_FALSE(RandomizedItemDataBaseUtility::GetItemUIPanel("Nothing"));
    engine::SceneObject& stray = engine::Instantiate(engine::Resources::RequireTemplate("Test/ItemPanel"));
    const engine::Ref<engine::SceneObject> handle = &stray;
    RandomizedItemDataBaseUtility::StoreItemUIPanel("Nothing", handle);
    // The handle turns false once its object is gone, which may take until the frame has run.
    RunFrames(1);
    EXPECT_FALSE(handle);
}

} // namespace
} // namespace holdvane
