#pragma once

#include "async/screens/career/ranking_panel_base.h"

namespace engine {
class Image;
class SceneObject;
} // namespace engine
namespace Velmoran::UI {
class Label;
}

namespace QORVX {

/// One row of the leaderboards: medal or place, flag, name, league, score and level.
class LeaderboardsPanel : public RankingPanelBase {
public:
    LeaderboardsPanel() { rotateDefaultSprite = true; }

    void DisplayValue(const Velmoran::UI::ListEntryPtr& value) override;
    void DisplayRankingTexts(const Ranking& ranking) override;
    /// Called for the player's own row; rows that mark it differently override it.
    virtual void SetUserPanel() {}
    /// A medal for the first places, else "#" and the place.
    virtual void SetPositionInRanking(const Ranking& ranking);
    /// Opens the shown player's profile.
    virtual void StatsButton();

    engine::Ref<engine::Image> badge;
    engine::Ref<engine::Image> flag;
    engine::Ref<Velmoran::UI::Label> rank;
    engine::Ref<Velmoran::UI::Label> playerName;
    engine::Ref<Velmoran::UI::Label> leagueName;
    engine::Ref<Velmoran::UI::Label> prize;
    engine::Ref<Velmoran::UI::Label> level;
    /// Marks a row whose place does not follow the row above; optional.
    engine::Ref<engine::SceneObject> gapMark;

    static void Describe(engine::TypeBuilder<LeaderboardsPanel>& type);
};

class LeaderboardsPanelExtension : public LeaderboardsPanel {
public:
    static void Describe(engine::TypeBuilder<LeaderboardsPanelExtension>& type);
};

/// The player's row pinned over the list.
class UserLeaderboardsPanelExtension : public LeaderboardsPanelExtension {
public:
    static void Describe(engine::TypeBuilder<UserLeaderboardsPanelExtension>& type);
};

} // namespace QORVX
