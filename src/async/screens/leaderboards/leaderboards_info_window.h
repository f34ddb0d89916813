#pragma once

#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "ui/core/window.h"

#include <cstdint>
#include <vector>

namespace engine {
class Image;
class SceneObject;
} // namespace engine
namespace Velmoran::UI {
class Label;
}

namespace QORVX {

struct League;

/// One league's card in the info window: its name, the player levels it spans, its weekly reward and its badge.
class LeaderboardsInfoPanel : public engine::Component {
public:
    virtual void SetValues(const League& league);

    engine::Ref<Velmoran::UI::Label> leagueName;
    engine::Ref<Velmoran::UI::Label> levelsThreshold;
    engine::Ref<Velmoran::UI::Label> reward;
    engine::Ref<engine::SceneObject> cashIcon;
    engine::Ref<engine::Image> badgeImage;

    static void Describe(engine::TypeBuilder<LeaderboardsInfoPanel>& type);
};

class LeaderboardsInfoPanelExtension : public LeaderboardsInfoPanel {
public:
    static void Describe(engine::TypeBuilder<LeaderboardsInfoPanelExtension>& type);
};

/// Explains the weekly leagues: an Info page with a card per configured league and a Rules page. Each
/// initialisation lays a fresh card into every slot over the earlier ones, and the page chosen last stays chosen.
class LeaderboardsInfoWindowControl : public Velmoran::UI::ModalWindow {
public:
    enum class TabType : std::int32_t { None = 0, Info = 1, Rules = 2 };

    /// One tab button's face.
    struct Tab {
        engine::Ref<engine::Image> activeImage;
        engine::Ref<Velmoran::UI::Label> label;
        TabType type = TabType::None;

        static void Describe(engine::TypeBuilder<Tab>& type);
    };

    /// Fills the slots, then opens through the window system.
    void Show();
    using ModalWindow::Show;
    /// Lays a card of the configured leagues into every slot; the first time also picks the Info page. (Not the
    /// element's one-time initialisation hook: the leaderboards call it on every opening.)
    void InitializeWindow();
    void ShowInfoTab();
    void ShowRulesTab();
    virtual void SelectTab(int index);
    virtual void DeselectTab(int index);

    TabType CurrentTab() const { return currentTab; }

    engine::Ref<engine::SceneObject> infoTab;
    engine::Ref<engine::SceneObject> rulesTab;
    engine::Ref<engine::SceneObject> rulesContent;
    /// Its children are the slots, in league order.
    engine::Ref<engine::SceneObject> slotsParent;
    /// Carries a `LeaderboardsInfoPanel`.
    engine::Ref<engine::SceneObject> panelPrefab;
    engine::Color selectedTabColor{1, 1, 1, 1};
    engine::Color deselectedTabColor{1, 1, 1, 1};
    engine::Color selectedTextColor{1, 1, 1, 1};
    engine::Color deselectedTextColor{1, 1, 1, 1};
    std::vector<Tab> tabs;

    static void Describe(engine::TypeBuilder<LeaderboardsInfoWindowControl>& type);

private:
    /// Every tab of this type is selected, the others deselected.
    void ApplyTabFaces(TabType selected);

    TabType currentTab = TabType::None;
};

void Describe(engine::TypeBuilder<LeaderboardsInfoWindowControl::TabType>& type);

/// The game's face of the info window: the chosen tab shows its highlight picture rather than a tint.
class LeaderboardsInfoWindowControlExtension : public LeaderboardsInfoWindowControl {
public:
    void SelectTab(int index) override;
    void DeselectTab(int index) override;

    static void Describe(engine::TypeBuilder<LeaderboardsInfoWindowControlExtension>& type);
};

} // namespace QORVX
