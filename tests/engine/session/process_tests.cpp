#include "session_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

extern char** environ;

namespace engine {
namespace {

/// A child process, killed when the handle goes unless it has ended.
class Child {
public:
    /// With `output`, what it prints goes to that file.
    Child(const std::filesystem::path& program, std::vector<std::string> arguments,
          std::vector<std::string> environment = {}, const std::filesystem::path& output = {}) {
        arguments.insert(arguments.begin(), program.string());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        for (char** variable = environ; *variable; ++variable)
            environment.emplace_back(*variable);
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!output.empty())
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    void Kill() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    /// The exit code once it has ended, waiting at most `seconds`.
    std::optional<int> Wait(float seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<float>(seconds);
        for (;;) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() >= until)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    bool Started() const { return pid > 0; }

private:
    pid_t pid = -1;
};

std::filesystem::path ThisProgram() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

std::uint16_t PortFromEnvironment() {
    const char* text = std::getenv("HOLDVANE_TEST_RELAY_PORT");
    return text ? static_cast<std::uint16_t>(std::atoi(text)) : 0;
}

class SessionProcesses : public SessionTest {
protected:
    Child StartPeer(std::string_view role, std::uint16_t port) {
        return Child(ThisProgram(),
                     {"--gtest_filter=SessionProcesses.DISABLED_Peer", "--gtest_also_run_disabled_tests"},
                     {fmt::format("HOLDVANE_TEST_ROLE={}", role), fmt::format("HOLDVANE_TEST_RELAY_PORT={}", port)});
    }

    Ref<Racer> TheCar(Session& peer) {
        for (const Ref<SessionObject>& object : peer.Objects())
            if (const Ref<Racer> racer = object->Object().GetComponent<Racer>(); racer && racer->name.Get() == "car")
                return racer;
        return nullptr;
    }
};

/// Run by the test below in child processes: "master" spawns the car and drives it until it is killed; "late"
/// joins later, checks that it caught up, and waits to see the car move to the new master.
TEST_F(SessionProcesses, DISABLED_Peer) {
    const std::string role = std::getenv("HOLDVANE_TEST_ROLE") ? std::getenv("HOLDVANE_TEST_ROLE") : "";
    Session& peer = MakePeer(role);
    ASSERT_TRUE(StartAll({&peer}, Options(SessionMode::Shared, PortFromEnvironment())));
    if (role == "master") {
        const Ref<SessionObject> car = peer.Spawn("Net/Racer", {}, {}, {}, [](SessionObject& object) {
            object.Object().GetComponent<Racer>()->name = "car";
        });
        ASSERT_TRUE(car);
        const Ref<Racer> racer = car->Object().GetComponent<Racer>();
        for (int lap = 1;; ++lap) {
            racer->lives = 7;
            racer->progress = static_cast<float>(lap);
            car->GetTransform().SetPosition({static_cast<float>(lap % 50), 0, 0});
            (void)RunUntilReally([] { return false; }, 0.05f);
        }
    }
    ASSERT_TRUE(RunUntilReally([&] { return TheCar(peer) && TheCar(peer)->lives.Get() == 7; }, 10));
    const PlayerRef oldHolder = TheCar(peer)->NetworkObject()->StateAuthority();
    ASSERT_TRUE(RunUntilReally(
        [&] {
            return TheCar(peer) && peer.MasterClient() != oldHolder &&
                   TheCar(peer)->NetworkObject()->StateAuthority() == peer.MasterClient();
        },
        20));
}

TEST_F(SessionProcesses, ConvergeCatchUpAndOutliveTheirMaster) {
    TemporaryFolder folder;
    const std::filesystem::path said = folder.Path() / "relay.txt";
    // A relay that gives a silent peer up after two seconds, so that a killed master is soon found gone.
    Child relay(ThisProgram().parent_path() / "holdvane-relay", {"--port", "0", "--drop-timeout", "2"}, {}, said);
    ASSERT_TRUE(relay.Started());
    std::uint16_t port = 0;
    for (int wait = 0; wait < 500 && !port; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream text(said);
        std::string line;
        if (std::getline(text, line) && line.find("listening on 127.0.0.1:") != std::string::npos)
            port = static_cast<std::uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));
    }
    ASSERT_NE(port, 0) << "the relay says where it listens";

    Child master = StartPeer("master", port);
    // The first in the room is its master.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Session& peer = MakePeer("Watcher");
    ASSERT_TRUE(RunUntilReally(
        [&] {
            if (peer.GetStatus() != Session::Status::Connecting && !peer.IsRunning())
                peer.Start(Options(SessionMode::Shared, port));
            return TheCar(peer) && TheCar(peer)->lives.Get() == 7;
        },
        15))
        << "the master's car reaches another process";
    const Ref<Racer> car = TheCar(peer);
    EXPECT_FALSE(peer.IsMasterClient());
    ASSERT_TRUE(RunUntilReally([&] { return car->GetTransform().Position().x > 1; }, 5)) << "its pose follows";

    Child late = StartPeer("late", port);
    ASSERT_TRUE(RunUntilReally([&] { return peer.Players().size() == 3; }, 15)) << "the late joiner arrives";
    RunSeconds(0.5f);

    master.Kill();
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunUntilReally([&] { return peer.IsMasterClient() && car->HasStateAuthority(); }, 10));
    const float seconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - killed).count();
    EXPECT_LT(seconds, 5.f) << "the master's role and objects move within five seconds";
    car->lives = 2; // the new holder writes on
    std::optional<int> lateResult;
    ASSERT_TRUE(RunUntilReally([&] { return (lateResult = late.Wait(0)).has_value(); }, 20));
    EXPECT_EQ(lateResult, 0) << "the late joiner caught up and saw the hand-over";
}

} // namespace
} // namespace engine
