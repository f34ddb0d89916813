// A room member that sends what the game never would: values out of their type's range, spawns without end, and
// calls that its objects do not take. Every test of this file carries the label "hostile" too.

#include "raw_peer.h"

#include <cmath>
#include <limits>

namespace engine {

enum class Stance : std::int32_t { Calm, Wary, Angry };

namespace {

/// A behaviour with the kinds of values whose bytes can lie: truth values, enumerators, numbers and rotations.
class Crew : public SessionBehaviour {
public:
    static void Describe(TypeBuilder<Crew>& type) { type.Base<SessionBehaviour>(); }

    Replicated<bool> ready{this, "ready"};
    Replicated<Stance> stance{this, "stance"};
    Replicated<float> speed{this, "speed"};

    RemoteCall<int, bool> greet{this, "greet", CallSenders::Any, CallReceivers::All, &Crew::Greet};
    RemoteCall<Vector3, Quaternion> move{this, "move", CallSenders::Any, CallReceivers::All, &Crew::Move};
    RemoteCall<int> order{this, "order", CallSenders::StateAuthority, CallReceivers::All, &Crew::Order};

    std::vector<int> greetings;
    int moves = 0;

private:
    void Greet(int value, bool) { greetings.push_back(value); }
    void Order(int value) { greetings.push_back(value); }
    void Move(Vector3, Quaternion) { ++moves; }
};

std::vector<std::uint8_t> Bytes(FunctionRef<void(wire::Writer&)> write) {
    wire::Writer out;
    write(out);
    return std::move(out.bytes);
}

class HostilePeerTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        TypeRegistry::Add<Crew>();
        for (const char* path : {"Net/Crew", "Net/Cars/Red", "Net/Cars/Blue"})
            WriteContent(std::string(path) + ".template", R"({"components": {"SessionObject": {}, "Crew": {}}})");
    }

    /// A game peer and a raw one in one room.
    void Join(SessionOptions options = {}) {
        SessionOptions joined = Options(SessionMode::Shared, relay.port);
        joined.maxObjectsPerKind = options.maxObjectsPerKind;
        joined.spawnLimits = options.spawnLimits;
        game = &MakePeer("Game");
        ASSERT_TRUE(StartAll({game}, joined));
        ASSERT_TRUE(hostile.Connect());
        ASSERT_TRUE(Is<wire::Welcome>(hostile.Join()));
    }

    std::uint32_t Spawn(std::string path, std::uint32_t number) {
        const std::uint32_t object = hostile.id << 20 | number;
        hostile.Send(wire::Spawn{.object = object, .templatePath = std::move(path), .stateAuthority = hostile.id});
        return object;
    }

    /// The game's copy of the raw peer's object, once it is there.
    Ref<Crew> Arrived(std::uint32_t id) {
        Ref<Crew> crew;
        (void)RunUntilReally(
            [&] {
                const Ref<SessionObject> object = game->FindObject(id);
                return static_cast<bool>(crew = object ? object->Object().GetComponent<Crew>() : nullptr);
            },
            5);
        return crew;
    }

    /// Every error logged so far, as one text.
    std::string Errors() {
        std::string all;
        for (const std::string& line : log.Take(LogLevel::Error))
            all += line + "\n";
        return all;
    }

    RelayThread relay;
    Session* game = nullptr;
    RawPeer hostile{relay.port};
};

TEST_F(HostilePeerTest, ValuesOutOfTheirTypesRangeAreDroppedNamingThePeerAndTheGameGoesOn) {
    Join();
    const std::uint32_t id = Spawn("Net/Crew", 1);
    const Ref<Crew> crew = Arrived(id);
    ASSERT_TRUE(crew);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto call = [&](std::uint16_t index, std::vector<std::uint8_t> payload) {
        return wire::Call{.object = id, .call = index, .payload = std::move(payload)};
    };
    const auto state = [&](std::uint32_t property, std::vector<std::uint8_t> bytes) {
        return wire::State{.object = id, .values = {{property, std::move(bytes)}}};
    };
    struct Case {
        const char* what;
        wire::Message message;
        const char* logged;
    };
    const Case cases[] = {
        {"a truth value of 193 in a call", call(0, Bytes([](auto& out) { out.I32(5), out.U8(193); })),
         "'greet' to 'Net/Crew': 193 is not a truth value"},
        {"a truth value of 193 in a property", state(0, {193}), "'ready' of 'Net/Crew': 193 is not a truth value"},
        {"an enumerator that the type lacks", state(1, Bytes([](auto& out) { out.I32(7); })), "7 names no value of"},
        {"a number that is not finite", state(2, Bytes([&](auto& out) { out.F32(nan); })), "'speed'"},
        {"a vector that is not finite", call(1, Bytes([&](auto& out) {
                                                 out.Vec3({0, nan, 0}), out.Quat(Quaternion(1, 0, 0, 0));
                                             })),
         "'move'"},
        {"a rotation of no length", call(1, Bytes([](auto& out) {
                                             out.Vec3({0, 0, 0}), out.Quat(Quaternion(0, 0, 0, 0));
                                         })),
         "a rotation of length 0"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        hostile.Send(test.message);
        // A good call sent after it shows that the bad one has been handled.
        hostile.Send(call(0, Bytes([](auto& out) { out.I32(1), out.U8(1); })));
        ASSERT_TRUE(RunUntilReally([&] { return !crew->greetings.empty(); }, 5));
        EXPECT_EQ(crew->greetings, std::vector<int>{1}) << "the bad call's body ran";
        crew->greetings.clear();
        const std::string errors = Errors();
        EXPECT_THAT(errors, ::testing::HasSubstr(test.logged));
        EXPECT_THAT(errors, ::testing::HasSubstr("what " + PlayerRef{hostile.id}.ToString() + " sent"));
    }
    EXPECT_FALSE(crew->ready.Get());
    EXPECT_EQ(crew->stance.Get(), Stance::Calm);
    EXPECT_EQ(crew->speed.Get(), 0);
    EXPECT_EQ(crew->moves, 0);
    EXPECT_TRUE(game->IsRunning());
}

TEST_F(HostilePeerTest, SpawnsPastAPeersBoundOrOfTemplatesTheGameLacksAreRefusedAndLoggedSparingly) {
    SessionOptions bounds;
    bounds.maxObjectsPerKind = 3;
    bounds.spawnLimits = {{"Net/Racer", 1}, {"Net/Cars/", 3}};
    Join(bounds);
    const std::uint32_t first = Spawn("Net/Crew", 1);
    std::uint32_t number = 2;
    for (int i = 0; i < 4; ++i)
        Spawn("Net/Crew", number++);
    for (int i = 0; i < 3; ++i)
        Spawn("Net/Racer", number++);
    // The cars are one kind, however many templates they come from.
    for (const char* car : {"Net/Cars/Red", "Net/Cars/Blue", "Net/Cars/Red", "Net/Cars/Blue"})
        Spawn(car, number++);
    Spawn("Net/Plain", number++); // a template that is not networked
    for (int i = 0; i < 200; ++i)
        Spawn("Net/Garbage" + std::to_string(i % 7), number++);
    const std::uint32_t last = Spawn("Net/Nothing", number);
    // Everything comes in order: once the call after the flood is heard, every spawn before it has been handled.
    const Ref<Crew> crew = Arrived(first);
    ASSERT_TRUE(crew);
    hostile.Send(wire::Call{.object = first, .payload = Bytes([](auto& out) { out.I32(1), out.U8(1); })});
    ASSERT_TRUE(RunUntilReally([&] { return !crew->greetings.empty(); }, 10));
    std::map<std::string, int> held;
    for (const Ref<SessionObject>& object : game->Objects())
        ++held[object->TemplatePath()];
    EXPECT_EQ(held, (std::map<std::string, int>{
                        {"Net/Crew", 3}, {"Net/Racer", 1}, {"Net/Cars/Red", 2}, {"Net/Cars/Blue", 1}}));
    EXPECT_FALSE(game->FindObject(last));
    const std::vector<std::string> errors = log.Take(LogLevel::Error);
    EXPECT_LE(errors.size(), 20u) << "a flood of spawns floods the log";
    EXPECT_THAT(errors.front(), ::testing::HasSubstr("as many as it may"));
    EXPECT_TRUE(game->IsRunning());
}

TEST_F(HostilePeerTest, CallsThatAreRefusedAreLoggedSparinglyAndCountedWhenTheSessionEnds) {
    Join();
    const std::uint32_t own = Spawn("Net/Crew", 1);
    const Ref<Crew> crew = Arrived(own);
    ASSERT_TRUE(crew);
    const Ref<SessionObject> games = game->Spawn("Net/Crew", {}, Quaternion(1, 0, 0, 0));
    ASSERT_TRUE(games);
    // The relay passes calls only to objects that it knows.
    RunFrames(2);
    ASSERT_TRUE(hostile.Await(
        [&](const SessionLink::Arrival& arrival) {
            const auto envelope = wire::Decode(arrival.data);
            const auto* spawn = envelope ? std::get_if<wire::Spawn>(&envelope->message) : nullptr;
            return spawn && spawn->object == games->Id();
        },
        5));
    const std::vector<std::uint8_t> greeting = Bytes([](auto& out) { out.I32(7), out.U8(1); });
    const std::vector<std::uint8_t> order = Bytes([](auto& out) { out.I32(7); });
    const wire::Call refused[] = {
        {.object = own, .behaviour = 0, .call = 9, .payload = order}, // an unknown call
        {.object = own, .behaviour = 3, .call = 0, .payload = order}, // of an unknown behaviour
        {.object = games->Id(), .call = 2, .payload = order},         // without the state authority
        {.object = own, .call = 0, .receivers = CallReceivers::Others, .payload = greeting}, // to the wrong receivers
    };
    constexpr int rounds = 40;
    for (int round = 0; round < rounds; ++round)
        for (const wire::Call& call : refused)
            hostile.Send(call);
    hostile.Send(wire::Call{.object = own, .payload = Bytes([](auto& out) { out.I32(1), out.U8(1); })});
    ASSERT_TRUE(RunUntilReally([&] { return !crew->greetings.empty(); }, 10));
    EXPECT_EQ(crew->greetings, std::vector<int>{1}) << "a refused call ran";
    EXPECT_EQ(games->Object().GetComponent<Crew>()->greetings, std::vector<int>{});

    const std::vector<std::string> lines = log.Take(LogLevel::Error);
    EXPECT_EQ(lines.size(), 20u) << "a flood of calls floods the log";
    const std::string all = fmt::format("{}", fmt::join(lines, "\n"));
    for (const char* named :
         {"the unknown call 0.9 to 'Net/Crew'", "the unknown call 3.0", "'order' to 'Net/Crew' without",
          "'greet' to 'Net/Crew' for other receivers", "its further refusals are not logged"})
        EXPECT_THAT(all, ::testing::HasSubstr(named));

    game->Shutdown();
    const std::vector<std::string> ending = log.Take(LogLevel::Error);
    const std::string sender = PlayerRef{hostile.id}.ToString();
    EXPECT_THAT(ending, ::testing::Contains(::testing::HasSubstr(
                            fmt::format("dropped {} messages in all of what {} sent, {} of them not logged", rounds * 4,
                                        sender, rounds * 4 - 20))));
}

} // namespace
} // namespace engine
