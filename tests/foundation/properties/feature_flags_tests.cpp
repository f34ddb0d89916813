#include "foundation/properties/complex_value.h"
#include "foundation/properties/feature_set_config_node.h"
#include "foundation/properties/property_state_tracker.h"
#include "support/engine_test.h"

namespace Velmoran {
namespace {

using Feature = FeatureSetConfigNode::Feature;

struct Flip : engine::Tracked {
    std::vector<bool> seen;
    void Changed(bool state) { seen.push_back(state); }
};

std::shared_ptr<Feature> Made(bool defaultValue, std::string id = "Store") {
    auto feature = std::make_shared<Feature>();
    feature->ID = std::move(id);
    feature->DefaultValue = defaultValue;
    feature->Init(false);
    return feature;
}

TEST(FeatureFlags, CodeForcesOverTheDefaultAndLetsGo) {
    const auto feature = Made(true);
    Flip flip;
    feature->State->StateChanged.Add(&flip, &Flip::Changed);
    EXPECT_TRUE(feature->Enabled());
    feature->SetForceOff(true);
    EXPECT_FALSE(feature->Enabled());
    feature->SetForceOff(false);
    EXPECT_TRUE(feature->Enabled());
    feature->SetForceOff(false); // never forced: nothing
    EXPECT_EQ(flip.seen, (std::vector<bool>{false, true}));

    const auto off = Made(false);
    off->SetForceOn(true);
    off->SetForceOn(true);
    EXPECT_TRUE(off->Enabled());
    off->SetForceOn(false);
    EXPECT_FALSE(off->Enabled()) << "one release removes every forcing entry";
    EXPECT_EQ(off->Value->Value(), 0);
}

TEST(FeatureFlags, ARemoteValueReplacesTheOneBeforeItAndLeavesCodeAlone) {
    engine::LogRecorder log;
    const auto feature = Made(true);
    for (const char* ignored : {"1", "yes", ""})
        feature->ApplyRemoteValue(ignored);
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());

    feature->ApplyRemoteValue(" False ");
    EXPECT_FALSE(feature->Enabled());
    feature->ApplyRemoteValue("TRUE");
    EXPECT_TRUE(feature->Enabled()) << "the later remote value wins";
    EXPECT_EQ(feature->Value->Entries().size(), 2u) << "the default and one remote entry";
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("Store REMOTE OVERRIDE: False", "Store REMOTE OVERRIDE: True"));

    feature->SetForceOff(true);
    feature->ApplyRemoteValue("true");
    feature->SetForceOff(false);
    EXPECT_TRUE(feature->Enabled());
    log.Take(engine::LogLevel::Error);
}

TEST(FeatureFlags, ADebugFlagLogsItsStateAndEveryChange) {
    engine::LogRecorder log;
    auto feature = std::make_shared<Feature>();
    feature->ID = "Demo";
    feature->debug = true;
    feature->Init(false);
    feature->SetForceOn(true);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("#### FEATURE Demo >> False", "#### FEATURE Demo >> True"));
    EXPECT_TRUE(FeatureSetConfigNode().GetAllIDs().empty());
}

} // namespace
} // namespace Velmoran
