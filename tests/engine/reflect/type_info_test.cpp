/*
 * Checks type descriptions, the Boxed values that carry them and the registry that finds them by
 * name. The enums and records declared first supply the descriptions, mostly through Describe
 * functions, and the tests then read fields, call commands, convert and compare through TypeInfo
 * and Boxed rather than through the C++ types. Shape, Box and PlainBox form the inheritance chain
 * on which base lookups and run-time types are tried.
 */
#include "engine/reflect/boxed.h"
#include "engine/reflect/type_builder.h"

#include <gtest/gtest.h>

namespace holdvane::test {

// The gap after Slow matters: Reckless follows Fast and is therefore 4, so a lookup that counted
// positions would wrongly give 2.
enum class Speed : std::uint8_t { Slow, Fast = 3, Reckless };
enum class Signed : std::int8_t { Below = -2, Zero = 0 };
enum class Wide : int { Small = 1, Huge = 100000 };

} // namespace holdvane::test

namespace engine {
// These names add to the ones found from the declaration: Small is not listed here, yet it still
// parses. Large is a second name for the value of Huge, so either text gives 100000.
void Describe(TypeBuilder<holdvane::test::Wide>& type) {
    type.Value("Huge", holdvane::test::Wide::Huge).Value("Large", holdvane::test::Wide::Huge);
}
} // namespace engine

namespace engine {
namespace {

using holdvane::test::Signed;
using holdvane::test::Speed;
using holdvane::test::Wide;

struct Part {
    int weight = 1;
    static void Describe(TypeBuilder<Part>& type) { type.Field("weight", &Part::weight).Formerly("mass"); }
};

class Shape : public Tracked {
public:
    // A virtual function makes the class polymorphic, which C++ needs before the real class behind
    // a Shape pointer can be told at run time.
    virtual ~Shape() = default;
    float size = 1;
    int Grow(int by) { return static_cast<int>(size += static_cast<float>(by)); }
    // Being static, it can be called through the description with a null object.
    static std::string Label(std::string_view prefix, Speed speed) { return std::string(prefix) + EnumName(speed); }
    static void Describe(TypeBuilder<Shape>& type) {
        type.Field("size", &Shape::size).Command("Grow", &Shape::Grow).Command("Label", &Shape::Label);
        type.Attribute(std::string("shape"));
        // Each level appends its own word, so steps records the order in which the AfterRead
        // callbacks ran.
        type.AfterRead([](Shape& shape) { shape.steps.push_back("shape"); });
    }
    std::vector<std::string> steps;
};

class Box : public Shape {
public:
    Part lid;
    std::vector<Part> parts;
    static void Describe(TypeBuilder<Box>& type) {
        type.Base<Shape>().Field("lid", &Box::lid).Field("parts", &Box::parts);
        type.AfterRead([](Box& box) { box.steps.push_back("box"); });
    }
};

/// Inherits its base's description.
class PlainBox : public Box {};

TEST(TypeInfo, NamesFollowTheCppNamesAndContainers) {
    EXPECT_EQ(TypeOf<int>().name, "int");
    EXPECT_EQ(TypeOf<std::int64_t>().name, "long");
    EXPECT_EQ(TypeOf<std::string>().name, "string");
    // The outermost namespace is dropped and the rest is joined with dots, so
    // holdvane::test::Speed becomes test.Speed. For types in engine nothing is left but the bare
    // name, as with Vector3.
    EXPECT_EQ(TypeOf<Speed>().name, "test.Speed");
    EXPECT_EQ(TypeOf<Vector3>().name, "Vector3");
    EXPECT_EQ(TypeOf<std::vector<std::string>>().name, "List<string>");
    EXPECT_EQ((TypeOf<std::map<std::string, float>>().name), "Map<string,float>");
    // The const of the pointee does not show in the name.
    EXPECT_EQ(TypeOf<std::shared_ptr<const Part>>().name, "Shared<Part>");
    EXPECT_EQ(TypeOf<Ref<Shape>>().kind, TypeKind::Reference);
}

TEST(TypeInfo, EnumeratorsAreFoundFromTheDeclaration) {
    const TypeInfo& speed = TypeOf<Speed>();
    ASSERT_EQ(speed.enumerators.size(), 3u);
    EXPECT_EQ(speed.FindEnumerator("Reckless")->value, 4);
    EXPECT_EQ(EnumName(Speed::Fast), "Fast");
    // A value without an enumerator is written as its number instead of failing.
    EXPECT_EQ(EnumName(static_cast<Speed>(9)), "9");
    EXPECT_EQ(ParseEnum<Signed>("Below"), Signed::Below);
    EXPECT_EQ(ParseEnum<Wide>("Large"), Wide::Huge);
    EXPECT_EQ(ParseEnum<Wide>("Small"), Wide::Small);
    EXPECT_FALSE(ParseEnum<Speed>("Medium"));
}

// Both compilers that build the game spell the values out, each in its own way; the fuzzers are built with the other.
TEST(TypeInfo, EnumeratorsAreReadFromEitherCompilersSignature) {
    for (const std::string_view signature :
         {"const char* engine::detail::EnumSignature() [with auto ...Values = {test::Speed::Slow, (test::Speed)-1, "
          "test::Speed::Fast}]",
          "const char *engine::detail::EnumSignature() [Values = <test::Speed::Slow, (test::Speed)-1, "
          "test::Speed::Fast>]"}) {
        TypeInfo type;
        // The last argument is the value of the first entry in the list, and each further entry
        // counts one up. Slow gets -2, the cast entry stands for -1 and is skipped but still
        // counted, and Fast gets 0. The values thus come from position, not from the enum's real
        // declaration.
        detail::AddEnumerators(type, signature, -2);
        ASSERT_EQ(type.enumerators.size(), 2u) << signature;
        EXPECT_EQ(type.enumerators[0].name, "Slow");
        EXPECT_EQ(type.enumerators[0].value, -2);
        EXPECT_EQ(type.enumerators[1].name, "Fast");
        EXPECT_EQ(type.enumerators[1].value, 0);
    }
}

TEST(TypeInfo, IntegersAreCutToTheirWidth) {
    std::uint8_t byte = 0;
    // SetInteger keeps the low bits and does not refuse: 300 - 256 leaves 44. Holds is the way to
    // ask beforehand whether a value fits.
    TypeOf<std::uint8_t>().SetInteger(&byte, 300);
    EXPECT_EQ(byte, 300 % 256);
    EXPECT_TRUE(TypeOf<std::int8_t>().Holds(-128));
    EXPECT_FALSE(TypeOf<std::int8_t>().Holds(128));
    EXPECT_FALSE(TypeOf<std::uint32_t>().Holds(-1));
    Signed value{};
    TypeOf<Signed>().SetInteger(&value, -2);
    // The sign must survive the single byte of storage; read as unsigned, -2 would come back as
    // 254.
    EXPECT_EQ(TypeOf<Signed>().GetInteger(&value), -2);
}

TEST(TypeInfo, RecordsSeeTheirBasesFieldsAndCommands) {
    Box box;
    const TypeInfo& type = TypeOf<Box>();
    EXPECT_TRUE(type.Is(TypeOf<Shape>()));
    EXPECT_TRUE(TypeOf<PlainBox>().Is(TypeOf<Box>()));
    EXPECT_FALSE(TypeOf<Shape>().Is(type));

    std::vector<std::string> names;
    // A record's own fields come before those of its base, although Describe names the base first.
    type.ForEachField(&box, [&](const FieldInfo& field, void*) { names.push_back(field.name); });
    EXPECT_EQ(names, (std::vector<std::string>{"lid", "parts", "size"}));

    // The result pairs the field's description with an untyped pointer into this very box, so the
    // cast below must name the field's exact type.
    const auto size = type.FindField("size", &box);
    ASSERT_TRUE(size.info);
    *static_cast<float*>(size.value) = 5;
    EXPECT_EQ(box.size, 5);
    EXPECT_EQ(TypeOf<Part>().FindField("mass").info->name, "weight");
    EXPECT_FALSE(type.FindField("volume").info);

    // Commands are looked up by name and argument count, so asking for Grow with two arguments
    // finds nothing.
    const CommandInfo* grow = type.FindCommand("Grow", 1);
    ASSERT_TRUE(grow);
    EXPECT_FALSE(type.FindCommand("Grow", 2));
    // The 64-bit argument is converted to the int that Grow takes. size was set to 5 above, so
    // adding 2 returns 7.
    const Boxed grown = type.Call(*grow, &box, std::array{Boxed::Of(std::int64_t{2})});
    EXPECT_EQ(*grown.As<int>(), 7);
    // The text "Fast" is converted to the Speed parameter on the way in.
    const Boxed label = type.Call(*type.FindCommand("Label"), nullptr, std::array{Boxed::Of("at "), Boxed::Of("Fast")});
    EXPECT_EQ(*label.As<std::string>(), "at Fast");
    EXPECT_THROW(type.Call(*grow, &box, {}), TypeError);

    // Callbacks run from the base down, so a derived one can rely on its base being finished.
    type.FinishReading(&box);
    EXPECT_EQ(box.steps, (std::vector<std::string>{"shape", "box"}));
    EXPECT_EQ(*type.FindInherited<std::string>(), "shape");
}

TEST(TypeInfo, ObjectsAreSeenAsWhatTheyReallyAre) {
    // Describes PlainBox before a value of that class is boxed through a Shape pointer.
    // Undescribed below never gets this call, and boxing it throws instead of falling back to
    // Shape.
    TypeOf<PlainBox>();
    auto box = std::make_shared<PlainBox>();
    const Boxed boxed = Boxed::Of(std::shared_ptr<Shape>(box));
    EXPECT_EQ(boxed.Type(), &TypeOf<PlainBox>());
    EXPECT_EQ(boxed.As<Shape>(), box.get());
    EXPECT_EQ(boxed.ShareAs<Box>(), box);
    EXPECT_FALSE(boxed.As<Part>());

    class Undescribed : public Shape {};
    EXPECT_THROW(Boxed::Of(std::shared_ptr<Shape>(std::make_shared<Undescribed>())), TypeError);
}

TEST(Boxed, ConvertsWhereTheValueFits) {
    struct Case {
        Boxed value;
        const TypeInfo& wanted;
        std::string expected; ///< Empty where it must be refused.
    };
    // Numbers convert only when nothing is lost: 2.0 fits a byte, while 2.5 is refused as an int
    // and 300 as a byte. A bool is not taken for a number. An empty Boxed becomes a null shared
    // pointer but cannot become an int.
    const Case cases[]{
        {Boxed::Of(std::int64_t{5}), TypeOf<int>(), "5"},
        {Boxed::Of(5), TypeOf<float>(), "5"},
        {Boxed::Of(2.0), TypeOf<std::uint8_t>(), "2"},
        {Boxed::Of(2.5), TypeOf<int>(), ""},
        {Boxed::Of(300), TypeOf<std::uint8_t>(), ""},
        {Boxed::Of(-1), TypeOf<std::uint64_t>(), ""},
        {Boxed::Of(3), TypeOf<Speed>(), "Fast"},
        {Boxed::Of("Reckless"), TypeOf<Speed>(), "Reckless"},
        {Boxed::Of("Medium"), TypeOf<Speed>(), ""},
        {Boxed::Of(true), TypeOf<int>(), ""},
        {Boxed::Of(true), TypeOf<bool>(), "true"},
        {Boxed::Of(4), TypeOf<std::optional<int>>(), "Optional<int>"},
        {Boxed::Of("text"), TypeOf<int>(), ""},
        {Boxed(), TypeOf<int>(), ""},
        {Boxed(), TypeOf<std::shared_ptr<Part>>(), "Shared<Part>"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value.ToString() + " as " + test.wanted.name);
        if (test.expected.empty()) {
            EXPECT_THROW(test.value.ConvertedTo(test.wanted), TypeError);
        } else {
            const Boxed converted = test.value.ConvertedTo(test.wanted);
            // Types are compared by address, which relies on TypeOf returning the same TypeInfo
            // each time.
            EXPECT_EQ(converted.Type(), &test.wanted);
            EXPECT_EQ(converted.ToString(), test.expected);
        }
    }
    // ToString gives only the type name for an optional, so the content is checked here. The first
    // star follows the pointer from As, the second opens the optional.
    EXPECT_EQ(**Boxed::Of(4).ConvertedTo(TypeOf<std::optional<int>>()).As<std::optional<int>>(), 4);
    const Boxed optionalPart = Boxed::Of(Part{7}).ConvertedTo(TypeOf<std::optional<Part>>());
    EXPECT_EQ((*optionalPart.As<std::optional<Part>>())->weight, 7);
}

TEST(Boxed, SimpleValuesCompareByValueAndTheRestByIdentity) {
    EXPECT_EQ(Boxed::Of(3), Boxed::Of(3));
    EXPECT_EQ(Boxed::Of(3).Hash(), Boxed::Of(3).Hash());
    // The type is part of the comparison, so equal numbers of different widths differ.
    EXPECT_NE(Boxed::Of(3), Boxed::Of(std::int64_t{3}));
    EXPECT_EQ(Boxed::Of("a"), Boxed::Of(std::string("a")));
    // Zero and minus zero compare equal as floats, so their hashes have to agree as well.
    EXPECT_EQ(Boxed::Of(0.f).Hash(), Boxed::Of(-0.f).Hash());
    EXPECT_EQ(Boxed(), Boxed());
    const Boxed part = Boxed::Of(Part{});
    EXPECT_EQ(part, part);
    EXPECT_NE(part, Boxed::Of(Part{}));
    EXPECT_EQ(part.ToString(), "Part");
}

TEST(TypeRegistry, FindsTypesByCurrentAndFormerNames) {
    TypeRegistry::Add<Shape, Box>();
    // Adding the same type again is allowed; only a different type claiming a taken name throws,
    // as Impostor does below.
    TypeRegistry::Add<Box>();
    TypeRegistry::AddFormerName(TypeOf<Box>(), "Crate");
    EXPECT_EQ(TypeRegistry::Find("Box"), &TypeOf<Box>());
    EXPECT_FALSE(TypeRegistry::Find("Crate"));
    EXPECT_EQ(TypeRegistry::FindIncludingFormerNames("Crate"), &TypeOf<Box>());
    EXPECT_EQ(&TypeRegistry::Require("Crate", TypeOf<Shape>()), &TypeOf<Box>());
    // The second argument is the base the found type must have. Shape is registered but is not a
    // Box, so it is refused just like an unknown name.
    EXPECT_THROW(TypeRegistry::Require("Shape", TypeOf<Box>()), TypeError);
    EXPECT_THROW(TypeRegistry::Require("Sphere", TypeOf<Shape>()), TypeError);

    struct Impostor {
        static void Describe(TypeBuilder<Impostor>& type) { type.Name("Box"); }
    };
    EXPECT_THROW(TypeRegistry::Add<Impostor>(), TypeError);
}

} // namespace
} // namespace engine
