#include "async/ghosts/ghost_manager.h"
#include "async/ghosts/ghost_player.h"
#include "async/ghosts/ghost_recorder.h"
#include "async/ghosts/ghost_records.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/asset.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/serialization/binary_serializer.h"
#include "game_types.h"
#include "match/gameplay_settings.h"
#include "support/engine_test.h"

#include <glm/gtc/quaternion.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace holdvane {
namespace {

using engine::Quaternion;
using engine::Vector3;
using Samples = std::vector<std::shared_ptr<GhostRecord>>;

Quaternion Turned(float degrees) {
    return glm::angleAxis(glm::radians(degrees), Vector3(1, 0, 0));
}

float DegreesOf(const Quaternion& rotation) {
    return glm::degrees(glm::angle(rotation));
}

/// A drive along x, one metre a sample, its front wheel turned 10 degrees a sample and its rear one 20.
Samples Drive(const std::vector<float>& frameTimes) {
    Samples samples;
    for (std::size_t i = 0; i < frameTimes.size(); ++i) {
        const auto at = static_cast<float>(i);
        samples.push_back(std::make_shared<GhostRecord>(Vector3(at, 0, 0), Quaternion(1, 0, 0, 0), Turned(10 * at),
                                                        Turned(20 * at), frameTimes[i]));
    }
    return samples;
}

std::shared_ptr<GhostRecordsTable> Table(const std::vector<float>& frameTimes, float time) {
    return std::make_shared<GhostRecordsTable>(static_cast<int>(frameTimes.size()), Drive(frameTimes), time);
}

std::vector<std::uint8_t> BytesOf(const std::shared_ptr<GhostRecordsTable>& table) {
    return Velmoran::BinarySerializer::Serialize(table);
}

class GhostTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }

    /// A ghost car of `wheels` wheels, not yet given a table.
    GhostPlayer& Ghost(int wheels) {
        engine::SceneObject& car = engine::SceneObject::Create("Ghost");
        std::vector<engine::Ref<engine::Transform>> parts;
        for (int i = 0; i < wheels; ++i) {
            engine::SceneObject& wheel = engine::SceneObject::Create("Wheel");
            wheel.GetTransform().SetParent(&car.GetTransform());
            parts.push_back(&wheel.GetTransform());
        }
        return car.AddComponent<GhostPlayer>([&](GhostPlayer& player) {
            player.bodyTrans = &car.GetTransform();
            player.wheelsTrans = parts;
        });
    }

    /// The manager of a level without a ghost element, so that ghosts come from the data folder.
    GhostManager& Manager() {
        GameplaySettings::LevelGroup.SetValue("Single_Race");
        GameplaySettings::LevelName.SetValue("level01");
        GameplaySettings::VehicleType.SetValue("Buggy");
        return engine::SceneObject::Create("Ghosts").AddComponent<GhostManager>();
    }

    static std::filesystem::path GhostFile(const GhostManager& manager) {
        return std::filesystem::path(GhostManager::docsPath()) / (manager.filename() + ".bin");
    }

    static void WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

/// Where the ghost stands at a clock: between which samples, how far, and where that puts the body.
TEST_F(GhostTest, TheGhostFollowsTheClockBetweenItsSamples) {
    struct Case {
        const char* what;
        std::vector<float> frameTimes;
        float time, clock;
        int index;
        float x;
    };
    const std::vector<float> timed = {0.05f, 0.1f, 0.2f, 0.2f, 0.4f};
    const std::vector<float> untimed(5, 0.f);
    for (const Case& c : {
             Case{"before the first sample it waits on it", timed, 0.4f, 0, 0, 0},
             Case{"half way between two samples", timed, 0.4f, 0.075f, 0, 0.5f},
             Case{"two samples of one moment: on the later, no 0/0", timed, 0.4f, 0.2f, 2, 3},
             Case{"across a gap by its time, not by the count", timed, 0.4f, 0.3f, 3, 3.5f},
             Case{"past the end it rests on the last sample", timed, 0.4f, 9, 3, 4},
             Case{"without frame times by the share of the drive's time", untimed, 4, 2, 2, 2.5f},
             Case{"without frame times past the end on the last", untimed, 4, 5, 4, 4},
         }) {
        GhostPlayer& ghost = Ghost(4);
        ghost.LoadGhostData(Table(c.frameTimes, c.time));
        ghost.Advance(c.clock);
        EXPECT_EQ(ghost.CurrentIndex(), c.index) << c.what;
        EXPECT_NEAR(ghost.bodyTrans->Position().x, c.x, 1e-4f) << c.what;
    }
}

/// The front sample drives the wheels before the last two and the rear sample those from the third on.
TEST_F(GhostTest, TheWheelsTurnByTheRecordedFrontAndRearWheels) {
    struct Case {
        int wheels;
        std::vector<float> degrees; ///< half way from the first to the second sample
    };
    for (const Case& c :
         {Case{4, {5, 5, 10, 10}}, Case{3, {5, 0, 10}}, Case{2, {0, 0}}, Case{6, {5, 5, 10, 10, 0, 0}}}) {
        GhostPlayer& ghost = Ghost(c.wheels);
        ghost.LoadGhostData(Table({0.1f, 0.2f, 0.3f}, 0.3f));
        ghost.Advance(0.15f);
        for (int i = 0; i < c.wheels; ++i)
            EXPECT_NEAR(DegreesOf(ghost.wheelsTrans[static_cast<std::size_t>(i)]->LocalRotation()),
                        c.degrees[static_cast<std::size_t>(i)], 0.01f)
                << c.wheels << " wheels, wheel " << i;
    }
}

/// A ghost file that cannot be played is refused with one line naming it, and the race has no ghost.
TEST_F(GhostTest, AnUnreadableGhostFileIsRefusedWithOneLine) {
    GhostManager& manager = Manager();
    const std::vector<std::uint8_t> sound = BytesOf(Table({0.1f, 0.2f, 0.3f}, 0.3f));
    auto lying = Table({0.1f, 0.2f, 0.3f}, 0.3f);
    lying->Count = 40;
    auto oneWheel = Table({0.1f, 0.2f, 0.3f}, 0.3f);
    oneWheel->Data[1] = std::make_shared<GhostRecord>();
    const auto foreign = std::make_shared<GhostRecord>();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    for (const Case& c : {
             Case{"truncated", {sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(sound.size() / 2)}},
             Case{"damaged", std::vector<std::uint8_t>(200, 0xa5)},
             Case{"of another kind", Velmoran::BinarySerializer::Serialize(foreign)},
             Case{"with a count beyond its samples", BytesOf(lying)},
             Case{"of one sample", BytesOf(Table({0.1f}, 0.1f))},
             Case{"with a sample of one wheel", BytesOf(oneWheel)},
         }) {
        WriteFile(GhostFile(manager), c.bytes);
        GhostPlayer& ghost = Ghost(4);
        EXPECT_FALSE(ghost.LoadGhostDataFile()) << c.what;
        EXPECT_EQ(ghost.SampleCount(), 0) << c.what;
        ghost.Play();
        EXPECT_FALSE(ghost.IsPlaying()) << c.what;
        // Play read the file again: one line for each reading.
        const auto lines = log.Take(engine::LogLevel::Warning);
        ASSERT_EQ(lines.size(), 2u) << c.what;
        EXPECT_THAT(lines[0], ::testing::HasSubstr(manager.filename())) << c.what;
    }
    WriteFile(GhostFile(manager), sound);
    GhostPlayer& ghost = Ghost(4);
    EXPECT_TRUE(ghost.LoadGhostDataFile());
    EXPECT_EQ(ghost.SampleCount(), 3);
    EXPECT_TRUE(log.Take(engine::LogLevel::Warning).empty());
}

/// A level that asks for a ghost reads the level's own table; one that cannot be played costs one line, and the
/// race starts without a ghost.
TEST_F(GhostTest, ARaceWithAnUnreadableTableGoesOnWithoutAGhost) {
    GhostManager& manager = Manager();
    manager.loadGhostAssetOnStart = true;
    manager.playOnStart = true;
    // The player's own file is newer and sound, but a level with a ghost plays its shipped table.
    WriteFile(GhostFile(manager), BytesOf(Table({0.1f, 0.2f, 0.3f}, 0.3f)));
    const std::string table = "Ghosts/GhostsFiles/" + manager.filename() + ".bytes";
    WriteContent(table, "\x03garbage");
    manager.OnVehicleLoaded();
    manager.OnGameStarted();
    EXPECT_FALSE(manager.ghostCar());
    EXPECT_FALSE(manager.IsLoaded);
    const auto lines = log.Take(engine::LogLevel::Warning);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::HasSubstr(manager.filename()));

    const std::vector<std::uint8_t> sound = BytesOf(Table({0.1f, 0.2f, 0.3f, 0.4f}, 0.4f));
    WriteContent(table, std::string(sound.begin(), sound.end()));
    engine::Resources::UnloadUnused();
    manager.OnVehicleLoaded();
    manager.OnGameStarted();
    ASSERT_TRUE(manager.ghostCar());
    EXPECT_TRUE(manager.IsLoaded);
    EXPECT_EQ(manager.ghostCar()->SampleCount(), 4);
    EXPECT_TRUE(manager.ghostCar()->IsPlaying());
    EXPECT_TRUE(log.Take(engine::LogLevel::Warning).empty());
}

TEST(GhostFinishTest, OnlyTheBestRunBecomesTheGhost) {
    using Action = GhostManager::FinishAction;
    struct Case {
        bool finished;
        float best, time;
        Action action;
    };
    for (const Case& c :
         {Case{true, 0, 40, Action::Save}, Case{true, 45, 40, Action::Save}, Case{true, 40, 40, Action::Save},
          Case{true, 38, 40, Action::Cancel}, Case{false, 0, 40, Action::Save}, Case{false, 45, 40, Action::Keep}})
        EXPECT_EQ(GhostManager::AtFinish(c.finished, c.best, c.time), c.action)
            << c.finished << " " << c.best << " " << c.time;
}

TEST_F(GhostTest, TheFileNameKeepsEachCarsGhostAndStaysInTheGhostFolder) {
    GhostManager& manager = Manager();
    EXPECT_EQ(manager.filename(), "ghost__Single_Race_Buggy_level01");
    manager.includeLvlSpecificData = false;
    EXPECT_EQ(manager.filename(), "ghost_Single_Race_level01");
    GameplaySettings::LevelName.SetValue("../../level01");
    EXPECT_EQ(manager.filename(), "ghost_Single_Race_______level01");
    EXPECT_EQ(GhostManager::docsPath(), (dataFolder.Path() / "Ghosts").generic_string() + "/");
}

/// A recording samples ten times a second, is saved once as the ghost file, and reads back as it was taken.
TEST_F(GhostTest, ARecordingIsSavedOnceAsTheGhostFile) {
    GhostManager& manager = Manager();
    int saved = 0;
    manager.GhostSaved.Add(&manager, [&] { ++saved; });
    engine::SceneObject& car = engine::SceneObject::Create("Car");
    GhostRecorder& recorder = car.AddComponent<GhostRecorder>();
    RunSeconds(0.5f);
    recorder.Save();
    EXPECT_EQ(saved, 0) << "an idle recorder saves nothing";
    recorder.Record();
    const float start = engine::Time::Now();
    for (int i = 0; i < 20; ++i) {
        car.GetTransform().SetPosition(Vector3(static_cast<float>(i), 0, 0));
        RunSeconds(0.1f);
    }
    EXPECT_NEAR(recorder.SampleCount(), (engine::Time::Now() - start) / 0.1f, 1);
    ASSERT_FALSE(std::filesystem::exists(GhostManager::docsPath()));
    recorder.Save();
    recorder.Save();
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(std::filesystem::exists(GhostFile(manager)));
    EXPECT_EQ(recorder.CurrentState(), GhostRecorder::State::end_record);
    const std::shared_ptr<GhostRecordsTable>& kept = recorder.RecordsToSave();
    ASSERT_TRUE(kept);
    EXPECT_EQ(static_cast<int>(kept->Data.size()), kept->Count);
    EXPECT_EQ(kept->Count, recorder.SampleCount());

    GhostPlayer& ghost = Ghost(4);
    ASSERT_TRUE(ghost.LoadGhostDataFile());
    EXPECT_EQ(ghost.SampleCount(), kept->Count);
    EXPECT_EQ(ghost.LoadedGhostData()->Data.back()->BodyPosition().x, 19);
}

/// A save stopped half way leaves no file behind for good: the first read of the ghost folder sweeps the unfinished
/// files, and the ghost itself, and a file a running writer still holds, stay.
TEST_F(GhostTest, TheFirstReadSweepsUnfinishedGhostFiles) {
    GhostManager& manager = Manager();
    const std::filesystem::path ghost = GhostFile(manager);
    const std::vector<std::uint8_t> bytes = BytesOf(Table({0.1f, 0.2f, 0.3f}, 0.3f));
    WriteFile(ghost, bytes);
    const std::filesystem::path folder = ghost.parent_path();
    const std::filesystem::path stray[] = {folder / (ghost.filename().string() + ".part"),
                                           folder / (ghost.filename().string() + ".999999999-1.partial")};
    const std::filesystem::path held =
        folder / (ghost.filename().string() + "." + std::to_string(::getpid()) + "-7.partial");
    for (const auto& file : stray)
        WriteFile(file, {1, 2, 3});
    WriteFile(held, {1, 2, 3});

    const auto read = manager.LoadFromFile(".bin");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, bytes);
    for (const auto& file : stray)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    EXPECT_TRUE(std::filesystem::exists(held)) << "a file its writer still writes";

    // A save replaces the ghost whole, through the durable writer, leaving nothing beside it.
    const std::vector<std::uint8_t> newer = BytesOf(Table({0.1f, 0.2f}, 0.2f));
    ASSERT_TRUE(manager.Save(newer, ".bin", false));
    EXPECT_EQ(manager.LoadFromFile(".bin"), newer);
    std::filesystem::remove(held);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

/// Every car has its see-through ghost, which nothing collides with, and both races' tables of it are good runs.
TEST_F(GhostTest, TheShippedGhostsAreComplete) {
    const std::vector<std::string> cars = engine::Resources::List("Prefabs/PerLevel/Vehicles", ".template");
    int ghosts = 0;
    for (const std::string& car : cars) {
        if (!car.ends_with("/Normal/Car.template") && !car.ends_with("/Normal/Car"))
            continue;
        const std::string id = std::filesystem::path(car).parent_path().parent_path().filename().string();
        const engine::Ref<engine::SceneObject> model = engine::Resources::LoadTemplate("Ghosts/Ghost_" + id);
        ASSERT_TRUE(model) << id;
        engine::SceneObject& made = engine::Instantiate(*model);
        const engine::Ref<GhostPlayer> player = made.GetComponentInChildren<GhostPlayer>();
        ASSERT_TRUE(player) << id;
        EXPECT_EQ(player->wheelsTrans.size(), 4u) << id;
        EXPECT_FALSE(made.GetComponentInChildren<engine::Collider>(engine::Inactive::Include)) << id;
        EXPECT_TRUE(made.GetComponentInChildren<engine::MeshRenderer>()) << id;
        ++ghosts;

        for (const char* level : {"level01", "level02"}) {
            const std::string path = "Ghosts/GhostsFiles/ghost_Normal_Single_Race_" + id + "_" + level;
            const auto asset = engine::Resources::Load<engine::TextAsset>(path);
            ASSERT_TRUE(asset) << path;
            const auto table = Velmoran::BinarySerializer::Deserialize<std::shared_ptr<GhostRecordsTable>>(
                std::vector<std::uint8_t>(asset->contents.begin(), asset->contents.end()));
            ASSERT_TRUE(table) << path;
            EXPECT_EQ(table->Defect(), "") << path;
            float last = 0;
            for (const auto& sample : table->Data)
                EXPECT_GE(sample->FrameTime, last) << path, last = sample->FrameTime;
            // Two laps of the yard, driven well: no wandering run of a minute and more.
            EXPECT_GT(table->Time, 30) << path;
            EXPECT_LT(table->Time, 60) << path;
        }
    }
    EXPECT_GE(ghosts, 20);
}

} // namespace
} // namespace holdvane
