/*
 * Runs peers and a relay as separate operating system processes, so that a peer can die without
 * taking leave and a relay can lead a session of its own. The peers are this same test program
 * started again with a filter that picks the disabled peer test, which learns its role and the
 * relay's port from environment variables. The relay's output goes to a file, which is polled
 * until it names the port. That fixes the order: the relay first, then its port, then the peers
 * that need it.
 */
#include "session_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

extern char** environ;

namespace engine {
namespace {

/// A child process, killed when the handle goes unless it has ended.
class Child {
public:
    /// With `output`, what it prints goes to that file, its complaints too; with `ownSession`, it leads a session of
    /// its own, as a service does.
    Child(const std::filesystem::path& program, std::vector<std::string> arguments,
          std::vector<std::string> environment = {}, const std::filesystem::path& output = {},
          bool ownSession = false) {
        // By convention the first argument is the program itself. It goes in before any pointers
        // are taken, because inserting moves the strings.
        arguments.insert(arguments.begin(), program.string());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // The child inherits this process's variables after the ones given here. The pointers
        // below are taken only once the list is complete, since growing the vector could move the
        // strings under them.
        for (char** variable = environ; *variable; ++variable)
            environment.emplace_back(*variable);
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        // posix_spawn takes no counts; a null pointer ends both the argument and the environment
        // array.
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!output.empty()) {
            // Descriptor 1 is opened first and 2 is then made a duplicate of it. Both share one
            // file position, so output and errors follow each other instead of overwriting.
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (ownSession)
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        // posix_spawn returns its error rather than setting errno, and the pid means nothing after
        // a failure. Setting it to -1 makes Started() false and leaves the destructor nothing to
        // kill.
        if (posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid > 0) {
            // SIGKILL cannot be caught or ignored, so the wait after it ends, and it collects the
            // child so that no zombie stays behind.
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    void Kill() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // Once collected, the number may go to another process, so it is forgotten before the
        // destructor could signal it.
        pid = -1;
    }
    /// The exit code once it has ended, waiting at most `seconds`.
    std::optional<int> Wait(float seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<float>(seconds);
        for (;;) {
            int status = 0;
            // The child is looked at before the clock, so Wait(0) still checks once and returns
            // without sleeping.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                // A child ended by a signal gives -1, which no exit code can equal, as those run
                // from 0 to 255.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() >= until)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    bool Started() const { return pid > 0; }
    pid_t Pid() const { return pid; }

private:
    pid_t pid = -1;
};

std::filesystem::path ThisProgram() {
    // The link leads to the running executable itself, however it was started and whatever the
    // working directory is.
    return std::filesystem::read_symlink("/proc/self/exe");
}

/// The port that a relay printing to `said` listens on, once it says so; 0 if it does not within five seconds.
std::uint16_t ListeningPort(const std::filesystem::path& said) {
    for (int wait = 0; wait < 500; ++wait) {
        // The file is opened afresh each round, so a relay that has not written yet is simply read
        // again 10 ms later.
        std::ifstream text(said);
        for (std::string line; std::getline(text, line);)
            if (const auto at = line.find("listening on 127.0.0.1:"); at != std::string::npos)
                return static_cast<std::uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

/// The niceness of the group by session that a process's share of the processors goes to; none where the system
/// makes no such groups.
std::optional<int> SessionNiceness(pid_t pid) {
    // The kernel writes one line such as "/autogroup-25 nice 0": the name is skipped, the word
    // must be "nice", and 0 is the result. A missing file fails the first read and gives none.
    std::ifstream group(fmt::format("/proc/{}/autogroup", pid));
    std::string name, word;
    int niceness = 0;
    if (group >> name >> word >> niceness && word == "nice")
        return niceness;
    return std::nullopt;
}

std::uint16_t PortFromEnvironment() {
    const char* text = std::getenv("HOLDVANE_TEST_RELAY_PORT");
    return text ? static_cast<std::uint16_t>(std::atoi(text)) : 0;
}

class SessionProcesses : public SessionTest {
protected:
    Child StartPeer(std::string_view role, std::uint16_t port) {
        // The child is built straight in the caller's variable, with no temporary whose destructor
        // would kill the process just started.
        return Child(ThisProgram(),
                     {"--gtest_filter=SessionProcesses.DISABLED_Peer", "--gtest_also_run_disabled_tests"},
                     {fmt::format("HOLDVANE_TEST_ROLE={}", role), fmt::format("HOLDVANE_TEST_RELAY_PORT={}", port)});
    }

    // Finds the car by its replicated name, so it gives null until both the object and its name
    // have reached this peer. Callers look it up again on each check for that reason.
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
        // The name is what TheCar searches for in the other processes.
        const Ref<SessionObject> car = peer.Spawn("Net/Racer", {}, {}, {}, [](SessionObject& object) {
            object.Object().GetComponent<Racer>()->name = "car";
        });
        ASSERT_TRUE(car);
        const Ref<Racer> racer = car->Object().GetComponent<Racer>();
        // There is no way out but being killed or a failed assertion. The position stays between 0
        // and 49: lap 49 puts the car at 49, lap 50 back at 0.
        for (int lap = 1;; ++lap) {
            // Lives start at 3, so a peer that reads 7 has received the value and not just the
            // default.
            racer->lives = 7;
            racer->progress = static_cast<float>(lap);
            car->GetTransform().SetPosition({static_cast<float>(lap % 50), 0, 0});
            (void)RunUntilReally([] { return false; }, 0.05f);
        }
    }
    ASSERT_TRUE(RunUntilReally([&] { return TheCar(peer) && TheCar(peer)->lives.Get() == 7; }, 10));
    // Noted while the first master still lives; the wait below ends only when the master is
    // someone else and the car's authority has moved to that same player.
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
    const std::uint16_t port = ListeningPort(said);
    ASSERT_NE(port, 0) << "the relay says where it listens";

    Child master = StartPeer("master", port);
    // The first in the room is its master.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Session& peer = MakePeer("Watcher");
    ASSERT_TRUE(RunUntilReally(
        [&] {
            // Starts the session on the first pass and again whenever an attempt has ended without
            // running, until the 15 seconds are up.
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
    // Leaves the late joiner time to see the car and note its holder. Were the master gone before
    // that, the late joiner would note the new holder and wait in vain for another change.
    RunSeconds(0.5f);

    master.Kill();
    const auto killed = std::chrono::steady_clock::now();
    // The wait is longer than the five seconds allowed, so a slow hand-over is reported with its
    // measured time. Of those five, about two go to the relay's drop timeout.
    ASSERT_TRUE(RunUntilReally([&] { return peer.IsMasterClient() && car->HasStateAuthority(); }, 10));
    const float seconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - killed).count();
    EXPECT_LT(seconds, 5.f) << "the master's role and objects move within five seconds";
    car->lives = 2; // the new holder writes on
    std::optional<int> lateResult;
    // Wait(0) only looks, so this peer keeps running between looks while the other process
    // finishes.
    ASSERT_TRUE(RunUntilReally([&] { return (lateResult = late.Wait(0)).has_value(); }, 20));
    EXPECT_EQ(lateResult, 0) << "the late joiner caught up and saw the hand-over";
}

// Starts the relay twice with the same niceness and compares the process's own value with that of
// its session's group. With the test at 0, the relay is asked for 3: both times the process reads
// 3, but the group reads 3 only where the relay leads its own session, and keeps the test's value
// otherwise.
TEST_F(SessionProcesses, ARelayAskedForANicenessGivesItToASessionOfItsOwnAndLeavesASharedOneAlone) {
    const std::optional<int> ours = SessionNiceness(getpid());
    int grouping = 0;
    std::ifstream("/proc/sys/kernel/sched_autogroup_enabled") >> grouping;
    if (!ours || grouping == 0)
        GTEST_SKIP() << "this system shares its processors out by thread alone, where a niceness reaches every other";
    // Above the test's own, which needs no privilege.
    const int niceness = std::min(getpriority(PRIO_PROCESS, 0) + 3, 19);
    for (const bool ownSession : {true, false}) {
        SCOPED_TRACE(ownSession ? "as a service, in a session of its own" : "from the test's session");
        // A new folder each round, so that the port of the previous relay cannot be read from an
        // old file.
        TemporaryFolder folder;
        const std::filesystem::path said = folder.Path() / "relay.txt";
        Child relay(ThisProgram().parent_path() / "holdvane-relay", {"--port", "0", "--nice", std::to_string(niceness)},
                    {}, said, ownSession);
        ASSERT_TRUE(relay.Started());
        ASSERT_NE(ListeningPort(said), 0);
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(relay.Pid())), niceness);
        EXPECT_EQ(SessionNiceness(relay.Pid()), ownSession ? niceness : *ours);
        EXPECT_EQ(SessionNiceness(getpid()), ours) << "the test's own session keeps its share";
        std::ifstream text(said);
        const std::string output{std::istreambuf_iterator<char>(text), {}};
        // The notice must be there exactly when the session is shared, so its absence is checked
        // as well.
        EXPECT_EQ(output.find("holds against the programs of the relay's own session only") != std::string::npos,
                  !ownSession)
            << output;
    }
}

} // namespace
} // namespace engine
