/*
 * Checks how vanity items are unlocked, sorted, chosen and stored, with settings written as JSON
 * in the fixture's constructor and a real data store behind them. Unlocked and new items are kept
 * as lists of text keys made of group and id, and a chosen item is stored as a record under its
 * group's own key. Reading the player's avatar can itself store a choice and change his profile,
 * so the order of calls within a test matters. The managers keep static state, which the fixture
 * resets after each test.
 */
#include "async/async_types.h"
#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/pictures_cache.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_handler.h"
#include "async/client/test_server.h"
#include "async/modes/betting_manager.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/resources_manager.h"
#include "async/modes/vanity_items_manager.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/sprite.h"
#include "engine/resources/resources.h"
#include "framework/core/core.h"
#include "store/store_test.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace QORVX {
namespace {

using Manager = VanityItemsManager;

/// Three avatars over the shipped avatar pictures, two of them free; decals of three rarities; and the groups
/// "a1" and "a" whose items share the text key "a12".
class VanityItemsTest : public holdvane::StoreTest {
protected:
    // The settings are filled in here because the constructor runs before SetUp, which starts the
    // game on them.
    VanityItemsTest() {
        nodes = holdvane::FeatureSet() + R"("store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local", "isLevellingEnabled": true,
                "avatarsGroup": {"groupId": "avatars", "picturesPath": "Sprites/Avatars/", "items": [
                    {"id": 4, "pictureName": "avatar4", "isAlwaysAvailable": true},
                    {"id": 5, "pictureName": "avatar5", "isAlwaysAvailable": true},
                    {"id": 6, "pictureName": "avatar6", "rarity": "Epic"}]},
                "additionalVanityItemsGroups": [
                    {"groupId": "decals", "picturesPath": "Sprites/Avatars/", "items": [
                        {"id": 1, "pictureName": "avatar1", "rarity": "Epic"},
                        {"id": 2, "pictureName": "avatar2", "rarity": "Common"},
                        {"id": 3, "pictureName": "avatar3", "rarity": "Gold", "isAlwaysAvailable": true}]},
                    {"groupId": "a1", "items": [{"id": 2}]},
                    {"groupId": "a", "items": [{"id": 12}]},
                    {"groupId": "empty", "items": []}]})";
    }
    void SetUp() override {
        RegisterAsyncTypes();
        holdvane::StoreTest::SetUp();
        // Comes after the base has set up the store, so the settings are there to be read. It also
        // connects the level-ups that a later test collects.
        BettingManager::Init();
    }
    void TearDown() override {
        holdvane::StoreTest::TearDown();
        // These are statics that outlive a test; a player id or avatar left behind would change
        // what the next test draws or stores.
        Configuration::Reset();
        PlayerProfile::Reset();
        LevellingManager::Reset();
        ResourcesManager::Reset();
        Betting::Reset();
    }
    static std::vector<std::string> Stored(std::string_view key) {
        const auto& data = Velmoran::Core::Data;
        // The marker keeps a property that was never written apart from one that holds an empty
        // list.
        if (!data->ContainsPropertyKey(std::string(key)))
            return {"<absent>"};
        return data->GetProperty<std::vector<std::string>>(std::string(key))->Value();
    }
    /// The keys of every chosen item stored.
    static std::vector<std::string> SavedChoices() {
        std::vector<std::string> keys;
        // "Local" is the container that the settings name, so a choice stored elsewhere would not
        // be found. The whole key is returned, prefix and group.
        for (const auto& [key, property] : Velmoran::Core::Data->GetProperties("Local"))
            if (key.starts_with(Manager::currentlySavedVanityItemKeyPrefix))
                keys.push_back(key);
        return keys;
    }
};

TEST_F(VanityItemsTest, UnlockingDiscoveringAndAvailability) {
    // Nothing is written before the first unlock, and asking whether an item is new has to cope
    // with the missing list.
    EXPECT_EQ(Stored(Manager::unlockedItemsKey), (std::vector<std::string>{"<absent>"}));
    EXPECT_FALSE(Manager::IsVanityItemNew("decals", 1));
    // The second unlock of the same item must leave both lists with a single entry for it.
    Manager::UnlockVanityItem("decals", 1);
    Manager::UnlockVanityItem("decals", 1);
    Manager::UnlockVanityItem("a1", 2);
    // Any key is stored, also one the settings lack; that item stays unavailable.
    Manager::UnlockVanityItem("decals", 9);
    // The keys stand in the order of unlocking. "a12" comes from group "a1" and id 2.
    EXPECT_EQ(Stored(Manager::unlockedItemsKey), (std::vector<std::string>{"decals1", "a12", "decals9"}));
    EXPECT_EQ(Stored(Manager::newItemsKey), (std::vector<std::string>{"decals1", "a12", "decals9"}));
    Manager::DiscoverVanityItem("decals", 1);
    Manager::DiscoverVanityItem("decals", 2); // never new: nothing changes
    // Discovering takes a key off the new list only; the table below still expects decals 1 to be
    // unlocked.
    EXPECT_EQ(Stored(Manager::newItemsKey), (std::vector<std::string>{"a12", "decals9"}));

    // An item is available when the settings have it and it is either unlocked or always
    // available. So decals 9 is unlocked yet unavailable, and decals 3 is available yet not
    // unlocked.
    const struct {
        const char* group;
        int id;
        bool found, unlocked, available, isNew;
    } cases[] = {
        {"decals", 1, true, true, true, false},     // unlocked, then seen
        {"decals", 2, true, false, false, false},   // locked
        {"decals", 3, true, false, true, false},    // always available, with nothing stored
        {"decals", 9, false, true, false, true},    // unlocked but not in the settings
        {"a", 12, true, true, true, true},          // shares its key with a1's item 2
        {"avatars", 4, true, false, true, false},   // the avatars group is searched last
        {"nowhere", 1, false, false, false, false}, // no such group
        {"empty", 0, false, false, false, false},   // a group without items
    };
    for (const auto& c : cases) {
        // The stored key also labels a failure, for example "decals1".
        const std::string what = Manager::ItemKey(c.group, c.id);
        EXPECT_EQ(Manager::GetVanityItem(c.group, c.id) != nullptr, c.found) << what;
        EXPECT_EQ(Manager::IsVanityItemUnlocked(c.group, c.id), c.unlocked) << what;
        EXPECT_EQ(Manager::IsVanityItemAvailable(c.group, c.id), c.available) << what;
        EXPECT_EQ(Manager::IsVanityItemNew(c.group, c.id), c.isNew) << what;
    }
}

TEST_F(VanityItemsTest, ItemsSortAvailableFirstThenByRarity) {
    Manager::UnlockVanityItem("decals", 1);
    std::vector<VanityItem> items;
    // Decals are the first additional group. The items are copied, so the sort leaves the order of
    // the shared settings alone.
    for (const auto& item : Betting::Config().additionalVanityItemsGroups->front()->items)
        items.push_back(*item);
    // The order needs the stored state as well as the settings: Epic item 1 counts as available
    // only through the unlock above.
    std::sort(items.begin(), items.end());
    std::vector<int> ids;
    for (const auto& item : items)
        ids.push_back(item.id);
    // Gold (always available), Epic (unlocked), Common (locked).
    EXPECT_EQ(ids, (std::vector<int>{3, 1, 2}));
    // An item compared with itself must give 0, since std::sort needs a strict order.
    EXPECT_EQ(items[0].CompareTo(items[0]), 0);
}

TEST_F(VanityItemsTest, AChosenItemIsStoredAndShownWithTheSettingsPicture) {
    const auto& avatars = Betting::Config().avatarsGroup->items;
    ASSERT_TRUE(avatars[0]->itemSprite && avatars[1]->itemSprite && avatars[2]->itemSprite);
    // Compares pointers: loading the same path again gives the sprite that the item already holds.
    EXPECT_EQ(avatars[1]->itemSprite, engine::Resources::Load<engine::Sprite>("Sprites/Avatars/avatar5"));
    EXPECT_FALSE(Manager::GetCurrentlySavedVanityItem("avatars"));
    // With nothing stored the default is the group's first item, the very object from the settings
    // and not a copy.
    EXPECT_EQ(Manager::GetCurrentlySavedOrDefaultVanityItem("avatars"), avatars[0]);

    Manager::SaveCurrentVanityItem("avatars", *avatars[1]);
    auto saved = Manager::GetCurrentlySavedVanityItem("avatars");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, 5);
    // The saved item comes with a picture again, and it is the one that the settings hold for its
    // id.
    EXPECT_EQ(saved->itemSprite, avatars[1]->itemSprite);
    EXPECT_EQ(Manager::GetCurrentlySavedOrDefaultVanityItem("avatars")->id, 5);

    // An id that has gone from the settings keeps its record, with the picture of the group's first item.
    VanityItem gone = *avatars[2];
    // The copy still carries the sprite of avatar 6. The check below expects that of avatar 4, so
    // the picture comes from the settings and not from the item that was saved.
    gone.id = 42;
    gone.rarity = VanityItemRarity::Silver;
    Manager::SaveCurrentVanityItem("avatars", gone);
    saved = Manager::GetCurrentlySavedVanityItem("avatars");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, 42);
    // The rarity differs from that of avatar 6 in the settings, so it shows that the record itself
    // was read back.
    EXPECT_EQ(saved->rarity, VanityItemRarity::Silver);
    EXPECT_EQ(saved->itemSprite, avatars[0]->itemSprite);

    // Groups that the settings lack or that have no items give none, and a stored choice for them stays unread.
    Manager::SaveCurrentVanityItem("nowhere", gone);
    Manager::SaveCurrentVanityItem("empty", gone);
    for (const char* group : {"nowhere", "empty"}) {
        EXPECT_FALSE(Manager::GetCurrentlySavedVanityItem(group)) << group;
        EXPECT_FALSE(Manager::GetCurrentlySavedOrDefaultVanityItem(group)) << group;
    }
    const auto fake = Manager::GetFakeVanityItem();
    EXPECT_TRUE(fake->isFake);
    // No item in these settings has the id -1, so the fake can't be taken for one of them.
    EXPECT_EQ(fake->id, -1);
}

TEST_F(VanityItemsTest, APlayersDefaultAvatarIsChosenOnceFromHisIdAndKept) {
    Configuration::SetPlayerId("g_1234");
    // The expected id is asked of the same function, so the test doesn't depend on which avatar
    // this id leads to. It throws if there is none.
    const int expected = ResourcesManager::GetDefaultAvatarIDForPlayerID("g_1234").value();
    const auto avatar = Manager::GetCurrentlySavedPlayerAvatarVanityItem();
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->id, expected);
    // Merely reading the avatar has stored it, under the prefix followed by the group id.
    EXPECT_EQ(SavedChoices(), (std::vector<std::string>{"BETTING_VANITY_ITEM_SAVED_avatars"}));
    EXPECT_EQ(PlayerProfile::playerPicture(), avatar->itemSprite);

    // The choice stays, whatever the id says later.
    Configuration::SetPlayerId("g_other");
    // The stored choice wins over a default worked out from the new id.
    EXPECT_EQ(Manager::GetCurrentlySavedPlayerAvatarVanityItem()->id, expected);

    // A player without an id yet gets a free avatar, which his profile takes too.
    ASSERT_TRUE(Velmoran::Core::Data->RemoveProperty("BETTING_VANITY_ITEM_SAVED_avatars"));
    // This text stands for a player without an id, so no default can be worked out from it.
    Configuration::SetPlayerId("NOT SET YET!");
    const auto drawn = Manager::GetCurrentlySavedPlayerAvatarVanityItem();
    ASSERT_TRUE(drawn);
    // Avatars 4 and 5 are the free ones and 6 is locked. Either may come, so the test accepts
    // both.
    EXPECT_THAT(drawn->id, ::testing::AnyOf(4, 5));
    EXPECT_EQ(PlayerProfile::avatarId(), drawn->id);
    // The lookup by id ignores availability: 6 is found although it is locked, while 7 is not in
    // the settings.
    EXPECT_EQ(Manager::GetAvatarVanityItem(6)->id, 6);
    EXPECT_FALSE(Manager::GetAvatarVanityItem(7));
}

TEST_F(VanityItemsTest, StartingCollectsEachLevelUpOnce) {
    // SetUp has already called this once, so the level-ups below meet a manager that was started
    // twice.
    BettingManager::Init(); // a second start of the client
    LevellingManager::OnLevelUp(3);
    LevellingManager::OnLevelUp(3);
    LevellingManager::OnLevelUp(4);
    // The repeated 3 is kept once, and the levels stay in the order they were reached.
    EXPECT_EQ(LevelUpManager::GetAllCollectedLevelUps(), (std::vector<int>{3, 4}));
    EXPECT_TRUE(ResourcesManager::AvatarsAvailable());
}

TEST_F(VanityItemsTest, TheClientsStartLoadsTheCompetitivePicturesAndGivesItAPictureCache) {
    // SetUp has started the manager already, so its resources are cleared first. Otherwise the
    // medals counted below could come from there and not from the client's start.
    ResourcesManager::Reset();
    ASSERT_TRUE(ResourcesManager::medals.empty());
    // No server answers: the start itself is what counts here.
    UseTestServer(9, "7", "code", "", "reward");
    QORVXHandler::StartQORVXManager();
    ASSERT_TRUE(Client::Instance());
    EXPECT_EQ(ResourcesManager::medals.size(), 3u);
    EXPECT_TRUE(ResourcesManager::AvatarsAvailable());
    EXPECT_TRUE(Betting::Config().avatarsGroup->items[0]->itemSprite);
    // The cache is a component on the client's own object, so it is looked for there and not
    // through its shared instance.
    EXPECT_TRUE(Client::Instance()->GetComponent<PicturesCache>());
    // The client and the handler are static, so the test ends them itself; the fixture's TearDown
    // resets neither.
    Client::Destroy();
    QORVXHandler::Reset();
    RunFrames(2);
    // Takes out the errors and warnings of a start that had no server to talk to.
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

/// The same without an avatars group.
class NoAvatarsTest : public VanityItemsTest {
protected:
    // Runs after the base constructor and replaces its settings as a whole, so neither the avatars
    // nor the other groups are left.
    NoAvatarsTest() {
        nodes = holdvane::FeatureSet() + R"("store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local"})";
    }
};

TEST_F(NoAvatarsTest, WithoutAnAvatarsGroupNothingIsChosenOrStored) {
    Configuration::SetPlayerId("NOT SET YET!");
    // A recognisable value: it must still be there after the lookup, where a drawn avatar would
    // have overwritten it.
    PlayerProfile::SetAvatarId(3);
    EXPECT_FALSE(Manager::GetCurrentlySavedPlayerAvatarVanityItem());
    // The player has no id here, the case in which a free avatar would be drawn and stored if
    // there were a group to draw from.
    EXPECT_TRUE(SavedChoices().empty());
    EXPECT_EQ(PlayerProfile::avatarId(), 3);
    EXPECT_FALSE(PlayerProfile::playerPicture());
    // A row with an avatar id keeps its own default picture.
    for (const int id : {-1, 0, 3})
        EXPECT_FALSE(Manager::GetAvatarVanityItem(id)) << id;
    EXPECT_FALSE(Manager::GetCurrentlySavedOrDefaultVanityItem("avatars"));
}

} // namespace
} // namespace QORVX
