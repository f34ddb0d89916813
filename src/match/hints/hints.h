#pragma once

#include "app/persistence/sprite_handler.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "framework/config/config_node.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
}

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

/// Which loads a hint belongs to: a game mode's name, a level's own "HintCategory", or "None" (or empty) for all.
struct HintCategory {
    std::string gameMode;

    /// Equal names match, and a category that is empty or "None" matches every other.
    bool IsMatching(const HintCategory& other) const;
    bool operator==(const HintCategory&) const = default;

    static void Describe(engine::TypeBuilder<HintCategory>& type);
};

/// One tip of the loading screen.
struct Hint {
    std::string hintLocaleKey;
    SpriteReference sprite;
    float chance = 1; ///< weight against the other hints of its category
    HintCategory hintCategory;

    static void Describe(engine::TypeBuilder<Hint>& type);
};

/// The loading screen's tips: the node "holdvane_hints".
class HintsConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_hints";
    std::string Key() const override { return std::string(ConfigKey); }

    std::vector<Hint> hints;
    /// The category names that authoring offers.
    std::vector<std::string> categories;

    static void Describe(engine::TypeBuilder<HintsConfigNode>& type);
};

/// Shows a tip while the loading screen is up: one of the hints of the loading level's category, picked by chance,
/// and a new one every 5.5 s of real time. At start-up it shows none.
class HintsLoader : public engine::Component {
public:
    engine::Ref<Velmoran::UI::Label> label;
    engine::Ref<engine::Image> icon;
    std::string initStateName = "init";

    /// Logged at error severity the first time a loader shows in a run, to mark that hints are up.
    static constexpr std::string_view InitNotice = "##### Hints Init";

    /// "None" outside a level load and a match; otherwise the mode of the current rules, or the level's own
    /// "HintCategory" when it sets one.
    static std::string GetCurrentCategory();

    /// Refreshes the hint list when the category changed, then picks a hint.
    void LoadHint();
    void UpdateCurrentHints();
    void UseRandomHint();
    /// No text and no icon.
    void Clear();

    const std::vector<Hint>& CurrentHints() const { return currentHintLocales; }
    const HintCategory& CurrentCategory() const { return currentHintsCategory; }

    static void Describe(engine::TypeBuilder<HintsLoader>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Refresh();

    std::shared_ptr<HintsConfigNode> hintsConfig;
    std::vector<Hint> currentHintLocales;
    HintCategory currentHintsCategory;
    engine::Routine refreshing;
    static inline bool announced = false;
};

} // namespace holdvane
