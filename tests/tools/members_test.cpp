/*
 * Tests reading fields and calling commands on live components by name alone: an object, a type
 * and a member. Describe lists the members, SetUp registers the types, starts the engine and
 * builds Tank with a child Gauge, and the tests then go through ReadMember and CallMember. Values
 * come back boxed and are compared as numbers or as the text they are shown as. A name that leads
 * nowhere has to throw a std::runtime_error that says which part is missing.
 */
#include "drive/members.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/scene/scene.h"
#include "support/engine_test.h"

namespace drive {
namespace {

using ::testing::HasSubstr;

/// A record that is not all numbers.
struct Reading {
    float value = 2;
    std::string unit = "bar";
    static void Describe(engine::TypeBuilder<Reading>& type) {
        type.Name("Reading").Field("value", &Reading::value).Field("unit", &Reading::unit);
    }
};

/// What a scenario reads and calls, described as any game component is.
class Gauge : public engine::Component {
public:
    float pressure = 1.5f;
    std::string label = "tank";
    engine::Vector3 heading{1, 2.5f, -3};
    engine::Vector2 needle{0.25f, 0};
    engine::Quaternion turn{1, 0, 0, 0};
    engine::Color glow{1, 0.5f, 0, 1};
    Reading last;

    float Doubled() const { return pressure * 2; }
    // The two parameters differ in type and effect, so a lost or misread argument shows in
    // pressure.
    void Fill(float amount, bool loud) { pressure += loud ? amount * 10 : amount; }
    static int Count() { return 7; }

    static void Describe(engine::TypeBuilder<Gauge>& type) {
        type.Name("Gauge").Base<engine::Component>();
        type.Field("pressure", &Gauge::pressure);
        type.Field("label", &Gauge::label);
        type.Field("heading", &Gauge::heading).Field("needle", &Gauge::needle).Field("turn", &Gauge::turn);
        type.Field("glow", &Gauge::glow).Field("last", &Gauge::last);
        type.Command("Doubled", &Gauge::Doubled);
        type.Command("Fill", &Gauge::Fill);
        type.Command("Count", &Gauge::Count);
    }
};

class MembersTest : public engine::EngineTest {
protected:
    void SetUp() override {
        engine::TypeRegistry::Add<Reading, Gauge>();
        StartEngine();
        auto& tank = engine::SceneObject::Create("Tank");
        gauge = &engine::SceneObject::Create("Gauge", tank.GetTransform()).AddComponent<Gauge>();
    }

    Gauge* gauge = nullptr;
};

TEST_F(MembersTest, ReadsFieldsAndCallsCommandsByName) {
    // The object may be given by its path or by its bare name; both reach the same Gauge.
    EXPECT_EQ(ReadMember({"Tank/Gauge", "Gauge", "pressure"}).ToString(), "1.5");
    EXPECT_EQ(ReadMember({"Gauge", "Gauge", "label"}).ToString(), "tank");
    EXPECT_TRUE(Compare(ReadMember({"Gauge", "Gauge", "Doubled"}), Comparison::Equal, 3.0));

    // The integer 2 has to be converted to Fill's float. With loud true it counts tenfold, so
    // pressure goes from 1.5 to 1.5 + 20 = 21.5.
    const Literal arguments[] = {std::int64_t{2}, true};
    CallMember({"Gauge", "Gauge", "Fill"}, arguments);
    EXPECT_FLOAT_EQ(gauge->pressure, 21.5f) << "the whole number became the float parameter";
    EXPECT_EQ(CallMember({"", "Gauge", "Count"}, {}).ToString(), "7");
}

TEST_F(MembersTest, ShowsTheFiguresOfRecordsOfNumbersAndComparesByThem) {
    // Constructed as {1, 0, 0, 0}, turn is shown as (0, 0, 0, 1): its first constructor argument
    // comes last. Reading holds a string, so it is shown by its type's name instead of by figures.
    const std::pair<const char*, const char*> cases[] = {
        {"heading", "(1, 2.5, -3)"}, {"needle", "(0.25, 0)"}, {"turn", "(0, 0, 0, 1)"}, {"glow", "(1, 0.5, 0, 1)"},
        {"pressure", "1.5"},         {"label", "tank"},       {"last", "Reading"},
    };
    for (const auto& [field, shown] : cases) {
        SCOPED_TRACE(field);
        const engine::Boxed value = ReadMember({"Gauge", "Gauge", field});
        EXPECT_EQ(ValueText(value), shown);
        EXPECT_TRUE(Compare(value, Comparison::Equal, std::string(shown)));
    }
    EXPECT_TRUE(Compare(ReadMember({"Gauge", "Gauge", "heading"}), Comparison::NotEqual, std::string("Vector3")));
}

TEST_F(MembersTest, SaysWhatIsMissing) {
    struct Case {
        Member member;
        const char* says;
    };
    // The wrong part moves along the name: the type, the object, the component on it, then the
    // member. The last case names a non-static command without an object to call it on.
    const Case cases[] = {
        {{"Gauge", "Gouge", "pressure"}, "there is no type \"Gouge\""},
        {{"Pump", "Gauge", "pressure"}, "there is no object \"Pump\""},
        {{"Tank", "Gauge", "pressure"}, "\"Tank\" has no Gauge"},
        {{"Gauge", "Gauge", "volume"}, "no field or command \"volume\""},
        {{"", "Gauge", "Doubled"}, "needs an object"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.member.ToString());
        try {
            ReadMember(test.member);
            ADD_FAILURE() << "was read";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), HasSubstr(test.says));
        }
    }
    const Literal oneArgument[] = {1.0};
    // Fill has two parameters, so a single argument is refused instead of leaving loud to some
    // default.
    EXPECT_THROW(CallMember({"Gauge", "Gauge", "Fill"}, oneArgument), std::runtime_error);
}

} // namespace
} // namespace drive
