/*
 * Drives the data service through full cycles of setting, saving, restarting and reading back, and
 * checks what survives in the store, the log and the folder of dumps. Most tests start the service
 * from a JSON configuration, save, restart and read with a default that differs from the stored
 * value, so a lost value shows up as the default. The damage tests spoil a stored entry between
 * the save and the next start, while a few others build the container controllers directly and
 * plug in the small providers defined first. Saves may finish on workers, so a test waits for the
 * callback before it trusts the result.
 */
#include "data/controllers/data_conflict_controller.h"
#include "data/controllers/profiles.h"
#include "data/data_test.h"
#include "data/properties/value_codecs.h"
#include "data/storage/dictionary_data_provider.h"
#include "engine/io/base64.h"
#include "engine/io/files.h"
#include "engine/reflect/type_builder.h"
#include "framework/util/file_utility.h"

#include <sqlite3.h>

#include <filesystem>

namespace Velmoran::Data::Testing {

/// A back end whose service is missing: it cannot start, and reading it would need what it lacks.
class UnstartableProvider : public PreferencesDataProvider {
public:
    void Initialize(ResultCallback callback) override {
        // The failure is reported through the callback, not thrown, and its text is what the test
        // later expects to reach the caller unchanged.
        Report(callback, DataOperationResult::Failure(DataErrorCodes::InitializationFailed, "No service."));
    }
    // Both ways of starting end in the same failure, so it does not matter which one the
    // controller picks.
    void Initialize(bool, ResultCallback callback) override { Initialize(std::move(callback)); }
    // Reaching this is itself the failure: a container must not go on to load once its provider
    // has refused to start.
    void LoadAll() override { ADD_FAILURE() << "a provider that failed to start was read"; }

    static void Describe(engine::TypeBuilder<UnstartableProvider>& type) { type.Base<PreferencesDataProvider>(); }
};

/// A back end that answers once the loaded records are in, with the answer set beforehand.
class AnsweringProvider : public PreferencesDataProvider, public IDataContainerControllerPropertiesLoadedCallback {
public:
    void OnPropertiesLoaded(DataContainerController& controller, ResultCallback callback) override {
        // The key is noted before the answer goes out, so whoever the answer wakes already finds
        // it in the list.
        heard.push_back(controller.Key());
        Report(callback, answer);
    }

    // Static because the provider is created from its type name in the configuration, which leaves
    // the test no instance to set up. The state therefore outlives each case, and a test must set
    // the answer and empty the list before it initializes a container.
    static inline DataOperationResult answer;
    static inline std::vector<std::string> heard;

    static void Describe(engine::TypeBuilder<AnsweringProvider>& type) { type.Base<PreferencesDataProvider>(); }
};

/// A value that can be stored until it is made to hold itself.
struct Link {
    std::int32_t length = 0;
    // Pointing this at its own object makes a cycle that shared ownership never frees, so whoever
    // closes the loop must also reset the pointer.
    std::shared_ptr<Link> next;

    static void Describe(engine::TypeBuilder<Link>& type) {
        type.Name("Velmoran.Data.Testing.Link");
        type.Field("length", &Link::length);
        type.Field("next", &Link::next);
    }
};

} // namespace Velmoran::Data::Testing

namespace Velmoran::Data {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Key = IDataService::ContainerKey;

// Wraps the JSON of the containers into a whole configuration. Doubled braces are how fmt writes a
// single one, so an argument of X gives {"dataContainers": [X]}.
std::string Containers(std::string_view local) {
    return fmt::format(R"({{"dataContainers": [{}]}})", local);
}

TEST_F(DataTest, ValuesOfTwoContainersAndTheInternalOneComeBackAfterARestart) {
    // The identifier 7 becomes part of the store's keys: this container's groups are listed under
    // dict_formatter_meta_7 and its first group is chunk_7_0. That keeps it apart from the local
    // container, whose keys carry a 0.
    const std::string second = R"({"key": "Other", "uniqueDataIdentifier": "7", "dataContainerDefinitionHistory": [{
        "providerTypeName": "Velmoran.Data.PreferencesDataProvider",
        "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter",
        "enableProfileSupport": false}]})";
    Start(fmt::format(R"({{"dataContainers": [{}, {}]}})", LocalContainer(), second));
    EXPECT_TRUE(Core::Data->IsContainerInitialized("Local"));
    EXPECT_TRUE(Core::Data->IsContainerInitialized("Internal"));
    Core::Data->GetProperty<std::int32_t>("coins", 5)->SetValue(120);
    Core::Data->GetProperty<std::string>("name", std::string(), Key("Local"), "car")->SetValue("Rusty");
    Core::Data->GetProperty<std::string>("rank", "bronze", Key("Other"))->SetValue("gold");
    auto flags = std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{1, 2, 3});
    // The vector is given only as the default and never set, yet it is read back after the restart
    // without a default: saving covers a property's default as well as values that were assigned.
    Core::Data->GetProperty<std::shared_ptr<std::vector<std::int32_t>>>("flags", flags);
    Core::Data->GetProperty<std::string>("secret", std::string(), Key("Internal"))->SetValue("x");
    std::optional<DataOperationResult> all;
    Core::Data->SaveAll([&](const DataOperationResult& result) { all = result; });
    // The result arrives through a callback, possibly only after workers have finished, so the
    // test runs on until the optional is filled and only then looks inside.
    ASSERT_TRUE(RunUntilReally([&] { return all.has_value(); }));
    EXPECT_TRUE(all->IsSuccess);
    // The internal container is saved only when asked by name.
    EXPECT_TRUE(Saved("Internal").IsSuccess);

    // Groups serialised on workers are listed in the order they finished.
    EXPECT_THAT(ProviderKeysCache::DeserializeMetadataKeys(Store().GetString("dict_formatter_meta_0")),
                ::testing::UnorderedElementsAre("chunk_0_0", "chunk_0_0__car"));
    // No property here has a tag, so the list has a single group. In the local container the tag
    // "car" gave a second group, with the tag appended to the group's name.
    EXPECT_EQ(Store().GetString("dict_formatter_meta_7"), "chunk_7_0");

    Restart();
    // The default of 5 differs from the stored 120 on purpose; had the value been lost, 5 would
    // come back.
    EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("coins", 5)->Value(), 120);
    EXPECT_EQ(Core::Data->GetProperty<std::string>("name", std::string(), Key("Local"), "car")->Value(), "Rusty");
    EXPECT_EQ(Core::Data->GetProperty<std::string>("rank", "bronze", Key("Other"))->Value(), "gold");
    EXPECT_EQ(*Core::Data->GetProperty<std::shared_ptr<std::vector<std::int32_t>>>("flags")->Value(),
              (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(Core::Data->GetProperty<std::string>("secret", std::string(), Key("Internal"))->Value(), "x");
}

TEST_F(DataTest, StoredValuesWithoutAValueComeBackEmptyAndTheContainerStaysReadable) {
    Start(fmt::format(R"({{"dataContainers": [{}]}})", LocalContainer()));
    // The default is true and the value set is empty, so after the restart an empty result can
    // only come from the store. If "no value" were treated like "not stored", true would return.
    Core::Data->GetProperty<std::optional<bool>>("announce", std::optional<bool>(true))->SetValue(std::nullopt);
    Core::Data->GetProperty<std::shared_ptr<std::vector<std::int32_t>>>("nothing", nullptr);
    // An ordinary neighbour in the same container: were the empty entries written in a form that
    // breaks reading, this value would be lost with them.
    Core::Data->GetProperty<std::int32_t>("coins", 5)->SetValue(120);
    std::optional<DataOperationResult> all;
    Core::Data->SaveAll([&](const DataOperationResult& result) { all = result; });
    ASSERT_TRUE(RunUntilReally([&] { return all.has_value(); }));
    ASSERT_TRUE(all->IsSuccess);

    Restart();
    EXPECT_EQ(Core::Data->GetProperty<std::optional<bool>>("announce", std::optional<bool>(true))->Value(),
              std::nullopt);
    EXPECT_EQ(Core::Data->GetProperty<std::shared_ptr<std::vector<std::int32_t>>>("nothing")->Value(), nullptr);
    EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("coins", 5)->Value(), 120);
}

// Counts the entries in the folder where damaged texts are put aside. A missing folder counts as 0
// and must be tested first, because a directory iterator throws on a path that does not exist.
std::size_t Dumps() {
    const auto folder = std::filesystem::path(Application::PersistentDataPath) / "DataContainerDump";
    if (!std::filesystem::is_directory(folder))
        return 0;
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

/// The stored text with every occurrence of one piece of its bytes replaced by another of the same length.
std::string Replaced(const std::string& text, std::string_view from, std::string_view to) {
    // The text has to be valid Base64, as the decoded bytes are used without a further test. The
    // replacement works on these bytes because the words to be changed cannot be found in the
    // encoded text.
    const auto bytes = engine::DecodeBase64(text);
    std::string plain(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // The search resumes at the spot just replaced, not after it, so it ends only if the new piece
    // does not form the old one again. With "float" turned into "flaot" the next search moves on
    // to the following occurrence.
    for (std::size_t at = plain.find(from); at != std::string::npos; at = plain.find(from, at))
        plain.replace(at, from.size(), to);
    return engine::EncodeBase64(plain);
}

// One way to spoil a stored group, with the outcome that the tests should expect from it. The name
// labels the case in failure messages.
struct Damage {
    const char* name;
    // Takes the stored text and returns the spoiled one. It may be left empty, which one test uses
    // for damage that is not a text at all.
    std::function<std::string(const std::string&)> damage;
    /// The records that the damage leaves out; every record of the group when it is empty.
    std::vector<std::string> lost;
};

/// The damages that a group's text can suffer: not Base64, cut short, one value of a type that no property holds.
std::vector<Damage> RecordDamages() {
    // The cut keeps about half of the text, rounded down to a multiple of four: 100 characters
    // give 100 / 8 * 4 = 48. Since Base64 works in blocks of four, what remains still decodes, and
    // the damage lies in the missing records. The last case touches only the property "speed", the
    // one float among the saved values.
    return {
        {"not Base64", [](const std::string&) { return std::string("not a stored group"); }, {}},
        {"cut short", [](const std::string& text) { return text.substr(0, text.size() / 8 * 4); }, {}},
        {"a value type that no property holds",
         [](const std::string& text) { return Replaced(text, "float", "flaot"); },
         {"speed"}},
    };
}

TEST_F(DataTest, HostileADamagedSaveRecordIsKeptAsideOnceAndTheSessionIsSavedAroundIt) {
    const std::vector<Damage> damages = RecordDamages();
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        Start(Containers(LocalContainer()));
        // Coins and speed share the untagged group chunk_0_0, while the name lies in the group of
        // the tag "car". Damage to chunk_0_0 must therefore never reach the name.
        Core::Data->GetProperty<std::int32_t>("coins", 0)->SetValue(700);
        Core::Data->GetProperty<float>("speed", 0)->SetValue(2.5f);
        Core::Data->GetProperty<std::string>("name", std::string(), Key("Local"), "car")->SetValue("Rusty");
        ASSERT_TRUE(Saved("Local").IsSuccess);
        // The damage goes in through the store itself and is flushed, so the file holds the
        // spoiled text too when the service starts again.
        Store().SetString("chunk_0_0", damage.damage(Store().GetString("chunk_0_0")));
        ASSERT_TRUE(Store().Flush());
        // Dumps of earlier cases stay in the folder from one pass of the loop to the next, so the
        // test compares with the count before the restart and not with a fixed number.
        const std::size_t dumpsBefore = Dumps();

        Restart();
        const auto errors = log.Take(engine::LogLevel::Error);
        // The mark and the dump stay, and the message names the file and the entry.
        EXPECT_FALSE(Core::Data->IsDataFormatCorrect("Local"));
        EXPECT_EQ(Dumps(), dumpsBefore + 1);
        EXPECT_THAT(errors, Contains(AllOf(HasSubstr("'chunk_0_0'"), HasSubstr(Store().File().string()),
                                           HasSubstr("kept aside in"))));
        for (const std::string& lost : damage.lost)
            EXPECT_THAT(errors, Contains(HasSubstr("'" + lost + "'")));
        // What can be read is there, and the container saves as usual.
        EXPECT_TRUE(Core::Data->IsContainerInitialized("Local"));
        EXPECT_EQ(Core::Data->GetProperty<std::string>("name", std::string(), Key("Local"), "car")->Value(), "Rusty");
        // An empty list of lost records means the whole group is gone, so coins fall back to 0.
        // When only "speed" is named, its neighbour in the same group must still read 700.
        const bool coinsLost = damage.lost.empty();
        EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("coins", 0)->Value(), coinsLost ? 0 : 700);
        // One value that may have been lost is written again and one that never existed is added,
        // which shows that the container takes both kinds after the damage.
        Core::Data->GetProperty<std::int32_t>("coins", 0)->SetValue(400);
        Core::Data->GetProperty<std::int32_t>("gems", 0)->SetValue(3);
        EXPECT_TRUE(Saved("Local").IsSuccess);

        // The next start finds nothing damaged: no second dump, and the session's values.
        Restart();
        EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Not(Contains(HasSubstr("cannot be read"))));
        EXPECT_TRUE(Core::Data->IsDataFormatCorrect("Local"));
        EXPECT_EQ(Dumps(), dumpsBefore + 1);
        EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("coins", 0)->Value(), 400);
        EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("gems", 0)->Value(), 3);
        EXPECT_EQ(Core::Data->GetProperty<std::string>("name", std::string(), Key("Local"), "car")->Value(), "Rusty");
        // Each damage must begin from an empty store. The service is stopped before the store is
        // emptied and flushed, so the deleted entries cannot come back with the next engine start.
        Stop();
        Store().DeleteAll();
        ASSERT_TRUE(Store().Flush());
        StartEngine();
    }
}

// The same damages, to the file alone: the copy of the last save beside it still holds the group, so what the damage
// took comes back from it, and the player can be told that nothing but that save is at stake.
TEST_F(DataTest, HostileADamagedSaveRecordComesBackFromTheCopyOfTheLastSave) {
    std::vector<Damage> damages = RecordDamages();
    // A case without a function: the entry is replaced by an integer, so the column no longer
    // holds text. It needs its own SQL statement below.
    damages.push_back({"a number in place of the text", {}, {}});
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        Start(Containers(LocalContainer()));
        Core::Data->GetProperty<std::int32_t>("coins", 0)->SetValue(17500);
        Core::Data->GetProperty<float>("speed", 0)->SetValue(2.5f);
        Core::Data->GetProperty<std::string>("name", std::string(), Key("Local"), "car")->SetValue("Rusty");
        ASSERT_TRUE(Saved("Local").IsSuccess);
        // Text and path are copied now, while the store can still be asked; once the engine is
        // released below there is no store to ask until it starts again.
        const std::string stored = Store().GetString("chunk_0_0");
        const std::filesystem::path file = Store().File();
        Stop();
        // The disk spoils the file while the game is away; the copy beside it stays as the last save left it.
        running.reset();
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
        // The text can stand between single quotes without escaping, because the damages return
        // either Base64 or a fixed phrase without quotes. The number is written without quotes so
        // that it is stored as an integer.
        const std::string update =
            damage.damage
                ? fmt::format("UPDATE preferences SET value = '{}' WHERE key = 'chunk_0_0'", damage.damage(stored))
                : std::string("UPDATE preferences SET value = 5 WHERE key = 'chunk_0_0'");
        EXPECT_EQ(sqlite3_exec(database, update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(database);
        // Everything that was released before the file was edited has to be built anew: first the
        // engine with its store, then the service that loads from it.
        StartEngine();
        Start(Containers(LocalContainer()));

        // Unlike damage put in through the store, nothing falls back to a default here: coins,
        // speed and name all have their saved values, whichever part was spoiled.
        EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("coins", 0)->Value(), 17500);
        EXPECT_EQ(Core::Data->GetProperty<float>("speed", 0)->Value(), 2.5f);
        EXPECT_EQ(Core::Data->GetProperty<std::string>("name", std::string(), Key("Local"), "car")->Value(), "Rusty");
        const auto errors = log.Take(engine::LogLevel::Error);
        EXPECT_THAT(errors, Contains(HasSubstr("copy of the last save")));
        // With a damaged text the service must also say how it went: something was restored,
        // nothing was lost, and no loss of unknown extent remains. The number case is checked only
        // through the values and the log.
        if (damage.damage) {
            const IDataService::DamagedData damaged = Core::Data->Damaged();
            EXPECT_FALSE(damaged.restored.empty());
            EXPECT_TRUE(damaged.lost.empty());
            EXPECT_FALSE(damaged.unknownLost);
        }
        // Saved anew, the file holds them again.
        Restart();
        EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("coins", 0)->Value(), 17500);
        // The report belongs to the start that met the damage; after a clean load it is empty.
        EXPECT_TRUE(Core::Data->Damaged().Empty());
        Stop();
        Store().DeleteAll();
        ASSERT_TRUE(Store().Flush());
        StartEngine();
        log.Take(engine::LogLevel::Error);
    }
}

TEST_F(DataTest, HostileADamagedRecordOfTheInternalContainerIsKeptAsideOnceAndTheOthersSave) {
    Start(Containers(LocalContainer()));
    Core::Data->GetProperty<std::string>("secret", std::string(), Key("Internal"))->SetValue("x");
    Core::Data->GetProperty<std::string>("token", std::string(), Key("Internal"))->SetValue("y");
    ASSERT_TRUE(Saved("Internal").IsSuccess);
    // The internal container keeps each value under its own name in the store, so one entry can be
    // spoiled alone. The JSON lacks its closing brace and cannot be parsed.
    Store().SetString("secret", "{\"type\": 1");
    ASSERT_TRUE(Store().Flush());

    Restart();
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                Contains(AllOf(HasSubstr("'secret'"), HasSubstr(Store().File().string()), HasSubstr("kept aside in"))));
    EXPECT_EQ(Dumps(), 1u);
    EXPECT_TRUE(Core::Data->IsContainerInitialized("Internal"));
    // The damage is limited to its own entry: the token beside it is read and, below, changed and
    // saved, where a failed container would refuse the save.
    EXPECT_EQ(Core::Data->GetProperty<std::string>("token", std::string(), Key("Internal"))->Value(), "y");
    Core::Data->GetProperty<std::string>("token", std::string(), Key("Internal"))->SetValue("z");
    EXPECT_TRUE(Saved("Internal").IsSuccess);

    Restart();
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Not(Contains(HasSubstr("cannot be read"))));
    // Still one dump: the save in between leaves no damaged text behind that the second start
    // could put aside again.
    EXPECT_EQ(Dumps(), 1u);
    EXPECT_EQ(Core::Data->GetProperty<std::string>("token", std::string(), Key("Internal"))->Value(), "z");
}

TEST_F(DataTest, HostileADamagedEntryThatCannotBeKeptAsideIsNeverOverwritten) {
    Start(Containers(LocalContainer()));
    Core::Data->GetProperty<std::int32_t>("coins", 0)->SetValue(7);
    ASSERT_TRUE(Saved("Local").IsSuccess);
    const std::string damaged = "not a stored group";
    Store().SetString("chunk_0_0", damaged);
    ASSERT_TRUE(Store().Flush());
    // A file where the dumps' folder belongs: no copy of the text can be written.
    ASSERT_FALSE(engine::WriteFileAtomically(Application::PersistentDataPath + "/DataContainerDump", "x"));

    Restart();
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                Contains(AllOf(HasSubstr("'chunk_0_0'"), HasSubstr("nothing of the container is saved"))));
    EXPECT_FALSE(Core::Data->IsDataFormatCorrect("Local"));
    // The opposite of the case where a dump can be written: with no copy of the damaged text, the
    // container stays uninitialized, because saving it would destroy the only text there is. The
    // internal container is judged separately and stays usable.
    EXPECT_FALSE(Core::Data->IsContainerInitialized("Local"));
    EXPECT_TRUE(Core::Data->IsDataFormatCorrect("Internal"));

    // The property can still be created and set in memory. Only the save is refused, with an error
    // code, and the entry in the store keeps its damaged text byte for byte.
    Core::Data->GetProperty<std::int32_t>("coins", 0)->SetValue(8);
    const DataOperationResult saved = Saved("Local");
    EXPECT_FALSE(saved.IsSuccess);
    EXPECT_EQ(saved.ErrorCode, DataErrorCodes::CannotSaveData);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                Contains("Trying to save properties of data container 'Local'. Saving is not possible after data has "
                         "been corrupted."));
    EXPECT_EQ(Store().GetString("chunk_0_0"), damaged);

    // The file keeps what could not be read, so it is no generation to go back to: another container's saves reach
    // the file and leave the copy of the last save as it was.
    const auto inCopy = [&](const char* key) {
        // Stays empty when the file cannot be opened, the key is absent or the value is null, so
        // the checks below cannot tell these cases apart.
        std::string found;
        sqlite3* database = nullptr;
        // With immutable=1 SQLite treats the file as unchangeable and takes no locks, so looking
        // into the copy cannot disturb it. The parameter counts only because the open call also
        // passes SQLITE_OPEN_URI.
        const std::string uri = "file:" + Store().LastGoodFile().string() + "?immutable=1";
        if (sqlite3_open_v2(uri.c_str(), &database, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
            const std::string select = fmt::format("SELECT value FROM preferences WHERE key = '{}'", key);
            sqlite3_exec(
                database, select.c_str(),
                [](void* into, int, char** columns, char**) {
                    *static_cast<std::string*>(into) = columns[0] ? columns[0] : "";
                    return 0;
                },
                &found, nullptr);
        }
        // Closed on both paths: SQLite usually hands out a connection even when opening fails, and
        // closing a null one does nothing.
        sqlite3_close(database);
        return found;
    };
    // Taken before the other container's save, so that the comparison after it shows whether that
    // save touched the copy.
    const std::string copied = inCopy("chunk_0_0");
    Core::Data->GetProperty<std::string>("token", std::string(), Key("Internal"))->SetValue("new");
    EXPECT_TRUE(Saved("Internal").IsSuccess);
    const auto storedToken = Store().GetString("token");
    // This check gives the next one its meaning: a key missing from the copy reads as an empty
    // string, which differs from the stored token only if that is not empty itself.
    EXPECT_FALSE(storedToken.empty());
    EXPECT_NE(inCopy("token"), storedToken);
    EXPECT_EQ(inCopy("chunk_0_0"), copied);
    log.Take(engine::LogLevel::Error);
}

TEST_F(DataTest, TheControllersRaiseTheDataFormatErrorOfADamagedContainer) {
    // The list names one group and the group's text is no valid group, so the load goes wrong
    // inside the group and not at the list. Both are set before any controller exists.
    Store().SetString("dict_formatter_meta_0", "chunk_0_0");
    Store().SetString("chunk_0_0", "AAAA");
    auto properties = std::make_shared<Properties>();
    Profiles profiles;
    profiles.Initialize({});
    DataConflictController conflicts(profiles);
    DataContainerControllers controllers(properties, conflicts);
    std::vector<std::string> errors;
    std::vector<std::string> succeeded;
    engine::Tracked listener;
    controllers.DataFormatError.Add(&listener, [&](const std::string& key) { errors.push_back(key); });
    controllers.ContainerInitializationSucceeded.Add(&listener,
                                                     [&](const std::string& key) { succeeded.push_back(key); });
    // Listeners are attached first because this container initializes within the call; the
    // expectations follow without any waiting.
    controllers.InitializeDataContainerController(DataConfigNode::DefaultLocalContainer(), std::nullopt);
    EXPECT_THAT(errors, ElementsAre("Local"));
    // The damaged text is kept aside, and the container goes on without it.
    EXPECT_THAT(succeeded, ElementsAre("Local"));
    EXPECT_FALSE(controllers.IsDataFormatCorrect("Local"));
    // A key that no container has counts as correct: the question is whether damage was found, not
    // whether the container exists.
    EXPECT_TRUE(controllers.IsDataFormatCorrect("Unknown"));
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                Contains("Unable to load data from container 'Local'. Marking container as corrupted."));
}

TEST_F(DataTest, AContainerWhoseProviderCannotStartIsNotReadAndReportsTheProvidersFailure) {
    // The configuration names the provider by its type name, so the type has to be in the registry
    // before the controller looks it up.
    engine::TypeRegistry::Add<Testing::UnstartableProvider>();
    auto properties = std::make_shared<Properties>();
    Profiles profiles;
    profiles.Initialize({});
    DataConflictController conflicts(profiles);
    DataContainerControllers controllers(properties, conflicts);
    DataContainerConfiguration cloud = DataConfigNode::DefaultLocalContainer();
    cloud.key = "Cloud";
    // Without this the container could start as soon as it is registered, and the explicit call
    // below would no longer be the one whose callback receives the failure.
    cloud.initializeAutomatically = false;
    cloud.dataContainerDefinitionHistory[0].providerTypeName = "Velmoran.Data.Testing.UnstartableProvider";
    controllers.InitializeDataContainerController(cloud, std::nullopt);
    std::optional<DataOperationResult> result;
    controllers.InitializeDataContainer("Cloud", [&](const DataOperationResult& r) { result = r; });
    // No waiting here: the provider reports within the call, so the result has to be there when it
    // returns.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ErrorCode, DataErrorCodes::InitializationFailed);
    EXPECT_EQ(result->ErrorDetails, "No service.");
    // A provider that cannot start says nothing about the stored data, so the container is
    // uninitialized but not marked as damaged.
    EXPECT_TRUE(controllers.IsDataFormatCorrect("Cloud"));
    EXPECT_FALSE(controllers.IsContainerInitialized("Cloud"));
}

TEST_F(DataTest, AProviderThatAnswersAfterTheLoadDecidesHowTheInitializationEnds) {
    engine::TypeRegistry::Add<Testing::AnsweringProvider>();
    const struct {
        DataOperationResult answer;
        bool succeeds;
    } cases[] = {
        {DataOperationResult::Success(), true},
        {DataOperationResult::Failure(DataErrorCodes::InitializationFailed, "Not yet."), false},
    };
    for (const auto& each : cases) {
        // Each case gets its own set of controllers, since a container that has already been
        // initialized under the same key would blur the outcome of the next.
        auto properties = std::make_shared<Properties>();
        Profiles profiles;
        profiles.Initialize({});
        DataConflictController conflicts(profiles);
        DataContainerControllers controllers(properties, conflicts);
        DataContainerConfiguration cloud = DataConfigNode::DefaultLocalContainer();
        cloud.key = "Cloud";
        cloud.initializeAutomatically = false;
        cloud.dataContainerDefinitionHistory[0].providerTypeName = "Velmoran.Data.Testing.AnsweringProvider";
        controllers.InitializeDataContainerController(cloud, std::nullopt);
        int failed = 0;
        engine::Tracked listener;
        controllers.ContainerInitializationFailed.Add(&listener, [&] { ++failed; });
        // Set before initialization because the provider reads the answer while the call below is
        // running.
        Testing::AnsweringProvider::answer = each.answer;
        Testing::AnsweringProvider::heard.clear();
        std::optional<DataOperationResult> result;
        controllers.InitializeDataContainer("Cloud", [&](const DataOperationResult& r) { result = r; });
        ASSERT_TRUE(result);
        // Exactly one entry shows that the provider was asked once, and with the container's own
        // key.
        EXPECT_THAT(Testing::AnsweringProvider::heard, ElementsAre("Cloud"));
        EXPECT_EQ(result->IsSuccess, each.succeeds);
        // The provider's text must arrive unchanged. For success both sides carry whatever details
        // a success has.
        EXPECT_EQ(result->ErrorDetails, each.answer.ErrorDetails);
        // The event goes with the result: raised once on failure and not at all on success.
        EXPECT_EQ(failed, each.succeeds ? 0 : 1);
    }
}

TEST_F(DataTest, AValueThatCannotBeStoredKeepsItsStoredFormAndTheContainersOtherValuesAreSaved) {
    using Chain = std::shared_ptr<Testing::Link>;
    engine::TypeRegistry::Add<Testing::Link>();
    ValueCodecs::Add<Chain>();
    // Saved only when asked, so that nothing writes after the failing save; the tagged container writes on workers.
    const std::string each = R"({"key": "Each", "uniqueDataIdentifier": "3", "savingMode": 2,
        "dataContainerDefinitionHistory": [{"providerTypeName": "Velmoran.Data.PreferencesDataProvider",
        "formatterTypeName": "Velmoran.Data.DictionaryContainerFormatter", "enableProfileSupport": false}]})";
    // The two containers use different formatters, so the same rule is checked for values stored
    // in groups, written on workers, and for values stored by the dictionary formatter.
    Start(fmt::format(R"({{"dataContainers": [{}, {}]}})",
                      LocalContainer(R"("savingMode": 2, "serializeOnThread": true)"), each));
    const std::vector<std::string> containers{"Local", "Each"};
    // Keeps a handle on each loop so that it can be opened again at the end.
    std::vector<Chain> loops;
    for (const std::string& container : containers) {
        SCOPED_TRACE(container);
        // The container's name is part of the property's key, because saving a single property
        // further down passes only that key and no container.
        auto coins = Core::Data->GetProperty<std::int32_t>(container + ".coins", 0, Key(container));
        auto chain = Core::Data->GetProperty<Chain>(container + ".chain", nullptr, Key(container), "links");
        coins->SetValue(120);
        // First a value that can be stored, so that there is an earlier stored form for the
        // failing save to keep.
        chain->SetValue(std::make_shared<Testing::Link>(Testing::Link{1, nullptr}));
        ASSERT_TRUE(Saved(container).IsSuccess);

        coins->SetValue(300);
        loops.push_back(std::make_shared<Testing::Link>(Testing::Link{2, nullptr}));
        // The link now holds itself, so writing it out would never reach an end. The save has to
        // notice this and report it.
        loops.back()->next = loops.back();
        chain->SetValue(loops.back());
        // This property fails too but was never stored, so the message differs: "is not saved"
        // rather than "keeps its earlier stored value". After the restart it reads its default of
        // 7, not 9.
        Core::Data->GetProperty<std::uint32_t>(container + ".odd", 7, Key(container))->SetValue(9);
        const DataOperationResult result = Saved(container);
        EXPECT_FALSE(result.IsSuccess);
        EXPECT_EQ(result.ErrorCode, DataErrorCodes::CannotSaveData);
        const std::string kept = "Property '" + container + ".chain' keeps its earlier stored value";
        const std::string lost = "Property '" + container + ".odd' is not saved";
        EXPECT_THAT(result.ErrorDetails.value_or(""), AllOf(HasSubstr(kept), HasSubstr(lost)));
        EXPECT_TRUE(log.Contains(kept));

        // Saving the property alone takes another path than saving the container, and must report
        // the same reason.
        std::optional<DataOperationResult> alone;
        Core::Data->SavePropertyImmediately(container + ".odd",
                                            [&](const std::string&, const DataOperationResult& r) { alone = r; });
        ASSERT_TRUE(RunUntilReally([&] { return alone.has_value(); }));
        EXPECT_FALSE(alone->IsSuccess);
        EXPECT_THAT(alone->ErrorDetails.value_or(""), HasSubstr(lost));
    }
    // Opens every loop before the restart; otherwise each link would keep itself alive for good.
    for (const Chain& loop : loops)
        loop->next.reset();

    Restart();
    for (const std::string& container : containers) {
        SCOPED_TRACE(container);
        // The save reported failure, yet the new 300 was written: one value that cannot be stored
        // does not hold back the others.
        EXPECT_EQ(Core::Data->GetProperty<std::int32_t>(container + ".coins", 0, Key(container))->Value(), 300);
        const Chain chain = Core::Data->GetProperty<Chain>(container + ".chain", nullptr, Key(container))->Value();
        ASSERT_TRUE(chain);
        // Length 1 is the first chain; 2 would mean that part of the looped one had been written.
        EXPECT_EQ(chain->length, 1);
        EXPECT_EQ(Core::Data->GetProperty<std::uint32_t>(container + ".odd", 7, Key(container))->Value(), 7u);
    }
}

TEST_F(DataTest, BatchedSavesOfOneWindowMakeOneWriteAndPausingWritesAtOnce) {
    Start(Containers(LocalContainer(R"("enableSaveBatching": true, "saveBatchingDuration": 0.0333)")));
    for (const char* key : {"a", "b", "c"})
        Core::Data->GetProperty<std::int32_t>(key, 0)->SetValue(1);
    std::vector<std::pair<std::string, bool>> results;
    for (const char* key : {"a", "b", "c"})
        Core::Data->SaveProperty(key, [&](const std::string& saved, const DataOperationResult& result) {
            results.emplace_back(saved, result.IsSuccess);
        });
    // Three saves were asked for and none has answered: they wait for the window to close. An
    // answer at this point would mean that each save was written on its own.
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(RunUntilReally([&] { return results.size() == 3; }, 2));
    EXPECT_THAT(results, ElementsAre(std::pair<std::string, bool>("a", true), std::pair<std::string, bool>("b", true),
                                     std::pair<std::string, bool>("c", true)));
    // One message for three properties, and none for a single one, is how the log shows that the
    // saves were joined into one write.
    EXPECT_TRUE(log.Contains("Saving '3' properties in container 'Local'"));
    EXPECT_FALSE(log.Contains("Saving '1' property in container 'Local'"));

    // Going to the background writes through to the disk before the call returns.
    Core::Data->GetProperty<std::int32_t>("a", 0)->SetValue(99);
    // No save was asked for the value 99; the pause alone has to write it.
    Core::EngineHost->ApplicationPause.Raise(true);
    // A second reader on the same file sees what has reached the disk, whereas the running store
    // could answer from memory.
    const engine::Preferences reader(Store().File());
    EXPECT_EQ(reader.GetString("chunk_0_0"), Store().GetString("chunk_0_0"));
    EXPECT_FALSE(Store().HasUnflushedChanges());
    Restart();
    EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("a", 0)->Value(), 99);
}

TEST_F(DataTest, ASaveOvertakenByALaterOneWritesTheCurrentValues) {
    Start(Containers(LocalContainer(R"("serializeOnThread": true)")));
    auto coins = Core::Data->GetProperty<std::int32_t>("coins", 0);
    coins->SetValue(1);
    // Only successes are counted, since true adds 1 and false adds 0. A failed save would leave
    // the sum below 2 and the wait would not be met.
    int reports = 0;
    Core::Data->SaveProperty("coins",
                             [&](const std::string&, const DataOperationResult& r) { reports += r.IsSuccess; });
    // The value changes while the first save may still be on a worker. Whichever of the two
    // finishes last, the older 1 must not end up over the 2.
    coins->SetValue(2);
    Core::Data->SavePropertyImmediately(
        "coins", [&](const std::string&, const DataOperationResult& r) { reports += r.IsSuccess; });
    ASSERT_TRUE(RunUntilReally([&] { return reports == 2; }));
    Restart();
    EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("coins", 0)->Value(), 2);
}

TEST_F(DataTest, DeletingRemovesTheValueFromTheStoreAndRefusesUnknownKeys) {
    Start(Containers(LocalContainer()));
    Core::Data->GetProperty<std::int32_t>("a", 0)->SetValue(1);
    Core::Data->GetProperty<std::int32_t>("b", 0)->SetValue(2);
    ASSERT_TRUE(Saved("Local").IsSuccess);

    std::vector<std::string> removed;
    engine::Tracked listener;
    Core::Data->PropertyDeleted.Add(&listener, [&](const std::string& key) { removed.push_back(key); });
    std::optional<DataOperationResult> result;
    const auto record = [&](const DataOperationResult& r) { result = r; };
    // The key exists but is named twice, and the whole request is refused with nothing removed.
    // The result is read at once, because a refusal is reported within the call.
    Core::Data->DeletePropertiesAndSave({"a", "a"}, record);
    EXPECT_EQ(result->ErrorCode, DataErrorCodes::PropertyNotFound);
    Core::Data->DeletePropertyAndSave("missing", record);
    EXPECT_EQ(result->ErrorCode, DataErrorCodes::PropertyNotFound);
    EXPECT_TRUE(removed.empty());

    // The refusals above have filled the optional; without emptying it the wait below would end at
    // once with the old answer.
    result.reset();
    Core::Data->DeletePropertyAndSave("a", record);
    ASSERT_TRUE(RunUntilReally([&] { return result.has_value(); }));
    EXPECT_TRUE(result->IsSuccess);
    EXPECT_THAT(removed, ElementsAre("a"));
    EXPECT_FALSE(Core::Data->ContainsPropertyKey("a"));
    log.Take(engine::LogLevel::Warning);
    Restart();
    EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("a", 0)->Value(), 0);
    // The neighbour from the same save is still there, so the deletion took only the one value.
    EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("b", 0)->Value(), 2);
}

TEST_F(DataTest, AClearedContainerStaysClearWhenOnePropertyIsSavedAfterwards) {
    Start(Containers(LocalContainer()));
    Core::Data->GetProperty<std::int32_t>("old", 0)->SetValue(1);
    ASSERT_TRUE(Saved("Local").IsSuccess);
    std::optional<DataOperationResult> cleared;
    Core::Data->Clear("Local", [&](const DataOperationResult& r) { cleared = r; });
    ASSERT_TRUE(RunUntilReally([&] { return cleared.has_value(); }));
    EXPECT_TRUE(cleared->IsSuccess);
    // The list of groups is empty after the clear, so a later load finds no group to read for this
    // container.
    EXPECT_EQ(Store().GetString("dict_formatter_meta_0"), "");

    Core::Data->GetProperty<std::int32_t>("new", 0)->SetValue(3);
    std::optional<DataOperationResult> saved;
    // Saving a single property writes its group anew; values from before the clear must not be
    // carried into it.
    Core::Data->SaveProperty("new", [&](const std::string&, const DataOperationResult& r) { saved = r; });
    ASSERT_TRUE(RunUntilReally([&] { return saved.has_value(); }));
    Restart();
    // Asked before any property named "old" is requested, since requesting one would create it and
    // the key would then exist.
    EXPECT_FALSE(Core::Data->ContainsPropertyKey("old"));
    EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("new", 0)->Value(), 3);
}

TEST_F(DataTest, ASwitchedProfileStartsFromTheDefaultsAndKeepsEachProfilesValues) {
    Start(fmt::format(R"({{"dataContainers": [{}], "profiles": [{{"key": "first", "uniqueIdentifier": "p1"}},
                          {{"key": "second", "uniqueIdentifier": "p2"}}]}})",
                      LocalContainer()));
    EXPECT_EQ(Core::Data->GetProfilesKeys(), (std::vector<std::string>{"first", "second"}));
    Core::Data->SwitchProfile("first");
    ASSERT_TRUE(Restarted());
    EXPECT_EQ(Core::Data->CurrentProfileKey(), "first");
    // The same property object is held across the switches below, so its value has to follow the
    // profile without being fetched again.
    auto coins = Core::Data->GetProperty<std::int32_t>("coins", 10);
    coins->SetValue(50);
    ASSERT_TRUE(Saved("Local").IsSuccess);
    // The profile's identifier, not its key, goes in front of the store's keys: "first" has the
    // identifier p1, so its list lies under p1#dict_formatter_meta_0.
    EXPECT_TRUE(Store().Has("p1#dict_formatter_meta_0"));

    Core::Data->SwitchProfile("second");
    ASSERT_TRUE(Restarted());
    EXPECT_EQ(Core::Data->CurrentProfileKey(), "second");
    // The second profile has nothing stored, so the default of 10 returns and not the 50 set under
    // the first.
    EXPECT_EQ(coins->Value(), 10);
    coins->SetValue(70);
    ASSERT_TRUE(Saved("Local").IsSuccess);

    Core::Data->SwitchProfile("first");
    ASSERT_TRUE(Restarted());
    EXPECT_EQ(coins->Value(), 50);
    // Choosing the profile that is already current is no switch: the service stays initialized and
    // only a warning is logged.
    Core::Data->SwitchProfile("first");
    EXPECT_TRUE(Core::Data->IsInitialized());
    EXPECT_THAT(log.Take(engine::LogLevel::Warning), Contains("Profile already set to 'first'"));
}

TEST_F(DataTest, AClearThatTheConfigurationForbidsStillRestartsAndReportsFalse) {
    Start(fmt::format(R"({{"allowClear": false, "dataContainers": [{}]}})", LocalContainer()));
    Core::Data->GetProperty<std::int32_t>("a", 0)->SetValue(1);
    ASSERT_TRUE(Saved("Local").IsSuccess);
    std::optional<bool> cleared;
    // The clear is forbidden, but the caller is still answered, with false, and the service still
    // restarts; the test waits for both.
    Core::Data->ClearAllAndReinitialize([&](bool success) { cleared = success; });
    ASSERT_TRUE(Restarted());
    ASSERT_TRUE(RunUntilReally([&] { return cleared.has_value(); }));
    EXPECT_EQ(cleared, false);
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                Contains("'DataService' clearing properties is disabled in 'DataConfigNode'. Check remote config to "
                         "change this."));
    EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("a", 0)->Value(), 1);
    // The entry is looked up in the store as well, so the value 1 is known to come from the file's
    // data and not from memory that outlived the restart.
    EXPECT_TRUE(Store().Has("chunk_0_0"));
}

TEST_F(DataTest, EverySaveDeleteAndContainerCallIsRefusedBeforeTheServiceStarts) {
    // A service of its own that is never started, apart from the shared one.
    DataService service;
    std::vector<std::string> codes;
    // A success would carry no code and enter the list as an empty string, so it cannot pass for a
    // refusal.
    const auto result = [&](const DataOperationResult& r) { codes.push_back(r.ErrorCode.value_or("")); };
    const auto keyed = [&](const std::string&, const DataOperationResult& r) {
        codes.push_back(r.ErrorCode.value_or(""));
    };
    service.SaveAll(result, false);
    service.Save("Local", keyed, true);
    service.SaveProperty("coins", keyed, false);
    service.DeletePropertyAndSave("coins", result, false);
    service.DeletePropertiesAndSave({"coins"}, result, true);
    service.CanSave("Local", keyed);
    service.InitializeDataContainer("Local", result);
    std::optional<bool> deinitialized;
    service.DeinitializeDataContainer("Local", [&](bool done) { deinitialized = done; });
    // Each call answers before it returns, so the codes stand in the order of the calls. The six
    // save, delete and can-save calls share one code, and initializing a container has its own.
    EXPECT_THAT(codes, ElementsAre("cannot_save_data", "cannot_save_data", "cannot_save_data", "cannot_save_data",
                                   "cannot_save_data", "cannot_save_data", "initialization_failed"));
    EXPECT_EQ(deinitialized, false);
    log.Take(engine::LogLevel::Warning);
    // Reading and creating properties work at any time; without a configuration they belong to no container.
    EXPECT_EQ(service.GetProperty<std::int32_t>("coins", 3)->Value(), 3);
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace Velmoran::Data
