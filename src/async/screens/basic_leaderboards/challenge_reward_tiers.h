#pragma once

#include "engine/core/ref.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Image;
class SceneObject;
template <class T>
class TypeBuilder;
} // namespace engine
namespace Velmoran::UI {
class Label;
}
namespace holdvane {
struct ChallengeEventReward;
}

namespace Velmoran::UI::PredefinedWindows {
struct MessageDialogContent;
}
namespace Velmoran::UI {
class Window;
}
namespace Velmoran::Effects {
class Effect;
}
namespace engine {
class Component;
}

namespace QORVX {

class CareerWindowView;
enum class ChallengeRankingFilter;

/// The widgets of one reward tier of the daily challenge's ranking: the rank range it covers and what it pays.
struct LeaderBoardChallengeReward {
    engine::Ref<engine::SceneObject> gameObject;
    engine::Ref<engine::SceneObject> crate, diamond, coin;
    engine::Ref<engine::Image> crateIcon;
    engine::Ref<Velmoran::UI::Label> threshold;
    /// Laid out beside the crate; nothing writes it.
    engine::Ref<Velmoran::UI::Label> crateLabel;
    engine::Ref<Velmoran::UI::Label> diamondLabel, coinLabel;

    static void Describe(engine::TypeBuilder<LeaderBoardChallengeReward>& type);
};

/// How the reward tiers of the daily challenge are shown beside its rankings. The world and the country ranking each
/// have a table of tiers, best first; each tier pays the ranks down to its score threshold.
class ChallengeRewardTiers {
public:
    /// The rows that a window lays out.
    static constexpr std::size_t RowCount = 3;

    /// "DailyReward_World" for the world ranking, "DailyReward_Country" for the country one, none for the others.
    static std::optional<std::string_view> TableFor(ChallengeRankingFilter filter);
    /// The ranks that tier `index` covers: "#1-5", "#6-10", or "#7" for a tier of one rank. A tier whose threshold
    /// does not lie beyond the one before it shows its threshold alone.
    static std::string RangeText(const std::vector<holdvane::ChallengeEventReward>& tiers, std::size_t index);
    /// The rows for the tiers of the table that the filter shows. Rows beyond the tiers are hidden; with no tables
    /// configured at all, every row is. A filter without a table, or a table that is not configured, leaves the rows
    /// as they are.
    static void Show(std::vector<LeaderBoardChallengeReward>& rows, ChallengeRankingFilter filter);
    static void Fill(std::vector<LeaderBoardChallengeReward>& rows,
                     const std::vector<holdvane::ChallengeEventReward>& tiers);
    /// The social buttons show on the friends ranking; the reward board and its notice on the others.
    static void ShowBoardsFor(ChallengeRankingFilter filter, const engine::Ref<engine::SceneObject>& fbButtons,
                              const engine::Ref<engine::SceneObject>& fullRewardsBoard,
                              const engine::Ref<engine::SceneObject>& commingSoonInfo);
};

/// What the leaderboard windows and panels do alike when they open on a category.
class CategoryRankings {
public:
    /// The screen's own tween, taken from its object on first use unless that is the show and hide transition,
    /// which the window system plays; kept in `effect`.
    static Velmoran::Effects::Effect* OwnEffect(const engine::Component& screen,
                                                engine::Ref<Velmoran::Effects::Effect>& effect);
    /// The menu's 3D world panel, which gives way while a leaderboard shows; none without it.
    static Velmoran::UI::Window* WorldPanel();
    /// A leaderboard is about to show: the world panel gives way, and the world map's fade is off.
    static void HideWorldPanel();
    /// The leaderboard is about to hide: the world panel comes back, but only when `HideWorldPanel` put it away, so
    /// that a leaderboard opened from a match brings no menu up.
    static void RestoreWorldPanel();
    /// Shows the world camera's picture again on the camera render host, when the world map has one.
    static void ShowWorldCamera();
    /// Whether the category's ranking lasts past a season, which the information button explains.
    static bool IsLasting(const std::optional<std::string>& category, const std::vector<std::string>& lastingIds);
    /// Whether the world panel is away for a leaderboard.
    static bool WorldPanelAway() { return worldPanelAway; }
    /// Shows `title` as it is, the information button for a lasting category, and the view on the filter's tab and
    /// the category. Each part is skipped when the screen does not have it.
    static void Open(const engine::Ref<CareerWindowView>& view, const engine::Ref<Velmoran::UI::Label>& titleLabel,
                     const engine::Ref<engine::SceneObject>& rankingInfoButton,
                     const std::vector<std::string>& lastingIds, const std::optional<std::string>& category,
                     const std::string& title, ChallengeRankingFilter filter);
    /// The notice that a lasting ranking resets: its title, its text and an "ok" button.
    static Velmoran::UI::PredefinedWindows::MessageDialogContent ResetNotice();
    /// Shows the notice in the message dialog; nothing without one.
    static void ShowNotice(const Velmoran::UI::PredefinedWindows::MessageDialogContent& content);

private:
    static inline bool worldPanelAway = false;
};

} // namespace QORVX
