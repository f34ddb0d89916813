/*
 * Checks the marks on a garage item cell, one set for the item's modifiers and one for the car
 * that wears it. The first test fills five prepared slots from an item with fewer entries. The
 * second raises ownership events by hand and watches the cell's owner and icons, so it does not
 * depend on what ItemUsageManager has recorded.
 */
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "garage/widgets/garage_item_identifiers.h"
#include "progression/items/modifiable_property_data.h"
#include "progression/items/randomized_item_data.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

class GarageItemIdentifierTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
    }
    // The rect transform is added before the image on a child object of its own, so several images
    // can sit under one cell.
    engine::Ref<engine::Image> NewImage(engine::SceneObject& parent, const char* name = "Image") {
        engine::SceneObject& object = engine::SceneObject::Create(name, parent.GetTransform());
        object.AddComponent<engine::RectTransform>();
        return object.AddComponent<engine::Image>();
    }
};

TEST_F(GarageItemIdentifierTest, AnItemShowsOneMarkPerModifierEntryAndHidesTheRest) {
    engine::SceneObject& cell = engine::SceneObject::Create("Cell");
    cell.AddComponent<engine::RectTransform>();
    auto& id = cell.AddComponent<GarageWheelTypeID>();
    // Five slots against three entries leave two over, which the fill has to hide.
    for (int i = 0; i < 5; ++i) {
        engine::SceneObject& mark = engine::SceneObject::Create("Slot", cell.GetTransform());
        mark.AddComponent<engine::RectTransform>();
        // The order matters: icon, outline, then the object that is switched on or off as a whole.
        id.slots.push_back({NewImage(mark, "Icon"), NewImage(mark, "Outline"), mark});
    }
    // One rolled modifier and two empty slots.
    const auto item = RandomizedItemData::Create(RandomizedItemTypes::Wheel);
    const std::optional<ModifiablePropertyInstance> entries[] = {ModifiablePropertyInstance("DD", 5, 1), std::nullopt,
                                                                 std::nullopt};
    item->ApplyData(RandomizedItemTypes::Wheel, "Street", 1, entries);
    // Empty entries count too: one rolled modifier and two empty ones make 3.
    ASSERT_EQ(item->GetModCount(), 3);
    id.FillSlots(*item);
    // Slots 0 to 2 are shown, including the two for empty entries, and slots 3 and 4 are hidden.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(id.slots[static_cast<std::size_t>(i)].gameObject->ActiveSelf(), i < 3) << i;
    // A rolled modifier has a black outline, while an empty entry has a white one. That difference
    // tells the two apart.
    EXPECT_EQ(id.slots[0].outline->GetColor(), (engine::Color{0, 0, 0, 1}));
    // An empty slot has a white frame round a black mark.
    EXPECT_EQ(id.slots[1].outline->GetColor(), (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(id.slots[1].icon->GetColor(), (engine::Color{0, 0, 0, 1}));
}

TEST_F(GarageItemIdentifierTest, AWheelLosesItsWornByMarkWhenItsCarTakesAnother) {
    engine::SceneObject& cell = engine::SceneObject::Create("Cell");
    cell.AddComponent<engine::RectTransform>();
    auto& street = cell.AddComponent<GarageWheelTypeID>([&](GarageWheelTypeID& wheel) {
        // This ID is what the cell compares with the item named in an event, so it must match the
        // one raised below.
        wheel.wheelType = "street-1";
        wheel.corners = NewImage(cell, "Corners");
        wheel.inUseIcon = NewImage(cell, "Owner");
    });
    // The cell needs a frame to start before the first event, or it might not be listening yet.
    RunFrames(1);
    ItemUsageManager::OwnerChanged.Raise(ItemUsageManager::ItemType::Wheels, "street-1", "", "Roadster");
    EXPECT_EQ(street.OwnerID(), "Roadster");
    EXPECT_TRUE(street.corners->Enabled());
    // A hub change tells wheels nothing.
    ItemUsageManager::OwnerChanged.Raise(ItemUsageManager::ItemType::Hubs, "disc-1", "Roadster", "Roadster");
    // The hub event names the same car, so only its item type keeps the wheel's mark from being
    // cleared.
    EXPECT_EQ(street.OwnerID(), "Roadster");
    // The Roadster now wears other wheels.
    ItemUsageManager::OwnerChanged.Raise(ItemUsageManager::ItemType::Wheels, "slick-2", "Roadster", "Roadster");
    // The event is about another wheel, "slick-2", but its new owner is the car shown on this
    // cell. A car wears one set of wheels, so the cell gives up its owner and switches both icons
    // off.
    EXPECT_EQ(street.OwnerID(), "");
    EXPECT_FALSE(street.corners->Enabled());
    EXPECT_FALSE(street.inUseIcon->Enabled());
}

} // namespace
} // namespace holdvane
