/*
 * Checks how objects are written to text and bytes and read back, and how failures reach the
 * caller. Three small types serve as data: two related ones to show that a stored object keeps its
 * concrete type, and an unrelated one to show that a wrong type is refused. Some calls throw
 * SerializationError, while the guarded ones return an empty or default value and may log at Info
 * level, so the log is part of what is tested. A last test covers the data folder path.
 */
#include "engine/core/log.h"
#include "foundation/util/object_serializer.h"
#include "framework/framework_types.h"
#include "framework/util/file_utility.h"
#include "support/engine_test.h"

#include <filesystem>

namespace Velmoran {

// The virtual destructor makes the type polymorphic, so a pointer to Loot can hold a Gem and
// dynamic_cast can find it again after a round trip.
struct Loot {
    virtual ~Loot() = default;
    int amount = 0;
    static void Describe(engine::TypeBuilder<Loot>& type) { type.Field("amount", &Loot::amount); }
};
struct Gem : Loot {
    std::string colour;
    static void Describe(engine::TypeBuilder<Gem>& type) {
        // Naming the base brings in its fields, so amount is stored with a Gem, and lets a Gem
        // stand where Loot is asked for.
        type.Base<Loot>();
        type.Field("colour", &Gem::colour);
    }
};
/// Registered, but no loot.
struct Note {
    std::string text;
    static void Describe(engine::TypeBuilder<Note>& type) { type.Field("text", &Note::text); }
};

namespace {

class ObjectSerializerTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so registering the same types again has to be
    // harmless.
    ObjectSerializerTest() {
        RegisterFrameworkTypes();
        engine::TypeRegistry::Add<Loot, Gem, Note>();
    }
    // A new recorder for each test, so entry counts don't carry over from one to the next.
    engine::LogRecorder log;
};

TEST_F(ObjectSerializerTest, ClonesShareNoObjectWithTheirSource) {
    auto gem = std::make_shared<Gem>();
    gem->amount = 3;
    gem->colour = "red";
    // Declared as pointers to Loot but holding a Gem first: a copy that followed the declared type
    // would lose the colour. Both the text and the binary route are held to the same result.
    const std::vector<std::shared_ptr<Loot>> loot{gem, std::make_shared<Loot>()};
    for (const auto& copy : {ObjectSerializer::Clone(loot), ObjectSerializer::CloneBinary(loot)}) {
        ASSERT_EQ(copy.size(), 2u);
        EXPECT_NE(copy[0], loot[0]);
        const auto* copiedGem = dynamic_cast<Gem*>(copy[0].get());
        ASSERT_TRUE(copiedGem);
        EXPECT_EQ(copiedGem->colour, "red");
        EXPECT_EQ(copiedGem->amount, 3);
    }
}

TEST_F(ObjectSerializerTest, TextsNameOnlyTypesThatFit) {
    Note note;
    note.text = "hello";
    const std::string text = ObjectSerializer::Serialize(note);

    // Asked for loot, a stored note is refused, however it is asked for.
    EXPECT_THROW(ObjectSerializer::Deserialize<std::shared_ptr<Loot>>(text), SerializationError);
    EXPECT_THROW(ObjectSerializer::Deserialize(text, engine::TypeOf<Loot>()), SerializationError);
    EXPECT_FALSE(ObjectSerializer::DeserializeBinary<std::shared_ptr<Loot>>(text));
    EXPECT_THAT(log.Take(engine::LogLevel::Info), ::testing::Contains(::testing::HasSubstr("is no Velmoran.Loot")));

    // Asked for nothing in particular, any registered type.
    const engine::Boxed any = ObjectSerializer::Deserialize(text, engine::TypeOf<engine::Boxed>());
    ASSERT_TRUE(any.As<Note>());
    EXPECT_EQ(any.As<Note>()->text, "hello");
    EXPECT_THROW(ObjectSerializer::Deserialize<Note>("%%"), SerializationError);
}

TEST_F(ObjectSerializerTest, GuardedCallsLogAndGiveNothing) {
    // Null objects and empty input count as nothing to do: the result is empty or a default Note,
    // and nothing is logged.
    EXPECT_FALSE(ObjectSerializer::SerializeBinary(std::shared_ptr<Loot>()));
    EXPECT_FALSE(ObjectSerializer::SerializeToString(std::shared_ptr<Loot>()));
    EXPECT_EQ(ObjectSerializer::DeserializeBinary<Note>(engine::ByteSpan()).text, "");
    EXPECT_EQ(ObjectSerializer::DeserializeBinary<Note>(std::string_view()).text, "");
    EXPECT_TRUE(log.Take(engine::LogLevel::Info).empty());

    const engine::Bytes junk{1, 2, 3};
    EXPECT_EQ(ObjectSerializer::DeserializeBinary<Note>(junk).text, "");
    // Serializer treats an empty span differently from ObjectSerializer above: this call and the
    // junk bytes account for the two entries.
    EXPECT_EQ(Serializer::Deserialize<Note>(engine::ByteSpan()).text, "");
    EXPECT_EQ(log.Take(engine::LogLevel::Info).size(), 2u);

    Note note;
    note.text = "kept";
    const auto bytes = Serializer::Serialize(note);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Serializer::Deserialize<Note>(*bytes).text, "kept");
}

TEST_F(ObjectSerializerTest, DataContractTextsReadBackAndRaiseWhatDoesNotFit) {
    auto note = std::make_shared<Note>();
    // Characters with a meaning in markup have to come back unchanged. A null pointer also
    // survives the trip as null.
    note->text = "a <b> & c";
    const std::string text = ObjectSerializer::DataContractSerializer(note);
    const auto copy = ObjectSerializer::DataContractDeserializer<Note>(text);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, note);
    EXPECT_EQ(copy->text, "a <b> & c");
    EXPECT_FALSE(ObjectSerializer::DataContractDeserializer<Note>(
        ObjectSerializer::DataContractSerializer(std::shared_ptr<Note>())));

    // Unlike the guarded calls, these raise and log nothing.
    EXPECT_THROW(ObjectSerializer::DataContractDeserializer<Loot>(text), SerializationError);
    EXPECT_THROW(ObjectSerializer::DataContractDeserializer<Note>("not base64!"), SerializationError);
    // The two text formats are not interchangeable, even for the same type: text from Serialize is
    // refused here.
    EXPECT_THROW(ObjectSerializer::DataContractDeserializer<Note>(ObjectSerializer::Serialize(*note)),
                 SerializationError);
    EXPECT_TRUE(log.Take(engine::LogLevel::Info).empty());
}

TEST_F(ObjectSerializerTest, DataPathEndsInASeparatorAndHoldsNewFolders) {
    engine::TemporaryFolder folder;
    // Set before the first DataPath call. Both calls return the same string object, and its
    // closing separator lets a name be appended directly.
    Application::PersistentDataPath = folder.Path().string();
    const std::string& path = IOUtils::DataPath();
    EXPECT_EQ(&path, &IOUtils::DataPath());
    EXPECT_EQ(path, folder.Path().string() + "/");
    IOUtils::CreateDirectoryInDataPath("ghosts");
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "ghosts"));
}

} // namespace
} // namespace Velmoran
