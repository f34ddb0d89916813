#include "engine/io/crypto.h"
#include "engine/reflect/type_builder.h"
#include "foundation/foundation_types.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/framework_types.h"
#include "framework/offline_config.h"
#include "support/engine_test.h"

namespace Velmoran {

std::vector<std::string>& Ran() {
    static std::vector<std::string> ran;
    return ran;
}

template <char Name>
struct Module : DelayedCoreModule {
    void Initialize() override {
        if (DelayInit())
            return;
        Ran().push_back(std::string(1, Name));
    }
};
using ModuleA = Module<'A'>;
using ModuleB = Module<'B'>;

void Describe(engine::TypeBuilder<ModuleA>& type) {
    type.Name("ModuleA");
    type.Base<DelayedCoreModule>();
}
void Describe(engine::TypeBuilder<ModuleB>& type) {
    type.Name("ModuleB");
    type.Base<DelayedCoreModule>();
}

namespace {

class DelayedModuleTest : public engine::EngineTest {
protected:
    void SetUp() override {
        // The framework alone, so that no module of the game joins the queue.
        RegisterFrameworkTypes();
        RegisterFoundationTypes();
        const std::string_view config = R"({"servicesFacade":{"initializeCoreAutomatically":false}})";
        WriteContent("Core/config.json", WithoutOutsideTimeServers(config));
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Ran().clear();
    }
    void TearDown() override {
        Core::Reset();
        DelayedCoreModule::ResetForRestart();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
};

TEST_F(DelayedModuleTest, ModulesWaitForTheReleaseThenRunInOrderOnce) {
    engine::TypeRegistry::Add<ModuleA, ModuleB>();
    Core::Setup();
    std::optional<bool> started;
    Core::Initialize([&](bool success) { started = success; });
    EXPECT_EQ(started, true);
    EXPECT_TRUE(Ran().empty());

    DelayedCoreModule::InitializeNow();
    EXPECT_EQ(Ran(), (std::vector<std::string>{"A", "B"}));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Contains("##### Delayed Init on 2 modules"));
    EXPECT_FALSE(Core::GetService<ModuleA>()->IsInitialized());

    DelayedCoreModule::InitializeNow();
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());
    ModuleB late;
    late.Initialize();
    EXPECT_EQ(Ran(), (std::vector<std::string>{"A", "B", "B"}));
}

TEST_F(DelayedModuleTest, ModulesQueuedByServicesThatStoppedDoNotStartWithTheNextOnes) {
    engine::TypeRegistry::Add<ModuleA, ModuleB>();
    Core::Setup();
    std::optional<bool> started;
    Core::Initialize([&](bool success) { started = success; });
    ASSERT_EQ(started, true);
    bool stopped = false;
    Core::Deinitialize([&] { stopped = true; });
    ASSERT_TRUE(RunUntil([&] { return stopped; }, 5));

    started.reset();
    Core::Initialize([&](bool success) { started = success; });
    ASSERT_TRUE(RunUntil([&] { return started.has_value(); }, 5));
    DelayedCoreModule::InitializeNow();
    EXPECT_EQ(Ran(), (std::vector<std::string>{"A", "B"})) << "only the modules of the services that run";
}

TEST(DelayedModule, AnEmptyQueueStillReleasesTheDelay) {
    DelayedCoreModule::ResetForRestart();
    engine::LogRecorder log;
    EXPECT_TRUE(DelayedCoreModule::IsDelaying());
    DelayedCoreModule::InitializeNow();
    EXPECT_FALSE(DelayedCoreModule::IsDelaying());
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Contains("##### Delayed Init on 0 modules"));
}

} // namespace
} // namespace Velmoran
