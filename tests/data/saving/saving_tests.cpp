/*
 * Tests when containers are saved, in which order, and what is reported when a save fails. Each
 * test configures one or two containers, changes properties through Core::Data and then looks at
 * the log, at the results or directly at the preferences. Entries there carry the container's
 * identifier, so "chunk_0_0" belongs to "Local" and "chunk_5_0" to "Other". Several tests restart
 * the framework, since only a value read back after that proves that it was stored.
 */
#include "data/data_test.h"
#include "data/properties/properties.h"
#include "data/saving/data_save_controller.h"
#include "engine/io/files.h"
#include "framework/config/config.h"
#include "framework/serialization/json.h"
#include "framework/util/file_utility.h"

namespace Velmoran::Data {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using Key = IDataService::ContainerKey;

// A second container beside "Local", with profile support turned off. Extra settings get a comma
// before them only when there are some, which keeps the JSON valid.
std::string Other(std::string_view settings = "") {
    return fmt::format(R"({{"key": "Other", "uniqueDataIdentifier": "5"{}{}, "dataContainerDefinitionHistory": [{{
        "providerTypeName": "Velmoran.Data.PreferencesDataProvider",
        "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter",
        "enableProfileSupport": false}}]}})",
                       settings.empty() ? "" : ", ", settings);
}

TEST_F(DataTest, AnAggressiveContainerSavesEachPropertyWhenMadeAndWhenChanged) {
    // Saving mode 1 is the aggressive one: creating a property already causes a save, before any
    // value is set.
    Start(fmt::format(R"({{"dataContainers": [{}]}})", LocalContainer(R"("savingMode": 1)")));
    auto coins = Core::Data->GetProperty<std::int32_t>("coins", 4);
    EXPECT_TRUE(log.Contains("Saving property 'coins' in container 'Local' because it was just created."));
    EXPECT_FALSE(Store().GetString("chunk_0_0").empty());
    coins->SetValue(9);
    EXPECT_TRUE(log.Contains("Saving property 'coins' in container 'Local' because its value changed."));
    // Written off the frame, within a few frames.
    EXPECT_TRUE(RunUntilReally([&] { return !Store().HasUnflushedChanges(); }, 5));
    Restart();
    // The default passed is 4 again, so a 9 can only have been loaded.
    EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("coins", 4)->Value(), 9);
}

TEST_F(DataTest, RecordsDetachedFromTheAutomaticSavesAreNoLongerSavedWhenTheyChange) {
    Start(fmt::format(R"({{"dataContainers": [{}, {}]}})", LocalContainer(R"("savingMode": 1)"), Other()));
    auto coins = Core::Data->GetProperty<std::int32_t>("coins", 4);
    auto laps = Core::Data->GetProperty<std::int32_t>("laps", 1);
    // Only "coins" is detached. "laps" stays attached and shows that the automatic saves of the
    // container still work for the rest.
    PropertyMap detached;
    detached.insert_or_assign("coins",
                              *Service()->Controllers().Find("Local")->GetContainerProperties().TryGet("coins"));
    Service()->AutomaticSaves().DetachPropertiesEvents(detached);
    coins->SetValue(9);
    EXPECT_FALSE(log.Contains("Saving property 'coins' in container 'Local' because its value changed."));
    laps->SetValue(2);
    EXPECT_TRUE(log.Contains("Saving property 'laps' in container 'Local' because its value changed."));
}

TEST_F(DataTest, PausingSavesOnlyContainersThatAreNotManualAndFollowsARemoteChange) {
    // "Other" has mode 2, manual, so neither a pause nor a quit saves it. "Local" has no mode set
    // and is saved on a pause.
    Start(fmt::format(R"({{"dataContainers": [{}, {}]}})", LocalContainer(), Other(R"("savingMode": 2)")));
    Core::Data->GetProperty<std::int32_t>("a", 0)->SetValue(1);
    Core::Data->GetProperty<std::int32_t>("b", 0, Key("Other"))->SetValue(2);
    // False means the application resumes, which saves nothing. Only the pause raised below does.
    Core::EngineHost->ApplicationPause.Raise(false);
    EXPECT_FALSE(Store().Has("chunk_0_0"));
    Core::EngineHost->ApplicationPause.Raise(true);
    EXPECT_TRUE(Store().Has("chunk_0_0"));
    // "b" has an unsaved value at this point, so the missing entry is due to the manual mode and
    // not to a lack of changes.
    EXPECT_FALSE(Store().Has("chunk_5_0"));

    // A remote patch that makes "Other" a minimal container re-attaches the automatic saves.
    const auto patch = Json::GetPropertyTreeFromJson(
        fmt::format(R"({{"data": {{"dataContainers": [{}, {}]}}}})", LocalContainer(), Other(R"("savingMode": 0)")));
    Core::Config->Update(*patch);
    // Quitting saves the container now that its mode is 0. The value set before the patch is still
    // held and is what gets written.
    Core::EngineHost->ApplicationQuit.Raise();
    EXPECT_TRUE(Store().Has("chunk_5_0"));
}

TEST_F(DataTest, AMovedPropertyIsWrittenToItsNewContainerBeforeItLeavesTheOld) {
    Start(fmt::format(R"({{"dataContainers": [{}, {}]}})", LocalContainer(), Other()));
    Core::Data->GetProperty<std::int32_t>("level", 0)->SetValue(3);
    // The property has to be stored in "Local" first. Only one that was loaded from there can
    // count as moved after the restart.
    ASSERT_TRUE(Saved("Local").IsSuccess);
    Restart();
    // Loaded into "Local", now asked for in "Other".
    Core::Data->GetProperty<std::int32_t>("level", 0, Key("Other"));
    std::vector<std::string> finished;
    engine::Tracked listener;
    Core::Data->SavingContainerFinished.Add(
        &listener, [&](const std::string& key, const DataOperationResult&) { finished.push_back(key); });
    ASSERT_TRUE(Saved("Other").IsSuccess);
    // "Other" is written first and has the value before "Local" is saved without it. A stop
    // between the two would leave the value in both places rather than in neither. "Other" is
    // reported again at the end.
    EXPECT_EQ(finished, (std::vector<std::string>{"Other", "Local", "Other"}));
    // "level" was the only property in "Local", so its entry disappears altogether.
    EXPECT_FALSE(Store().Has("chunk_0_0"));
    Restart();
    EXPECT_EQ(Core::Data->GetProperty<std::int32_t>("level", 0, Key("Other"))->Value(), 3);
    EXPECT_EQ(Core::Data->GetProperties("Local").size(), 0u);
}

TEST_F(DataTest, SavingAllReportsOneCombinedFailureNamingTheContainerThatFailed) {
    Start(fmt::format(R"({{"dataContainers": [{}, {}]}})", LocalContainer(), Other()));
    Core::Data->GetProperty<std::int32_t>("b", 0, Key("Other"))->SetValue(2);
    // A proper save comes first, so that there is a stored entry to damage.
    ASSERT_TRUE(Saved("Other").IsSuccess);
    Store().SetString("chunk_5_0", "AAAA");
    // The damaged text has to be on the disk, as the restart reads the preferences anew.
    ASSERT_TRUE(Store().Flush());
    // With no copy of the damaged text to be had, its container refuses every save.
    ASSERT_FALSE(engine::WriteFileAtomically(Application::PersistentDataPath + "/DataContainerDump", "x"));
    Restart();
    // Drops the errors from loading the damaged container, which are not what is tested here.
    log.Take(engine::LogLevel::Error);
    Core::Data->GetProperty<std::int32_t>("a", 0)->SetValue(1);
    std::optional<DataOperationResult> result;
    Core::Data->SaveAll([&](const DataOperationResult& r) { result = r; });
    ASSERT_TRUE(RunUntilReally([&] { return result.has_value(); }));
    EXPECT_FALSE(result->IsSuccess);
    // The combined code covers the whole operation, and the details name each container that
    // failed. "Local" is absent from them and its entry is written, so one failing container does
    // not hold up the others.
    EXPECT_EQ(result->ErrorCode, DataErrorCodes::CombinedOperationFailed);
    EXPECT_THAT(result->ErrorDetails.value_or(""),
                HasSubstr("Save containers failed with details:\nSaving container 'Other' failed with error "
                          "'cannot_save_data'."));
    EXPECT_THAT(result->ErrorDetails.value_or(""), ::testing::Not(HasSubstr("'Local'")));
    EXPECT_TRUE(Store().Has("chunk_0_0"));
    log.Take(engine::LogLevel::Error);
}

TEST_F(DataTest, SavesOfTemporaryAndUnknownPropertiesAreRefused) {
    Start(fmt::format(R"({{"dataContainers": [{}]}})", LocalContainer()));
    Core::Data->GetTemporaryProperty<bool>("seen", true);
    std::vector<DataOperationResult> results;
    // One callback collects all three refusals. No frame runs before the count is checked, so each
    // must be reported within its call, and the results can be read in call order.
    const auto record = [&](const std::string&, const DataOperationResult& r) { results.push_back(r); };
    Core::Data->SaveProperty("seen", record);
    Core::Data->SaveProperty("missing", record);
    Core::Data->Save("Nowhere", record);
    ASSERT_EQ(results.size(), 3u);
    // A temporary property exists but may not be saved, while an unknown one is not found. The two
    // have separate codes.
    EXPECT_EQ(results[0].ErrorCode, DataErrorCodes::CannotSaveData);
    EXPECT_EQ(results[0].ErrorDetails, "Property 'seen' is a temporary property and as such cannot be saved.");
    EXPECT_EQ(results[1].ErrorCode, DataErrorCodes::PropertyNotFound);
    EXPECT_EQ(results[2].ErrorCode, DataErrorCodes::ContainerNotFound);
    log.Take(engine::LogLevel::Warning);
    log.Take(engine::LogLevel::Error);
}

TEST_F(DataTest, SavingAllWithOnlyTheInternalContainerReportsSuccessAtOnce) {
    Start(R"({"dataContainers": []})");
    std::optional<DataOperationResult> result;
    Core::Data->SaveAll([&](const DataOperationResult& r) { result = r; });
    // Checked without running a frame: with no configured container there is nothing to wait for.
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->IsSuccess);
}

TEST_F(DataTest, TheRoutineBatcherAlsoMakesOneWriteOfAWindow) {
    // The batcher is chosen by its type name in the configuration, and batching is switched on for
    // the container itself.
    Start(fmt::format(R"({{"saveRequestBatcherTypeName": "RoutineSaveRequestBatcher", "dataContainers": [{}]}})",
                      LocalContainer(R"("enableSaveBatching": true, "serializeOnThread": false)")));
    int saved = 0;
    for (const char* key : {"a", "b"}) {
        Core::Data->GetProperty<std::int32_t>(key, 0)->SetValue(1);
        // Adds 1 for a success and 0 for a failure, so the wait for 2 below ends only if both
        // saves succeeded.
        Core::Data->SaveProperty(key, [&](const std::string&, const DataOperationResult& r) { saved += r.IsSuccess; });
    }
    // Both requests are still waiting in the batch. They are then answered by one write, which the
    // log shows as '2' properties saved together.
    EXPECT_EQ(saved, 0);
    ASSERT_TRUE(RunUntilReally([&] { return saved == 2; }, 2));
    EXPECT_TRUE(log.Contains("Saving '2' properties in container 'Local'"));
}

TEST_F(DataTest, AContainerSaveThatMeetsARunningOneWaitsForIt) {
    // Serializing on a thread keeps the first save running after its call returns. Without that it
    // could be finished before the second request, which would then have nothing to wait for.
    Start(fmt::format(R"({{"dataContainers": [{}]}})", LocalContainer(R"("serializeOnThread": true)")));
    Core::Data->GetProperty<std::int32_t>("a", 0)->SetValue(1);
    std::vector<std::string> order;
    Core::Data->Save("Local", [&](const std::string&, const DataOperationResult&) { order.push_back("first"); });
    EXPECT_TRUE(Service()->Saves().IsSavingContainer("Local"));
    Core::Data->Save("Local", [&](const std::string&, const DataOperationResult&) { order.push_back("second"); });
    ASSERT_TRUE(RunUntilReally([&] { return order.size() == 2; }));
    // The second request is queued, not dropped or merged into silence: its callback runs too,
    // after the first one's.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(log.Contains("Batching save container request for container 'Local'"));
}

} // namespace
} // namespace Velmoran::Data
