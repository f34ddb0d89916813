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

    /// The stored counter, or none when nothing is stored; fails the test when the store cannot be read.
    std::optional<std::int32_t> StoredCounter() {
        const engine::Preferences store(dataFolder.Path() / "preferences.db");
        std::string text;
        for (const std::string& key :
             ProviderKeysCache::DeserializeMetadataKeys(store.GetString("dict_formatter_meta_0")))
            text += store.GetString(key);
        if (text.empty())
            return std::nullopt;
        const PropertyMap group = Serialization::BinaryDataSerializer().DeserializeGroup(text);
        const PropertyDataPtr* record = group.TryGet("counter");
        if (!record)
            return std::nullopt;
        return std::dynamic_pointer_cast<SmartProperty<std::int32_t>>((*record)->Property())->Value();
    }
};

TEST_F(KillSafetyTest, KillingTheGameWhileItSavesNeverLosesACompletedSaveNorLeavesAnUnreadableOne) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> wait(0, 40);
    std::int32_t completed = 0;
    for (int round = 0; round < 200; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            SaveForever(pipeEnds[1]);
        }
        close(pipeEnds[1]);
        usleep(static_cast<useconds_t>(wait(random) * 1000 + (round % 10 == 0 ? 150000 : 0)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        std::int32_t reported = 0;
        while (read(pipeEnds[0], &reported, sizeof reported) == sizeof reported)
            completed = std::max(completed, reported);
        close(pipeEnds[0]);

        std::optional<std::int32_t> stored;
        ASSERT_NO_THROW(stored = StoredCounter()) << "round " << round;
        EXPECT_GE(stored.value_or(0), completed) << "round " << round;
        if (stored)
            completed = std::max(completed, *stored);
    }
    // The rounds that ran long enough did save.
    EXPECT_GT(completed, 0);
}

} // namespace
} // namespace Velmoran::Data
