/*
 * Drives the client's request queue against an HTTP server on a loopback port and checks both what
 * is sent and what the callers hear. A test scripts answers by call name, queues requests built by
 * `Call`, and runs the engine until the queue has settled. The server's handler works on other
 * threads and records names and bodies, while the request callbacks write text lines into the
 * test's own `outcome`. `Calls` copies the recorded names under the handler's mutex, so a test can
 * compare the two sides. Some tests run for many seconds, because duplicates and the watchdog
 * depend on elapsed time.
 */
#include "async/client/configuration.h"
#include "async/client/request.h"
#include "framework/core/exceptions.h"
#include "framework/framework_types.h"
#include "support/engine_test.h"

#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace QORVX {
namespace {

/// A record with one number, as the catalogue's answer records are read.
struct CountArgs {
    int count = 0;
    static CountArgs FromJson(const JsonValue& data) {
        CountArgs args;
        JsonSerializer::Read(data, "N", args.count, JsonSerializer::ToInt32);
        return args;
    }
};

/// An engine and a loopback server that answers each call "/api/{Name}" with what the test scripts for the name.
class TransportTest : public engine::EngineTest {
protected:
    void SetUp() override {
        Velmoran::RegisterFrameworkTypes();
        Velmoran::Exceptions::Initialize(nullptr);
        EngineTest::SetUp();
        // Runs on the server's threads, so the lock is taken before anything is recorded. The name
        // is recorded before the answer is chosen, which lets a test see a call that is still
        // waiting for its answer.
        server.Post(R"(/api/(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.matches[1].str();
            std::unique_lock lock(mutex);
            calls.push_back(name);
            bodies.push_back(request.body);
            changed.notify_all();
            if (name == "Hold") {
                // The first attempt waits until a duplicate has come, or the test ends.
                const std::size_t mine = calls.size();
                // Waiting releases the mutex, so the duplicate's handler can enter, record itself
                // and wake this one. The duplicate finds a count of 2 at once and does not wait.
                changed.wait_for(lock, std::chrono::seconds(20),
                                 [&] { return stopping || std::count(calls.begin(), calls.end(), "Hold") >= 2; });
                // `mine` is the place among all recorded calls, not among the "Hold" calls: N is 1
                // only if "Hold" was the first call that the server got.
                response.set_content(mine == 1 ? R"({"Ss":true,"Data":{"N":1}})" : R"({"Ss":true,"Data":{"N":2}})",
                                     "application/json");
                return;
            }
            if (name == "Away") {
                // Sent on to another server, as a hostile or broken server might.
                response.status = 302;
                // The port is read when the call arrives, so the test has to set `elsewherePort`
                // before it queues "Away".
                response.set_header("Location", fmt::format("http://127.0.0.1:{}/api/Away", elsewherePort));
                return;
            }
            // A name without a script succeeds with null data, which gives a "succeeded" line but
            // no "ok" line.
            const auto answer = answers.find(name);
            response.set_content(answer == answers.end() ? R"({"Ss":true,"Data":null})" : answer->second,
                                 "application/json");
        });
        // One request per connection: no idle connection stays open to hold up the server's stop
        // in TearDown.
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        serving = std::thread([this] { server.listen_after_bind(); });
        // The loop runs in the other thread. Waiting for it keeps even a very short test from
        // reaching `stop()` before the server is running.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The configuration is static, so values left by earlier code are cleared before this
        // server's address goes in.
        Configuration::Reset();
        Configuration::SetEnviroment(fmt::format("http://127.0.0.1:{}/", port), "7", "code");
    }
    void TearDown() override {
        {
            // A held "Hold" handler needs this flag and the wake-up to return; otherwise the join
            // below could wait for its 20 seconds. The block ends before `stop()` because the
            // handler must take the mutex again to leave its wait.
            std::lock_guard lock(mutex);
            stopping = true;
            changed.notify_all();
        }
        EngineTest::TearDown();
        server.stop();
        // The thread has to be joined before the members go: destroying a joinable `std::thread`
        // ends the process.
        serving.join();
        Configuration::Reset();
        Velmoran::Exceptions::Deinitialize();
    }

    /// A call with its outcome written into `outcome`: "ok N", "ok" or "fail TYPE text".
    std::shared_ptr<QORVXRecordRequest<CountArgs>> Call(std::string name, std::vector<std::string>& outcome) {
        // The callbacks keep a reference to `outcome`, so the vector must outlive the request; the
        // tests declare it before the queue. The form is the same for each call, with "s" as the
        // session value that the log check looks for.
        auto request = std::make_shared<QORVXRecordRequest<CountArgs>>(
            name, WebFormRequest::Form{{"r", "0123456789abcdef"}, {"auth", "a"}, {"sessid", "s"}},
            [&outcome, name](const CountArgs& args) { outcome.push_back(name + " ok " + std::to_string(args.count)); },
            [&outcome, name](ErrorType type, const std::string& text, Request&) {
                outcome.push_back(fmt::format("{} fail {} {}", name, ErrorTypeName(type), text));
            });
        // Comes after the record's callback: a call with data writes "One ok 5" and then "One
        // succeeded".
        request->RequestSucceeded.Add([&outcome, name] { outcome.push_back(name + " succeeded"); });
        return request;
    }
    // Returns a copy, because the handler may append on another thread while the test compares.
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex);
        return calls;
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    // Filled by a test before its first call is queued, since the handler reads it from the
    // server's threads.
    std::map<std::string, std::string> answers;
    std::vector<std::string> calls, bodies;
    httplib::Server server;
    std::thread serving;
    int port = 0;
    // Stays 0 except in the redirect test, which binds a second server.
    int elsewherePort = 0;
};

TEST_F(TransportTest, TheQueueSendsOneAtATimeAndMapsEachEnvelope) {
    answers = {{"One", R"({"Ss":true,"Data":{"N":5}})"},
               {"Refused", R"({"Ss":false,"Err":"105"})"},
               {"Empty", ""},
               {"Page", "<html>busy</html>"},
               {"NoData", R"({"Ss":true,"Data":null})"},
               {"Three", R"({"Ss":true,"Data":{"N":3}})"}};
    std::vector<std::string> outcome;
    RequestQueue queue;
    int emptied = 0;
    // Counts how often the queue reports that it ran empty: six calls in one batch must give one
    // report, not one for each call.
    queue.QueueEmptyEvent.Add([&] { ++emptied; });
    for (const char* name : {"One", "Refused", "Empty", "Page", "NoData", "Three"})
        queue.Add(Call(name, outcome));
    EXPECT_EQ(queue.Count(), 6);
    ASSERT_TRUE(RunUntilReally([&] { return queue.IsEmpty(); }, 20));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"One", "Refused", "Empty", "Page", "NoData", "Three"}));
    // The server's error code becomes the failure text, while an empty body and a page that is not
    // JSON get texts of their own. "NoData" skips the record callback, as there is nothing to map,
    // yet still counts as a success.
    EXPECT_THAT(outcome,
                ::testing::ElementsAre("One ok 5", "One succeeded", "Refused fail QORVX 105",
                                       "Empty fail QORVX no response", "Page fail QORVX qorvx server unavailable",
                                       "NoData succeeded", "Three ok 3", "Three succeeded"));
    EXPECT_EQ(emptied, 1);
    // Every logged form and answer has its secrets masked.
    EXPECT_FALSE(log.Contains("sessid=s\n"));
    // Keeps the check above from passing merely because no form was logged.
    EXPECT_TRUE(log.Contains("sessid=***"));
}

TEST_F(TransportTest, AnAnswerThatCannotBeMappedFailsAndTheQueueMovesOn) {
    answers = {{"Wrong", R"({"Ss":true,"Data":{"N":"many"}})"}, {"Next", R"({"Ss":true,"Data":{"N":1}})"}};
    std::vector<std::string> outcome, parsing;
    engine::Tracked listener;
    // This event belongs to the class and not to one request, so it outlives the test; the handler
    // is therefore added with a listener object.
    QORVXRequest::ParsingFailed.Add(&listener,
                                    [&](const std::string&, const std::string& error) { parsing.push_back(error); });
    RequestQueue queue;
    queue.Add(Call("Wrong", outcome));
    queue.Add(Call("Next", outcome));
    ASSERT_TRUE(RunUntilReally([&] { return queue.IsEmpty(); }, 20));
    // The body is valid JSON but "many" is no number for N, so the text is "parse" and not the one
    // for an unreadable page.
    EXPECT_THAT(outcome, ::testing::ElementsAre("Wrong fail QORVX parse", "Next ok 1", "Next succeeded"));
    EXPECT_EQ(parsing.size(), 1u);
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);
}

TEST_F(TransportTest, AnAnswerThatSendsTheCallToAnotherServerIsNotFollowed) {
    httplib::Server elsewhere;
    std::atomic<int> reached{0};
    // Answers before routing, so a followed redirect is counted whatever its path or method;
    // clients often turn a redirected POST into a GET.
    elsewhere.set_pre_routing_handler([&](const httplib::Request&, httplib::Response& response) {
        ++reached;
        response.set_content(R"({"Ss":true,"Data":{"N":9}})", "application/json");
        return httplib::Server::HandlerResponse::Handled;
    });
    elsewherePort = elsewhere.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { elsewhere.listen_after_bind(); });
    std::vector<std::string> outcome;
    RequestQueue queue;
    queue.Add(Call("Away", outcome));
    queue.Add(Call("Next", outcome));
    // EXPECT and not ASSERT: an early return here would destroy the local thread while it is still
    // joinable.
    EXPECT_TRUE(RunUntilReally([&] { return queue.IsEmpty(); }, 20));
    elsewhere.stop();
    serving.join();
    // Read after the join, when no handler can still raise the count.
    EXPECT_EQ(reached.load(), 0) << "the call went where the game never sent it";
    ASSERT_FALSE(outcome.empty());
    EXPECT_THAT(outcome[0], ::testing::StartsWith("Away fail "));
    // The test does not fix how many lines the failed redirect logs, so they are taken without
    // being counted.
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(TransportTest, ASlowAnswerIsCoveredByADuplicateAndTheFirstToArriveSettles) {
    std::vector<std::string> outcome;
    RequestQueue queue;
    auto held = Call("Hold", outcome);
    queue.Add(held);
    ASSERT_TRUE(RunUntilReally([&] { return queue.IsEmpty(); }, 30));
    const auto calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Hold"), 2);
    // The duplicate repeats the form unchanged, including its "r" value.
    EXPECT_EQ(bodies[0], bodies[1]);
    // One "ok" and one "succeeded": had both answers settled the request, there would be four
    // lines. Either attempt may win, so the number after "ok" is left open.
    ASSERT_EQ(outcome.size(), 2u);
    EXPECT_THAT(outcome[0], ::testing::StartsWith("Hold ok "));
    EXPECT_EQ(held->retries, 1);
}

TEST_F(TransportTest, AnUnreachableServerFailsOnTheFirstError) {
    // Replaces the address from SetUp with a port where no server is expected, so the connection
    // itself fails.
    Configuration::SetEnviroment("http://127.0.0.1:1/", "7", "code");
    std::vector<std::string> outcome;
    RequestQueue queue;
    queue.Add(Call("Any", outcome));
    ASSERT_TRUE(RunUntilReally([&] { return queue.IsEmpty(); }, 20));
    ASSERT_EQ(outcome.size(), 1u);
    EXPECT_THAT(outcome[0], ::testing::StartsWith("Any fail HTTP "));
    // Runs on well after the failure, to show that no late attempt reports a second outcome.
    RunSeconds(12);
    EXPECT_EQ(outcome.size(), 1u);
}

TEST_F(TransportTest, CancellingBlockingAndResettingTheQueue) {
    answers = {{"Refused", R"({"Ss":false,"Err":"300"})"}};
    std::vector<std::string> outcome;
    RequestQueue queue;
    // A failure handler that resets the queue and adds a new call: the new call goes out.
    auto refused = Call("Refused", outcome);
    // Added after the handler from `Call`, so the outcome line is already written when the queue
    // is reset from inside its own callback.
    refused->errorHandlers.push_back([&](ErrorType, const std::string&, Request&) {
        queue.CancelAll();
        queue.Add(Call("After", outcome));
    });
    auto dropped = Call("Dropped", outcome);
    auto skipped = Call("Skipped", outcome);
    queue.Add(refused);
    queue.Add(dropped);
    // The second cancel has to be harmless. Queued afterwards, the cancelled call lets the queue
    // run empty without reaching the server.
    skipped->Cancel();
    skipped->Cancel();
    ASSERT_TRUE(RunUntilReally([&] { return queue.IsEmpty(); }, 20));
    queue.Add(skipped);
    ASSERT_TRUE(RunUntilReally([&] { return queue.IsEmpty(); }, 5));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Refused", "After"}));

    queue.Block();
    queue.Add(Call("Blocked", outcome));
    RunFrames(30);
    EXPECT_EQ(Calls().size(), 2u);
    // Drops "Blocked" and also lifts the block; without that, "Resumed" would stay in the queue.
    queue.CancelAll();
    queue.Add(Call("Resumed", outcome));
    ASSERT_TRUE(RunUntilReally([&] { return queue.IsEmpty(); }, 20));
    EXPECT_EQ(Calls().back(), "Resumed");
}

TEST_F(TransportTest, EveryCallThatAResetDropsFailsForItsCaller) {
    answers = {{"Refused", R"({"Ss":false,"Err":"999"})"}};
    const std::string dropped = " fail Timeout " + std::string(Request::droppedText);
    std::vector<std::string> outcome, failed;
    // Notes the failure of the whole entry under `name` and hands the same request back, so that
    // it can wrap an argument of `Add`. `outcome` shows what single calls report, `failed` what
    // queue entries report.
    const auto failing = [&](std::string name, std::shared_ptr<Request> request) {
        request->RequestFailed.Add([&failed, name] { failed.push_back(name); });
        return request;
    };
    RequestQueue queue;
    // The head's own failure resets the queue: it still ends as failed, and so does everything that waited.
    auto refused = Call("Refused", outcome);
    refused->errorHandlers.push_back([&](ErrorType, const std::string&, Request&) { queue.CancelAll(); });
    queue.Add(failing("Refused", refused));
    queue.Add(failing("Waiting", Call("Waiting", outcome)));
    queue.Add(failing("Unbuilt", std::make_shared<RequestFunc>([&] { return Call("Built", outcome); })));
    queue.Add(failing("Sequence", std::make_shared<RequestSequence>(std::vector<std::shared_ptr<Request>>{
                                      Call("First", outcome), Call("Second", outcome)})));
    // Waits for the four failures and not for an empty queue, because the head reports its own
    // failure last.
    ASSERT_TRUE(RunUntilReally([&] { return failed.size() == 4; }, 20));
    EXPECT_THAT(outcome, ::testing::ElementsAre("Refused fail QORVX 999", "Waiting" + dropped, "First" + dropped,
                                                "Second" + dropped));
    // `CancelAll` runs inside the head's error handler, so the waiting entries fail first and
    // "Refused" follows once its handlers return. "Unbuilt" leaves no outcome line, since its
    // factory was not run.
    EXPECT_THAT(failed, ::testing::ElementsAre("Waiting", "Unbuilt", "Sequence", "Refused"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Refused"}));

    // A call in flight fails at the reset, built by its entry or not, and sends no more duplicates.
    outcome.clear();
    failed.clear();
    queue.Add([&]() -> std::shared_ptr<Request> { return failing("Held", Call("Hold", outcome)); });
    // The second recorded call is the first "Hold" attempt, after "Refused"; the server is now
    // keeping it open.
    ASSERT_TRUE(RunUntilReally([&] { return Calls().size() == 2; }, 10));
    queue.CancelAll();
    // Checked without running a frame in between: the reset reports the failure before it returns.
    EXPECT_THAT(outcome, ::testing::ElementsAre("Hold" + dropped));
    EXPECT_THAT(failed, ::testing::ElementsAre("Held"));
    // Long enough for a duplicate to be due if the dropped request were still counting time.
    RunSeconds(7);
    EXPECT_EQ(Calls().size(), 2u);
    EXPECT_EQ(outcome.size(), 1u);

    // Blocked, the queue holds what a dropped call's caller asks for at once, and sends nothing.
    auto retried = Call("Retried", outcome);
    auto waiting = Call("Blocked", outcome);
    waiting->errorHandlers.push_back([&](ErrorType, const std::string&, Request&) { queue.Add(retried); });
    queue.Block();
    queue.Add(waiting);
    // Blocking drops what the queue holds, here `waiting`, whose handler then adds `retried`. The
    // count of 1 below is that new call, held and not sent.
    queue.Block();
    RunFrames(30);
    EXPECT_EQ(queue.Count(), 1);
    EXPECT_EQ(Calls().size(), 2u);
    EXPECT_EQ(outcome.back(), "Blocked" + dropped);
}

TEST_F(TransportTest, FactoriesSequencesAndTheWatchdog) {
    answers = {{"Bad", R"({"Ss":false,"Err":"101"})"}};
    std::vector<std::string> outcome;
    RequestQueue queue;
    bool failedEntry = false;
    // A factory that returns no request makes its entry fail, and the queue goes on to the next
    // one.
    auto empty = std::make_shared<RequestFunc>([] { return std::shared_ptr<Request>(); });
    empty->RequestFailed.Add([&] { failedEntry = true; });
    queue.Add(empty);
    auto sequence = std::make_shared<RequestSequence>(
        std::vector<std::shared_ptr<Request>>{Call("First", outcome), Call("Bad", outcome), Call("Never", outcome)});
    bool sequenceFailed = false;
    sequence->RequestFailed.Add([&] { sequenceFailed = true; });
    queue.Add(sequence);
    // An outside action that never answers, built by an entry only when its turn comes.
    queue.Add([&]() -> std::shared_ptr<Request> {
        // The action ignores the callback it is given, so nothing but the watchdog can end this
        // request.
        return std::make_shared<AsyncRequest<int>>([](auto) {}, nullptr, nullptr);
    });
    queue.Add(Call("Last", outcome));
    // Four entries were added; two left means that the silent action is at the head and "Last"
    // waits behind it.
    ASSERT_TRUE(RunUntilReally([&] { return queue.Count() <= 2; }, 20));
    EXPECT_TRUE(failedEntry);
    EXPECT_TRUE(sequenceFailed);
    // Index of the call that stopped the sequence: "First" is 0, "Bad" is 1, and "Never" was not
    // sent.
    EXPECT_EQ(sequence->currentReq, 1u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"First", "Bad"}));
    // The watchdog cancels the silent action after 10 s; its entry completes as failed and the queue goes on.
    RunSeconds(9);
    EXPECT_EQ(Calls().size(), 2u);
    ASSERT_TRUE(RunUntilReally([&] { return queue.IsEmpty(); }, 20));
    EXPECT_EQ(Calls().back(), "Last");
}

} // namespace
} // namespace QORVX
