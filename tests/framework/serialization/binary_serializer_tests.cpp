#include "engine/core/ordered_map.h"
#include "engine/math/date_time.h"
#include "framework/core/exceptions.h"
#include "framework/framework_types.h"
#include "framework/serialization/binary_serializer.h"
#include "framework/util/thread_utility.h"
#include "support/engine_test.h"

namespace Velmoran {

struct Part {
    virtual ~Part() = default;
    int size = 0;
    static void Describe(engine::TypeBuilder<Part>& type) { type.Field("size", &Part::size); }
};
struct Wheel : Part {
    float grip = 0;
    static void Describe(engine::TypeBuilder<Wheel>& type) {
        type.Base<Part>();
        type.Field("grip", &Wheel::grip);
    }
};
/// Derives from nothing that a save expects.
struct Stranger {
    int x = 0;
    static void Describe(engine::TypeBuilder<Stranger>& type) { type.Field("x", &Stranger::x); }
};

enum class Colour { Red = 0, Blue = 7 };

struct Save {
    int coins = 0;
    std::string name = "unset";
    std::optional<std::string> nickname;
    Colour colour = Colour::Red;
    std::vector<int> levels;
    std::array<std::int16_t, 3> slots{};
    engine::OrderedMap<std::string, double> times;
    engine::Bytes blob;
    engine::DateTime saved;
    std::shared_ptr<Part> front;
    std::shared_ptr<Part> back;
    std::vector<std::shared_ptr<Part>> spares;
    std::uint64_t big = 0;
    std::int8_t small = 0;

    static void Describe(engine::TypeBuilder<Save>& type) {
        type.Field("coins", &Save::coins);
        type.Field("name", &Save::name);
        type.Field("nickname", &Save::nickname);
        type.Field("colour", &Save::colour);
        type.Field("levels", &Save::levels);
        type.Field("slots", &Save::slots);
        type.Field("times", &Save::times);
        type.Field("blob", &Save::blob);
        type.Field("saved", &Save::saved);
        type.Field("front", &Save::front);
        type.Field("back", &Save::back);
        type.Field("spares", &Save::spares);
        type.Field("big", &Save::big);
        type.Field("small", &Save::small);
    }
};

struct Tiny {
    int n = 0;
    std::vector<int> list;
    static void Describe(engine::TypeBuilder<Tiny>& type) {
        type.Field("n", &Tiny::n);
        type.Field("list", &Tiny::list);
    }
};

struct Pair {
    std::shared_ptr<Part> a;
    std::shared_ptr<Part> b;
    static void Describe(engine::TypeBuilder<Pair>& type) {
        type.Field("a", &Pair::a);
        type.Field("b", &Pair::b);
    }
};

struct Chain {
    std::shared_ptr<Chain> next;
    static void Describe(engine::TypeBuilder<Chain>& type) { type.Field("next", &Chain::next); }
};

/// A row of bytes of fixed length, which is a list like any other and not a byte blob.
struct Keyed {
    std::array<std::uint8_t, 4> key{};
    engine::Bytes blob;
    static void Describe(engine::TypeBuilder<Keyed>& type) {
        type.Field("key", &Keyed::key);
        type.Field("blob", &Keyed::blob);
    }
};

/// The number, text and element-header primitives of a stream, to build bytes by hand.
struct Stream {
    engine::Bytes bytes;
    Stream& Byte(std::uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    Stream& Table(std::initializer_list<std::string_view> entries) {
        Byte(static_cast<std::uint8_t>(entries.size()) ? 1 : 0);
        if (entries.size())
            Byte(static_cast<std::uint8_t>(entries.size()));
        for (std::string_view entry : entries) {
            Byte(entry.empty() ? 0 : 1);
            if (!entry.empty()) {
                Byte(static_cast<std::uint8_t>(entry.size()));
                bytes.insert(bytes.end(), entry.begin(), entry.end());
            }
        }
        return *this;
    }
    /// A Number that fits one byte.
    Stream& Small(std::uint8_t value) { return value ? Byte(1).Byte(value) : Byte(0); }
};

namespace {

class BinarySerializerTest : public ::testing::Test {
protected:
    BinarySerializerTest() {
        RegisterFrameworkTypes();
        engine::TypeRegistry::Add<Save, Tiny, Pair, Part, Wheel, Stranger, Chain, Keyed>();
    }
    engine::LogRecorder log;
};

Save FullSave() {
    Save save;
    save.coins = 70000;
    save.name = "";
    save.nickname = "ace";
    save.colour = Colour::Blue;
    save.levels = {0, 200, 300, -1};
    save.slots = {-5, 6, 7};
    save.times = {{"one", 1.5}, {"two", -0.25}};
    save.blob = {1, 2, 255};
    save.saved = engine::DateTime(2026, 12, 28, 17, 0, 1);
    auto wheel = std::make_shared<Wheel>();
    wheel->size = 3;
    wheel->grip = 0.75f;
    save.front = wheel;
    save.back = wheel;
    save.spares = {wheel, nullptr, std::make_shared<Part>()};
    save.big = 0xfedcba9876543210ull;
    save.small = -3;
    return save;
}

TEST_F(BinarySerializerTest, AGraphReadsBackWithItsSharedObjectShared) {
    const Save original = FullSave();
    const engine::Bytes bytes = BinarySerializer::Serialize(original);
    const auto copy = BinarySerializer::Deserialize<Save>(bytes);

    EXPECT_EQ(copy.coins, 70000);
    EXPECT_EQ(copy.name, "");
    EXPECT_EQ(copy.nickname, "ace");
    EXPECT_EQ(copy.colour, Colour::Blue);
    EXPECT_EQ(copy.levels, original.levels);
    EXPECT_EQ(copy.slots, original.slots);
    ASSERT_EQ(copy.times.size(), 2u);
    EXPECT_EQ(copy.times.begin()->first, "one");
    EXPECT_EQ(copy.times.find("two")->second, -0.25);
    EXPECT_EQ(copy.blob, original.blob);
    EXPECT_EQ(copy.saved.Ticks(), original.saved.Ticks());
    EXPECT_EQ(copy.big, original.big);
    EXPECT_EQ(copy.small, -3);

    const auto* wheel = dynamic_cast<Wheel*>(copy.front.get());
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->size, 3);
    EXPECT_EQ(wheel->grip, 0.75f);
    EXPECT_EQ(copy.back, copy.front);
    ASSERT_EQ(copy.spares.size(), 3u);
    EXPECT_EQ(copy.spares[0], copy.front);
    EXPECT_FALSE(copy.spares[1]);
    const Part& third = *copy.spares[2];
    EXPECT_EQ(typeid(third), typeid(Part));

    // Base64 and a pointer to the root give the same object.
    const auto shared =
        BinarySerializer::Deserialize<std::shared_ptr<Save>>(BinarySerializer::SerializeToString(original));
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->coins, 70000);
}

TEST_F(BinarySerializerTest, WritesTheStoredLayout) {
    Tiny tiny;
    tiny.n = 300;
    tiny.list = {0, -1};
    // clang-format off
    const engine::Bytes expected{
        1, 4, 1, 4, 'R', 'o', 'o', 't', 1, 1, 'n', 1, 4, 'l', 'i', 's', 't', 0,  // names; the items' absent one last
        1, 3, 1, 13, 'V', 'e', 'l', 'm', 'o', 'r', 'a', 'n', '.', 'T', 'i', 'n', 'y', 0, 1, 3, 'i', 'n', 't',
        2, 0, 0, 1, 2,                                    // the root names its type and has two members
        6, 1, 1, 1, 1, 1, 0x2c, 0x01, 0, 0,               // n: the declared type is not repeated
        1, 1, 2, 1, 1, 1, 2, 0, 1, 2,                     // list: element type int, no members, two items
        6, 1, 3, 1, 1, 1, 0, 0, 0, 0,
        6, 1, 3, 1, 1, 1, 0xff, 0xff, 0xff, 0xff,
    };
    // clang-format on
    EXPECT_EQ(BinarySerializer::Serialize(tiny), expected);
    EXPECT_EQ(BinarySerializer::Deserialize<Tiny>(expected).list, tiny.list);

    // Counts are Numbers: 0, 1 to 255, up to 32767 and beyond take 0, 1, 2 and 4 bytes after their size byte.
    const std::pair<std::size_t, engine::Bytes> counts[]{
        {0, {0}}, {200, {1, 200}}, {300, {2, 0x2c, 0x01}}, {70000, {4, 0x70, 0x11, 0x01, 0x00}}};
    for (const auto& [count, number] : counts) {
        tiny.list.assign(count, 0);
        const engine::Bytes bytes = BinarySerializer::Serialize(tiny);
        const engine::Bytes listHead{1, 1, 2, 1, 1, 1, 2, 0};
        auto at = std::search(bytes.begin(), bytes.end(), listHead.begin(), listHead.end());
        ASSERT_NE(at, bytes.end()) << count;
        EXPECT_TRUE(std::equal(number.begin(), number.end(), at + 8)) << count;
    }
}

TEST_F(BinarySerializerTest, SharedObjectsGetIdsAndReferences) {
    Pair pair;
    pair.a = std::make_shared<Wheel>();
    pair.b = pair.a;
    const engine::Bytes bytes = BinarySerializer::Serialize(pair);
    // The root took id 1, the wheel 2: written in full once with element 8, its class and id, then as element 9
    // with the absent type and that id.
    const engine::Bytes full{8, 1, 1, 1, 1, 1, 2};
    const engine::Bytes reference{9, 1, 4, 1, 2, 1, 2};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), full.begin(), full.end()), bytes.end());
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), reference.begin(), reference.end()), bytes.end());
    const auto copy = BinarySerializer::Deserialize<Pair>(bytes);
    EXPECT_EQ(copy.a, copy.b);
    EXPECT_TRUE(dynamic_cast<Wheel*>(copy.a.get()));

    // Met only once, an object is written plainly although it used up an id.
    pair.b = std::make_shared<Part>();
    const engine::Bytes plain = BinarySerializer::Serialize(pair);
    EXPECT_EQ(std::search(plain.begin(), plain.end(), full.begin(), full.end()), plain.end());
}

TEST_F(BinarySerializerTest, NullTextIsANullElementAndBothStoredFormsReadBack) {
    // A stream of a root Save with one member "nickname" written first as element 5, then as a simple value with
    // the null byte.
    for (const bool asSimple : {false, true}) {
        Stream stream;
        stream.Table({"Root", "nickname"}).Table({"Velmoran.Save", ""});
        stream.Byte(2).Small(0).Small(0).Small(1); // complex root, one member
        if (asSimple)
            stream.Byte(6).Small(1).Small(1).Byte(0);
        else
            stream.Byte(5).Small(1).Small(1);
        const auto copy = BinarySerializer::Deserialize<Save>(stream.bytes);
        EXPECT_FALSE(copy.nickname) << asSimple;
        EXPECT_EQ(copy.name, "unset");
    }
    Save save;
    const engine::Bytes bytes = BinarySerializer::Serialize(save);
    const auto copy = BinarySerializer::Deserialize<Save>(bytes);
    EXPECT_FALSE(copy.nickname);
}

TEST_F(BinarySerializerTest, ReadsOnlyTypesThatFit) {
    Stranger stranger;
    stranger.x = 4;
    const engine::Bytes bytes = BinarySerializer::Serialize(stranger);
    EXPECT_THROW(BinarySerializer::Deserialize<Save>(bytes), SerializationError);
    // A derived type stored where its base is asked for keeps its class.
    Wheel wheel;
    wheel.grip = 2;
    const auto part = BinarySerializer::Deserialize<std::shared_ptr<Part>>(BinarySerializer::Serialize(wheel));
    ASSERT_TRUE(dynamic_cast<Wheel*>(part.get()));
    EXPECT_EQ(static_cast<Wheel*>(part.get())->grip, 2);

    // A field of the declared type Part whose data names an unrelated registered type.
    Stream stream;
    stream.Table({"Root", "front", "x"}).Table({"Velmoran.Save", "Velmoran.Stranger", ""});
    stream.Byte(2).Small(0).Small(0).Small(1);
    stream.Byte(2).Small(1).Small(1).Small(0);
    try {
        BinarySerializer::Deserialize<Save>(stream.bytes);
        ADD_FAILURE();
    } catch (const SerializationError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("Velmoran.Stranger is no Velmoran.Part"));
    }
}

TEST_F(BinarySerializerTest, AFieldThatIsGoneIsDroppedOnlyWhenItsTypeWasStored) {
    Stream stream;
    stream.Table({"Root", "gone", "coins"}).Table({"Velmoran.Save", "int", ""});
    stream.Byte(2).Small(0).Small(0).Small(2);
    stream.Byte(6).Small(1).Small(1).Byte(1).Byte(9).Byte(0).Byte(0).Byte(0); // gone: int 9
    stream.Byte(6).Small(2).Small(2).Byte(1).Byte(5).Byte(0).Byte(0).Byte(0); // coins: 5
    EXPECT_EQ(BinarySerializer::Deserialize<Save>(stream.bytes).coins, 5);

    stream.bytes[stream.bytes.size() - 17] = 2; // the type of "gone" is now the absent one
    EXPECT_THROW(BinarySerializer::Deserialize<Save>(stream.bytes), SerializationError);
}

TEST_F(BinarySerializerTest, RefusesMalformedBytesWithAnError) {
    const engine::Bytes valid = BinarySerializer::Serialize(FullSave());
    // Every cut and every single-byte change gives a value or an error, never a crash.
    for (std::size_t cut = 0; cut < valid.size(); ++cut) {
        const engine::Bytes part(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(BinarySerializer::Deserialize<Save>(part), SerializationError) << cut;
    }
    for (std::size_t at = 0; at < valid.size(); ++at) {
        engine::Bytes changed = valid;
        changed[at] ^= 0x5a;
        try {
            BinarySerializer::Deserialize<Save>(changed);
        } catch (const SerializationError&) {
        }
    }

    const std::pair<Stream, std::string_view> cases[]{
        {Stream().Byte(4).Byte(0xff).Byte(0xff).Byte(0xff).Byte(0x7f), "count of 2147483647"},
        {Stream().Table({"Root"}).Table({"Velmoran.Save"}).Byte(2).Small(0).Small(9), "outside its table"},
        {Stream().Table({"Root"}).Table({"Velmoran.Save"}).Byte(77), "no element 77"},
        {Stream().Table({"Root"}).Table({"Velmoran.Nothing"}).Byte(2).Small(0).Small(0).Small(0),
         "no type Velmoran.Nothing"},
        {Stream().Table({"Root"}).Table({"Velmoran.Save", ""}).Byte(9).Small(0).Small(1).Small(5), "unknown object 5"},
    };
    for (const auto& [stream, message] : cases) {
        try {
            BinarySerializer::Deserialize<Save>(stream.bytes);
            ADD_FAILURE() << message;
        } catch (const SerializationError& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(std::string(message)));
        }
    }
}

TEST_F(BinarySerializerTest, LimitsTheDepthAndRefusesRingsBothWays) {
    auto head = std::make_shared<Chain>();
    Chain* tail = head.get();
    for (int i = 0; i < BinarySerializer::MaxDepth + 5; ++i) {
        tail->next = std::make_shared<Chain>();
        tail = tail->next.get();
    }
    EXPECT_THROW(BinarySerializer::Serialize(head), SerializationError);

    // Hand-made nesting deeper than the limit.
    Stream stream;
    stream.Table({"Root", "next"}).Table({"Velmoran.Chain", ""});
    stream.Byte(2).Small(0).Small(0);
    for (int i = 0; i < BinarySerializer::MaxDepth + 5; ++i)
        stream.Small(1).Byte(2).Small(1).Small(1);
    stream.Small(0);
    try {
        BinarySerializer::Deserialize<std::shared_ptr<Chain>>(stream.bytes);
        ADD_FAILURE();
    } catch (const SerializationError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("nest too deeply"));
    }
    // A ring of shared objects would never be freed: refused both ways.
    auto ring = std::make_shared<Chain>();
    ring->next = ring;
    EXPECT_THROW(BinarySerializer::Serialize(ring), SerializationError);
    ring->next.reset();
    Stream cycle;
    cycle.Table({"Root", "next"}).Table({"Velmoran.Chain", ""});
    cycle.Byte(8).Small(0).Small(0).Small(1).Small(1).Byte(9).Small(1).Small(1).Small(1);
    EXPECT_THROW(BinarySerializer::Deserialize<std::shared_ptr<Chain>>(cycle.bytes), SerializationError);

    // Unwind iteratively, or the chain's own destructor recursion is what the test measures.
    while (head)
        head = std::move(head->next);
}

TEST_F(BinarySerializerTest, AFixedRowOfBytesIsStoredAsAListAndNeverAsABlob) {
    Keyed keyed;
    keyed.key = {9, 8, 7, 6};
    keyed.blob = {1, 2};
    const engine::Bytes bytes = BinarySerializer::Serialize(keyed);
    const auto copy = BinarySerializer::Deserialize<Keyed>(bytes);
    EXPECT_EQ(copy.key, keyed.key);
    EXPECT_EQ(copy.blob, keyed.blob);
    // The row is a collection of four simple bytes; the blob alone is one simple value of its length and bytes.
    const engine::Bytes blob{6, 1, 3, 1, 1, 1, 1, 2, 1, 2};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), blob.begin(), blob.end()), bytes.end());

    // Data that holds a blob where the row belongs is refused, and does not write into the row as if it were one.
    Stream stream;
    stream.Table({"Root", "key"}).Table({"Velmoran.Keyed", ""});
    stream.Byte(2).Small(0).Small(0).Small(1);
    stream.Byte(6).Small(1).Small(1).Byte(1).Small(4).Byte(1).Byte(2).Byte(3).Byte(4);
    EXPECT_THROW(BinarySerializer::Deserialize<Keyed>(stream.bytes), SerializationError);
}

TEST_F(BinarySerializerTest, NullAndEmptyInputGoToTheExceptionsSwitch) {
    EXPECT_THROW(BinarySerializer::Serialize(std::shared_ptr<Save>()), ArgumentError);
    EXPECT_THROW(BinarySerializer::Deserialize<Save>(std::string_view()), ArgumentError);
    EXPECT_THROW(BinarySerializer::Deserialize<Save>(std::string_view("*not base64*")), SerializationError);
}

TEST_F(BinarySerializerTest, AsyncWritesASnapshotAndAnswersOnTheMainThread) {
    Save save = FullSave();
    std::optional<engine::Bytes> written;
    BinarySerializer::SerializeAsync(save, [&](engine::Bytes bytes) { written = std::move(bytes); });
    save.coins = 1;
    for (int i = 0; i < 500 && !written; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ThreadUtility::InvokeAwaitingCallbacks();
    }
    ASSERT_TRUE(written);
    EXPECT_EQ(BinarySerializer::Deserialize<Save>(*written).coins, 70000);
}

} // namespace

} // namespace Velmoran
