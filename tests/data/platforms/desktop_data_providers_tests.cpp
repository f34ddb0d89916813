/*
 * Checks the desktop store providers without an engine or a framework: they refuse to save, they
 * keep entries in memory, and their text forms can be read back. Epic Games and Xbox entries are
 * shared by all instances of the type, so what one test leaves behind is visible to a later one,
 * while each Steam instance has its own.
 */
#include "data/platforms/desktop_data_providers.h"
#include "support/engine_test.h"

namespace Velmoran::Data {
namespace {

TEST(DesktopDataProviders, TheyAreUnavailableAndNeverPersist) {
    SteamRemoteStorageDataProvider steam;
    EpicGamesDataProvider epic;
    XboxDataProvider xbox;
    // The list type is spelled out because the three addresses have different types and a plain
    // braced list could not deduce a common one.
    for (DesktopDataProvider* provider : std::initializer_list<DesktopDataProvider*>{&steam, &epic, &xbox}) {
        EXPECT_FALSE(provider->IsAvailable());
        std::optional<DataOperationResult> canSave, persisted;
        provider->CanSave([&](const DataOperationResult& result) { canSave = result; });
        provider->PersistAll([&](const DataOperationResult& result) { persisted = result; });
        // Both callbacks must have run before the calls return. The results are dereferenced next.
        ASSERT_TRUE(canSave && persisted);
        EXPECT_FALSE(canSave->IsSuccess);
        EXPECT_FALSE(persisted->IsSuccess);
        EXPECT_FALSE(provider->WriteDataSynchronous());
    }
}

TEST(DesktopDataProviders, EpicGamesAndXboxProvidersShareTheirEntriesAndSteamOnesDoNot) {
    EpicGamesDataProvider epicA, epicB;
    epicA.SetString("coins", "5");
    EXPECT_EQ(epicB.GetString("coins"), "5");
    epicB.DeleteKey("coins");
    // A missing key reads as an empty string, so the deletion through one instance shows in the
    // other.
    EXPECT_EQ(epicA.GetString("coins"), "");

    XboxDataProvider xboxA, xboxB;
    xboxA.SetString("coins", "7");
    EXPECT_EQ(xboxB.GetString("coins"), "7");
    // Empties the entries for every Xbox instance at once, including those already made.
    XboxDataProvider::NewData();
    EXPECT_EQ(xboxA.GetString("coins"), "");

    SteamRemoteStorageDataProvider steamA, steamB;
    steamA.SetString("coins", "9");
    EXPECT_EQ(steamB.GetString("coins"), "");
}

TEST(DesktopDataProviders, EntriesSurviveTheirStoredForms) {
    TextMap entries;
    entries.insert_or_assign("b", "2");
    entries.insert_or_assign("a", "1");
    EXPECT_EQ(EpicGamesDataProvider::Deserialize(EpicGamesDataProvider::Serialize(entries)), entries);
    EXPECT_EQ(XboxDataProvider::Deserialize(XboxDataProvider::Serialize(entries)), entries);
    // Text that cannot be decoded gives an empty map instead of an exception.
    EXPECT_TRUE(EpicGamesDataProvider::Deserialize("not base64 at all!").empty());
}

} // namespace
} // namespace Velmoran::Data
