/*
 * Prepares the game so that ranking screens can run in a test, and takes it down again afterwards.
 * Setup builds the configuration text first, then starts the store framework on it, and finally
 * names the player and creates the canvas that Place puts templates on. Much of the multiplayer
 * state is static, so teardown resets it class by class to keep one test from leaking into the
 * next.
 */
#pragma once

#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/multiplayer_state.h"
#include "async/client/player_profile.h"
#include "async/client/qorvx_handler.h"
#include "async/modes/qorvx_config.h"
#include "async/screens/career/challenge_mode_screen_control.h"
#include "async/screens/career/ranking_panel_base.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_transform.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "progression/live/features.h"
#include "store/store_test.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace QORVX {

/// The game's framework with the competitive feature on, a canvas to put ranking screens on, and the player "g_me".
/// A derived fixture may add to `competitive`, the members of the "QORVX" node.
class CareerTest : public holdvane::StoreTest {
protected:
    void SetUp() override {
        std::string features = holdvane::FeatureSet();
        const std::string off = R"("ID": "QORVX", "DefaultValue": false, "DefaultValueInEditor": false)";
        // The text in `off` must match the feature set to the letter: if find misses it, replace
        // throws std::out_of_range and the setup fails.
        features.replace(features.find(off), off.size(),
                         R"("ID": "QORVX", "DefaultValue": true, "DefaultValueInEditor": true)");
        // This is a format string, so doubled braces stand for single ones. `competitive` lands
        // directly after the categories array, inside the "QORVX" node.
        nodes = features + fmt::format(R"(
            "store": {{"defaultCurrency": "Coins", "currencies": [{{"id": "Coins"}}]}},
            "QORVX": {{"dataContainerKey": "Local", "categories": ["open"]{}}})",
                                       competitive);
        holdvane::RegisterGameTypes();
        holdvane::StoreTest::SetUp();
        holdvane::Features::Reset();
        Configuration::SetPlayerId("g_me");
        // Set by hand, since no client goes through its start-up here.
        MultiplayerState::isInitialized = true;
        engine::SceneObject& root = engine::SceneObject::Create("Canvas");
        root.AddComponent<engine::RectTransform>().SetSizeDelta({1280, 720});
        root.AddComponent<engine::Canvas>();
        canvas = root;
    }
    void TearDown() override {
        Client::Destroy();
        QORVXHandler::Reset();
        ChallengeModeScreenControl::ResetShared();
        MultiplayerState::isInitialized = false;
        MultiplayerStats::Reset();
        Configuration::Reset();
        MultiplayerSettings::Reset();
        holdvane::StoreTest::TearDown();
        PlayerProfile::Reset();
        Betting::Reset();
    }

    /// A copy of a content template on the canvas.
    engine::SceneObject& Place(std::string_view path) {
        return engine::Instantiate(engine::Resources::RequireTemplate(path),
                                   {.parent = &canvas->GetTransform(), .active = true});
    }

    /// A ranking row: `id` at 1-based `rank` with `score`.
    static Ranking Row(std::string id, int rank, float score = 0, std::string nickname = "") {
        Ranking row;
        row.id = std::move(id);
        row.rank = rank;
        row.score = score;
        // Without a nickname the row is named by its id, so Row("b", 2) reads "b". The id was
        // moved into the row, which is why it is read back from there.
        row.nickname = nickname.empty() ? *row.id : nickname;
        return row;
    }

    // Must be filled before CareerTest::SetUp runs and, unless empty, begin with a comma, as in `,
    // "avatarsGroup": {...}`.
    std::string competitive;
    engine::Ref<engine::SceneObject> canvas;
};

} // namespace QORVX
