#include "bridges_test.h"
#include "platform/permissions_review.h"
#include "services/permissions/permissions_services.h"

namespace holdvane {
namespace {

using platform::DesktopPermissions;
using platform::DesktopReview;

class PermissionsReviewTest : public BridgesTest {
protected:
    DesktopReview& Review() { return engine::Engine::System<DesktopReview>(); }
    DesktopPermissions& Permissions() { return engine::Engine::System<DesktopPermissions>(); }
};

TEST_F(PermissionsReviewTest, EveryDeclaredPermissionIsAskedOnceAtStartAndItsAnswerIsKeptForTheNextRun) {
    struct Case {
        const char* outcome;
        PermissionStatus status;
    };
    for (const Case& c : {Case{"success", PermissionStatus::Granted}, Case{"failure", PermissionStatus::Denied}}) {
        SCOPED_TRACE(c.outcome);
        // The file of kept answers is deleted while the engine still runs, because the second pass
        // would otherwise be answered with the first pass's outcome.
        std::filesystem::remove_all(Permissions().KeptFile());
        const std::string nodes =
            fmt::format(R"("platformServicesStandIns": {{"permissions": {{"outcome": "{}"}}}})", c.outcome);
        Restart(nodes);
        const auto service = Velmoran::Core::GetService<INativePermissionsService>();
        ASSERT_TRUE(service);
        std::vector<NativePermission> heard;
        service->PermissionRequestCompleted.Add(&owner, [&](const NativePermission& p) { heard.push_back(p); });
        // Two answers are awaited, one for each declared permission. Subscribing after the start
        // is early enough, since the answers take frames to arrive.
        ASSERT_TRUE(RunUntil([&] { return heard.size() == 2; }, 2));
        for (const NativePermission& permission : heard)
            EXPECT_EQ(permission.Status, c.status) << permission.Name;
        EXPECT_EQ(service->IsPermissionGranted("android.permission.VIBRATE"), c.status == PermissionStatus::Granted);

        // The next run hears the same answers without the player being asked again.
        Restart(R"("platformServicesStandIns": {"permissions": {"outcome": "late"}})");
        const auto again = Velmoran::Core::GetService<INativePermissionsService>();
        // The list still holds the first run's answers; unless it is emptied, the wait for two
        // would end at once.
        heard.clear();
        again->PermissionRequestCompleted.Add(&owner, [&](const NativePermission& p) { heard.push_back(p); });
        ASSERT_TRUE(RunUntil([&] { return heard.size() == 2; }, 1));
        // The second run is configured with another outcome than the first, so an equal status
        // shows that the kept answer was used.
        EXPECT_EQ(heard.front().Status, c.status);
        EXPECT_EQ(Permissions().CountOf("Request"), 2) << "both answered from what was kept";
    }
}

TEST_F(PermissionsReviewTest, ASinglePermissionRequestIsAnsweredByName) {
    Start(R"("platformServicesStandIns": {"permissions": {"calls": {"Request": "failure"}}})");
    const auto service = Velmoran::Core::GetService<INativePermissionsService>();
    std::vector<NativePermission> heard;
    service->PermissionRequestCompleted.Add(&owner, [&](const NativePermission& p) { heard.push_back(p); });
    RunSeconds(0.5f);
    // Half a second lets the answers to the start's own requests pass. They are then dropped, so
    // that the front entry below belongs to the camera request.
    heard.clear();
    service->RequestRuntimePermission("android.permission.CAMERA");
    // The answer must not arrive within the request itself; a caller may still be setting up when
    // it returns.
    EXPECT_TRUE(heard.empty());
    ASSERT_TRUE(RunUntil([&] { return !heard.empty(); }, 1));
    EXPECT_EQ(heard.front().Name, "android.permission.CAMERA");
    EXPECT_EQ(heard.front().Status, PermissionStatus::Denied);
}

TEST_F(PermissionsReviewTest, LaunchesBeforeTheFlowEndsAreEachToldOnceAndPermanentListenersOncePerFlow) {
    // The delay keeps the first flow open long enough for the second launch to arrive before it
    // ends.
    Start(R"("platformServicesStandIns": {"review": {"delay": 0.2}})");
    const auto rate = Velmoran::Core::GetService<IRateMeService>();
    ASSERT_TRUE(rate);
    int finished = 0, first = 0, second = 0;
    rate->ReviewFlowFinished.Add(&owner, [&] { ++finished; });
    rate->LaunchReviewFlow([&] { ++first; });
    rate->LaunchReviewFlow([&] { ++second; });
    RunSeconds(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(finished, 2) << "each launch reports its end";

    // Launched without a handler: the permanent listener goes from 2 to 3, while the handlers of
    // the earlier launches stay at 1.
    rate->LaunchReviewFlow();
    RunSeconds(1);
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(first, 1) << "a one-shot handler is gone after its flow";
}

TEST_F(PermissionsReviewTest, TheReviewWindowEndsTheFlowOnceWhicheverButtonAndHoweverOftenItIsPressed) {
    Start();
    const auto rate = Velmoran::Core::GetService<IRateMeService>();
    int finished = 0;
    rate->LaunchReviewFlow([&] { ++finished; });
    // Without a window system the stand-in answers unseen; with one, the window's buttons choose.
    Review().Choose("Rate");
    // Pressed with no frame after the first button, so both presses meet the same flow. The first
    // one counts, and LastChoice stays "Rate".
    Review().Choose("NotNow");
    RunSeconds(1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Review().LastChoice(), "Rate");
    // Here the flow has already ended, so the count has to stay at 1 even after another second.
    DesktopReview::NotNow();
    RunSeconds(1);
    EXPECT_EQ(finished, 1) << "a press with no flow open ends nothing";
}

} // namespace
} // namespace holdvane
