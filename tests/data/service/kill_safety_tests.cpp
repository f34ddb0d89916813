#include "data/data_test.h"
#include "data/storage/data_serializer.h"
#include "data/storage/dictionary_data_provider.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

namespace Velmoran::Data {
namespace {

/// Each round starts the game in a child process that saves a growing counter as fast as it can and reports each
/// save as soon as it says it is complete, then kills it at a random moment.
class KillSafetyTest : public DataTest {
protected:
    // The engine's threads must not exist when the process forks, so the parent never starts one.
    void SetUp() override {
        RegisterFrameworkTypes();
        RegisterDataTypes();
    }
    void TearDown() override {}

    [[noreturn]] void SaveForever(int report) {
        StartEngine();
        Start(fmt::format(R"({{"dataContainers": [{}]}})", LocalContainer()));
        auto counter = Core::Data->GetProperty<std::int32_t>("counter", 0);
        for (std::int32_t next = counter->Value() + 1;; ++next) {
            counter->SetValue(next);
            std::optional<bool> saved;
            Core::Data->SaveImmediately(
                "Local", [&](const std::string&, const DataOperationResult& result) { saved = result.IsSuccess; });
            // The disk is written off the frame, and the save reports on a later one.
            if (!RunUntilReally([&] { return saved.has_value(); }, 5))
                _exit(4);
            if (*saved && write(report, &next, sizeof next) != sizeof next)
                _exit(2);
        }
    }

    /// Pays 10 coins into the container "Local" and counts the claim in the container "Progress", saved together,
    /// claim after claim, and reports each claim once its save says it is complete.
    [[noreturn]] void ClaimForever(int report) {
        StartEngine();
        Start(fmt::format(R"({{"dataContainers": [{}, {}]}})", LocalContainer(),
                          R"({"key": "Progress", "uniqueDataIdentifier": "1", "dataContainerDefinitionHistory": [{
                              "providerTypeName": "Velmoran.Data.PreferencesDataProvider",
                              "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter"}]})"));
        auto coins = Core::Data->GetProperty<std::int32_t>("coins", 0, ContainerKey("Local"));
        auto claims = Core::Data->GetProperty<std::int32_t>("claims", 0, ContainerKey("Progress"));
        for (std::int32_t next = claims->Value() + 1;; ++next) {
            std::optional<bool> saved;
            Core::Data->SaveTogether(
                [&] {
                    claims->SetValue(next);
                    coins->SetValue(coins->Value() + 10);
                    // Whoever pays saves its own container at once, as the store does.
                    Core::Data->Save("Local");
                },
                [&](const DataOperationResult& result) { saved = result.IsSuccess; });
            if (!RunUntilReally([&] { return saved.has_value(); }, 5))
                _exit(4);
            if (*saved && write(report, &next, sizeof next) != sizeof next)
                _exit(2);
        }
    }

    /// The stored value of a key in the container of that identifier, or none when nothing is stored; fails the
    /// test when the store cannot be read.
    std::optional<std::int32_t> Stored(const std::string& key = "counter", int container = 0) {
        const engine::Preferences store(dataFolder.Path() / "preferences.db");
        std::string text;
        for (const std::string& part : ProviderKeysCache::DeserializeMetadataKeys(
                 store.GetString(fmt::format("dict_formatter_meta_{}", container))))
            text += store.GetString(part);
        if (text.empty())
            return std::nullopt;
        const PropertyMap group = Serialization::BinaryDataSerializer().DeserializeGroup(text);
        const PropertyDataPtr* record = group.TryGet(key);
        if (!record)
            return std::nullopt;
        return std::dynamic_pointer_cast<SmartProperty<std::int32_t>>((*record)->Property())->Value();
    }
    std::optional<std::int32_t> StoredCounter() { return Stored(); }

    /// Starts `body` in a child process with a pipe for its reports, kills it after `waitMs`, and gives the highest
    /// report it made.
    template <class Body>
    std::int32_t KillAfter(int waitMs, Body body) {
        int pipeEnds[2];
        EXPECT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        EXPECT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            body(pipeEnds[1]);
        }
        close(pipeEnds[1]);
        usleep(static_cast<useconds_t>(waitMs * 1000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        std::int32_t highest = 0, reported = 0;
        while (read(pipeEnds[0], &reported, sizeof reported) == sizeof reported)
            highest = std::max(highest, reported);
        close(pipeEnds[0]);
        return highest;
    }
};

TEST_F(KillSafetyTest, KillingTheGameWhileItSavesNeverLosesACompletedSaveNorLeavesAnUnreadableOne) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> wait(0, 40);
    std::int32_t completed = 0;
    for (int round = 0; round < 200; ++round) {
        completed = std::max(
            completed, KillAfter(wait(random) + (round % 10 == 0 ? 150 : 0), [&](int report) { SaveForever(report); }));

        std::optional<std::int32_t> stored;
        ASSERT_NO_THROW(stored = StoredCounter()) << "round " << round;
        EXPECT_GE(stored.value_or(0), completed) << "round " << round;
        if (stored)
            completed = std::max(completed, *stored);
    }
    // The rounds that ran long enough did save.
    EXPECT_GT(completed, 0);
}

TEST_F(KillSafetyTest, KillingTheGameWhileItPaysClaimAfterClaimLeavesEveryPaymentBesideItsClaim) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> wait(0, 40);
    std::int32_t completed = 0;
    for (int round = 0; round < 100; ++round) {
        completed = std::max(completed, KillAfter(wait(random) + (round % 10 == 0 ? 150 : 0),
                                                  [&](int report) { ClaimForever(report); }));
        std::optional<std::int32_t> claims, coins;
        ASSERT_NO_THROW(claims = Stored("claims", 1)) << "round " << round;
        ASSERT_NO_THROW(coins = Stored("coins", 0)) << "round " << round;
        EXPECT_EQ(coins.value_or(0), 10 * claims.value_or(0)) << "round " << round;
        EXPECT_GE(claims.value_or(0), completed) << "round " << round;
        completed = std::max(completed, claims.value_or(0));
    }
    EXPECT_GT(completed, 0);
}

} // namespace
} // namespace Velmoran::Data
