/*
 * Lays a league card into each slot of the info window and switches the window between its Info
 * and Rules pages. Opening runs InitializeWindow first, which copies the card prefab under each
 * slot and pairs slots with configured leagues by index. The page methods toggle the page objects,
 * record the choice in currentTab and pass it to ApplyTabFaces. That walks the tabs and calls the
 * virtual SelectTab or DeselectTab, so the extension class changes only how a tab looks and leaves
 * the page logic alone.
 */
#include "async/screens/leaderboards/leaderboards_info_window.h"

#include "async/modes/qorvx_config.h"
#include "async/screens/common/sound_manager.h"
#include "engine/canvas/image.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "ui/controls/label.h"

#include <fmt/format.h>

namespace QORVX {

namespace {

// Without a localization service the key itself is returned, so a card still gets some text.
std::string InfoLocalized(std::string_view key) {
    return Velmoran::Core::Localization ? Velmoran::Core::Localization->GetString(key) : std::string(key);
}

} // namespace

// Each widget is tested on its own, so a card may lack any of them and the rest still fill. A
// league with minLevel 0 and maxLevel 9 reads "1-10" after the localized word. The league name is
// a localization key, as the leaderboards window also looks it up by that field, while the other
// two texts are already final and go through SetTextDirectly.
void LeaderboardsInfoPanel::SetValues(const League& league) {
    if (leagueName)
        leagueName->SetText(league.leagueName);
    // The configured levels count from 0; players read them from 1.
    if (levelsThreshold)
        levelsThreshold->SetTextDirectly(
            fmt::format("{}: {}-{}", InfoLocalized("LevelsText"), league.minLevel + 1, league.maxLevel + 1));
    if (reward)
        reward->SetTextDirectly(Velmoran::TextUtils::NumberFormat(league.reward));
    if (badgeImage)
        badgeImage->SetSprite(league.leagueBadge);
}

void LeaderboardsInfoPanel::Describe(engine::TypeBuilder<LeaderboardsInfoPanel>& type) {
    type.Name("QORVX.LeaderboardsInfoPanel");
    type.Base<engine::Component>();
    type.Field("leagueName", &LeaderboardsInfoPanel::leagueName)
        .Field("levelsThreshold", &LeaderboardsInfoPanel::levelsThreshold)
        .Field("reward", &LeaderboardsInfoPanel::reward)
        .Field("cashIcon", &LeaderboardsInfoPanel::cashIcon)
        .Field("badgeImage", &LeaderboardsInfoPanel::badgeImage);
}

void LeaderboardsInfoPanelExtension::Describe(engine::TypeBuilder<LeaderboardsInfoPanelExtension>& type) {
    type.Name("QORVX.LeaderboardsInfoPanelExtension");
    type.Base<LeaderboardsInfoPanel>();
}

// The cards are laid before the base class opens the window. The leaderboards window's InfoButton
// performs the same two steps itself, so a step added here has to be added there as well.
void LeaderboardsInfoWindowControl::Show() {
    InitializeWindow();
    ModalWindow::Show();
}

void LeaderboardsInfoWindowControl::InitializeWindow() {
    if (slotsParent && panelPrefab) {
        const auto& leagues = Betting::Config().leagues;
        // The config may hold no leagues at all. A count of 0 then makes the index test below fail
        // before the pointer is dereferenced.
        const std::size_t leagueCount = leagues ? leagues->size() : 0;
        std::size_t slotIndex = 0;
        // The slots drive the loop, not the leagues. With 5 slots and 3 leagues, slots 0 to 2 are
        // filled, while slots 3 and 4 keep the prefab's own content and log a warning each. With 3
        // slots and 5 leagues, the last two leagues get no card.
        for (const auto& slot : slotsParent->GetTransform().Children()) {
            engine::SceneObject& copy = engine::Instantiate(*panelPrefab, {.parent = slot});
            // Scale and position are set relative to the slot, so the card sits at the slot's
            // origin whatever the prefab's own transform holds.
            copy.GetTransform().SetLocalScale({1, 1, 1});
            copy.GetTransform().SetLocalPosition({0, 0, 0});
            // The prefab may be kept inactive as a template, so the copy is switched on
            // explicitly.
            copy.SetActive(true);
            const auto panel = copy.GetComponent<LeaderboardsInfoPanel>();
            // A null entry inside the league list counts as missing, just like an index past its
            // end.
            if (slotIndex < leagueCount && (*leagues)[slotIndex]) {
                if (panel)
                    panel->SetValues(*(*leagues)[slotIndex]);
            } else {
                engine::LogWarning("Set leagues in betting config!");
            }
            ++slotIndex;
        }
    }
    // This stands outside the slot check, so the window gets a page even when the slots or the
    // prefab are missing. ShowInfoTab plays the button sound, so the first initialisation is heard
    // too.
    if (currentTab == TabType::None)
        ShowInfoTab();
}

// The sound plays on each call, but pages and tab faces change only when another page was up.
void LeaderboardsInfoWindowControl::ShowInfoTab() {
    SoundManager::ButtonSound();
    if (currentTab == TabType::Info)
        return;
    if (infoTab)
        infoTab->SetActive(true);
    if (rulesTab)
        rulesTab->SetActive(false);
    currentTab = TabType::Info;
    ApplyTabFaces(TabType::Info);
}

// Unlike ShowInfoTab, a repeated press still repaints the tab faces; only the page swap is
// skipped.
void LeaderboardsInfoWindowControl::ShowRulesTab() {
    SoundManager::ButtonSound();
    if (currentTab != TabType::Rules) {
        if (infoTab)
            infoTab->SetActive(false);
        if (rulesTab)
            rulesTab->SetActive(true);
        currentTab = TabType::Rules;
    }
    ApplyTabFaces(TabType::Rules);
}

// All tabs of the chosen type are selected, so two buttons may lead to the same page. A tab left
// at type None is always deselected, since the callers pass only Info or Rules.
void LeaderboardsInfoWindowControl::ApplyTabFaces(TabType selected) {
    for (int index = 0; index < static_cast<int>(tabs.size()); ++index) {
        if (tabs[static_cast<std::size_t>(index)].type == selected)
            SelectTab(index);
        else
            DeselectTab(index);
    }
}

// at() throws std::out_of_range for an index past the end. A negative index such as -1 becomes a
// huge unsigned value in the cast and is rejected the same way.
void LeaderboardsInfoWindowControl::SelectTab(int index) {
    const Tab& tab = tabs.at(static_cast<std::size_t>(index));
    if (tab.activeImage)
        tab.activeImage->SetColor(selectedTabColor);
    if (tab.label)
        tab.label->SetColor(selectedTextColor);
}

// The four colours default to the same value, so selected and deselected tabs look alike until the
// colours are set.
void LeaderboardsInfoWindowControl::DeselectTab(int index) {
    const Tab& tab = tabs.at(static_cast<std::size_t>(index));
    if (tab.activeImage)
        tab.activeImage->SetColor(deselectedTabColor);
    if (tab.label)
        tab.label->SetColor(deselectedTextColor);
}

void LeaderboardsInfoWindowControl::Tab::Describe(engine::TypeBuilder<Tab>& type) {
    type.Name("QORVX.LeaderboardsInfoWindowControl.Tab");
    type.Field("activeImage", &Tab::activeImage).Field("label", &Tab::label).Field("type", &Tab::type);
}

// An enum cannot carry a static member, so its description is a free function overloaded on the
// builder's type.
void Describe(engine::TypeBuilder<LeaderboardsInfoWindowControl::TabType>& type) {
    using T = LeaderboardsInfoWindowControl::TabType;
    type.Name("QORVX.LeaderboardsInfoWindowControl.TabType");
    type.Value("None", T::None).Value("Info", T::Info).Value("Rules", T::Rules);
}

void LeaderboardsInfoWindowControl::Describe(engine::TypeBuilder<LeaderboardsInfoWindowControl>& type) {
    using W = LeaderboardsInfoWindowControl;
    type.Name("QORVX.LeaderboardsInfoWindowControl");
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("infoTab", &W::infoTab)
        .Field("rulesTab", &W::rulesTab)
        .Field("rulesContent", &W::rulesContent)
        .Field("slotsParent", &W::slotsParent)
        .Field("panelPrefab", &W::panelPrefab)
        .Field("selectedTabColor", &W::selectedTabColor)
        .Field("deselectedTabColor", &W::deselectedTabColor)
        .Field("selectedTextColor", &W::selectedTextColor)
        .Field("deselectedTextColor", &W::deselectedTextColor)
        .Field("tabs", &W::tabs);
    type.Command("ShowInfoTab", &W::ShowInfoTab).Command("ShowRulesTab", &W::ShowRulesTab);
}

// The image's colour is left alone, so selectedTabColor and deselectedTabColor have no effect in
// this class. The two text colours still apply.
void LeaderboardsInfoWindowControlExtension::SelectTab(int index) {
    const Tab& tab = tabs.at(static_cast<std::size_t>(index));
    if (tab.activeImage)
        tab.activeImage->SetEnabled(true);
    if (tab.label)
        tab.label->SetColor(selectedTextColor);
}

void LeaderboardsInfoWindowControlExtension::DeselectTab(int index) {
    const Tab& tab = tabs.at(static_cast<std::size_t>(index));
    if (tab.activeImage)
        tab.activeImage->SetEnabled(false);
    if (tab.label)
        tab.label->SetColor(deselectedTextColor);
}

void LeaderboardsInfoWindowControlExtension::Describe(
    engine::TypeBuilder<LeaderboardsInfoWindowControlExtension>& type) {
    type.Name("QORVX.LeaderboardsInfoWindowControlExtension");
    type.Base<LeaderboardsInfoWindowControl>();
}

} // namespace QORVX
