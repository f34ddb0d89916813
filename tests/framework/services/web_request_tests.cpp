/*
 * Checks file downloads and web requests against a local web server, and the building of requests
 * without sending any. The fixture serves a small file, any status asked for, and a response that
 * stalls after its first bytes. Requests report through events while frames are run, so the tests
 * wait with RunUntilReally and then compare the order of events, the codes and the saved files. A
 * download's status code is a number of its own, not the HTTP status.
 */
#include "framework/core/exceptions.h"
#include "framework/framework_types.h"
#include "framework/services/web_request.h"
#include "support/engine_test.h"

#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <fstream>

namespace Velmoran::Web {
namespace {

/// An engine and a web server on 127.0.0.1.
class WebTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        Exceptions::Initialize(nullptr);
        EngineTest::SetUp();
        Application::CacheRuntimeValues();
        server.Get("/file", [](const httplib::Request& request, httplib::Response& response) {
            // The user agent is sent back in a response header, so a test can see what the client
            // really sent.
            response.set_header("X-Seen", request.get_header_value("User-Agent"));
            response.set_content("contents", "text/plain");
        });
        // The number in the path becomes the response's status, so /status/404 answers 404. The
        // body is sent whatever the status.
        server.Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.status = std::stoi(request.matches[1].str());
            response.set_content("answer", "text/plain");
        });
        server.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain", [this](std::size_t offset, httplib::DataSink& sink) {
                // The first call sends five bytes and the next one holds the connection open for
                // up to 250 waits of 20 ms, 5 s in all. Raising stopping ends the wait within one
                // step.
                if (offset == 0)
                    return sink.write("first", 5);
                for (int i = 0; i < 250 && !stopping; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                sink.done();
                return true;
            });
        });
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        serving = std::thread([this] { server.listen_after_bind(); });
        // A server stopped before it listens would listen for ever.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // This must come before the server is stopped and joined, or a stalled response could hold
        // up the join for the rest of its 5 s.
        stopping = true;
        EngineTest::TearDown();
        server.stop();
        serving.join();
        Exceptions::Deinitialize();
    }

    std::string Url(std::string_view path) const { return fmt::format("http://127.0.0.1:{}{}", port, path); }
    std::string Target(std::string_view name) const { return (dataFolder.Path() / "downloads" / name).string(); }

    /// Runs the download to its end, and gives the order of its events.
    std::vector<std::string> Download(FileDownloadRequest& request) {
        // The handlers refer to this local list and are never removed, so pass each request here
        // only once and don't start it again afterwards.
        std::vector<std::string> events;
        request.Succeded.Add(&owner, [&] { events.push_back("succeeded"); });
        request.Failed.Add(&owner, [&] { events.push_back("failed"); });
        request.Executed.Add(&owner, [&] { events.push_back("executed"); });
        request.StartDownload();
        // An EXPECT is used because ASSERT macros can't return from a function that gives a value.
        // After 20 s without an end, the events so far are returned.
        EXPECT_TRUE(RunUntilReally([&] { return request.Completed(); }, 20));
        return events;
    }

    std::atomic<bool> stopping = false;
    httplib::Server server;
    std::thread serving;
    int port = 0;
    engine::Tracked owner;
};

TEST_F(WebTest, ADownloadSavesTheFileUnderItsNameAndReportsFullProgress) {
    FileDownloadRequest request(Url("/file"), TargetDirectory::PersistentDataPath);
    // Given only a directory, the request takes the file name from the end of the URL, here
    // "file".
    EXPECT_EQ(request.DestinationPath(), (dataFolder.Path() / "file").string());
    float progress = 0;
    request.DownloadProgressChangedTo.Add(&owner, [&](float value) { progress = value; });
    EXPECT_THAT(Download(request), ::testing::ElementsAre("succeeded", "executed"));
    // Success is 0, not the server's 200.
    EXPECT_EQ(request.StatusCode(), 0);
    EXPECT_FLOAT_EQ(progress, 1.f);
    std::ifstream saved(request.DestinationPath());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "contents");
}

TEST_F(WebTest, AnExistingFileIsKeptUnlessOverwritesAreAllowed) {
    const std::string path = Target("kept.txt");
    dataFolder.Write("downloads/kept.txt", "old");
    FileDownloadRequest refused(Url("/file"), path);
    EXPECT_THAT(Download(refused), ::testing::ElementsAre("failed", "executed"));
    // The existing file makes the request fail with a code of its own, and the failure still goes
    // through both events.
    EXPECT_EQ(refused.StatusCode(), 102);
    EXPECT_EQ(refused.Error(), "Destination target file (" + path +
                                   ") exists. Set OverwriteIfExists to true, if you want to enable file overwrites.");
    FileDownloadRequest allowed(Url("/file"), path);
    // Set this before the download starts; the request above shows that the default is to refuse.
    allowed.OverwriteIfExists = true;
    EXPECT_THAT(Download(allowed), ::testing::ElementsAre("succeeded", "executed"));
}

TEST_F(WebTest, FailedAnswersAreClassifiedByTheirStatus) {
    // Each pair is the HTTP status and the code expected for it. The 302 comes without a Location
    // header, so there is nowhere to go and it is classed with the 400s.
    const std::pair<int, int> cases[]{{404, 400}, {503, 500}, {302, 400}};
    for (const auto& [status, code] : cases) {
        FileDownloadRequest request(Url(fmt::format("/status/{}", status)), Target(std::to_string(status)));
        EXPECT_THAT(Download(request), ::testing::ElementsAre("failed", "executed")) << status;
        EXPECT_EQ(request.StatusCode(), code) << status;
        // The server did send a body, but a failed answer must not leave it at the destination.
        EXPECT_FALSE(std::filesystem::exists(request.DestinationPath())) << status;
    }
}

TEST_F(WebTest, AStalledDownloadTimesOutAndACancelledOneSaysSo) {
    // The last argument is the timeout in milliseconds. The download may not fail before 1400 ms
    // have passed, so giving up sharply at 1000 would break the check below.
    FileDownloadRequest stalled(Url("/stall"), Target("stalled"), 1000);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THAT(Download(stalled), ::testing::ElementsAre("failed", "executed"));
    EXPECT_EQ(stalled.StatusCode(), 2);
    EXPECT_EQ(stalled.Error(), "Request timed out.");
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1400));

    FileDownloadRequest cancelled(Url("/stall"), Target("cancelled"));
    cancelled.StartDownload();
    // The frames let the download get under way, so that a running request is cancelled and not
    // one that has yet to begin. The 401 below is the request's own code for this, as the server
    // never sends that status.
    RunFrames(2);
    cancelled.CancelDownload();
    ASSERT_TRUE(RunUntilReally([&] { return cancelled.Completed(); }, 20));
    EXPECT_EQ(cancelled.StatusCode(), 401);
    EXPECT_EQ(cancelled.Error(), "Request has been cancelled.");
}

TEST_F(WebTest, ARequestDestroyedWhileDownloadingHearsNothing) {
    auto request = std::make_unique<FileDownloadRequest>(Url("/stall"), Target("gone"));
    request->StartDownload();
    // There is nothing to compare here: the test passes if the frames after the destruction run
    // without touching the dead request.
    request.reset();
    RunFrames(3);
}

TEST(UrlEncodedPayload, EscapesValuesInTheOrderGiven) {
    // The keys are out of alphabetical order to show that the payload isn't sorted. A space
    // becomes %20 and not a plus sign, ü becomes its two UTF-8 bytes, and the marks - . _ ~ stay
    // as they are.
    const std::vector<std::pair<std::string, std::string>> pairs{{"b", "x y/ü"}, {"a", "1-._~"}};
    EXPECT_EQ(UrlEncodedPayload::CreateFromDictionary(pairs)->Payload(), "?b=x%20y%2F%C3%BC&a=1-._~");
    // With no pairs even the question mark is left out, so the payload can be appended to any URL.
    EXPECT_EQ(UrlEncodedPayload::CreateFromDictionary({})->Payload(), "");
}

TEST(WebRequestShape, AQueryIsSentWithGetAndRestrictedHeadersGoThroughTheClient) {
    // There is no fixture here, so the test registers the types and records the log itself.
    // BuildRequest only assembles the request, and nothing goes over the network.
    RegisterFrameworkTypes();
    engine::LogRecorder log;
    const std::vector<std::pair<std::string, std::string>> pairs{{"a", "x y"}, {"b", "1"}};
    WebRequest request("http://example.test/q", UrlEncodedPayload::CreateFromDictionary(pairs));
    request.SetRequestHeader("user-agent", "Holdvane");
    request.SetRequestHeader("X-Game", "one");
    // Header names match without regard to case: the second value replaces the first, while the
    // first spelling, X-Game, is kept.
    request.SetRequestHeader("x-game", "two");
    // A length that isn't a number is logged as an error and dropped, so it is absent from the
    // headers below.
    request.SetRequestHeader("Content-Length", "many");
    request.Authorization = "Bearer t";
    const engine::HttpRequest http = request.BuildRequest();
    EXPECT_EQ(http.url, "http://example.test/q?a=x%20y&b=1");
    EXPECT_EQ(http.method, engine::HttpRequest::Method::Get);
    EXPECT_EQ(http.contentType, "application/x-www-form-urlencoded");
    EXPECT_FLOAT_EQ(http.timeout, 10.f);
    EXPECT_THAT(http.headers, ::testing::ElementsAre(std::pair<std::string, std::string>{"User-Agent", "Holdvane"},
                                                     std::pair<std::string, std::string>{"X-Game", "two"},
                                                     std::pair<std::string, std::string>{"Authorization", "Bearer t"}));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("The header Content-Length needs a whole "
                                                                          "number, not 'many'"));
}

TEST_F(WebTest, AWebRequestReportsItsAnswerThenCallsBack) {
    WebRequest request(Url("/file"));
    request.SetRequestHeader("User-Agent", "Holdvane");
    std::vector<std::string> events;
    request.Succeeded.Add(&owner, [&] { events.push_back("succeeded"); });
    request.Failed.Add(&owner, [&] { events.push_back("failed"); });
    request.Executed.Add(&owner, [&] { events.push_back("executed"); });
    request.Send([&] { events.push_back("callback"); });
    // The callback comes last, after both events, so three entries mean that the request is wholly
    // done.
    ASSERT_TRUE(RunUntilReally([&] { return events.size() == 3; }, 20));
    EXPECT_THAT(events, ::testing::ElementsAre("succeeded", "executed", "callback"));
    EXPECT_EQ(request.Response->Text(), "contents");
    EXPECT_EQ(request.Response->code, 200);
    // The lookup ignores case, and a header that wasn't sent gives no value instead of an empty
    // one.
    EXPECT_EQ(request.GetResponseHeader("x-seen"), "Holdvane");
    EXPECT_EQ(request.GetResponseHeader("X-None"), std::nullopt);

    events.clear();
    // The same request object is sent again with a new URL. Without a callback only two events
    // follow, and the response now holds the 404 together with its body.
    request.Url = Url("/status/404");
    request.Send();
    ASSERT_TRUE(RunUntilReally([&] { return events.size() == 2; }, 20));
    EXPECT_THAT(events, ::testing::ElementsAre("failed", "executed"));
    EXPECT_FALSE(request.Response->success);
    EXPECT_EQ(request.Response->code, 404);
    EXPECT_EQ(request.Response->Text(), "answer");
}

} // namespace
} // namespace Velmoran::Web
