/*
 * Tests how the data service gathers provider conflicts, hands them to the game and reports the
 * outcome, and how it answers questions about containers and profiles. No real provider finds a
 * conflict here: the tests raise the provider's events by hand, in the order announce, offer,
 * checked. The service holds back what it gathers until no announced check is still open, then
 * raises one conflict whose answer goes back through the callbacks given with the offer. The
 * providers' own resolution events close the matter. Start comes first in each test, because it
 * brings up the service that the rest calls through Core::Data.
 */
#include "data/controllers/data_conflict_controller.h"
#include "data/data_test.h"
#include "data/storage/data_provider.h"
#include "data/storage/dictionary_data_provider.h"

namespace Velmoran::Data {
namespace {

// Doubled braces are literal braces to fmt, so only the two single pairs take the key and the
// identifier. Containers configured together need different identifiers, as "1" and "2" below,
// because the identifier tells their stored entries apart.
std::string Container(std::string_view key, std::string_view identifier) {
    return fmt::format(R"({{"key": "{}", "uniqueDataIdentifier": "{}", "dataContainerDefinitionHistory": [{{
        "providerTypeName": "Velmoran.Data.PreferencesDataProvider",
        "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter"}}]}})",
                       key, identifier);
}

TEST_F(DataTest, AContainerMadeOverAGivenProviderReadsWhatItsConfiguredContainerSaved) {
    Start(fmt::format(R"({{"dataContainers": [{}]}})", Container("A", "1")));
    // The value differs from the default 0, so reading 12 further down proves that it came from
    // the stored data.
    Core::Data->GetProperty<std::int32_t>("laps", 0, IDataService::ContainerKey("A"))->SetValue(12);
    bool saved = false;
    Core::Data->SaveImmediately(
        "A", [&](const std::string&, const DataOperationResult& result) { saved = result.IsSuccess; });
    // The save answers through a callback, so frames run until it has succeeded. Reading earlier
    // could find nothing stored.
    ASSERT_TRUE(RunUntil([&] { return saved; }));

    auto provider = std::make_shared<PreferencesDataProvider>();
    // Must equal the identifier configured for "A". The second container finds the entries through
    // it, not through the key passed below.
    provider->DataIdentifier = "1";
    const auto made = DataContainerUtility::CreateAndSetupDataContainer("A", provider);
    ASSERT_TRUE(made);
    bool ready = false;
    made->Initialize([&](const DataOperationResult& result) { ready = result.IsSuccess; });
    ASSERT_TRUE(RunUntil([&] { return ready; }));
    EXPECT_EQ(made->GetPropertyValue<std::int32_t>("laps"), 12);

    // A key without a configuration gives a null container and a logged error, even with a usable
    // provider.
    EXPECT_FALSE(DataContainerUtility::CreateAndSetupDataContainer("Nowhere", provider));
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::Contains("Data Container Config with key 'Nowhere' not found."));
}

TEST_F(DataTest, ConflictsOfTwoProvidersAreOfferedOnceAndTheirResolutionIsCounted) {
    Start(fmt::format(R"({{"dataContainers": [{}, {}]}})", Container("A", "1"), Container("B", "2")));
    const auto a = Core::Data->GetDataProvider("A");
    const auto b = Core::Data->GetDataProvider("B");
    ASSERT_TRUE(a && b);

    std::vector<std::shared_ptr<IDataConflict>> conflicts;
    std::vector<std::shared_ptr<IDataConflictResolutionStatus>> statuses;
    engine::Tracked listener;
    Core::Data->DataConflict.Add(
        &listener, [&](const std::shared_ptr<IDataConflict>& conflict) { conflicts.push_back(conflict); });
    Core::Data->DataConflictResolutionFinished.Add(
        &listener, [&](const std::shared_ptr<IDataConflictResolutionStatus>& status) { statuses.push_back(status); });

    std::vector<std::string> answers;
    // Plays one provider's whole part after the announcement. The same provider stands on both
    // sides of the conflict, which is enough here because only the routing of the answers is
    // checked, not the data.
    const auto offer = [&](IDataProvider& provider, const std::string& name,
                           const std::shared_ptr<IDataProvider>& self) {
        ConflictingProvidersMap versions;
        versions.insert_or_assign("", ConflictingDataProviders{self, self});
        // The answers run long after this lambda has returned, so each keeps its own copy of the
        // name. The list is captured by reference because it outlives them all.
        provider.DataUpdateConflict.Raise(
            versions, [&answers, name] { answers.push_back(name + " current"); },
            [&answers, name] { answers.push_back(name + " alternative"); },
            [&answers, name] { answers.push_back(name + " failed"); });
        provider.DataConflictChecked.Raise();
    };
    // Both checks are announced before either is offered. That is why the offer from "A" alone
    // raises nothing: the check of "B" is still open, and only its end releases one conflict
    // holding both containers.
    a->WillCheckDataConflict.Raise();
    b->WillCheckDataConflict.Raise();
    offer(*a, "A", a);
    EXPECT_TRUE(conflicts.empty());
    offer(*b, "B", b);
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0]->DataContainersConflicts().size(), 2u);
    EXPECT_TRUE(Core::Data->IsResolvingConflict());

    conflicts[0]->UseCurrentData();
    // A conflict takes one answer. The first call has already sent "current" to both containers,
    // so this one adds nothing and the list stays at two entries.
    conflicts[0]->UseAlternativeData();
    EXPECT_EQ(answers, (std::vector<std::string>{"A current", "B current"}));
    EXPECT_TRUE(conflicts[0]->IsResolved());

    // One of the two containers has finished, so no status is reported yet. The report waits for
    // the second, whether it succeeds or fails.
    a->DataConflictResolutionFinished.Raise(true, "");
    EXPECT_TRUE(statuses.empty());
    b->DataConflictResolutionFinished.Raise(false, "Conflict resolution failed.");
    ASSERT_EQ(statuses.size(), 1u);
    // One failure makes the whole status unsuccessful, yet the result of each container stays
    // readable: "A" succeeded and "B" keeps its own error text. A restart is asked for all the
    // same.
    EXPECT_FALSE(statuses[0]->IsSuccessful());
    EXPECT_TRUE(statuses[0]->IsCoreRestartRequired());
    EXPECT_TRUE(statuses[0]->IsDataContainerConflictResolutionSuccessful("A"));
    // Asserted rather than expected, since the next line dereferences the result.
    ASSERT_TRUE(statuses[0]->GetDataContainerConflictResolutionError("B"));
    EXPECT_EQ(*statuses[0]->GetDataContainerConflictResolutionError("B"), "Conflict resolution failed.");
    // A failed resolution ends the resolving state too. Otherwise the service would count as busy
    // for good.
    EXPECT_FALSE(Core::Data->IsResolvingConflict());
}

TEST_F(DataTest, TheLegacyConflictEventOffersEachContainerForTheCurrentProfile) {
    Start(fmt::format(R"({{"dataContainers": [{}]}})", Container("A", "1")));
    const auto a = Core::Data->GetDataProvider("A");
    std::vector<std::string> offered;
    // Keeps the answer beyond the event, so that it can be given after the handler has returned.
    std::function<void()> useAlternative;
    engine::Tracked listener;
    Core::Data->DataConflictLegacy.Add(
        &listener, [&](const std::string& key, const std::shared_ptr<IReadonlyDataContainer>& current,
                       const std::shared_ptr<IReadonlyDataContainer>& alternative, const std::function<void()>&,
                       const std::function<void()>& alternativeAnswer) {
            offered.push_back(key + (current && alternative ? " with both" : " without"));
            useAlternative = alternativeAnswer;
        });
    int alternativeAnswers = 0;
    ConflictingProvidersMap versions;
    versions.insert_or_assign("", ConflictingDataProviders{a, a});
    a->WillCheckDataConflict.Raise();
    a->DataUpdateConflict.Raise(
        versions, [] {}, [&] { ++alternativeAnswers; }, [] {});
    a->DataConflictChecked.Raise();
    ASSERT_EQ(offered, (std::vector<std::string>{"A with both"}));
    useAlternative();
    // The repeated answer is dropped, so the provider's callback has run once and the counter
    // stays at 1.
    useAlternative();
    EXPECT_EQ(alternativeAnswers, 1);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(DataTest, ProfileStatesAskEveryContainerAndUnknownProfilesFail) {
    Start(fmt::format(R"({{"dataContainers": [{}], "profiles": [{{"key": "first", "uniqueIdentifier": "p1"}},
                          {{"key": "second", "uniqueIdentifier": "p2"}}]}})",
                      LocalContainer()));
    // Written straight to the preferences under the second profile's unique identifier "p2", not
    // its key "second". This gives that profile data while "p1" has none, hence empty and not
    // empty in the order of the configuration.
    Store().SetString("p2#dict_formatter_meta_0", "chunk_0_0");
    std::vector<ProfileState> states;
    std::optional<bool> success;
    Core::Data->GetProfilesStates([&](bool ok, const std::vector<ProfileState>& all) {
        success = ok;
        states = all;
    });
    // Checked without running a frame, so the answer has to arrive before the call returns.
    EXPECT_EQ(success, true);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_TRUE(states[0].IsEmpty);
    EXPECT_FALSE(states[1].IsEmpty);

    std::optional<ProfileState> unknown;
    Core::Data->GetProfileState("nobody", [&](bool ok, const ProfileState& state) {
        success = ok;
        unknown = state;
    });
    EXPECT_EQ(success, false);
    // For an unknown profile the query over all containers fails with a state that is not empty,
    // while the query for the single container "Local" below gives an empty one. Callers should
    // look at the success flag before the state.
    EXPECT_FALSE(unknown->IsEmpty);
    Core::Data->GetProfileState("nobody", "Local", [&](bool ok, const ProfileState& state) {
        success = ok;
        unknown = state;
    });
    EXPECT_TRUE(unknown->IsEmpty);
    std::optional<DataOperationResult> cleared;
    Core::Data->ClearProfileData("nobody", [&](const DataOperationResult& r) { cleared = r; });
    EXPECT_EQ(cleared->ErrorCode, DataErrorCodes::ProfileNotFound);
    Core::Data->ClearProfileData("second", [&](const DataOperationResult& r) { cleared = r; });
    EXPECT_TRUE(cleared->IsSuccess);
    // Clearing removes the entry planted above, which shows that the clear goes by the "p2" prefix
    // as well.
    EXPECT_FALSE(Store().Has("p2#dict_formatter_meta_0"));
    log.Take(engine::LogLevel::Warning);
}

} // namespace
} // namespace Velmoran::Data
