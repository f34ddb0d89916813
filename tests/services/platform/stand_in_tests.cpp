/*
 * Exercises the StandIn base class through an empty subclass: when its calls are answered and how,
 * which settings it refuses, what it keeps over a restart and which addresses it counts as
 * loopback. Answers are queued and given while frames run, so the first test collects them in a
 * list and looks at it between frames.
 */
#include "engine/resources/json_value.h"
#include "platform/stand_in.h"
#include "support/engine_test.h"

#include <gtest/gtest.h>

#include <fstream>

namespace holdvane::platform {
namespace {

class TestStandIn : public StandIn {
public:
    TestStandIn() : StandIn("Test") {}
};

class StandInTest : public engine::EngineTest {
protected:
    TestStandIn& Stand() { return engine::Engine::System<TestStandIn>(); }
};

TEST_F(StandInTest, AnAnswerComesOnALaterFrameByItsOutcomeAndAnAnswerThatCallsAgainWaitsForTheNext) {
    Stand().Configure(engine::JsonValue::Parse(R"({"calls": {"Show": "failure", "Load": "late"}, "delay": 0,
                                                   "lateDelay": 1})"));
    std::vector<std::string> heard;
    // "Ask" has no entry under "calls" and gets the default outcome, success. What its answer
    // queues through Later waits for another frame, even with a delay of 0.
    Stand().Answer(
        "Ask",
        [&] {
            heard.push_back("ask ok");
            Stand().Later([&] { heard.push_back("again"); });
        },
        [&] { heard.push_back("ask failed"); });
    Stand().Answer(
        "Show", [&] { heard.push_back("show ok"); }, [&] { heard.push_back("show failed"); });
    Stand().Answer(
        "Load", [&] { heard.push_back("load ok"); }, [&] { heard.push_back("load failed"); });
    EXPECT_TRUE(heard.empty()) << "nothing is answered within the call";
    RunFrames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"ask ok", "show failed"}));
    RunFrames(1);
    EXPECT_EQ(heard.back(), "again");
    // Goes just past the lateDelay of 1 second. A late answer is still a success, so "load ok" is
    // heard.
    RunSeconds(1.1f);
    EXPECT_EQ(heard.back(), "load ok");
    EXPECT_EQ(Stand().CountOf("Show"), 1);
    EXPECT_EQ(Stand().Pending(), 0u);
}

TEST_F(StandInTest, SettingsThatCannotBeUsedAreRefusedByTheirMember) {
    EXPECT_THROW(Stand().Configure(engine::JsonValue::Parse(R"({"outcome": "maybe"})")), engine::ContentError);
    EXPECT_THROW(Stand().Configure(engine::JsonValue::Parse(R"({"delay": -1})")), engine::ContentError);
}

TEST_F(StandInTest, WhatIsKeptOutlivesARestartAndADamagedFileIsSetAsideNotLost) {
    ASSERT_TRUE(Stand().Keep("decision", "granted"));
    StartEngine();
    EXPECT_EQ(Stand().Kept("decision"), "granted");
    // The path is taken before the restart, and the file is overwritten after it but before the
    // new engine's first Kept. The inner braces close the stream, so the text is on disk when it
    // is read.
    const auto file = Stand().KeptFile();
    StartEngine();
    { std::ofstream(file) << "{ not json"; }
    EXPECT_EQ(Stand().Kept("decision"), std::nullopt);
    EXPECT_TRUE(log.Contains("cannot be read"));
    auto aside = file;
    aside += ".damaged";
    EXPECT_TRUE(std::filesystem::exists(aside));
}

TEST(StandInAddress, OnlyTheLoopbackHostIsReachable) {
    for (const auto* address : {"http://127.0.0.1:8080/api", "https://localhost/x", "http://[::1]:9/"})
        EXPECT_TRUE(StandIn::IsLoopbackAddress(address)) << address;
    // In order: a longer host that merely begins with the loopback address, a user part before the
    // host, another scheme, a port that is no number, and no scheme at all.
    for (const auto* address : {"http://127.0.0.1.example.com/", "https://example.com/", "http://user@127.0.0.1/",
                                "ftp://127.0.0.1/", "http://localhost:port/", "127.0.0.1"})
        EXPECT_FALSE(StandIn::IsLoopbackAddress(address)) << address;
}

} // namespace
} // namespace holdvane::platform
