/*
 * Drives the resource store through files written into a temporary content folder: they are loaded
 * by a path without extension, listed, unloaded, packed into bundles and refused when broken. Two
 * asset types extend the store, one with a file format of its own and one answering paths without
 * a file. Load gives null on failure and Require throws; the tests hold both to that and read the
 * log to tell a missing asset from a broken one.
 */
#include "engine/math/color.h"
#include "engine/resources/bundle.h"
#include "engine/resources/content_reader.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// An asset with a file format of its own: a number in a ".num" file.
class Counter : public Asset {
public:
    int value = 0;
    // Files give this without its folder: "Horn" stands for the resource "Sounds/Horn", through
    // the ResourcePath set on the field.
    std::string sound;

    static void Describe(TypeBuilder<Counter>& type) {
        type.Base<Asset>()
            .Field("value", &Counter::value)
            .Field("sound", &Counter::sound)
            .With(ResourcePath("Sounds/"));
        // The whole file is one JSON value. ToText turns it back into text for stoi, so a file
        // holding 7 gives a counter with the value 7.
        type.Attribute(AssetFiles{{".num"}, [](const std::filesystem::path& file) {
                                      auto counter = std::make_shared<Counter>();
                                      counter->value = std::stoi(ReadJsonFile(file, "counter").ToText());
                                      return counter;
                                  }});
    }
};

/// Assets that no file holds: "Numbers/N" for any whole N.
class Number : public Asset {
public:
    int value = 0;

    static void Describe(TypeBuilder<Number>& type) {
        type.Base<Asset>();
        type.Attribute(AssetLookup{[](std::string_view path) -> std::shared_ptr<Asset> {
            // Null says that the path is not for this lookup, so a load of "Counters/Nine" can
            // still end in "not found".
            if (!path.starts_with("Numbers/"))
                return nullptr;
            auto number = std::make_shared<Number>();
            // The prefix "Numbers/" has 8 characters, so "Numbers/12" leaves "12".
            number->value = std::stoi(std::string(path.substr(8)));
            return number;
        }});
    }
};

class ResourcesTest : public EngineTest {
protected:
    // A fixture's constructor runs before SetUp and the test body, so both types are known by the
    // time a load asks for them.
    ResourcesTest() { TypeRegistry::Add<Counter, Number>(); }
};

TEST_F(ResourcesTest, LoadsTypedAssetsOnceByPath) {
    WriteContent("Counters/Seven.num", "7");
    // An ".asset" file has to name its type, as its extension does not tell it; a ".num" file
    // needs no "$type".
    WriteContent("Counters/Eight.asset", R"({"$type": "Counter", "value": 8})");
    WriteContent("Settings/Notes.txt", "hello");

    const auto seven = Resources::Load<Counter>("Counters/Seven");
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven->value, 7);
    EXPECT_EQ(seven->Name(), "Seven");
    // Compares pointers: the second load must hand out the same object, not an equal one read
    // again.
    EXPECT_EQ(Resources::Load<Counter>("Counters/Seven"), seven);
    EXPECT_EQ(Resources::Load<Asset>("Counters/Seven"), seven) << "a base type finds its derived classes' files";
    EXPECT_EQ(Resources::Load<Counter>("Counters/Eight")->value, 8);
    EXPECT_EQ(Resources::Load<TextAsset>("Settings/Notes")->contents, "hello");
    const auto twelve = Resources::Load<Number>("Numbers/12");
    ASSERT_TRUE(twelve);
    EXPECT_EQ(twelve->value, 12);
    // An asset made by a lookup is kept under its path just like one read from a file.
    EXPECT_EQ(Resources::Load<Number>("Numbers/12"), twelve);
    // The file exists but holds a text, so asking for a Counter gives null instead of an asset of
    // the wrong type.
    EXPECT_FALSE(Resources::Load<Counter>("Settings/Notes"));
    EXPECT_FALSE(Resources::Load<Counter>("Counters/Nine"));
    EXPECT_THROW(Resources::Require("Counters/Nine", TypeOf<Counter>()), ContentError);
    // Nothing found, or nothing of the right type, is an ordinary answer of Load and must not be
    // logged as an error.
    EXPECT_TRUE(log.Take(LogLevel::Error).empty());
}

TEST_F(ResourcesTest, PathsOutsideTheContentFindNothing) {
    // A real file beside the content folder, so that "../outside" fails because of its spelling
    // and not because nothing is there.
    contentFolder.Write("../outside.txt", "secret");
    WriteContent("Inside/Note.txt", "fine");
    // The last two would reach Inside/Note.txt by the rules of the file system. They are refused
    // so that one resource has one path, and with it one cached asset.
    for (const char* path :
         {"../outside", "Inside/../../outside", "/etc/hostname", "", "Inside//Note", "./Inside/Note"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Resources::Load<TextAsset>(path));
        EXPECT_FALSE(Resources::FindFile(path, ".txt"));
        EXPECT_THROW(Resources::Require(path, TypeOf<TextAsset>()), ContentError);
    }
    EXPECT_TRUE(Resources::List("..").empty());
    EXPECT_TRUE(Resources::Load<TextAsset>("Inside/Note"));
}

TEST_F(ResourcesTest, EarlierFoldersWinAndListsAreSorted) {
    TemporaryFolder second;
    second.Write("Notes/A.txt", "second");
    second.Write("Notes/C.txt", "second");
    // Goes second in the list, behind the folder that WriteContent fills, and before StartEngine
    // so that the engine starts with both. "Notes/A" exists in both folders and must therefore
    // read "first".
    options.contentFolders.insert(options.contentFolders.begin() + 1, second.Path());
    StartEngine();
    WriteContent("Notes/A.txt", "first");
    WriteContent("Notes/Deep/B.json", "{}");
    WriteContent("Other/D.txt", "");

    EXPECT_EQ(Resources::Load<TextAsset>("Notes/A")->contents, "first");
    EXPECT_EQ(Resources::Load<TextAsset>("Notes/C")->contents, "second");
    EXPECT_EQ(Resources::Load<TextAsset>("Other/D")->contents, "");
    // The list merges both folders and goes into subfolders: "Notes/A" appears once although two
    // files have that path.
    EXPECT_THAT(Resources::List("Notes"), ElementsAre("Notes/A", "Notes/C", "Notes/Deep/B"));
    // List takes the extension without its dot, while FindFile below takes ".txt".
    EXPECT_THAT(Resources::List("Notes", "json"), ElementsAre("Notes/Deep/B"));
    // Three, because a ".json" file also loads as a TextAsset.
    EXPECT_EQ(Resources::LoadAll<TextAsset>("Notes").size(), 3u);
    EXPECT_EQ(Resources::FindFile("Notes/C", ".txt"), second.Path() / "Notes/C.txt");
}

TEST_F(ResourcesTest, UnloadingLetsAssetsGo) {
    WriteContent("Counters/One.num", "1");
    // The shared pointer returned by Load ends with this statement, so the weak one watches an
    // asset that the test itself does not hold.
    std::weak_ptr<Counter> weak = Resources::Load<Counter>("Counters/One");
    auto held = Resources::Load<Counter>("Counters/One");
    Resources::UnloadUnused();
    EXPECT_EQ(Resources::Load<Counter>("Counters/One"), held) << "a held asset stays";
    held.reset();
    Resources::UnloadUnused();
    EXPECT_TRUE(weak.expired());

    held = Resources::Load<Counter>("Counters/One");
    // Unload drops the asset from the store even though it is held. The old object stays alive
    // through "held", so the next load cannot reuse its address and the pointers are sure to
    // differ.
    Resources::Unload(*held);
    EXPECT_NE(Resources::Load<Counter>("Counters/One"), held);
}

TEST_F(ResourcesTest, BrokenAssetsAreLoggedWithTheirFileAndField) {
    // The first file is sound JSON with a text where a number belongs, so its error names the
    // field. The second breaks off within the value, so its error can name just a line.
    WriteContent("Counters/Bad.asset", "{\"$type\": \"Counter\",\n \"value\": \"many\"}");
    WriteContent("Counters/Torn.asset", "{\"$type\": \"Counter\",\n \"value\": ");
    EXPECT_FALSE(Resources::Load<Counter>("Counters/Bad"));
    EXPECT_FALSE(Resources::Load<Counter>("Counters/Torn"));
    const auto errors = log.Take(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0], HasSubstr("Counters/Bad.asset: value: expected a whole number, found a text"));
    EXPECT_THAT(errors[1], HasSubstr("Counters/Torn.asset: line 2"));
}

TEST_F(ResourcesTest, BundlesHoldSeveralResources) {
    const std::vector<std::pair<std::string, std::string>> entries{
        {"Packed/Note.txt", "packed"}, {"Packed/Ten.num", "10"}, {"Packed/Box.template", R"({"tag": "Packed"})"}};
    // Entries carry the extension, as files do, because it decides how the contents are read;
    // ".num" makes "Packed/Ten" a Counter.
    Bundle::Write(contentFolder.Path() / "main.bundle", entries);
    WriteContent("Packed/Note.txt", "loose");

    EXPECT_EQ(Resources::Load<TextAsset>("Packed/Note")->contents, "loose") << "loose files come first";
    EXPECT_EQ(Resources::Load<Counter>("Packed/Ten")->value, 10);
    EXPECT_EQ(Resources::RequireTemplate("Packed/Box").Tag(), "Packed");
    // "Packed/Note" is both loose and packed but is listed once.
    EXPECT_THAT(Resources::List("Packed"), ElementsAre("Packed/Box", "Packed/Note", "Packed/Ten"));
}

TEST_F(ResourcesTest, BrokenBundlesAreRefused) {
    const std::filesystem::path file = contentFolder.Path() / "broken.bundle";
    struct Case {
        const char* contents;
        const char* expected;
    };
    // A bundle has a heading with its version, the number of entries, a line of size and path for
    // each entry, and then the contents end to end. With the contents "abc", a size of 99 runs
    // past the end and a size of 1 leaves 2 bytes over.
    const Case cases[]{
        {"not a bundle\n", "does not begin with"},
        {"holdvane-bundle 1\n2\n3 A.txt\n", "index ends after 1 of 2"},
        {"holdvane-bundle 1\n1\n99 A.txt\nabc", "\"A.txt\" runs past the end"},
        {"holdvane-bundle 1\n1\n3 ../A.txt\nabc", "\"../A.txt\" is no resource path"},
        {"holdvane-bundle 1\n1\n1 A.txt\nabc", "2 bytes follow the last entry"},
        {"holdvane-bundle 1\n99999999999\n", "more than"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.contents);
        WriteContent("broken.bundle", test.contents);
        EXPECT_THAT([&] { Bundle::Open(file); }, ::testing::ThrowsMessage<ContentError>(HasSubstr(test.expected)));
    }
}

TEST_F(ResourcesTest, ColoursComeFromThePalette) {
    WriteContent("Settings/Palette.json", R"({"accent": "#ff8800", "ink": "#000000"})");
    struct Case {
        const char* text;
        Color expected;
    };
    // Hex pairs are divided by 255: 88 is 136 and 80 is 128. A number after the slash sets the
    // alpha of a palette colour, and a colour of three numbers gets the alpha 1.
    const Case cases[]{
        {"\"accent\"", Color(1, 136 / 255.f, 0)},
        {"\"accent/0.5\"", Color(1, 136 / 255.f, 0, 0.5f)},
        {"[0.5, 0.5, 0.5]", Color(0.5f, 0.5f, 0.5f, 1)},
        {"\"#00ff0080\"", Color(0, 1, 0, 128 / 255.f)},
    };
    ContentReader reader("Colours.asset");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        Color colour;
        reader.Read(JsonValue::Parse(test.text), colour);
        EXPECT_EQ(colour, test.expected);
    }
    Color colour;
    EXPECT_THAT([&] { reader.Read(JsonValue::Parse("\"mauve\""), colour); },
                ::testing::ThrowsMessage<ContentError>(HasSubstr("the palette has no colour \"mauve\"")));
    // "ink" is in the palette, so what fails here is the part after the slash, which must be a
    // number.
    EXPECT_THAT([&] { reader.Read(JsonValue::Parse("\"ink/dark\""), colour); },
                ::testing::ThrowsMessage<ContentError>(HasSubstr("no alpha")));
}

TEST_F(ResourcesTest, FieldChecksRefuseResourcePathsThatNameNothing) {
    // An empty file is enough, as the check asks whether the resource exists and does not decode
    // it.
    WriteContent("Sounds/Horn.wav", "");
    WriteContent("Counters/Good.asset", R"({"$type": "Counter", "sound": "Horn"})");
    WriteContent("Counters/Bad.asset", R"({"$type": "Counter", "sound": "Hoot"})");
    // Has to come before the loads, because fields are checked while an asset is being read.
    Resources::EnableFieldChecks();
    EXPECT_TRUE(Resources::Load<Counter>("Counters/Good"));
    // One bad field refuses the whole asset. The logged path shows the folder already put in
    // front: "Hoot" became "Sounds/Hoot".
    EXPECT_FALSE(Resources::Load<Counter>("Counters/Bad"));
    EXPECT_THAT(log.Take(LogLevel::Error), ElementsAre(HasSubstr("sound: there is no resource \"Sounds/Hoot\"")));
}

} // namespace
} // namespace engine
