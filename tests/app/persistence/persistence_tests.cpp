/*
 * Saves small documents and loads them back by path, from the player's store and from shipped
 * content. The player's documents go through the preferences as Base64 text, and an older `.txt`
 * file at the same path is taken in and deleted on loading. Shipped documents are read as binary
 * data or as XML, each by a manager of its own. The tests put a state in place with `SaveData`,
 * `WriteOldFile` or `WriteContent`, load it, and then compare the fields and often the log.
 */
#include "app/persistence/docs_data_manager.h"
#include "app/persistence/resources_data_manager.h"
#include "engine/io/base64.h"
#include "engine/io/preferences.h"
#include "framework/framework_types.h"
#include "framework/util/file_utility.h"
#include "game_types.h"
#include "support/engine_test.h"

#include <filesystem>
#include <fstream>

namespace holdvane {

/// A stored document of the tests.
struct Garage {
    int cars = 0;
    std::string selected;
    // The string given for each field is its key in the written document, as in `<value
    // key="cars">` in the XML test below.
    static void Describe(engine::TypeBuilder<Garage>& type) {
        type.Field("cars", &Garage::cars);
        type.Field("selected", &Garage::selected);
    }
};

namespace {

using Document = std::shared_ptr<Garage>;

class DocumentsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        // `Garage` belongs to these tests, so the game's own registration does not cover it.
        engine::TypeRegistry::Add<Garage>();
        EngineTest::SetUp();
        Velmoran::Application::CacheRuntimeValues();
    }

    // Gives a shared pointer because `SaveData` takes one; the shipped managers' `Serialize` takes
    // the object itself, so their test dereferences it.
    static Document Make(int cars, std::string selected) {
        auto garage = std::make_shared<Garage>();
        garage->cars = cars;
        garage->selected = std::move(selected);
        return garage;
    }
    // Joins the parts as they are: "Garage/Config" becomes the data path followed by
    // `Garage/Config.txt`, with no separator added in between.
    std::filesystem::path OldFile(std::string_view path) const {
        return Velmoran::IOUtils::DataPath() + std::string(path) + ".txt";
    }
    // The folders come first, since a file stream does not create them. The stream is a temporary
    // that closes at the end of its statement, so the file is complete before a load looks for it.
    // Empty bytes still leave a file, of length zero.
    void WriteOldFile(std::string_view path, const engine::Bytes& bytes) const {
        std::filesystem::create_directories(OldFile(path).parent_path());
        std::ofstream(OldFile(path), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    DocsDataManager documents;
};

TEST_F(DocumentsTest, ASavedDocumentComesBackAndIsStoredAsBase64) {
    ASSERT_TRUE(documents.SaveData("Garage/Config", Make(3, "hawk")));
    // An equal document is serialized a second time to get the expected text, so the check relies
    // on equal values giving equal bytes.
    const auto bytes = DocsDataManager::Serialize(Make(3, "hawk"));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(engine::Preferences::Shared().GetString("Garage/Config"), engine::EncodeBase64(*bytes));
    EXPECT_FALSE(engine::Preferences::Shared().HasUnflushedChanges()) << "every save reaches the disk at once";
    const Document loaded = documents.LoadData<Document>("Garage/Config");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->cars, 3);
    EXPECT_EQ(loaded->selected, "hawk");
}

TEST_F(DocumentsTest, NothingToStoreLeavesTheStoredDocument) {
    ASSERT_TRUE(documents.SaveData("Garage/Config", Make(3, "hawk")));
    // A null document is refused with false and does not erase the entry: the load below still
    // finds the 3 cars.
    EXPECT_FALSE(documents.SaveData("Garage/Config", Document()));
    EXPECT_EQ(documents.LoadData<Document>("Garage/Config")->cars, 3);
}

TEST_F(DocumentsTest, AnOlderFileMovesIntoThePreferences) {
    // The entry and the file share one path but differ in both fields, so the loaded values tell
    // which of them was read.
    ASSERT_TRUE(documents.SaveData("Garage/Config", Make(1, "old entry")));
    WriteOldFile("Garage/Config", *DocsDataManager::Serialize(Make(7, "from file")));
    const Document loaded = documents.LoadData<Document>("Garage/Config");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->selected, "from file") << "the file wins over the entry";
    EXPECT_FALSE(std::filesystem::exists(OldFile("Garage/Config")));
    // With the file gone this load can only come from the preferences; 7 instead of 1 shows that
    // the file's document replaced the entry.
    EXPECT_EQ(documents.LoadData<Document>("Garage/Config")->cars, 7);
}

TEST_F(DocumentsTest, AnEmptyOlderFileGoesAndTheStoredDocumentStays) {
    ASSERT_TRUE(documents.SaveData("Garage/Config", Make(2, "kept")));
    // A file of length zero holds no document: it is removed, but must not overwrite the entry as
    // a filled one would.
    WriteOldFile("Garage/Config", {});
    const Document loaded = documents.LoadData<Document>("Garage/Config");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->selected, "kept");
    EXPECT_FALSE(std::filesystem::exists(OldFile("Garage/Config")));
}

TEST_F(DocumentsTest, MissingEmptyAndBrokenEntriesLoadAsNothing) {
    EXPECT_FALSE(documents.LoadData<Document>("Garage/Missing"));
    EXPECT_TRUE(log.Contains("====DATA LOADING: File not found at Garage/Missing"));
    // An entry that exists but is empty is reported just like a missing one; only text that cannot
    // be decoded counts as an error.
    engine::Preferences::Shared().SetString("Garage/Empty", "");
    EXPECT_FALSE(documents.LoadData<Document>("Garage/Empty"));
    EXPECT_TRUE(log.Contains("====DATA LOADING: File not found at Garage/Empty"));
    engine::Preferences::Shared().SetString("Garage/Broken", "not*base64");
    EXPECT_FALSE(documents.LoadData<Document>("Garage/Broken"));
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("The stored document 'Garage/Broken' is no Base64 text."));
}

TEST_F(DocumentsTest, ShippedDataFallsBackFromAnEmptyDataAssetToText) {
    const auto bytes = *DocsDataManager::Serialize(Make(4, "shipped"));
    // Both files answer to the path "Levels/Empty". The asset is readable but carries no bytes, so
    // the document has to come from the text file.
    WriteContent("Levels/Empty.asset", R"({"$type": "BinaryDataObject", "data": []})");
    WriteContent("Levels/Empty.txt", std::string(bytes.begin(), bytes.end()));
    BinaryResourcesDataManager shipped;
    // The last argument turns the log line on: with true a load logs whether it ended with
    // nothing, with false it stays silent, as the last load below shows.
    const auto loaded = shipped.LoadData<Garage>("Levels/Empty", true);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->selected, "shipped");
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("d == null False"));

    EXPECT_FALSE(shipped.LoadData<Garage>("Levels/Nothing", true));
    // Taking the messages also removes them, so this list holds only what was logged since the
    // take before it.
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("d == null True"));
    EXPECT_FALSE(shipped.LoadData<Garage>("Levels/Nothing", false));
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());
}

TEST_F(DocumentsTest, ShippedXmlReadsWhatTheXmlFormWrites) {
    // The text contains the characters that XML reserves, so it survives only if writing escapes
    // them and reading restores them.
    const auto xml = Velmoran::Serializer::SerializeXML(Make(5, "a <b> & \"c\""));
    ASSERT_TRUE(xml);
    WriteContent("Vehicles/Hawk.xml", std::string(xml->begin(), xml->end()));
    const auto loaded = XMLResourcesDataManager().LoadData<Garage>("Vehicles/Hawk", false);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->cars, 5);
    EXPECT_EQ(loaded->selected, "a <b> & \"c\"");

    WriteContent("Vehicles/Broken.xml", "<object><value>no key</value></object>");
    EXPECT_FALSE(XMLResourcesDataManager().LoadData<Garage>("Vehicles/Broken", false));
    EXPECT_TRUE(log.Contains("an element <value> has no key"));
    // The text breaks off inside a closing tag, after the 5 could be read. The load gives nothing
    // at all, not a half-filled document.
    WriteContent("Vehicles/Cut.xml", "<object><value key=\"cars\">5</val");
    EXPECT_FALSE(XMLResourcesDataManager().LoadData<Garage>("Vehicles/Cut", false));
}

TEST_F(DocumentsTest, EachShippedFormReadsTheBytesItsOwnSerializeWrites) {
    const auto binary = BinaryResourcesDataManager().Serialize(*Make(6, "binary"));
    const auto xml = XMLResourcesDataManager().Serialize(*Make(7, "x <y>"));
    ASSERT_TRUE(binary && xml);
    // Has to hold before `front()` below, which is undefined on an empty buffer.
    ASSERT_FALSE(xml->empty());
    EXPECT_EQ(xml->front(), '<') << "the XML form writes XML";
    // The extension belongs to the form, `.txt` for binary and `.xml` for XML; the loads below
    // name the path without it.
    WriteContent("Levels/Own.txt", std::string(binary->begin(), binary->end()));
    WriteContent("Vehicles/Own.xml", std::string(xml->begin(), xml->end()));

    const auto fromBinary = BinaryResourcesDataManager().LoadData<Garage>("Levels/Own", false);
    const auto fromXml = XMLResourcesDataManager().LoadData<Garage>("Vehicles/Own", false);
    ASSERT_TRUE(fromBinary && fromXml);
    EXPECT_EQ(fromBinary->cars, 6);
    EXPECT_EQ(fromBinary->selected, "binary");
    EXPECT_EQ(fromXml->cars, 7);
    EXPECT_EQ(fromXml->selected, "x <y>");
}

TEST_F(DocumentsTest, SettingsAssetsLieUnderConfiguration) {
    WriteContent("Configuration/InputManager/InputManagerSettings.asset", R"({"$type": "SettingsAsset"})");
    // The call names only the subfolder and the asset; `Configuration/` in front and `.asset`
    // behind are added by the lookup.
    EXPECT_TRUE(SettingsAsset::LoadSettingsResource<SettingsAsset>("InputManagerSettings", "InputManager/"));
    // The file is there but holds another type, which gives null just as a missing file does.
    EXPECT_FALSE(SettingsAsset::LoadSettingsResource<BinaryDataObject>("InputManagerSettings", "InputManager/"));
    EXPECT_FALSE(SettingsAsset::LoadSettingsResource<SettingsAsset>("Missing", "InputManager/"));
}

} // namespace
} // namespace holdvane
