#pragma once

#include "ads/crosspromo/crosspromo_contracts.h"
#include "promo-server/promo_server.h"
#include "support/engine_test.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmoran::CrossPromo {

/// A unit controller that keeps what it was handed.
class RecordingController : public IAdUnitController {
public:
    void SetWaterfallsData(std::vector<WaterfallEntry> entries) override {
        ++calls;
        last = std::move(entries);
    }
    bool IsAvailable() const override { return calls > 0; }
    void Initialize() override {}
    void Deinitialize() override {}
    std::shared_ptr<IAd> GetAdForPlacement(const std::string&) override { return nullptr; }
    bool IsAdAvailableForPlacement(const std::string&) override { return false; }
    void AdvanceQueue(const std::string&) override {}
    int calls = 0;
    std::vector<WaterfallEntry> last;
};

/// An engine with the game's types and services, a cross-promotion test server on a free port, and the waterfall
/// source's settings pointing at it. A derived fixture sets `serverSettings` or `extraConfig` in its constructor.
class PromoTest : public engine::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The controllers by unit, made on first request.
    AdControllerGetter Controllers();
    RecordingController& Controller(AdUnit unit);
    std::string Base() const { return server->BaseUrl(); }
    /// Runs simulated time as fast as it goes, but gives each request in flight the real time it needs: for waits
    /// of many minutes between requests.
    [[nodiscard]] bool RunUntilAcrossRequests(engine::FunctionRef<bool()> condition, float seconds);

    promoserver::ServerOptions serverOptions;
    /// Written into the waterfall source's settings; "{BASE}" becomes the server's address.
    std::string nodeSettings = R"("useProductionServer": false, "customServerUrl": "{BASE}",
        "bannerHtmlContainer": "{BASE}/assets/banner-container.html")";
    /// More members of the configuration's object, such as `"consent": {...}`.
    std::string extraConfig;
    std::unique_ptr<promoserver::PromoServer> server;
    std::map<AdUnit, std::shared_ptr<RecordingController>> controllers;
};

} // namespace Velmoran::CrossPromo
