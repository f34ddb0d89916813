#pragma once

#include "engine/core/ref.h"
#include "ui/core/window.h"
#include "ui/lists/scrollable_list.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Image;
class RectTransform;
class SceneObject;
class Sprite;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace QORVX {

struct Friend;
struct Ranking;
struct Stats;
struct UserData;

/// The profile window as the framework reaches it: it is told when the player's picture changes.
class IPlayerProfileWindow {
public:
    virtual ~IPlayerProfileWindow() = default;
    virtual void SetPicture(std::shared_ptr<engine::Sprite> picture) = 0;
};

/// One line of the profile's statistics: a localization key and the value shown beside it.
struct StatisticsValue : Velmoran::UI::ListEntry {
    StatisticsValue(std::string label, std::string value) : label(std::move(label)), value(std::move(value)) {}
    void Set(std::string newLabel, std::string newValue) {
        label = std::move(newLabel);
        value = std::move(newValue);
    }

    std::string label;
    std::string value;
};

/// A row of the statistics list.
class StatisticsPanel : public Velmoran::UI::IScrollableElement {
public:
    void DisplayValue(const Velmoran::UI::ListEntryPtr& value) override;

    engine::Ref<Velmoran::UI::Label> labelText;
    engine::Ref<Velmoran::UI::Label> valueText;

    static void Describe(engine::TypeBuilder<StatisticsPanel>& type);
};

/// The statistics row that the game's templates use.
class StatisticsPanelExtension : public StatisticsPanel {
public:
    static void Describe(engine::TypeBuilder<StatisticsPanelExtension>& type);
};

/// The profile window, of the player or of another player: name, level, experience bar, picture, flag and the
/// statistics lines. Every showing first fills in the player's own values; showing another player's profile then
/// puts that player's name, level, picture, flag and statistics over them, and keeps the player's own experience bar.
class PlayerProfileWindowControl : public Velmoran::UI::StandardWindow, public IPlayerProfileWindow {
public:
    void SetPicture(std::shared_ptr<engine::Sprite> picture) override;
    /// Another player's profile. `level` is shown as given; `league` is not shown.
    virtual void Show(const std::string& nickname, int level, int league, const std::optional<std::string>& country,
                      const std::shared_ptr<Stats>& stats, std::shared_ptr<engine::Sprite> sprite);
    /// The statistics come from the user data, or are all 0 without them.
    void Show(const std::string& nickname, int level, int league, const std::optional<std::string>& country,
              const std::optional<UserData>& userData, std::shared_ptr<engine::Sprite> sprite);
    /// From a leaderboard row: level 0 when the row has none.
    void Show(const Ranking& ranking, std::shared_ptr<engine::Sprite> sprite);
    void Show(const Friend& friendRecord, std::shared_ptr<engine::Sprite> sprite);
    /// Every showing through the window system: the player's own profile.
    void Show(Velmoran::UI::ShowArgs args) override;
    using StandardWindow::Show;

    virtual void SetNameText(const std::string& text);
    /// The player's own experience bar and text, and level.
    virtual void RefreshExperienceProgress(bool isUserPlayerProfile);
    virtual void SetProgressText(const std::string& text);
    /// For screens that add lines of their own.
    virtual void AddCustomStatisticsValues(const std::shared_ptr<Stats>& stats,
                                           std::vector<std::shared_ptr<StatisticsValue>>& values);
    virtual std::shared_ptr<Stats> GetEmptyStats();
    /// The four lines of a record; without one, of the player's own.
    void SetStatisticsValues(std::shared_ptr<Stats> stats);
    /// The four lines of a record, as the list shows them.
    static std::vector<std::shared_ptr<StatisticsValue>> StatisticsLines(const Stats& stats);

    /// Buttons: a sound only.
    void AvatarButton();
    void FlagButton();
    /// Against the test server only: back to the first level and no experience, and the server is told.
    void ManualExperienceBoostButton();

    bool IsUserPlayerProfile() const { return isUserPlayerProfile; }
    const std::vector<std::shared_ptr<StatisticsValue>>& StatisticsValues() const { return statisticsValues; }

    engine::Ref<engine::SceneObject> statisticsPanelPrefab;
    engine::Ref<engine::RectTransform> statisticsFrame;
    engine::Ref<engine::Image> playerImage;
    engine::Ref<Velmoran::UI::Label> nameText;
    engine::Ref<Velmoran::UI::Label> experienceProgressText;
    engine::Ref<Velmoran::UI::Label> nextLevelText;
    engine::Ref<engine::RectTransform> progressBar;
    engine::Ref<engine::RectTransform> progressBarParent;
    engine::Ref<Velmoran::UI::ScrollableList> statisticsList;
    engine::Ref<engine::Image> flag;
    float statisticsPanelVerticalStartPosition = 0;
    float statisticsPanelVerticalStep = 0;

    static void Describe(engine::TypeBuilder<PlayerProfileWindowControl>& type);

private:
    void ShowFlag(const std::optional<std::string>& country);

    std::vector<std::shared_ptr<StatisticsValue>> statisticsValues;
    bool isUserPlayerProfile = true;
};

/// The profile window that the game's templates use.
class PlayerProfileWindowControlExtension : public PlayerProfileWindowControl {
public:
    static void Describe(engine::TypeBuilder<PlayerProfileWindowControlExtension>& type);
};

} // namespace QORVX
