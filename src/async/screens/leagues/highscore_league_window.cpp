/*
 * Runs the weekly league window and fills the rows of its lists. Showing the window waits for the
 * client, finds out whether the player has a league group, has one assigned if not, and then
 * downloads that group's rankings. The flag isPlayerAssignedToLeague decides which of these
 * requests goes out, and the end of the week clears it so that the cycle starts over. RankingPanel
 * and BattlePanel are bound to list entries: each binding rewrites the texts, pictures and icons
 * from one record, and an entry of the wrong kind or none hides the panel.
 */
#include "async/screens/leagues/highscore_league_window.h"

#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/multiplayer_state.h"
#include "async/client/pictures_cache.h"
#include "async/client/qorvx_handler.h"
#include "async/client/qorvx_requests.h"
#include "async/client/response_records.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "platform/social_sharing.h"
#include "ui/controls/label.h"

#include <algorithm>

namespace QORVX {

namespace {

// Skips a reference that is not set, so callers can switch optional parts of a layout without
// testing each one.
void Show(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (object)
        object->SetActive(shown);
}

void Write(const engine::Ref<Velmoran::UI::Label>& label, std::string text) {
    if (label)
        label->SetTextDirectly(std::move(text));
}

/// Real seconds, then the reset, unless the window has gone meanwhile.
engine::Routine CountdownToEndOfWeek(engine::Ref<HighscoreLeagueWindow> window, float seconds) {
    co_await engine::RealSeconds(seconds);
    if (window)
        window->OnLeagueReset();
}

} // namespace

// A rank from 1 to 3 moves the player one league up; any other rank keeps the league, and nothing
// here moves him down. League 2 with rank 3 gives 3, league 2 with rank 4 gives 2, and a result
// without a league counts as league 0.
int HighscoreLeagueWindow::DefaultLeagueCalculator(const LeagueResult& lastWeekResult) {
    return lastWeekResult.league.value_or(0) + (lastWeekResult.rank < 4 ? 1 : 0);
}

// Chooses the level sent with an assignment from last week's result stored under "open". Without
// results, or without that key, the player starts at 0. LeagueCalculator replaces the default rule
// when it is set.
int HighscoreLeagueWindow::AssignmentLevel(const ManageHighscoreLeagueArgs& args) {
    if (!args.lastWeekResults)
        return 0;
    const auto open = args.lastWeekResults->find("open");
    if (open == args.lastWeekResults->end())
        return 0;
    const auto& calculator = LeagueCalculator ? LeagueCalculator : DefaultLeagueCalculator;
    return calculator(open->second);
}

// Enabling goes through the same start as a league reset, so a window hidden when its week ended
// asks about the league group again here.
void HighscoreLeagueWindow::OnEnable() {
    OnShown();
}

// Starts from an empty list with loading and error hidden, then takes one of three ways: offline
// shows the error and sends nothing, a ready client downloads at once, and otherwise the download
// waits for the Initialized event.
void HighscoreLeagueWindow::OnShown() {
    ClearRankings();
    if (!holdvane::platform::ISocialSharing::Shared().IsInternetReachable()) {
        OnDisplayLoading(false);
        OnDisplayError(true);
        return;
    }
    if (MultiplayerState::isInitialized) {
        DownloadRankings();
        return;
    }
    OnDisplayLoading(true);
    QORVXHandler::StartQORVXManager();
    // Once, however often the window is shown before the client is ready: one download when it is.
    QORVXHandler::Initialized.Remove(this, &HighscoreLeagueWindow::DownloadRankings);
    QORVXHandler::Initialized.Add(this, &HighscoreLeagueWindow::DownloadRankings);
}

void HighscoreLeagueWindow::ClearRankings() {
    OnDisplayLoading(false);
    OnDisplayError(false);
    if (rankings)
        rankings->Clear();
}

void HighscoreLeagueWindow::DownloadRankings() {
    // Drops the subscription made in OnShown, so a later Initialized event does not start another
    // download. Where nothing was subscribed, as on a direct call, there is nothing to drop.
    QORVXHandler::Initialized.Remove(this, &HighscoreLeagueWindow::DownloadRankings);
    OnDisplayLoading(true);
    OnDisplayError(false);
    // Without a known group the list is not requested yet. ManageLeague without a level only asks
    // about the assignment, and its answer leads back to this method once the flag is set.
    if (!isPlayerAssignedToLeague) {
        ManageLeague(std::nullopt);
        return;
    }
    Client* client = Client::Instance();
    if (!client)
        return Failed();
    // The callbacks hold a Ref and test it, because the answer can arrive after the window has
    // gone.
    const engine::Ref<HighscoreLeagueWindow> self(this);
    auto request = QORVXRequests::GetHighscoreLeagueList(
        [self](const GetHighscoreLeagueListArgs& args) {
            if (self)
                self->OnGetHighscoreLeagueListArgs(args);
        },
        std::nullopt);
    // The failure handler is attached before the request enters the queue, so that no failure can
    // come before it is listening.
    request->RequestFailed.Add([self] {
        if (self)
            self->Failed();
    });
    client->requestQueue.Add(request);
}

// Sends one of two questions through the same request: without a level it asks whether the player
// has a group, with a level it asks for an assignment to that league. The flag `assigning`
// remembers which one was sent, since the answers have the same type.
void HighscoreLeagueWindow::ManageLeague(std::optional<int> level) {
    Client* client = Client::Instance();
    if (!client)
        return Failed();
    const engine::Ref<HighscoreLeagueWindow> self(this);
    const bool assigning = level.has_value();
    auto request = QORVXRequests::ManageHighscoreLeague(
        [self, assigning](const ManageHighscoreLeagueArgs& args) {
            if (!self)
                return;
            // A server that answers an assignment without assigning would be asked for ever.
            if (assigning && !args.isPlayerAssigned()) {
                Velmoran::Log::Warning("the league server did not assign the player to a league group");
                return self->Failed();
            }
            self->OnManageHighscoreLeagueDataDownloaded(args);
        },
        std::nullopt, level);
    request->RequestFailed.Add([self] {
        if (self)
            self->Failed();
    });
    client->requestQueue.Add(request);
}

void HighscoreLeagueWindow::Failed() {
    OnDisplayLoading(false);
    OnDisplayError(true);
}

// An unassigned answer can only belong to the question without a level, as ManageLeague fails an
// unsuccessful assignment before it gets here. It is followed by one assignment request with the
// level worked out from last week.
void HighscoreLeagueWindow::OnManageHighscoreLeagueDataDownloaded(const ManageHighscoreLeagueArgs& args) {
    if (!args.isPlayerAssigned()) {
        ManageLeague(AssignmentLevel(args));
        return;
    }
    // Must be set before DownloadRankings, which would otherwise ask about the assignment again
    // instead of fetching the list. A negative remaining time is raised to 0 below, so -5 resets
    // the league without a wait.
    isPlayerAssignedToLeague = true;
    DownloadRankings();
    // On the engine host, so that the week ends also while the window is hidden.
    if (Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(CountdownToEndOfWeek(
            engine::Ref<HighscoreLeagueWindow>(this), static_cast<float>(std::max(0, args.remainingLeaguetime))));
}

// Shows the rows, league and time first, then looks for the player to pick his opponent. An answer
// without rankings is handled as an empty list, which means the player is not found either.
void HighscoreLeagueWindow::OnGetHighscoreLeagueListArgs(const GetHighscoreLeagueListArgs& args) {
    OnDisplayLoading(false);
    OnDisplayError(false);
    const std::vector<Ranking> rows = args.rankings.value_or(std::vector<Ranking>{});
    DisplayRankings(rows);
    OnDisplayLeague(args.league);
    DisplayTimer(args.secondsToEnd);
    // Both ids must be present before they are compared: two empty optionals are equal, so a row
    // without an id would otherwise pass for a player without one.
    const auto player = std::ranges::find_if(rows, [](const Ranking& row) {
        return row.id && Configuration::PlayerId && *row.id == *Configuration::PlayerId;
    });
    // A list without the player means the assumed group no longer holds, so the flag is cleared
    // and, if the window is visible, the assignment is asked for again.
    if (player == rows.end()) {
        OnLeagueReset();
        return;
    }
    // The opponent is the row directly above the player: at index 4 it is the row at index 3. The
    // first row has nobody above, so the player becomes his own opponent, which also keeps `player
    // - 1` inside the vector.
    const Ranking opponent = player == rows.begin() ? *player : *(player - 1);
    const std::string chunkId = args.chunkId.value_or("");
    const std::string link = opponent.additionalData.value_or("");
    if (link.empty()) {
        OnSetOpponent(opponent, chunkId, std::nullopt);
        return;
    }
    // The opponent and chunk id are captured by copy, because `rows` and `args` may be gone when
    // the ghost arrives. Without a link the opponent is set at once, with no ghost data.
    const engine::Ref<HighscoreLeagueWindow> self(this);
    GhostCache::GetGhost(link, [self, opponent, chunkId](const GhostCache::Result& ghost) {
        if (self)
            self->OnSetOpponent(opponent, chunkId, ghost.result.data);
    });
}

void HighscoreLeagueWindow::DisplayRankings(const std::vector<Ranking>& rows) {
    if (rankings)
        rankings->SetValue(RankingEntry::Entries(rows));
}

void HighscoreLeagueWindow::DisplayError(bool active) {
    OnDisplayLoading(false);
    OnDisplayError(active);
}

// Stops the former routine before a new one starts, so an older time cannot be written over a
// newer one. Without a time, or on an inactive object, none is started.
void HighscoreLeagueWindow::DisplayTimer(std::optional<int> secondsToEnd) {
    StopRoutine("Timer");
    if (secondsToEnd && Object().ActiveInHierarchy())
        StartRoutine(Timer(*secondsToEnd));
}

engine::Routine HighscoreLeagueWindow::Timer(int secondsToEnd) {
    OnDisplayTime(secondsToEnd);
    co_await engine::EndOfFrame();
}

// Clears the flag even while the window is hidden, but asks the server again only if it can be
// seen. A hidden window catches up when it is next enabled.
void HighscoreLeagueWindow::OnLeagueReset() {
    isPlayerAssignedToLeague = false;
    if (Enabled() && Object().ActiveInHierarchy())
        OnShown();
}

void HighscoreLeagueWindow::Describe(engine::TypeBuilder<HighscoreLeagueWindow>& type) {
    type.Name("QORVX.HighscoreLeagueWindow");
    type.Base<engine::Component>();
    type.Field("rankings", &HighscoreLeagueWindow::rankings);
}

// Longer rank texts get smaller type, indexed by their length: "12" gives 46, "123" gives 36, six
// characters give 22, and seven or more fall back to 20.
int RankingPanel::RankFontSize(std::size_t length) {
    static constexpr int sizes[] = {46, 46, 46, 36, 31, 26, 22};
    return length < std::size(sizes) ? sizes[length] : 20;
}

// Binds the panel to a row. Panels are bound again and again, so the awaited picture of the former
// row is forgotten first, and what the new row does not set must be reset here.
void RankingPanel::DisplayValue(const Velmoran::UI::ListEntryPtr& value) {
    const Ranking* row = RankingEntry::From(value);
    if (!row) {
        displayedRanking.reset();
        awaitedPicture.reset();
        Object().SetActive(false);
        return;
    }
    displayedRanking = *row;
    awaitedPicture.reset();
    // Stays false on the top user's panel even if the row is the player's own. ShowReward reads it
    // to choose the frame colour, so it has to be set before that call.
    isRegularUserRankingPanel =
        !isTopUserRankingPanel && row->id && Configuration::PlayerId && *row->id == *Configuration::PlayerId;
    Object().SetActive(true);
    DisplayRankingTexts(*row);
    // A Facebook row shows the placeholder, spinning if so configured, until its own picture
    // comes; other rows get the default picture and await nothing.
    if (row->isFacebook()) {
        StopRotation();
        RankingPanelBase::SetPicture(rotatedSprite);
        if (rotateDefaultSprite)
            StartRotation();
        awaitedPicture = row->pictureLink();
        RequestPicture();
    } else {
        SetDefaultPicture(row->id);
    }
    // Must run before ShowPlatform, which reads isRewardShown to decide whether the platform icon
    // may appear.
    ShowReward(*row);
    if (!isTopUserRankingPanel)
        ShowPlatform(row->playerPlatform);
}

void RankingPanel::DisplayRankingTexts(const Ranking& ranking) {
    const std::string rank = ranking.rankText();
    Write(nameText, ranking.nickname.value_or(""));
    Write(rankText, rank);
    if (rankText)
        rankText->SetDefaultFontSize(RankFontSize(rank.size()));
    Show(infoButtonObject, rank == "1");
    Write(highscoreText, ranking.scoreText.value_or(""));
}

void RankingPanel::SetDefaultPicture(const std::optional<std::string>&) {
    if (rotateDefaultSprite)
        StopRotation();
    RankingPanelBase::SetPicture(defaultSprite);
}

// A reward and the regular frame exclude each other. An amount of 0 gives the frame, tinted
// differently for the player's own row, and an amount of 50 gives the reward with the text "50".
// The top user's panel shows no reward whatever the amount, and hides its platform icon here
// because ShowPlatform is not called for it.
void RankingPanel::ShowReward(const Ranking& ranking) {
    const std::int32_t amount = ranking.rewardAmount();
    if (amount == 0 || isTopUserRankingPanel) {
        isRewardShown = false;
        Show(rewardObject, false);
        Show(regularFrameObject, true);
        if (isTopUserRankingPanel) {
            Show(platformIconParent, false);
            return;
        }
        if (const auto frame = regularFrameObject ? regularFrameObject->GetComponent<engine::Image>() : nullptr)
            frame->SetColor(isRegularUserRankingPanel ? engine::Color{0, 0, 0.6f, 0.6f}
                                                      : engine::Color{0.6f, 0.5529412f, 0.009411765f, 0.6f});
        return;
    }
    isRewardShown = true;
    Show(regularFrameObject, false);
    Write(rewardAmountText, std::to_string(amount));
    Show(rewardObject, true);
}

void RankingPanel::ShowPlatform(PlayerPlatform platform) {
    // Points at the chosen member instead of copying the shared pointer. It stays null for a value
    // outside the enum, and the picture is then left as it was.
    const std::shared_ptr<engine::Sprite>* sprite = nullptr;
    switch (platform) {
    case PlayerPlatform::Unknown: Show(platformIconParent, false); return;
    case PlayerPlatform::IOS: sprite = &iosSprite; break;
    case PlayerPlatform::Android: sprite = &androidSprite; break;
    case PlayerPlatform::Amazon: sprite = &amazonSprite; break;
    case PlayerPlatform::Windows: sprite = &windowsSprite; break;
    case PlayerPlatform::Facebook: sprite = &facebookSprite; break;
    }
    if (sprite && platformImage)
        platformImage->SetSprite(*sprite);
    if (!isRewardShown)
        Show(platformIconParent, true);
}

// Changes the text only on a visible panel that shows a reward: "2 days" is written as "in 2
// days".
void RankingPanel::RefreshTime(const std::string& timeToShow) {
    if (isRewardShown && Object().ActiveInHierarchy())
        Write(rewardTimeText, "in " + timeToShow);
}

void RankingPanel::Describe(engine::TypeBuilder<RankingPanel>& type) {
    type.Name("QORVX.RankingPanel");
    type.Base<RankingPanelBase>();
    type.Field("isTopUserRankingPanel", &RankingPanel::isTopUserRankingPanel)
        .Field("regularFrameObject", &RankingPanel::regularFrameObject)
        .Field("rewardObject", &RankingPanel::rewardObject)
        .Field("infoButtonObject", &RankingPanel::infoButtonObject)
        .Field("platformIconParent", &RankingPanel::platformIconParent)
        .Field("nameText", &RankingPanel::nameText)
        .Field("rankText", &RankingPanel::rankText)
        .Field("highscoreText", &RankingPanel::highscoreText)
        .Field("rewardAmountText", &RankingPanel::rewardAmountText)
        .Field("rewardTimeText", &RankingPanel::rewardTimeText)
        .Field("platformImage", &RankingPanel::platformImage)
        .Field("amazonSprite", &RankingPanel::amazonSprite)
        .Field("androidSprite", &RankingPanel::androidSprite)
        .Field("iosSprite", &RankingPanel::iosSprite)
        .Field("facebookSprite", &RankingPanel::facebookSprite)
        .Field("windowsSprite", &RankingPanel::windowsSprite);
}

void BattlePanel::DisplayValue(const Velmoran::UI::ListEntryPtr& value) {
    // The cast gives null both for a missing value and for an entry of another type, and either
    // one hides the panel.
    const auto* entry = dynamic_cast<const BattleEntry*>(value.get());
    DisplayBattle(entry ? std::optional<Battle>(entry->battle) : std::nullopt);
}

void BattlePanel::DisplayBattle(const std::optional<Battle>& battle) {
    if (!battle) {
        displayedBattle.reset();
        Object().SetActive(false);
        return;
    }
    displayedBattle = battle;
    Object().SetActive(true);
    Write(nameText, battle->opponentName.value_or(""));
    Write(winsText, std::to_string(battle->myScore));
    Write(lossesText, std::to_string(battle->opponentScore));
    // The first match wins: the player's turn gives Play even if a poke is available. Poke also
    // needs a non-empty opponent id, so an available poke with the id "" ends up as Waiting.
    battlePanelState = battle->isMyTurn() ? BattlePanelState::Play
                       : battle->isPokeAvailable && battle->opponentId && !battle->opponentId->empty()
                           ? BattlePanelState::Poke
                           : BattlePanelState::Waiting;
    const auto link = battle->opponentPictureLink();
    if (battle->isOpponentAGuest || !link || link->empty()) {
        SetDefaultPicture();
    } else {
        // Stopping first turns the picture upright and clears isRotating; with the flag still set,
        // StartRotation would return without starting a routine for this battle.
        StopRotation();
        SetPicture(rotatedSprite);
        if (rotateDefaultSprite)
            StartRotation();
        const engine::Ref<BattlePanel> self(this);
        PicturesCache::GetPictureOrNone(*link, [self](const std::string& link, std::shared_ptr<engine::Sprite> sprite) {
            if (self)
                self->OnPictureLoaded(link, std::move(sprite));
        });
    }
    // While waiting, the button cannot be pressed and is fully transparent with no sprite, and the
    // wrapping text takes the place of the button's own text.
    const bool waiting = battlePanelState == BattlePanelState::Waiting;
    if (buttonImage) {
        if (const auto button = buttonImage->GetComponent<engine::Selectable>())
            button->SetInteractable(!waiting);
        buttonImage->SetSprite(waiting                                      ? nullptr
                               : battlePanelState == BattlePanelState::Poke ? pokeSprite
                                                                            : playSprite);
        buttonImage->SetColor(waiting ? engine::Color{0, 0, 0, 0} : engine::Color{1, 1, 1, 1});
    }
    if (buttonText)
        buttonText->Object().SetActive(!waiting);
    if (buttonTextWrappingAllowed)
        buttonTextWrappingAllowed->Object().SetActive(waiting);
}

void BattlePanel::SetPicture(std::shared_ptr<engine::Sprite> sprite) {
    if (pictureImage)
        pictureImage->SetSprite(std::move(sprite));
}

void BattlePanel::SetDefaultPicture() {
    if (rotateDefaultSprite)
        StopRotation();
    SetPicture(defaultSprite);
}

// The flag keeps a second routine from doubling the speed. The routine starts only on an object
// active in the hierarchy, which is why DisplayBattle activates the panel before it sets the
// picture.
void BattlePanel::StartRotation() {
    if (isRotating)
        return;
    isRotating = true;
    if (Object().ActiveInHierarchy())
        StartRoutine(Rotation());
}

// Puts the picture back to its default rotation, so the sprite shown next does not keep the angle
// at which the spin stopped.
void BattlePanel::StopRotation() {
    if (pictureImage)
        pictureImage->GetTransform().SetLocalRotation(engine::Quaternion{});
    StopRoutine("Rotation");
    isRotating = false;
}

void BattlePanel::OnPictureLoaded(const std::string& link, std::shared_ptr<engine::Sprite> picture) {
    // A panel re-bound meanwhile drops the answer for the battle it showed before.
    if (!displayedBattle || displayedBattle->opponentPictureLink() != link)
        return;
    // One that cannot be fetched leaves the default picture rather than a placeholder that spins for ever.
    if (!picture) {
        SetDefaultPicture();
        return;
    }
    if (rotateDefaultSprite)
        StopRotation();
    SetPicture(std::move(picture));
}

void BattlePanel::OnDisable() {
    StopRotation();
}

// Runs until StopRotation ends it by name. The step is scaled by the frame time, so the speed does
// not depend on the frame rate: a speed of 100 and a frame of 0.02 seconds turn it by -2.
engine::Routine BattlePanel::Rotation() {
    while (true) {
        if (pictureImage)
            pictureImage->GetTransform().Rotate(engine::Vector3{0, 0, 1}, -rotationSpeed * engine::Time::Delta());
        co_await engine::NextFrame();
    }
}

void BattlePanel::Describe(engine::TypeBuilder<BattlePanel>& type) {
    type.Name("QORVX.BattlePanel");
    type.Base<Velmoran::UI::IScrollableElement>();
    type.Field("rotatedSprite", &BattlePanel::rotatedSprite)
        .Field("defaultSprite", &BattlePanel::defaultSprite)
        .Field("playSprite", &BattlePanel::playSprite)
        .Field("pokeSprite", &BattlePanel::pokeSprite)
        .Field("buttonText", &BattlePanel::buttonText)
        .Field("buttonTextWrappingAllowed", &BattlePanel::buttonTextWrappingAllowed)
        .Field("nameText", &BattlePanel::nameText)
        .Field("winsText", &BattlePanel::winsText)
        .Field("lossesText", &BattlePanel::lossesText)
        .Field("pictureImage", &BattlePanel::pictureImage)
        .Field("buttonImage", &BattlePanel::buttonImage)
        .Field("rotateDefaultSprite", &BattlePanel::rotateDefaultSprite);
    type.Command("MainButtonClicked", &BattlePanel::MainButtonClicked);
    type.Command("CancelBattleClicked", &BattlePanel::CancelBattleClicked);
}

void Describe(engine::TypeBuilder<BattlePanel::BattlePanelState>& type) {
    type.Name("QORVX.BattlePanel.BattlePanelState");
    type.Value("Play", BattlePanel::BattlePanelState::Play);
    type.Value("Poke", BattlePanel::BattlePanelState::Poke);
    type.Value("Waiting", BattlePanel::BattlePanelState::Waiting);
}

} // namespace QORVX
