#pragma once

#include "async/client/data_records.h"
#include "async/screens/drawing/drawing_animation.h"
#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "ui/core/ui_element.h"
#include "ui/core/window.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Image;
class SceneObject;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace QORVX {

class ChallengeRankingPanel;

/// The stake mode's coin counter: the count of one store currency, kept up to date.
class BettingHud : public Velmoran::UI::UIElement {
public:
    /// Bound to the counter's add button; the key names the store window it would open.
    void AddCoinsButton();
    virtual void Store_currencyCountChanged(const std::string& currencyID, std::int64_t count);

    engine::Ref<Velmoran::UI::Label> coinsText;
    std::string currencyId; ///< the store currency shown
    std::string storeKey;

    static void Describe(engine::TypeBuilder<BettingHud>& type);

protected:
    void Initialize() override;
    void OnWillShow() override;
    void OnDestroy() override;

private:
    void ShowCurrentCount();
};

/// The stake mode's background window.
class BettingBackgroundWindowControl : public Velmoran::UI::HudWindow {
public:
    static void Describe(engine::TypeBuilder<BettingBackgroundWindowControl>& type);
};

/// The game's binding of the background window.
class BettingBackgroundWindowControlExtension : public BettingBackgroundWindowControl {
public:
    static void Describe(engine::TypeBuilder<BettingBackgroundWindowControlExtension>& type);
};

/// One prize cell of the daily spin's reel.
class DailySpinPanel : public IDrawingElement {
public:
    /// A daily spin prize: its picture and its amount; other entries change nothing.
    void DisplayValue(const std::shared_ptr<IDrawableEntry>& value) override;

    engine::Ref<engine::Image> rewardImage;
    engine::Ref<Velmoran::UI::Label> rewardText;

    static void Describe(engine::TypeBuilder<DailySpinPanel>& type);
};

/// The game's binding of the prize cell.
class DailySpinPanelExtension : public DailySpinPanel {
public:
    static void Describe(engine::TypeBuilder<DailySpinPanelExtension>& type);
};

/// The player against an opponent, as two ranking rows.
class VersusPopup : public engine::Component {
public:
    /// False, showing nothing, without both rows or with the player's own row as the opponent.
    bool Show(const std::optional<Ranking>& myRank, const std::optional<Ranking>& opponentRank);
    void Hide();

    engine::Ref<ChallengeRankingPanel> myRanking, opponentRanking;

    static void Describe(engine::TypeBuilder<VersusPopup>& type);
};

/// The weekly ranking's reward, one at a time: rewards that come while one is shown wait their turn.
class RewardPopup : public engine::Component {
public:
    void Show(const Reward& reward);
    /// Closes it, and shows the next reward waiting.
    void Hide();
    void CloseButton() { Hide(); }
    void ShareButton() {}

    bool Displayed() const { return displayed; }
    std::size_t Queued() const { return queuedRewards.size(); }

    engine::Ref<Velmoran::UI::Label> text, amountText;
    /// Holds a ranking row.
    engine::Ref<engine::SceneObject> ranking;

    static void Describe(engine::TypeBuilder<RewardPopup>& type);

private:
    bool displayed = false;
    std::deque<Reward> queuedRewards;
};

} // namespace QORVX
