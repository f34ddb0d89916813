#include "drive/members.h"
#include "engine/scene/scene.h"
#include "support/engine_test.h"

namespace drive {
namespace {

using ::testing::HasSubstr;

/// What a scenario reads and calls, described as any game component is.
class Gauge : public engine::Component {
public:
    float pressure = 1.5f;
    std::string label = "tank";

    float Doubled() const { return pressure * 2; }
    void Fill(float amount, bool loud) { pressure += loud ? amount * 10 : amount; }
    static int Count() { return 7; }

    static void Describe(engine::TypeBuilder<Gauge>& type) {
        type.Name("Gauge").Base<engine::Component>();
        type.Field("pressure", &Gauge::pressure);
        type.Field("label", &Gauge::label);
        type.Command("Doubled", &Gauge::Doubled);
        type.Command("Fill", &Gauge::Fill);
        type.Command("Count", &Gauge::Count);
    }
};

class MembersTest : public engine::EngineTest {
protected:
    void SetUp() override {
        engine::TypeRegistry::Add<Gauge>();
        StartEngine();
        auto& tank = engine::SceneObject::Create("Tank");
        gauge = &engine::SceneObject::Create("Gauge", tank.GetTransform()).AddComponent<Gauge>();
    }

    Gauge* gauge = nullptr;
};

TEST_F(MembersTest, ReadsFieldsAndCallsCommandsByName) {
    EXPECT_EQ(ReadMember({"Tank/Gauge", "Gauge", "pressure"}).ToString(), "1.5");
    EXPECT_EQ(ReadMember({"Gauge", "Gauge", "label"}).ToString(), "tank");
    EXPECT_TRUE(Compare(ReadMember({"Gauge", "Gauge", "Doubled"}), Comparison::Equal, 3.0));

    const Literal arguments[] = {std::int64_t{2}, true};
    CallMember({"Gauge", "Gauge", "Fill"}, arguments);
    EXPECT_FLOAT_EQ(gauge->pressure, 21.5f) << "the whole number became the float parameter";
    EXPECT_EQ(CallMember({"", "Gauge", "Count"}, {}).ToString(), "7");
}

TEST_F(MembersTest, SaysWhatIsMissing) {
    struct Case {
        Member member;
        const char* says;
    };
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
    EXPECT_THROW(CallMember({"Gauge", "Gauge", "Fill"}, oneArgument), std::runtime_error);
}

} // namespace
} // namespace drive
