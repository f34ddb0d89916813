#include "engine/net/lossy_link.h"
#include "session_fixture.h"

namespace engine {
namespace {

TEST_F(SessionTest, OverALossySlowLinkCallsArriveOnceInOrderAndPosesConverge) {
    RelayThread relay;
    const LossyLink link({.server = SocketAddress::Loopback(relay.port), .delay = 0.15f, .loss = 0.1f});
    SessionOptions options = Options(SessionMode::Shared, link.Port());
    // Loss is what this test is about, not time-outs: a loaded machine must not drop a peer that is only slow.
    options.dropTimeout = 30;
    options.connectTimeout = 20;
    Session& host = MakePeer("Host");
    Session& guest = MakePeer("Guest");
    ASSERT_TRUE(StartAll({&host, &guest}, options, 20));
    ASSERT_TRUE(RunUntilReally([&] { return host.Players().size() == 2 && guest.Players().size() == 2; }, 20));

    const Ref<SessionObject> car = host.Spawn("Net/Racer", {}, {});
    const Ref<Racer> racer = car->Object().GetComponent<Racer>();
    constexpr int calls = 60;
    for (int i = 0; i < calls; ++i) {
        racer->toOthers(i);
        car->GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        (void)RunUntilReally([] { return false; }, 0.02f);
    }
    // Each lost packet waits for its resend; on a machine busy with other work that can take a while.
    ASSERT_TRUE(RunUntilReally([&] { return On(guest, *car) && On(guest, *car)->heard.size() >= calls; }, 60));
    const Ref<Racer> copy = On(guest, *car);
    RunSeconds(0.5f);
    ASSERT_EQ(copy->heard.size(), static_cast<std::size_t>(calls));
    for (int i = 0; i < calls; ++i)
        EXPECT_EQ(copy->heard[i].value, i);
    EXPECT_TRUE(RunUntilReally(
        [&] { return glm::distance(copy->GetTransform().Position(), car->GetTransform().Position()) < 0.01f; }, 10));
}

} // namespace
} // namespace engine
