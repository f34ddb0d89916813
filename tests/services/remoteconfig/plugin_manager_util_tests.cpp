/*
 * Delivers texts to RemoteParametersUtility and reads them back through PluginManagerUtil as
 * flags, numbers and lists, checking what parses and when the caller's default is used. The
 * delivered values are static, so the fixture clears them before and after a test.
 */
#include "services/remoteconfig/plugin_manager_util.h"
#include "services/remoteconfig/remote_parameters.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

class PluginManagerUtilTest : public ::testing::Test {
protected:
    PluginManagerUtilTest() { RemoteParametersUtility::Reset(); }
    ~PluginManagerUtilTest() override { RemoteParametersUtility::Reset(); }
    using P = PluginManagerUtil;
};

TEST_F(PluginManagerUtilTest, FlagsAreTrueInAnyCaseButUntrimmed) {
    EXPECT_EQ(P::KeyOf(RemoteParamName::MODE_POPUP_INTERVAL), "MODE_POPUP_INTERVAL");
    EXPECT_EQ(P::KeyOf(RemoteParamName::REDEEM_CODE), "REDEEM_CODE");
    EXPECT_FALSE(P::GetRemoteParamBool(RemoteParamName::ENABLE_FPS));
    const std::pair<std::string, bool> cases[]{{"TRUE", true}, {"True", true}, {" true", false}, {"1", false}};
    for (const auto& [text, expected] : cases) {
        // The same key is delivered in each round, so the new text replaces the last one.
        RemoteParametersUtility::ReceivedParameters({{"ENABLE_FPS", text}});
        EXPECT_EQ(P::GetRemoteParamBool(RemoteParamName::ENABLE_FPS), expected) << text;
    }
    RemoteParametersUtility::ReceivedParameters({{"ENABLE_FPS", ""}});
    EXPECT_TRUE(P::GetRemoteParamBool(RemoteParamName::ENABLE_FPS, true));
}

TEST_F(PluginManagerUtilTest, NumbersAndArraysFallBackOnTheCallersDefault) {
    RemoteParametersUtility::ReceivedParameters(
        {{"POPUP_TIME_LIMIT", " 12 "}, {"UNIT_TO_KM", "1.5"}, {"PUSH4_DAYS", "3; 5;x;;7"}, {"PUSH5_DAYS", "a;b"}});
    EXPECT_EQ(P::GetRemoteParameterInt(RemoteParamName::POPUP_TIME_LIMIT, 4), 12);
    // "1.5" is no whole number, so the default 4 is returned instead of a cut 1; the same text
    // reads well as a float.
    EXPECT_EQ(P::GetRemoteParameterInt(RemoteParamName::UNIT_TO_KM, 4), 4);
    EXPECT_FLOAT_EQ(P::GetRemoteParameterFloat(RemoteParamName::UNIT_TO_KM, 1), 1.5f);
    // Entries are split at semicolons and trimmed, and those that are no numbers are left out. If
    // none remains the list is empty; a key that was not delivered gives no list at all, unless
    // the caller passes a default text, which is split the same way.
    EXPECT_EQ(P::GetRemoteParamIntArray(RemoteParamName::PUSH4_DAYS), (std::vector<std::int32_t>{3, 5, 7}));
    EXPECT_EQ(P::GetRemoteParamIntArray(RemoteParamName::PUSH5_DAYS), std::vector<std::int32_t>{});
    EXPECT_EQ(P::GetRemoteParamIntArray(RemoteParamName::PUSH6_DAYS), std::nullopt);
    EXPECT_EQ(P::GetRemoteParamIntArray(RemoteParamName::PUSH6_DAYS, "1;2"), (std::vector<std::int32_t>{1, 2}));
}

} // namespace
} // namespace holdvane
