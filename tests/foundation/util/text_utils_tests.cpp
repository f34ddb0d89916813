/*
 * Pins down the exact output of the time, number, placeholder and colour helpers, then the
 * behaviour of delays, lazily made singletons and commands called by reflection. The text tests
 * are plain calls compared with literal strings. Tests that need frames, a scene or a clock derive
 * from `EngineTest` and move time on by running frames themselves. The last part invokes
 * registered methods of a small described type and looks at the task that comes back, with the
 * test itself deciding when the pending one completes.
 */
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/component_singleton.h"
#include "foundation/util/font_utils.h"
#include "foundation/util/task_utility.h"
#include "foundation/util/text_gizmos.h"
#include "foundation/util/text_utils.h"
#include "support/engine_test.h"

#include <map>

namespace Velmoran {
namespace {

TEST(TextUtils, TimeTexts) {
    // Rounding to hundredths carries over: 59.999 becomes 60.00 seconds and so "01:00.00", 119.995
    // becomes "02:00.00". Exactly 0 gives one minute digit, while 0.004, which also rounds to
    // zero, gives two.
    const std::pair<float, std::string_view> minutes[]{
        {0, "0:00.00"},        {65.5f, "01:05.50"},  {3725, "02:05.00"},
        {59.999f, "01:00.00"}, {0.004f, "00:00.00"}, {119.995f, "02:00.00"},
    };
    for (const auto& [seconds, text] : minutes)
        EXPECT_EQ(TextUtils::TimeFormater(seconds), text) << seconds;

    // The overload with a buffer replaces what the buffer held instead of appending to it, and
    // writes minutes without padding: "1:05.50" where the other overload gives "01:05.50".
    std::string builder = "old";
    EXPECT_EQ(TextUtils::TimeFormater(65.5f, builder), "1:05.50");
    EXPECT_EQ(builder, "1:05.50");
    // A float cannot hold 5.07 exactly, so cutting off after the hundredths may yield 5.06; both
    // texts are accepted.
    const std::string truncated = TextUtils::TimeFormater(5.07f, builder);
    EXPECT_TRUE(truncated == "0:05.07" || truncated == "0:05.06") << truncated;
    EXPECT_EQ(TextUtils::TimeFormater(0, builder), "0:00.00");

    // Fractions are dropped towards zero: -61.5 shows as one minute and one second. Days appear
    // once there is a full one: 93784.9 is 86400 + 7200 + 180 + 4.9, hence "1.02:03:04".
    const std::pair<double, std::string_view> spans[]{
        {3723.5, "01:02:03"}, {0, "00:00:00"}, {86400, "1.00:00:00"}, {93784.9, "1.02:03:04"}, {-61.5, "-00:01:01"}};
    for (const auto& [seconds, text] : spans)
        EXPECT_EQ(TextUtils::TimeFormater(engine::TimeSpan::FromSeconds(seconds)), text) << seconds;
    // 90061 is 86400 + 3600 + 60 + 1. The whole day does not show in this text, unlike in the time
    // span format above.
    EXPECT_EQ(TextUtils::QORVXTimeToString(90061), "01:01:01");
    EXPECT_EQ(TextUtils::QORVXTimeToString(0), "00:00:00");
    EXPECT_EQ(TextUtils::QORVXTimeToTimeSpan(0).ticks, 0);
    EXPECT_EQ(TextUtils::QORVXTimeToTimeSpan(90).TotalSeconds(), 90);
}

TEST(TextUtils, NumberTexts) {
    // Without a language, digits are grouped as in English.
    EXPECT_EQ(TextUtils::NumberFormat(1234567.75), "1,234,568");
    EXPECT_EQ(TextUtils::NumberFormat(999, "ignored"), "999");
    // Halves go to the even neighbour: 2.5 falls to 2, whereas 12345.5 rises to 12346.
    EXPECT_EQ(TextUtils::IntFormater(2.5f), "2");
    EXPECT_EQ(TextUtils::IntFormater(12345.5f), "12,346");
}

TEST(TextUtils, PlaceholdersWithoutTextStayWhole) {
    // `std::less<>` lets `find` take a `string_view` without building a `std::string` first.
    const std::map<std::string, std::string, std::less<>> texts{{"car", "Rammer"}, {"empty", ""}};
    // Separates an unknown key (no value) from a key whose text is empty, so that both cases can
    // be put to `ReplacePlaceholders`.
    const auto textOf = [&](std::string_view key) -> std::optional<std::string> {
        const auto found = texts.find(key);
        return found == texts.end() ? std::nullopt : std::optional(found->second);
    };
    EXPECT_EQ(TextUtils::ReplacePlaceholders("Drive {car} to {place}, {car}!", textOf),
              "Drive Rammer to {place}, Rammer!");
    // An empty text counts as no text: the placeholder stays, braces included, just like that of
    // an unknown key.
    EXPECT_EQ(TextUtils::ReplacePlaceholders("{empty} and {car}", textOf), "{empty} and Rammer");
    EXPECT_EQ(TextUtils::ReplacePlaceholders("", textOf), "");
    EXPECT_EQ(TextUtils::ReplacePlaceholders("no braces {", textOf), "no braces {");
}

TEST(TextUtils, CaseAndColour) {
    EXPECT_TRUE(TextUtils::EqualsCaseInsensitive("École", "éCOLE"));
    EXPECT_TRUE(TextUtils::ContainsCaseInsensitive("Holdvane Arena", "ARENA"));
    EXPECT_FALSE(TextUtils::ContainsCaseInsensitive("Arena", "arenas"));

    EXPECT_EQ(Pop::Color("x", Pop::LogColor::Orange), "<color=orange>x</color>");
    EXPECT_EQ(Pop::Color("x", Pop::LogColor::White), "<color=white>x</color>");
    // A number cast into the enum falls back to white.
    EXPECT_EQ(Pop::Color("x", static_cast<Pop::LogColor>(40)), "<color=white>x</color>");
}

TEST(TextUtils, MultilineDebugGoesToTheLogAtOnce) {
    engine::LogRecorder log;
    TextUtils::AddToMultilineDebug("early"); // starts the text
    // Starting again discards "early", so it is missing from the expected output.
    TextUtils::StartMultilineDebug("first");
    // An empty string adds no line, not even a line break.
    TextUtils::AddToMultilineDebug("");
    TextUtils::AddToMultilineDebug("second");
    TextUtils::PrintMultilineDebug();
    EXPECT_EQ(log.Take(engine::LogLevel::Error), std::vector<std::string>{"first\nsecond\n"});
}

using Game::Utility::TaskUtility;

TEST(TaskUtility, RefreshTokenCancelsThePreviousOne) {
    // The caller owns the source. The first call fills the empty optional; each later call cancels
    // the token handed out before and replaces it.
    std::optional<engine::Cancellation> source;
    const engine::Cancellation first = TaskUtility::RefreshToken(source);
    EXPECT_FALSE(first.IsCancelled());
    const engine::Cancellation second = TaskUtility::RefreshToken(source);
    EXPECT_TRUE(first.IsCancelled());
    EXPECT_FALSE(second.IsCancelled());
}

class FoundationTaskTest : public engine::EngineTest {};

TEST_F(FoundationTaskTest, DelaysFollowTheirClocks) {
    // Zero and negative delays are complete on return, before a frame has run.
    EXPECT_TRUE(TaskUtility::Delay(0).IsDone());
    EXPECT_TRUE(TaskUtility::DelayGameTime(-1).IsDone());

    // Completion is noticed at frame granularity, so the delay may overshoot a little but must not
    // end early; hence the window from 0.5 to 0.55.
    const engine::Task<> game = TaskUtility::DelayGameTime(0.5f);
    const double start = engine::Time::PreciseNow();
    ASSERT_TRUE(RunUntil([&] { return game.IsDone(); }, 2));
    EXPECT_GE(engine::Time::PreciseNow() - start, 0.5);
    EXPECT_LT(engine::Time::PreciseNow() - start, 0.55);

    // With the scale at 0 frames still run but game time stands still, so 30 frames bring the
    // delay no closer to its end. Once the scale is 1 again the same task finishes.
    engine::Time::SetScale(0);
    const engine::Task<> frozen = TaskUtility::DelayGameTime(0.1f);
    RunFrames(30);
    EXPECT_FALSE(frozen.IsDone());
    engine::Time::SetScale(1);
    EXPECT_TRUE(RunUntil([&] { return frozen.IsDone(); }, 1));

    const engine::Task<> real = TaskUtility::Delay(0.02f);
    EXPECT_TRUE(RunUntilReally([&] { return real.IsDone(); }, 5));
}

struct Host : Component {};

TEST_F(FoundationTaskTest, GlyphWarmUpTakesOneFramePerSize) {
    Host& host = SceneObject::Create("Host").AddComponent<Host>();
    int calls = 0;
    // The work is spread over frames: after six the callback is still outstanding, after eight it
    // has run exactly once and the routine has ended.
    const Routine routine = host.StartRoutine(FontUtils::GetPreCacheRoutine(nullptr, [&calls] { ++calls; }));
    RunFrames(6);
    EXPECT_EQ(calls, 0);
    RunFrames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(routine.IsFinished());
    EXPECT_EQ(FontUtils::ALL_GLYPHS.size(), 95u);
}

struct BuildVersion : BuildVersionInfo::ComponentSingleton<BuildVersion> {};

TEST_F(FoundationTaskTest, SingletonsAreFoundOrMadeOnce) {
    // The first call makes the component and later calls return that same object.
    BuildVersion& made = BuildVersion::Instance();
    EXPECT_EQ(&BuildVersion::Instance(), &made);
    BuildVersion& second = SceneObject::Create("Other").AddComponent<BuildVersion>();
    EXPECT_NE(&second, &made);
    EXPECT_EQ(&BuildVersion::Instance(), &made); // the second does not take over

    TextGizmos::Clear(); // none yet: makes none
    // Looks the component up in the scene, because asking `Instance()` could create the very
    // object whose absence is being checked.
    EXPECT_FALSE(engine::Scenes::FindComponent<TextGizmos>());
    TextGizmos::DrawText({1, 2, 3}, "here");
    EXPECT_EQ(TextGizmos::Instance().Texts.size(), 1u);
    TextGizmos::Clear();
    EXPECT_TRUE(TextGizmos::Instance().Texts.empty());
}

} // namespace
} // namespace Velmoran

namespace Velmoran {
namespace {

// Offers one command for each outcome of `InvokeAsync`: a task that completes later, a result that
// is no task, and a throw before any task exists.
struct Garage {
    // Held by the garage so the test can complete the task of `CountCars` whenever it wants.
    engine::TaskSource<engine::Boxed> pending;
    engine::Task<engine::Boxed> CountCars(int extra) {
        (void)extra;
        return pending.GetTask();
    }
    int Plain() { return 1; }
    engine::Task<engine::Boxed> Broken() { throw std::runtime_error("no garage"); }
    static void Describe(TypeBuilder<Garage>& type) {
        type.Command("CountCars", &Garage::CountCars)
            .Command("Plain", &Garage::Plain)
            .Command("Broken", &Garage::Broken);
    }
};

// Returns a reference into the command list of the described type. An unknown name throws, so a
// misspelt command fails its test with a clear reason.
const engine::CommandInfo& CommandOf(std::string_view name) {
    for (const engine::CommandInfo& command : engine::TypeOf<Garage>().commands)
        if (command.name == name)
            return command;
    throw std::logic_error("no such command");
}

TEST(TaskExtensions, AwaitsWhatTheMethodReturns) {
    using Game::Utility::TaskExtensions;
    Garage garage;
    const auto counted = TaskExtensions::InvokeAsync(CommandOf("CountCars"), &garage, {engine::Boxed::Of(2)});
    EXPECT_FALSE(counted.IsDone());
    // The 7 comes from this source and not from the argument 2, which `CountCars` ignores. It
    // shows that the outer task passes on the inner result.
    garage.pending.Succeed(engine::Boxed::Of(7));
    ASSERT_TRUE(counted.Succeeded());
    EXPECT_EQ(*counted.Result().As<int>(), 7);

    const auto plain = TaskExtensions::InvokeAsync(CommandOf("Plain"), &garage, {});
    // The failure is carried by the returned task and surfaces in `Result()`; the call to
    // `InvokeAsync` itself returns normally. The same holds for the exception `Broken` throws.
    EXPECT_THROW(plain.Result(), std::invalid_argument);
    const auto broken = TaskExtensions::InvokeAsync(CommandOf("Broken"), &garage, {});
    EXPECT_THROW(broken.Result(), std::runtime_error);
}

} // namespace
} // namespace Velmoran
