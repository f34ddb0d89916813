// The async server as its operator runs it, on a real disk so small that the server's database and log fill it.

#include "async-server/log_file.h"
#include "hostile_peers.h"
#include "server_client.h"
#include "support/engine_test.h"

#include <fmt/format.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

namespace asyncserver::testing {
namespace {

/// The server program on a disk of its own: a file system in memory of a few megabytes, mounted by a shell in a
/// namespace of its own, which starts the server each time it is asked to on the same disk. This process reaches the
/// disk's files through the shell's root.
class ServerOnASmallDisk {
public:
    ServerOnASmallDisk(const std::filesystem::path& mountPoint, int kilobytes, const std::vector<std::string>& server)
        : mountPoint(mountPoint), shell(Arguments(mountPoint, kilobytes, server)) {}
    ~ServerOnASmallDisk() { Stop(); }
    ServerOnASmallDisk(const ServerOnASmallDisk&) = delete;
    ServerOnASmallDisk& operator=(const ServerOnASmallDisk&) = delete;

    /// Whether the disk is there; where the system lets no user mount one, it never is.
    bool Mounted() {
        // The shell says nothing before "mounted" but why it could not mount.
        return Await([this] { return !Said().empty(); }) && Said().find("mounted") != std::string::npos;
    }

    /// Starts the server and gives its port once it listens, or 0.
    int Start() {
        const std::size_t before = Count("listening on");
        if (!shell.Send("\n") || !Await([&] { return Count("listening on") > before; }))
            return 0;
        const std::string text = Said();
        std::smatch found;
        std::string last;
        for (auto at = text.cbegin(); std::regex_search(at, text.cend(), found, std::regex(R"(server (\d+))"));
             at = found.suffix().first)
            last = found[1];
        server = std::stoi(last);
        const std::size_t port = text.rfind("127.0.0.1:");
        return std::stoi(text.substr(port + 10));
    }

    /// Ends the server as its operator would, and waits until it is gone.
    void Stop() {
        if (server <= 0)
            return;
        const std::size_t before = Count("ended");
        kill(server, SIGTERM);
        server = 0;
        Await([&] { return Count("ended") > before; });
    }

    /// A file of the disk, as this process reaches it.
    std::filesystem::path File(const std::string& name) const {
        return std::filesystem::path(fmt::format("/proc/{}/root", shell.Pid())) / mountPoint.relative_path() / name;
    }
    /// Whether the server's log, or the part of it moved aside, holds `part`.
    bool Logged(std::string_view part) const {
        for (const char* name : {"server.log", "server.log.1"}) {
            std::ifstream in(File(name));
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    /// Takes what room the disk has left, as another program's files would.
    void FillUp() const {
        std::ofstream out(File("other.bin"), std::ios::binary);
        const std::string block(64 * 1024, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
    }

    std::string Said() { return shell.Written(); }
    std::size_t Count(std::string_view part) {
        const std::string text = Said();
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

private:
    /// The shell that mounts the disk and starts the server on it, once a line each time.
    static std::vector<std::string> Arguments(const std::filesystem::path& mountPoint, int kilobytes,
                                              const std::vector<std::string>& server) {
        std::filesystem::create_directories(mountPoint);
        const std::string script =
            fmt::format("mount -t tmpfs -o size={}k none \"$0\" || exit 1; echo mounted; "
                        "while read -r _; do \"$@\" & echo \"server $!\"; wait; echo ended; done",
                        kilobytes);
        std::vector<std::string> arguments{"unshare", "-rm", "sh", "-c", script, mountPoint.string()};
        arguments.insert(arguments.end(), server.begin(), server.end());
        return arguments;
    }

    template <class Condition>
    static bool Await(Condition condition) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    std::filesystem::path mountPoint;
    attack::ChildProgram shell;
    pid_t server = 0;
};

TEST(SmallDiskTest, TheServerThatFillsItsDiskKeepsItsLogBoundedAndServesPlayersAlsoAfterARestart) {
    engine::TemporaryFolder folder;
    const std::filesystem::path disk = folder.Path() / "disk";
    const std::filesystem::path program = HOLDVANE_ASYNC_SERVER;
    const ServerSettings settings =
        ServerSettings::Load((program.parent_path().parent_path() / "content/Core/async_server.json").string());
    constexpr int diskKilobytes = 8 * 1024;
    constexpr std::int64_t logLimit = 64 * 1024;
    ServerOnASmallDisk server(disk, diskKilobytes,
                              {program.string(), "--port", "0", "--db", (disk / "server.db").string(), "--log",
                               (disk / "server.log").string(), "--log-limit", "0.0625"});
    if (!server.Mounted())
        GTEST_SKIP() << "this system lets no user mount a disk of his own: " << server.Said();
    int port = server.Start();
    ASSERT_NE(port, 0) << server.Said();
    const auto From = [&](const std::string& address, const std::string& nickname) {
        GameClient client(port, settings);
        client.ComeFrom(address);
        client.SignUp(nickname);
        return client;
    };
    GameClient player = From("127.2.0.1", "Player");
    ASSERT_FALSE(player.player.empty());
    ASSERT_EQ(player.Call("ReportHighscore", {{"C", "speed"}, {"S", "40"}})["Ss"], true);

    // Crowds of accounts from six networks write until the database takes all that the disk can give it, and on for a
    // while; then another program takes the rest of the disk.
    int sinceFull = 0;
    for (int account = 0; account < 1800 && sinceFull < 100; ++account) {
        if (sinceFull > 0 || server.Logged("the database is full") || server.Logged("cannot grow"))
            ++sinceFull;
        GameClient crowd(port, settings);
        crowd.ComeFrom(fmt::format("127.{}.0.1", 3 + account % 6));
        MakeCrowdAccount(crowd);
    }
    ASSERT_GE(sinceFull, 1) << server.Said();
    server.FillUp();
    EXPECT_EQ(PlaysAsAtAStart(player, 41), "");

    // The server is restarted on the full disk: its players play at once, and a new one makes his account.
    server.Stop();
    port = server.Start();
    ASSERT_NE(port, 0) << server.Said();
    GameClient again(port, settings);
    again.ComeFrom("127.2.0.1");
    again.player = player.player;
    again.key = player.key;
    EXPECT_EQ(PlaysAsAtAStart(again, 42), "");
    GameClient late = From("127.20.0.1", "Late");
    ASSERT_FALSE(late.player.empty());
    EXPECT_EQ(PlaysAsAtAStart(late, 20), "");

    // The log and the one moved aside keep to their bound, and a log that could not be written was told once.
    std::error_code error;
    for (const char* name : {"server.log", "server.log.1"})
        EXPECT_LE(static_cast<std::int64_t>(std::filesystem::file_size(server.File(name), error)), logLimit) << name;
    EXPECT_LE(server.Count("the log cannot be written"), 2u) << server.Said();
}

TEST(SmallDiskTest, TheLogIsMovedAsideAtItsBoundAndADiskWithNoRoomIsToldOnce) {
    engine::TemporaryFolder folder;
    const std::string path = (folder.Path() / "server.log").string();
    std::vector<std::string> told;
    const auto Complain = [&](std::string_view line) { told.emplace_back(line); };
    {
        LogFile log(path, 1000, Complain);
        for (int i = 0; i < 100; ++i)
            log.Write(fmt::format("line {} of the log, as long as most", i));
    }
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_NE(first.find("the lines before are in"), std::string::npos) << first;
    for (const std::string& name : {path, path + ".1"})
        EXPECT_LE(std::filesystem::file_size(name), 1000u) << name;
    EXPECT_TRUE(told.empty());

    // A device that is always full: each write fails as on a full disk, and the server is told once.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    LogFile full("/dev/full", 1 << 20, Complain);
    ASSERT_TRUE(full.Opened());
    for (int i = 0; i < 50; ++i)
        full.Write("a line that finds no room");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("cannot be written"), std::string::npos) << told[0];
}

} // namespace
} // namespace asyncserver::testing
