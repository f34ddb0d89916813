#pragma once

#include "async/async_types.h"
#include "async/client/player_profile.h"
#include "async/modes/qorvx_config.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "store/store_test.h"
#include "ui/controls/label.h"

#include <string>

namespace QORVX {

/// The framework with the competitive settings and the player's container, and the shipped windows at hand.
class ProfileTest : public holdvane::StoreTest {
protected:
    ProfileTest() {
        nodes = holdvane::FeatureSet() + R"(
            "store": {"defaultCurrency": "Coins", "currencies": [{"id": "Coins"}]},
            "QORVX": {"dataContainerKey": "Local"})";
    }
    void SetUp() override {
        holdvane::RegisterGameTypes();
        holdvane::StoreTest::SetUp();
    }
    void TearDown() override {
        holdvane::StoreTest::TearDown();
        PlayerProfile::Reset();
        Betting::Reset();
    }

    /// A copy of a shipped template, run for a frame so that its components have started.
    template <class T>
    T& Open(std::string_view path) {
        auto& made = engine::Instantiate(engine::Resources::RequireTemplate(path));
        RunFrames(1);
        auto component = made.GetComponent<T>();
        EXPECT_TRUE(component) << path;
        return *component;
    }
    /// What a label says, whether it shows a key's text or a plain one.
    static std::string Said(const engine::Ref<Velmoran::UI::Label>& label) {
        return label->useNonLocalizedTextInput ? label->nonLocalizedText : label->localizedStringKey;
    }
};

} // namespace QORVX
