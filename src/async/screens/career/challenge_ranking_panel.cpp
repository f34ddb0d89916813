/*
 * Fills one row of the career lists from a Ranking. Both row classes first run DisplayCommonTexts
 * for name, rank, flag and score, then overwrite parts of that result with their own look for the
 * player or for somebody else, so the common step has to come first. Each ends by handing a row
 * that shows the player to the career view through the shared controller. The rank arrow is drawn
 * separately by ShowJump, and the extension adds a translated "You", medals and a picture request
 * on top.
 */
#include "async/screens/career/challenge_ranking_panel.h"

#include "async/client/player_profile.h"
#include "async/client/qorvx_util.h"
#include "async/modes/resources_manager.h"
#include "async/screens/career/career_window_view.h"
#include "async/screens/career/challenge_mode_screen_control.h"
#include "async/screens/profile/country_flag_manager.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "progression/live/battle_loop_handler.h"
#include "ui/controls/label.h"

#include <cstdlib>

namespace QORVX {

namespace {

// The small helpers below skip a reference that is not set, so a row layout may leave out a label,
// image or object without every caller testing for it.
void Display(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (object)
        object->SetActive(shown);
}

// Switches the object that carries the image, not just the image; the extension's highlight uses
// SetEnabled on the image itself instead.
void Display(const engine::Ref<engine::Image>& image, bool shown) {
    if (image)
        image->Object().SetActive(shown);
}

void Colour(const engine::Ref<Velmoran::UI::Label>& label, const engine::Color& colour) {
    if (label)
        label->SetColor(colour);
}

void Colour(const engine::Ref<engine::Image>& image, const engine::Color& colour) {
    if (image)
        image->SetColor(colour);
}

void Put(const engine::Ref<Velmoran::UI::Label>& label, std::string text) {
    if (label)
        label->SetTextDirectly(std::move(text));
}

/// Shows the player's row or another's on the background: the picture and its tint, and the extra background.
void Background(ChallengeRankingPanel& row, bool user) {
    // Picture and tint are written in both cases, so a row object that showed the player before
    // does not keep his background when it is given another ranking.
    if (row.panelBackground) {
        row.panelBackground->SetSprite(user ? row.userPanelBackgroundImage : row.regularPanelBackgroundImage);
        row.panelBackground->SetColor(user ? row.userBkgColor : row.regularBkgColor);
    }
    Display(row.userPanelBackground, user);
}

} // namespace

void ChallengeRankingPanel::DisplayCommonTexts(const Ranking& ranking) {
    // SetName and SetHighscore are virtual, so the extension's versions run from here too. A
    // missing nickname gives an empty label.
    SetName(ranking.nickname.value_or(""));
    Put(rankText, ranking.rankText());
    if (ranking.country && showCountry) {
        auto flag = CountryFlag::CountryFlagManager::GetCountryFlag(ranking.country);
        // The flag must be tested before it is moved into the image below, because the moved-from
        // pointer is null. When no flag is found the parent is hidden.
        Display(countryFlagParent, flag != nullptr);
        if (countryFlag)
            countryFlag->SetSprite(std::move(flag));
    } else {
        Display(countryFlagParent, false);
    }
    // Rank 0 counts as no rank: the label has its text but is hidden. Any other rank shows it
    // again, which also undoes the hiding done for a medal.
    if (rankText)
        rankText->Object().SetActive(ranking.rank != 0);
    // A ranking without an id gets a blank score instead of a formatted zero.
    if (ranking.id)
        SetHighscore(ranking.score);
    else
        Put(highscoreText, "");
}

void ChallengeRankingPanel::DisplayRankingTexts(const Ranking& ranking) {
    DisplayCommonTexts(ranking);
    if (levelText)
        levelText->SetTextDirectly(std::to_string(ranking.userVisualLevel()));
    if (rewardPart) {
        const std::int32_t coins = ranking.rewardAmount();
        if (coins != 0) {
            Put(rewardAmountText, Velmoran::TextUtils::NumberFormat(coins));
            rewardPart->SetActive(true);
            // The reward takes the flag's place, so this overrides what DisplayCommonTexts has
            // just decided for the flag.
            Display(countryFlagParent, false);
        } else {
            rewardPart->SetActive(false);
            Display(countryFlagParent, showCountry);
        }
    }
    const bool user = ranking.isUser();
    if (button)
        button->SetInteractable(user);
    const engine::Color& font = user ? userFontColor : regularFontColor;
    Colour(nameText, font);
    Colour(rankText, font);
    Colour(highscoreText, font);
    Background(*this, user);
    if (user) {
        // Replaces the nickname written by DisplayCommonTexts, so it has to come after that call.
        SetName("You");
        GetTransform().SetLocalScale(engine::Vector3(enlargedPanelScale));
    } else {
        // Two empty optionals compare equal, so the has_value() test is needed: without it an
        // opponent with no id would match a row with no id, and that row would be enlarged.
        const bool opponent = control && control->selectedOpponent && control->selectedOpponent->id == ranking.id &&
                              ranking.id.has_value();
        GetTransform().SetLocalScale(engine::Vector3(opponent ? enlargedPanelScale : normalPanelScale));
        // Rank changes belong to the player's row. Clearing them here removes an arrow and number
        // left over from a time when this row showed him.
        Display(rankingArrowUp, false);
        Display(rankingArrowDown, false);
        if (rankingChange)
            rankingChange->Object().SetActive(false);
    }
    // Comes last, so the view receives the row with its texts, colours and scale already set.
    ReportMyPanel();
}

void ChallengeRankingPanel::ReportMyPanel() {
    if (!control || !isUserRanking())
        return;
    if (CareerWindowView* view = control->careerWindowView())
        view->SetMyPanel(*this);
}

// The sign picks the arrow and the size goes in the label: 3 shows the up arrow with "3", -1200
// the down arrow with "999+".
void ChallengeRankingPanel::ShowJump(int jump) {
    if (jump == 0)
        return;
    const engine::Ref<engine::SceneObject>& arrow = jump > 0 ? rankingArrowUp : rankingArrowDown;
    Display(arrow, true);
    if (!rankingChange)
        return;
    // The number takes its colour from the arrow's image so the two match; without an arrow or
    // image the label keeps its colour.
    if (arrow)
        if (auto image = arrow->GetComponent<engine::Image>())
            rankingChange->SetColor(image->GetColor());
    rankingChange->Object().SetActive(true);
    const int size = std::abs(jump);
    // The cap starts at 1000, so 999 is still written out in full.
    rankingChange->SetTextDirectly(size >= 1000 ? std::string("999+") : std::to_string(size));
}

void ChallengeRankingPanel::SetHighscore(float score) {
    Put(highscoreText, Velmoran::TextUtils::NumberFormat(score));
}

void ChallengeRankingPanel::SetName(const std::string& name) {
    Put(nameText, name);
}

void ChallengeRankingPanel::RefreshTime(const std::string& text) {
    Put(rewardTimeText, "in " + text);
}

// Does nothing without a controller or while the controller has no view.
void ChallengeRankingPanel::SendChallengeButton() {
    if (control)
        if (CareerWindowView* view = control->careerWindowView())
            view->Hide();
}

// Members are bound to their names by hand, so a field added to the class needs its own entry here
// to be registered.
void ChallengeRankingPanel::Describe(engine::TypeBuilder<ChallengeRankingPanel>& type) {
    type.Name("QORVX.ChallengeRankingPanel");
    type.Base<RankingPanelBase>();
    type.Field("rewardPart", &ChallengeRankingPanel::rewardPart)
        .Field("countryFlagParent", &ChallengeRankingPanel::countryFlagParent)
        .Field("nameText", &ChallengeRankingPanel::nameText)
        .Field("rankText", &ChallengeRankingPanel::rankText)
        .Field("highscoreText", &ChallengeRankingPanel::highscoreText)
        .Field("levelText", &ChallengeRankingPanel::levelText)
        .Field("rewardAmountText", &ChallengeRankingPanel::rewardAmountText)
        .Field("rewardTimeText", &ChallengeRankingPanel::rewardTimeText)
        .Field("panelBackground", &ChallengeRankingPanel::panelBackground)
        .Field("userPanelBackground", &ChallengeRankingPanel::userPanelBackground)
        .Field("countryFlag", &ChallengeRankingPanel::countryFlag)
        .Field("button", &ChallengeRankingPanel::button)
        .Field("enlargedPanelScale", &ChallengeRankingPanel::enlargedPanelScale)
        .Field("normalPanelScale", &ChallengeRankingPanel::normalPanelScale)
        .Field("showCountry", &ChallengeRankingPanel::showCountry)
        .Field("regularFontColor", &ChallengeRankingPanel::regularFontColor)
        .Field("userFontColor", &ChallengeRankingPanel::userFontColor)
        .Field("regularBkgColor", &ChallengeRankingPanel::regularBkgColor)
        .Field("userBkgColor", &ChallengeRankingPanel::userBkgColor)
        .Field("userPanelBackgroundImage", &ChallengeRankingPanel::userPanelBackgroundImage)
        .Field("regularPanelBackgroundImage", &ChallengeRankingPanel::regularPanelBackgroundImage)
        .Field("rankingArrowUp", &ChallengeRankingPanel::rankingArrowUp)
        .Field("rankingArrowDown", &ChallengeRankingPanel::rankingArrowDown)
        .Field("rankingChange", &ChallengeRankingPanel::rankingChange)
        .Field("control", &ChallengeRankingPanel::control);
    type.Command("SendChallengeButton", &ChallengeRankingPanel::SendChallengeButton)
        .Command("ButtonPressed", &ChallengeRankingPanel::ButtonPressed);
}

// The lambda holds this row's pointer, so OnDestroy removes it by the same listener key. If
// localization is not there yet, nothing is subscribed and you() reads the word on demand.
void ChallengeRankingPanelExtension::OnCreate() {
    ReadYou();
    if (const auto& localization = Velmoran::Core::Localization)
        localization->LanguageChanged.Add(&listener, [this](const auto&) { ReadYou(); });
}

void ChallengeRankingPanelExtension::OnDestroy() {
    if (const auto& localization = Velmoran::Core::Localization)
        localization->LanguageChanged.RemoveAll(&listener);
}

// Changes the stored word and no label; a row picks up the new word the next time SetName runs.
// Without localization the old word stays.
void ChallengeRankingPanelExtension::ReadYou() {
    if (const auto& localization = Velmoran::Core::Localization)
        _you = localization->GetString("youText");
}

// An empty word is read again on each call, so a row created before localization was available
// recovers by itself.
const std::string& ChallengeRankingPanelExtension::you() {
    if (_you.empty())
        ReadYou();
    return _you;
}

// The base version runs first, because the checks below depend on the ranking and awaited picture
// it leaves behind. A picture that is already awaited is not replaced.
void ChallengeRankingPanelExtension::DisplayValue(const Velmoran::UI::ListEntryPtr& value) {
    ChallengeRankingPanel::DisplayValue(value);
    if (!displayedRanking || awaitedPicture)
        return;
    const Ranking& row = *displayedRanking;
    // The test for a missing id must stay in front, since later ones dereference it. An empty base
    // address also ends here, before a picture address is built from it.
    if (!row.id || row.id->empty() || row.isFacebook() || row.id->starts_with("g_") ||
        QORVXUtil::socialPictureBaseUrl.empty())
        return;
    // A player signed in through the social network under his own id: his picture there, by that id.
    awaitedPicture = QORVXUtil::GetPictureURL(row.id);
    // The call takes no argument, so the address is stored in awaitedPicture beforehand.
    RequestPicture();
}

// Replaces the parent's version without calling it, so level, reward, button, and row scale are
// not touched here.
void ChallengeRankingPanelExtension::DisplayRankingTexts(const Ranking& ranking) {
    DisplayCommonTexts(ranking);
    if (medalImage) {
        // A null medal means the rank has none: the image is hidden and the rank number stays as
        // DisplayCommonTexts left it.
        auto medal = ResourcesManager::GetMedal(ranking.rank);
        medalImage->Object().SetActive(medal != nullptr);
        if (medal) {
            medalImage->SetSprite(std::move(medal));
            if (rankText)
                rankText->Object().SetActive(false);
        }
    }
    const bool user = ranking.isUser();
    Background(*this, user);
    if (user) {
        // A player who set his own name sees it with the suffix, such as "Ann (You)"; otherwise
        // the plain "You" goes to SetName for translation.
        SetName(PlayerProfile::IsNameManualySet() ? PlayerProfile::myNickname() + " (You)" : std::string("You"));
        Colour(nameText, userFontColor);
        Colour(highscoreText, userFontColor);
        Colour(underlineImage, userFontColor);
        Colour(rankText, regularFontColor);
        if (highlightImage)
            highlightImage->SetEnabled(true);
        // Drawing the player's row also updates the battle loop, when one exists. The score is a
        // float and is rounded first, so 1249.6 is passed as 1250.
        if (auto* loop = holdvane::BattleLoopHandler::Instance())
            loop->SetLeagueScore(engine::RoundToInt(ranking.score));
    } else {
        if (highlightImage)
            highlightImage->SetEnabled(false);
        Colour(nameText, grayColor);
        Colour(underlineImage, grayColor);
        Colour(rankText, regularFontColor);
        Colour(highscoreText, regularFontColor);
        Display(rankingArrowUp, false);
        Display(rankingArrowDown, false);
        if (rankingChange)
            rankingChange->Object().SetActive(false);
    }
    ReportMyPanel();
}

void ChallengeRankingPanelExtension::SetHighscore(float score) {
    Put(highscoreText, Velmoran::TextUtils::NumberFormat(score));
}

void ChallengeRankingPanelExtension::SetName(const std::string& name) {
    // The match is exact: "You" is swapped for the localized word, while "Ann (You)" passes
    // through unchanged.
    Put(nameText, name == "You" ? you() : name);
}

// Lists the extension's own fields; those it inherits are registered in
// ChallengeRankingPanel::Describe.
void ChallengeRankingPanelExtension::Describe(engine::TypeBuilder<ChallengeRankingPanelExtension>& type) {
    type.Name("QORVX.ChallengeRankingPanelExtension");
    type.Base<ChallengeRankingPanel>();
    type.Field("grayColor", &ChallengeRankingPanelExtension::grayColor)
        .Field("highlightImage", &ChallengeRankingPanelExtension::highlightImage)
        .Field("underlineImage", &ChallengeRankingPanelExtension::underlineImage)
        .Field("medalImage", &ChallengeRankingPanelExtension::medalImage);
}

} // namespace QORVX
