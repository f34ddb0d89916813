/*
 * Starts the promo server, writes a configuration that holds its address, and only then brings up
 * the engine and the core, which need both. Teardown clears the network handler's shared settings
 * and stops the server last.
 */
#include "promo_fixture.h"

#include "ads/crosspromo/network_handler.h"
#include "engine/core/time.h"
#include "engine/io/crypto.h"
#include "engine/net/http.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "game_types.h"

namespace Velmoran::CrossPromo {

void PromoTest::SetUp() {
    holdvane::RegisterGameTypes();
    serverOptions.folder = HOLDVANE_PROMO_ANSWERS;
    // Port 0 lets the system pick a free port, so the address can be filled in only after Open.
    serverOptions.port = 0;
    server = std::make_unique<promoserver::PromoServer>(serverOptions);
    std::string why;
    ASSERT_TRUE(server->Open(&why)) << why;
    server->Start();
    std::string node = nodeSettings;
    // Each pass replaces one six-character "{BASE}"; the loop ends because the address does not
    // contain that text.
    for (std::size_t at = node.find("{BASE}"); at != std::string::npos; at = node.find("{BASE}"))
        node.replace(at, 6, server->BaseUrl());
    const std::string config = R"({"servicesFacade": {"initializeCoreAutomatically": false},
        "CrossPromoWaterfallSourceConfigNode": {)" +
                               node + "}" + (extraConfig.empty() ? "" : ", " + extraConfig) + "}";
    WriteContent("Core/config.json", config);
    WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
    EngineTest::SetUp();
    Core::Setup();
}

void PromoTest::TearDown() {
    NetworkHandler::SetTrustedAuthority("");
    NetworkHandler::SetOffline(false);
    Core::Reset();
    Config::ConfigTools::ResetConfigCache();
    EngineTest::TearDown();
    server->Stop();
}

bool PromoTest::RunUntilAcrossRequests(engine::FunctionRef<bool()> condition, float seconds) {
    const double end = engine::Time::PreciseUnscaledNow() + seconds;
    while (engine::Time::PreciseUnscaledNow() < end) {
        if (condition())
            return true;
        // Simulated time would otherwise run out before a real answer arrives.
        if (engine::Http::Shared().Pending() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        RunFrames(1);
    }
    // Asked once more, so a condition met in the last frame still counts.
    return condition();
}

RecordingController& PromoTest::Controller(AdUnit unit) {
    auto& controller = controllers[unit];
    if (!controller)
        controller = std::make_shared<RecordingController>();
    return *controller;
}

AdControllerGetter PromoTest::Controllers() {
    return [this](AdUnit unit) -> std::shared_ptr<IAdUnitController> {
        // Makes the controller first, so the pointer returned next is not null.
        Controller(unit);
        return controllers[unit];
    };
}

} // namespace Velmoran::CrossPromo
