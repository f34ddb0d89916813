/*
 * Fills the profile window for the player or for another player, and draws the rows of its
 * statistics list. A Ranking or Friend is unpacked into the Show overload with user data, which
 * picks the statistics and calls the virtual overload; that one opens the window and writes the
 * other player's values over the player's own. isUserPlayerProfile carries the kind of showing
 * between the two steps: it is cleared before the window opens, read while it opens, and set again
 * at the end. SetStatisticsValues turns a record into StatisticsValue entries, which
 * StatisticsPanel rows then display.
 */
#include "async/screens/profile/player_profile_window_control.h"

#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/data_records.h"
#include "async/client/player_profile.h"
#include "async/modes/betting_statistics.h"
#include "async/modes/levelling_manager.h"
#include "async/modes/qorvx_config.h"
#include "async/modes/resources_manager.h"
#include "async/modes/vanity_item.h"
#include "async/modes/vanity_items_manager.h"
#include "async/screens/common/sound_manager.h"
#include "async/screens/profile/country_flag_manager.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "ui/controls/label.h"

namespace QORVX {

namespace {

// Without a localization service the key itself is returned, so the caller still gets a readable
// text and not an empty one.
std::string Localized(std::string_view key) {
    const auto& localization = Velmoran::Core::Localization;
    return localization ? localization->GetString(key) : std::string(key);
}

/// The picture given, else the player's avatar item, else the default avatar of the player's id; none when the
/// settings have no avatars, and the window then shows its default picture.
std::shared_ptr<engine::Sprite> PictureOf(std::shared_ptr<engine::Sprite> given, const std::optional<std::string>& id,
                                          const std::optional<UserData>& userData) {
    // The order of the checks is the order of preference, and each later source is asked only when
    // the earlier ones gave nothing.
    if (given)
        return given;
    // A negative avatarId means that no avatar item is chosen. An id of 0 is a real item, and an
    // item without a sprite falls through to the default avatar below.
    if (userData && userData->avatarId >= 0)
        if (const auto item = VanityItemsManager::GetAvatarVanityItem(userData->avatarId); item && item->itemSprite)
            return item->itemSprite;
    return id ? ResourcesManager::GetDefaultAvatarForPlayerID(id) : nullptr;
}

} // namespace

// The cast gives null both for an empty entry and for an entry of another kind, and the row then
// hides itself. A reused row comes back as soon as it gets a StatisticsValue again.
void StatisticsPanel::DisplayValue(const Velmoran::UI::ListEntryPtr& value) {
    const auto* line = dynamic_cast<const StatisticsValue*>(value.get());
    Object().SetActive(line != nullptr);
    if (!line)
        return;
    // The label is a key and goes through SetText; the value is finished text and is set directly.
    if (labelText)
        labelText->SetText(line->label);
    if (valueText)
        valueText->SetTextDirectly(line->value);
}

void StatisticsPanel::Describe(engine::TypeBuilder<StatisticsPanel>& type) {
    type.Name("QORVX.StatisticsPanel");
    type.Base<Velmoran::UI::IScrollableElement>();
    type.Field("labelText", &StatisticsPanel::labelText);
    type.Field("valueText", &StatisticsPanel::valueText);
}

// Adds no fields of its own. The registered name has no "QORVX." in front, unlike that of its
// base, so the two must not be assumed to follow one pattern.
void StatisticsPanelExtension::Describe(engine::TypeBuilder<StatisticsPanelExtension>& type) {
    type.Name("StatisticsPanelExtension");
    type.Base<StatisticsPanel>();
}

void PlayerProfileWindowControl::Show(Velmoran::UI::ShowArgs args) {
    // Read before the base class shows the window, because the flag is put back to true at the end
    // of this method.
    const bool ownProfile = isUserPlayerProfile;
    StandardWindow::Show(std::move(args));
    // Null stands for the player's own record here, so another player's missing record must never
    // be passed on as null.
    SetStatisticsValues(nullptr);
    SetNameText(PlayerProfile::myNickname());
    SetPicture(PlayerProfile::playerPicture());
    RefreshExperienceProgress(ownProfile);
    ShowFlag(PlayerProfile::country());
    // The mark holds for one showing. Without this line, opening the player's own profile after a
    // friend's would still hide the experience bar.
    isUserPlayerProfile = true;
}

void PlayerProfileWindowControl::Show(const std::string& nickname, int level, int /*league*/,
                                      const std::optional<std::string>& country, const std::shared_ptr<Stats>& stats,
                                      std::shared_ptr<engine::Sprite> sprite) {
    // Must come before the window is shown: the showing reads the flag to decide on the experience
    // bar and then sets it back to true.
    isUserPlayerProfile = false;
    // The show fills in the player's own values first; the other player's go over them.
    UIElement::Show();
    // From here on the order matters only against the show above. Written before it, these values
    // would be replaced by the player's own.
    SetNameText(nickname);
    if (nextLevelText)
        nextLevelText->SetTextDirectly(std::to_string(level));
    SetPicture(std::move(sprite));
    ShowFlag(country);
    // An empty record replaces a missing one, since SetStatisticsValues reads null as a request
    // for the player's own statistics.
    SetStatisticsValues(stats ? stats : GetEmptyStats());
}

void PlayerProfileWindowControl::Show(const std::string& nickname, int level, int league,
                                      const std::optional<std::string>& country,
                                      const std::optional<UserData>& userData, std::shared_ptr<engine::Sprite> sprite) {
    // Missing user data and user data without statistics end the same way, in an empty record. The
    // shared_ptr passed on selects the virtual overload, so a subclass that overrides that one
    // also covers this path.
    const std::shared_ptr<Stats> stats = userData ? userData->GetStats() : nullptr;
    Show(nickname, level, league, country, stats ? stats : GetEmptyStats(), std::move(sprite));
}

void PlayerProfileWindowControl::Show(const Ranking& ranking, std::shared_ptr<engine::Sprite> sprite) {
    // Rows and friends count levels from 0; the profile shows them from 1, as the player's own level and the rows do.
    Show(ranking.nickname.value_or(""), ranking.userVisualLevel(), ranking.league.value_or(0), ranking.country,
         ranking.userData, PictureOf(std::move(sprite), ranking.id, ranking.userData));
}

void PlayerProfileWindowControl::Show(const Friend& friendRecord, std::shared_ptr<engine::Sprite> sprite) {
    // A friend stored with level 4 is shown with level 5. A missing name becomes an empty text.
    Show(friendRecord.name.value_or(""), friendRecord.level + 1, friendRecord.league, friendRecord.country,
         friendRecord.userData, PictureOf(std::move(sprite), friendRecord.id, friendRecord.userData));
}

// Null is allowed and brings back defaultPicture, so a reused window does not keep the picture of
// the player shown before.
void PlayerProfileWindowControl::SetPicture(std::shared_ptr<engine::Sprite> picture) {
    if (playerImage)
        playerImage->SetSprite(picture ? std::move(picture) : defaultPicture);
}

void PlayerProfileWindowControl::SetNameText(const std::string& text) {
    if (nameText)
        nameText->SetTextDirectly(text);
}

void PlayerProfileWindowControl::SetProgressText(const std::string& text) {
    if (experienceProgressText)
        experienceProgressText->SetTextDirectly(text);
}

// Hides or shows the bar and its text, but writes the values in both cases. The level text is not
// hidden, which is why the showing of another player has to write its own level afterwards.
void PlayerProfileWindowControl::RefreshExperienceProgress(bool isUserPlayerProfile) {
    // Nobody's experience but the player's own is known here: another player's profile shows no bar rather than
    // the player's own under that player's name, and without levelling there is no experience to show at all.
    const bool shown = isUserPlayerProfile && Betting::Config().isLevellingEnabled;
    if (progressBarParent)
        progressBarParent->Object().SetActive(shown);
    if (experienceProgressText)
        experienceProgressText->Object().SetActive(shown);
    if (progressBar) {
        // The bar is filled by moving its right anchor, a fraction of the parent's width: a
        // progress of 0.25 ends the bar at a quarter. The vertical anchor is read first and handed
        // back unchanged.
        const engine::Vector2 anchor = progressBar->AnchorMax();
        progressBar->SetAnchorMax({LevellingManager::currentLevelProgress(), anchor.y});
    }
    SetProgressText(std::to_string(LevellingManager::currentLevelExperienceAcquired()) + "/" +
                    std::to_string(LevellingManager::nextLevelExperienceRequired()));
    if (nextLevelText)
        nextLevelText->SetTextDirectly(std::to_string(PlayerProfile::level()));
}

// Does nothing by default. An override gets the finished standard lines by reference, before the
// list does, so it can add, remove or reorder them.
void PlayerProfileWindowControl::AddCustomStatisticsValues(const std::shared_ptr<Stats>&,
                                                           std::vector<std::shared_ptr<StatisticsValue>>&) {}

// Virtual, so that a screen with a record type derived from Stats can supply an empty one of its
// own type.
std::shared_ptr<Stats> PlayerProfileWindowControl::GetEmptyStats() {
    return std::make_shared<Stats>();
}

// Builds the lines in the order in which they appear. A record without wins takes the fixed "0"
// and does not ask for its share, so a record without matches needs no division.
std::vector<std::shared_ptr<StatisticsValue>> PlayerProfileWindowControl::StatisticsLines(const Stats& stats) {
    // Cut towards zero, so 7 of 9 reads 77 and never rounds up to a share not yet reached.
    const std::string percentage =
        stats.wins == 0 ? "0" : std::to_string(static_cast<int>(stats.winsPercentageNormalized() * 100.0f));
    // The first text of each line is a key that the row localizes. The word inside the streak
    // value has to be localized here, because the row sets values as they are: 3 wins with a best
    // of 8 reads "3 (", the word, ": 8)".
    return {
        std::make_shared<StatisticsValue>("WinStatText",
                                          std::to_string(stats.wins) + " / " + std::to_string(stats.matches())),
        std::make_shared<StatisticsValue>("WinStreakStatText", std::to_string(stats.consecutiveWins) + " (" +
                                                                   Localized("BestText") + ": " +
                                                                   std::to_string(stats.bestConsecutiveWins) + ")"),
        std::make_shared<StatisticsValue>("WinPercentStatText", percentage + "%"),
        std::make_shared<StatisticsValue>(
            "TotalWinsStatText", Velmoran::TextUtils::NumberFormat(static_cast<double>(stats.totalWinnings()))),
    };
}

void PlayerProfileWindowControl::SetStatisticsValues(std::shared_ptr<Stats> stats) {
    // Null means the player's own record. If there is none either, the lines are built from a
    // default Stats.
    if (!stats)
        stats = BettingStatistics::GetStats<Stats>();
    statisticsValues = StatisticsLines(stats ? *stats : Stats{});
    // The hook gets the record pointer as it stands, which can still be null at this point, so an
    // override has to check it.
    AddCustomStatisticsValues(stats, statisticsValues);
    // The list gets its own vector of pointers to the same entries that StatisticsValues()
    // returns. A later change to an entry is therefore shared, while a change to the vector is
    // not.
    if (statisticsList)
        statisticsList->SetValue({statisticsValues.begin(), statisticsValues.end()});
}

void PlayerProfileWindowControl::AvatarButton() {
    SoundManager::ButtonSound();
}

void PlayerProfileWindowControl::FlagButton() {
    SoundManager::ButtonSound();
}

void PlayerProfileWindowControl::ManualExperienceBoostButton() {
    // The reset wipes the player's progress, so it stops here in any environment but the test one.
    if (MultiplayerSettings::GetEnviroment() != Enviroment::Test)
        return;
    LevellingManager::SetLevel(0);
    LevellingManager::ResetExperience();
    // The local reset stands even without a client; just the message to the server is left out.
    if (Client* client = Client::Instance())
        client->SetLevelRequest(0);
    RefreshExperienceProgress(isUserPlayerProfile);
}

// The optional is handed on as it is, so a player without a country is the flag manager's case and
// needs no check by the callers.
void PlayerProfileWindowControl::ShowFlag(const std::optional<std::string>& country) {
    if (flag)
        flag->SetSprite(CountryFlag::CountryFlagManager::GetCountryFlagOrNeutral(country));
}

// Ties the names used by the type system to the members. The strings do not follow a renamed C++
// member, so the two have to be kept in step by hand.
void PlayerProfileWindowControl::Describe(engine::TypeBuilder<PlayerProfileWindowControl>& type) {
    type.Name("QORVX.PlayerProfileWindowControl");
    type.Base<Velmoran::UI::StandardWindow>();
    type.Field("statisticsPanelPrefab", &PlayerProfileWindowControl::statisticsPanelPrefab);
    type.Field("statisticsFrame", &PlayerProfileWindowControl::statisticsFrame);
    type.Field("playerImage", &PlayerProfileWindowControl::playerImage);
    type.Field("nameText", &PlayerProfileWindowControl::nameText);
    type.Field("experienceProgressText", &PlayerProfileWindowControl::experienceProgressText);
    type.Field("nextLevelText", &PlayerProfileWindowControl::nextLevelText);
    type.Field("progressBar", &PlayerProfileWindowControl::progressBar);
    type.Field("progressBarParent", &PlayerProfileWindowControl::progressBarParent);
    type.Field("statisticsList", &PlayerProfileWindowControl::statisticsList);
    type.Field("flag", &PlayerProfileWindowControl::flag);
    type.Field("defaultPicture", &PlayerProfileWindowControl::defaultPicture);
    type.Field("statisticsPanelVerticalStartPosition",
               &PlayerProfileWindowControl::statisticsPanelVerticalStartPosition);
    type.Field("statisticsPanelVerticalStep", &PlayerProfileWindowControl::statisticsPanelVerticalStep);
    type.Command("AvatarButton", &PlayerProfileWindowControl::AvatarButton);
    type.Command("FlagButton", &PlayerProfileWindowControl::FlagButton);
    type.Command("ManualExperienceBoostButton", &PlayerProfileWindowControl::ManualExperienceBoostButton);
}

void PlayerProfileWindowControlExtension::Describe(engine::TypeBuilder<PlayerProfileWindowControlExtension>& type) {
    type.Name("PlayerProfileWindowControlExtension");
    type.Base<PlayerProfileWindowControl>();
}

} // namespace QORVX
