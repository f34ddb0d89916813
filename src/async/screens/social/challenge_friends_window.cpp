/*
 * Lists the player's friends, lets one be challenged for a stake, and reports how that challenge
 * is going. The window requests the friends from the server and hands them to ChallengeFriendPanel
 * rows; a row's button checks the stake and the coins and sends the invitation through
 * MatchmakingManager. BettingManager::friendToChallenge links the two sides: the row sets it, and
 * the window reads it on each frame, together with the Matchmaking state, to build the status
 * text. Matchmaking events supply the outcome once the challenge is over. The invite button either
 * opens the friend chooser or logs in first and then reloads the list.
 */
#include "async/screens/social/challenge_friends_window.h"

#include "async/async_types.h"
#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/facebook_client.h"
#include "async/client/matchmaking.h"
#include "async/client/matchmaking_manager.h"
#include "async/client/pictures_cache.h"
#include "async/client/qorvx_requests.h"
#include "async/client/response_records.h"
#include "async/client/reward_manager.h"
#include "async/modes/betting_coins_manager.h"
#include "async/modes/betting_manager.h"
#include "async/modes/levelling_manager.h"
#include "async/screens/career/ranking_panel_base.h"
#include "async/screens/common/notice_dialog.h"
#include "async/screens/common/sound_manager.h"
#include "async/screens/profile/country_flag_manager.h"
#include "async/screens/social/fb_prompt_popup.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/test_plugins_service.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "services/remoteconfig/remote_parameters.h"
#include "ui/controls/label.h"
#include "ui/pools/predefined_windows.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace QORVX {

namespace {

// Null until the plugin service exists and is initialized, so callers check it on each use.
// InviteButton treats null as a failed log-in.
Velmoran::TestPlugins::Facebook* SocialNetworkPlugin() {
    const auto plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
    return plugins && plugins->IsInitialized() ? &plugins->Social().facebook : nullptr;
}

} // namespace

// --- A row --------------------------------------------------------------------------------------------------------

void ChallengeFriendPanel::DisplayValue(const Velmoran::UI::ListEntryPtr& value) {
    const auto* entry = dynamic_cast<const FriendEntry*>(value.get());
    if (!entry) {
        // Forgetting the friend matters as much as hiding the row: a picture still loading for him
        // is then dropped by OnPictureLoaded.
        displayedFriend.reset();
        Object().SetActive(false);
        return;
    }
    // Activated before the rest, because the rotation below starts only when the row is active in
    // its hierarchy.
    Object().SetActive(true);
    displayedFriend = entry->value;
    const Friend& shown = *displayedFriend;
    // His social-network picture only where he shows it; a friend who chose an avatar is seen by it, as in the gifts
    // list and the rankings.
    const bool showsSocialPicture = !shown.userData || shown.userData->avatarId == -1;
    // An avatarId of -1, or no user data at all, leaves the social picture in use. With an
    // avatarId of 3 the link is dropped even if the friend has one, and the avatar is shown.
    const auto link = showsSocialPicture ? shown.pictureLink() : std::nullopt;
    if (!link) {
        // Nothing to load: the friend's avatar, as the rankings show him, rather than a placeholder for ever.
        ShowAvatar();
    } else if (pictureImage) {
        pictureImage->SetSprite(rotatedSprite);
        // Rows are reused, so the placeholder may already be turning for the friend shown before.
        // isRotating keeps a second routine from starting, which would double the speed.
        if (rotateDefaultSprite && !isRotating) {
            isRotating = true;
            if (Object().ActiveInHierarchy())
                StartRoutine(Rotation());
        }
    }
    if (link) {
        // The answer may come after the row is gone, so the callback holds a reference it can
        // test. The request is made after displayedFriend and the placeholder are set, so even an
        // immediate answer finds the right friend and is not painted over.
        engine::Ref<ChallengeFriendPanel> self(this);
        // A picture that cannot be fetched leaves the avatar rather than a placeholder that spins for ever.
        PicturesCache::GetPictureOrNone(*link, [self](const std::string& link, std::shared_ptr<engine::Sprite> sprite) {
            if (self)
                self->OnPictureLoaded(link, std::move(sprite));
        });
    }
    if (nameLabel) {
        std::string upper = shown.name.value_or("");
        // toupper is undefined for negative values, and a char above 127 can be negative, hence
        // the unsigned char parameter.
        std::ranges::transform(upper, upper.begin(),
                               [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        nameLabel->SetTextDirectly(upper);
    }
    SetButton(shown.status);
    SetUserIndicator(shown.status);
    if (countryFlagImage)
        countryFlagImage->SetSprite(CountryFlag::CountryFlagManager::GetCountryFlag(shown.country.value_or("")));
}

void ChallengeFriendPanel::OnPictureLoaded(const std::string& link, std::shared_ptr<engine::Sprite> picture) {
    // The row may show someone else by now.
    if (!displayedFriend || displayedFriend->pictureLink() != link)
        return;
    // No picture means that the fetch failed.
    if (!picture) {
        ShowAvatar();
        return;
    }
    // StopRotation also turns the image back upright; without it the loaded picture would stay at
    // the angle the placeholder had reached.
    if (rotateDefaultSprite)
        StopRotation();
    if (pictureImage)
        pictureImage->SetSprite(std::move(picture));
}

// Stops the rotation first, since the avatar uses the same image as the turning placeholder. If no
// avatar is found, the placeholder sprite is shown, but standing still.
void ChallengeFriendPanel::ShowAvatar() {
    StopRotation();
    if (!pictureImage || !displayedFriend)
        return;
    auto avatar = RankingPanelBase::AvatarOf(displayedFriend->id, displayedFriend->userData);
    pictureImage->SetSprite(avatar ? std::move(avatar) : rotatedSprite);
}

// A friend who is offline, busy, playing or waiting cannot be challenged, so his row has no
// button.
void ChallengeFriendPanel::SetButton(UserStatus status) {
    if (challengeButton)
        challengeButton->SetActive(status == UserStatus::Active);
}

// Turns a status into both a sprite index and a colour, and uses one of them. A status outside the
// listed ones returns early, which leaves the indicator unchanged and keeps the starting index of
// -1 from being used.
void ChallengeFriendPanel::SetUserIndicator(UserStatus status) {
    int index = -1;
    engine::Color tint;
    switch (status) {
    case UserStatus::Active:
        index = 0;
        tint = {0, 1, 0, 1};
        break;
    case UserStatus::Offline:
        index = 2;
        tint = {0.5f, 0.5f, 0.5f, 1};
        break;
    case UserStatus::Busy:
    case UserStatus::Playing:
    case UserStatus::Waiting:
        index = 1;
        tint = {1, 0.92156863f, 0.015686275f, 1};
        break;
    default: return;
    }
    if (!indicatorImage)
        return;
    // The sprites count only as a full set of three, in the order active, occupied, offline. With
    // any other number the image is tinted instead: an offline friend gets indicators[2] in the
    // first case and grey in the second.
    if (indicators.size() == 3)
        indicatorImage->SetSprite(indicators[static_cast<std::size_t>(index)]);
    else
        indicatorImage->SetColor(tint);
}

// Runs through the reasons to refuse, from a challenge already under way to a missing stake level
// to too few coins, and returns at the first that applies. Nothing is changed before all of them
// have passed.
void ChallengeFriendPanel::ButtonClicked() {
    SoundManager::ButtonSound();
    if (!displayedFriend)
        return;
    const PlayerData opponent = displayedFriend->GetPlayerData();
    // One challenge at a time: an invitation being sent blocks a new one, and so does any pending
    // one, whether sent or received.
    if (const Matchmaking* handshake = Matchmaking::Instance();
        handshake && (handshake->IsSendingInvitation() || !handshake->pendingInvitations.empty())) {
        ShowNotice("ChallengeFriendsTitle", "ChallengeUnderWayText");
        return;
    }
    // The stake of the level chosen last, else the first one offered.
    const auto& levels = BettingManager::stakeLevels();
    // The pointer refers to currentLevel or to the first entry of the list, not to a copy, so
    // neither may be replaced before the invitation is sent below.
    const StakeLevel* level = BettingManager::currentLevel ? &*BettingManager::currentLevel
                              : levels.empty()             ? nullptr
                                                           : &levels.front();
    if (!level) {
        engine::LogWarning("No stake level is configured, so {} cannot be challenged", opponent.id.value_or(""));
        return;
    }
    // A challenge is always paid once it is paired, so a player who cannot pay it sends none.
    const std::int32_t stake = level->currentStakeAmount();
    // Having exactly the stake is enough: 500 coins pay a stake of 500, while 499 are refused.
    if (BettingCoinsManager::coins() < stake) {
        engine::LogInfo("A challenge for {} coins is refused: the player has {}", stake, BettingCoinsManager::coins());
        ShowNotice("NotEnoughCoinsTitle", "notEnoughCoinsToChallengeText",
                   {Velmoran::TextUtils::NumberFormat(stake),
                    Velmoran::TextUtils::NumberFormat(BettingCoinsManager::coins())});
        return;
    }
    // Set before sending, because RefreshChallengeStatus takes the friend's name from here and
    // skips that step while it is empty.
    BettingManager::friendToChallenge = opponent;
    MatchmakingManager::SendInvitationToFriend(opponent, *level);
}

// Undoes everything the rotation did: the angle, the running routine and the isRotating mark. If
// the mark stayed set, DisplayValue would never start the rotation again for this row.
void ChallengeFriendPanel::StopRotation() {
    if (pictureImage)
        pictureImage->GetTransform().SetLocalRotation(engine::Quaternion{});
    StopRoutine("Rotation");
    isRotating = false;
}

// A row that is switched off must not keep isRotating, or its placeholder would stand still when
// the row is used again.
void ChallengeFriendPanel::OnDisable() {
    StopRotation();
}

engine::Routine ChallengeFriendPanel::Rotation() {
    while (true) {
        if (pictureImage)
            pictureImage->GetTransform().Rotate(engine::Vector3{0, 0, 1}, -rotationSpeed * engine::Time::Delta());
        co_await engine::NextFrame();
    }
}

void ChallengeFriendPanel::Describe(engine::TypeBuilder<ChallengeFriendPanel>& type) {
    type.Name("QORVX.ChallengeFriendPanel");
    type.Base<Velmoran::UI::IScrollableElement>();
    type.Field("nameLabel", &ChallengeFriendPanel::nameLabel)
        .Field("pictureImage", &ChallengeFriendPanel::pictureImage)
        .Field("indicatorImage", &ChallengeFriendPanel::indicatorImage)
        .Field("countryFlagImage", &ChallengeFriendPanel::countryFlagImage)
        .Field("challengeButton", &ChallengeFriendPanel::challengeButton)
        .Field("indicators", &ChallengeFriendPanel::indicators)
        .Field("rotateDefaultSprite", &ChallengeFriendPanel::rotateDefaultSprite)
        .Field("rotatedSprite", &ChallengeFriendPanel::rotatedSprite);
    type.Command("ButtonClicked", &ChallengeFriendPanel::ButtonClicked);
}

void ChallengeFriendPanelExtension::Describe(engine::TypeBuilder<ChallengeFriendPanelExtension>& type) {
    type.Name("QORVX.ChallengeFriendPanelExtension");
    type.Base<ChallengeFriendPanel>();
}

// --- The window -----------------------------------------------------------------------------------------------------

void ChallengeFriendsWindowControl::Show(Velmoran::UI::ShowArgs args) {
    StandardWindow::Show(std::move(args));
    // The window can be shown many times but subscribes once. Adding the handlers on each showing
    // would run them several times for one event.
    if (!isInitialized) {
        isInitialized = true;
        RewardManager::invitedFriendsChanged.Add(this, &ChallengeFriendsWindowControl::RefreshInvitedFriends);
        Matchmaking::InvitationExpired.Add(this, &ChallengeFriendsWindowControl::OnChallengeExpired);
        Matchmaking::InvitationFailed.Add(this, &ChallengeFriendsWindowControl::OnChallengeFailed);
        Matchmaking::InvitationNotSent.Add(this, &ChallengeFriendsWindowControl::OnChallengeNotSent);
    }
    GetFriends();
    if (emptyLabel)
        emptyLabel->Object().SetActive(false);
    if (loadingIndicator)
        loadingIndicator->SetActive(true);
    else
        engine::LogWarning("The challenge window has no loadingIndicator");
    RefreshInvitedFriends();
    // Also clears a "connecting" label that an unanswered log-in left behind at an earlier
    // showing.
    SetInviteButtonLabel(FacebookClient::IsLoggedIn());
}

// The handlers are tied to this window, so one left behind would be called on a destroyed object.
// FBLoggedIn and the plugin's events are included because InviteButton adds them outside Show. The
// base class is torn down last.
void ChallengeFriendsWindowControl::OnDestroy() {
    RewardManager::invitedFriendsChanged.RemoveAll(this);
    Matchmaking::InvitationExpired.RemoveAll(this);
    Matchmaking::InvitationFailed.RemoveAll(this);
    Matchmaking::InvitationNotSent.RemoveAll(this);
    Client::FBLoggedIn.RemoveAll(this);
    StopWaitingForLogin();
    StandardWindow::OnDestroy();
}

void ChallengeFriendsWindowControl::GetFriends() {
    // This method is also the handler that InviteButton adds to FBLoggedIn. Removing it here makes
    // it run once per log-in started from the button, and not again at a later one.
    Client::FBLoggedIn.RemoveAll(this);
    Client* client = Client::Instance();
    if (!client) {
        ShowError();
        return;
    }
    // The answer can arrive after the window is destroyed, so both callbacks test this reference
    // before they use it.
    engine::Ref<ChallengeFriendsWindowControl> self(this);
    auto request = QORVXRequests::GetFriends([self](const GetFriendsArgs& args) {
        if (self)
            self->OnGetFriendsSuccessful(args);
    });
    // The error handler is added before the request enters the queue, so a failure cannot come too
    // early to be noticed.
    request->errorHandlers.push_back([self](ErrorType, const std::string&, Request&) {
        if (self)
            self->ShowError();
    });
    client->requestQueue.Add(request);
}

void ChallengeFriendsWindowControl::OnGetFriendsSuccessful(const GetFriendsArgs& args) {
    if (loadingIndicator)
        loadingIndicator->SetActive(false);
    // An answer without a list counts as an empty list and leads to the hint for having no
    // friends, not to the error dialog.
    DisplayFriends(args.friends.value_or(std::vector<Friend>{}));
}

void ChallengeFriendsWindowControl::DisplayFriends(const std::vector<Friend>& friends) {
    if (!friendsList)
        return;
    std::vector<Velmoran::UI::ListEntryPtr> entries;
    entries.reserve(friends.size());
    for (const Friend& one : friends)
        entries.push_back(std::make_shared<FriendEntry>(one));
    friendsList->SetValue(std::move(entries));
    friendsList->Object().SetActive(true);
    if (emptyLabel) {
        // Set on each load, so the hint disappears again when a reload after the log-in brings
        // friends. Its text depends on whether the player still has to connect.
        emptyLabel->Object().SetActive(friends.empty());
        if (friends.empty())
            emptyLabel->SetText(FacebookClient::IsLoggedIn() ? "FriendsNoneYetText" : "FriendsConnectHintText");
    }
}

void ChallengeFriendsWindowControl::ShowError() {
    if (loadingIndicator)
        loadingIndicator->SetActive(false);
    // The UI service is checked first, as it may be missing too; both cases end in the same
    // warning.
    auto* dialog = Velmoran::Core::UI ? Velmoran::Core::UI->PredefinedWindows().MessageDialogWindow() : nullptr;
    if (!dialog) {
        engine::LogWarning("The friends could not be loaded, and there is no message dialog to say so");
        return;
    }
    engine::Ref<ChallengeFriendsWindowControl> self(this);
    dialog->Show(LocalizedText("oopsieMessage"), LocalizedText("NoInternetPopupText"), {LocalizedText("okText")},
                 [self](int) {
                     // The window closes once the dialog is answered, and it may have been
                     // destroyed while the dialog was open.
                     if (self)
                         self->Hide();
                 });
}

void ChallengeFriendsWindowControl::RefreshInvitedFriends() {
    if (!panelSubtitle) {
        engine::LogWarning("panelSubtitle not added, fix this");
        return;
    }
    if (holdvane::RemoteParametersUtility::IsInReview()) {
        panelSubtitle->Object().SetActive(false);
        return;
    }
    // The arguments fill the text by position: the coins per friend, the friends invited today,
    // and the daily limit.
    panelSubtitle->SetText("RewardForEachInvitedText",
                           {Velmoran::TextUtils::NumberFormat(MultiplayerSettings::coinsForInvitedFriend),
                            std::to_string(RewardManager::dailyInvitedFriends()),
                            std::to_string(RewardManager::dailyFriendsLimit)});
}

void ChallengeFriendsWindowControl::SetInviteButtonLabel(bool isLoggedIn) {
    if (inviteButtonLabel)
        inviteButtonLabel->SetText(isLoggedIn ? "InviteText" : "LabelFacebookLogin");
}

// Logged in, it opens the friend chooser and is done. Otherwise it starts a log-in that is
// followed in two ways: Client::FBLoggedIn reloads the list, and the plugin's own events bring the
// button label up to date.
void ChallengeFriendsWindowControl::InviteButton() {
    SoundManager::ButtonSound();
    if (FacebookClient::IsLoggedIn()) {
        if (auto* social = FacebookClient::Instance())
            social->ChooseOpponent();
        return;
    }
    // The list loads again, with the new friends, once the log-in is through.
    Client::FBLoggedIn.Add(this, &ChallengeFriendsWindowControl::GetFriends);
    auto* plugin = SocialNetworkPlugin();
    if (!plugin) {
        // A missing plugin is handled like a refused log-in, which also removes the reload handler
        // added just above.
        OnLoginAnswered(false);
        return;
    }
    // The button says that the log-in is on its way, and its answer, either way, is shown.
    StopWaitingForLogin();
    // Handlers from an earlier press were removed just before, so pressing twice does not give two
    // answers.
    plugin->LoginSuccess.Add(this,
                             [this](const Velmoran::TestPlugins::FacebookLoginResult&) { OnLoginAnswered(true); });
    plugin->LoginFail.Add(this, [this] { OnLoginAnswered(false); });
    if (inviteButtonLabel)
        inviteButtonLabel->SetText("FriendsConnectingText");
    // Comes last because the answer may arrive during the call. The handlers have to be in place
    // by then, and a "connecting" text set afterwards would cover the final label.
    plugin->Login();
}

// Both events go together, since a log-in is answered by one of them and the other would otherwise
// wait on into the next attempt.
void ChallengeFriendsWindowControl::StopWaitingForLogin() {
    if (auto* plugin = SocialNetworkPlugin()) {
        plugin->LoginSuccess.RemoveAll(this);
        plugin->LoginFail.RemoveAll(this);
    }
}

void ChallengeFriendsWindowControl::OnLoginAnswered(bool loggedIn) {
    StopWaitingForLogin();
    SetInviteButtonLabel(loggedIn);
    // After a success the FBLoggedIn handler stays, because it still has to reload the list;
    // GetFriends removes it then.
    if (loggedIn)
        return;
    // After a refusal the reload is called off, so a later log-in from elsewhere does not trigger
    // it.
    Client::FBLoggedIn.RemoveAll(this);
    auto* dialog = Velmoran::Core::UI ? Velmoran::Core::UI->PredefinedWindows().MessageDialogWindow() : nullptr;
    if (!dialog) {
        engine::LogWarning("The social network refused the log-in, and there is no message dialog to say so");
        return;
    }
    dialog->Show(LocalizedText("oopsieMessage"), LocalizedText("FriendsConnectFailedText"), {LocalizedText("okText")},
                 [](int) {});
}

// --- The challenge under way ----------------------------------------------------------------------------------

void ChallengeFriendsWindowControl::OnFrame() {
    RefreshChallengeStatus();
}

// Works out the text and the status from the Matchmaking state, and falls back to the last outcome
// when no challenge is running. It is called on each frame and directly by SetOutcome, so it
// touches the panel and the label only when the text has changed.
void ChallengeFriendsWindowControl::RefreshChallengeStatus() {
    const Matchmaking* handshake = Matchmaking::Instance();
    const bool sending = handshake && handshake->IsSendingInvitation();
    const std::optional<float> secondsLeft = handshake ? handshake->AnswerSecondsLeft() : std::nullopt;
    if ((sending || secondsLeft) && BettingManager::friendToChallenge) {
        // The name is kept in the window because the outcome texts need it after friendToChallenge
        // has been reset.
        challengedName = BettingManager::friendToChallenge->name.value_or("");
        // The stake that the challenge puts up, which both friends pay once it is accepted.
        if (BettingManager::currentLevel)
            challengedStake = Velmoran::TextUtils::NumberFormat(BettingManager::currentLevel->currentStakeAmount());
        // A running challenge wipes the outcome of the one before, so an old "declined" cannot
        // return when the new one ends.
        outcomeText.clear();
        outcome = "none";
    }
    std::string text = outcomeText;
    status = outcome;
    if (sending) {
        text = LocalizedText("ChallengeSendingText", {challengedName, challengedStake});
        status = "sending";
    } else if (secondsLeft) {
        // Rounded up, so 4.2 seconds left reads 5, and the count reaches 0 only when no time is
        // left.
        text =
            LocalizedText("ChallengeWaitingText",
                          {challengedName, std::to_string(static_cast<int>(std::ceil(*secondsLeft))), challengedStake});
        status = "waiting";
    }
    // The button is there only while an answer is awaited, not while the invitation is being sent.
    // Comparing first avoids switching the object on each frame.
    if (withdrawButton && withdrawButton->ActiveSelf() != secondsLeft.has_value())
        withdrawButton->SetActive(secondsLeft.has_value());
    // The seconds are shown whole, so during the wait this returns on most frames. The status and
    // the withdraw button are already up to date at this point.
    if (text == statusText)
        return;
    statusText = text;
    if (statusPanel)
        statusPanel->SetActive(!statusText.empty());
    if (statusLabel)
        statusLabel->SetTextDirectly(statusText);
}

// Takes the friend's name from challengedName and shows the result at once. The outcome lasts only
// if the challenge no longer counts as running, because the refresh clears it otherwise.
void ChallengeFriendsWindowControl::SetOutcome(std::string_view key, std::string_view kind) {
    outcomeText = LocalizedText(key, {challengedName});
    outcome = kind;
    RefreshChallengeStatus();
}

void ChallengeFriendsWindowControl::OnChallengeExpired(const GameConnectionData&) {
    // The failure that follows is the same challenge running out, not a no.
    expiring = true;
    // The mark set above has to be in place before the failure event arrives, or the text would
    // change from expired to declined.
    SetOutcome("ChallengeExpiredText", "expired");
}

void ChallengeFriendsWindowControl::OnChallengeFailed(const GameConnectionData&) {
    // Reads and clears the mark in one step: the failure that belongs to the expiry is skipped,
    // and the next one counts again.
    if (std::exchange(expiring, false))
        return;
    // At its failure the challenge is still the head of the queue: only the player's own sent one ends here.
    const Matchmaking* handshake = Matchmaking::Instance();
    const Invitation* current =
        handshake && !handshake->pendingInvitations.empty() ? &handshake->pendingInvitations.front() : nullptr;
    // A failed invitation that the player had received is no answer to a challenge of his own, so
    // it leaves the status alone.
    if (current && current->isSender)
        SetOutcome("ChallengeDeclinedText", "declined");
}

void ChallengeFriendsWindowControl::OnChallengeNotSent(const std::string&) {
    SetOutcome("ChallengeNotSentText", "failed");
}

void ChallengeFriendsWindowControl::WithdrawButton() {
    SoundManager::ButtonSound();
    Matchmaking* handshake = Matchmaking::Instance();
    // The button can be pressed just as the time runs out; with no answer awaited there is nothing
    // left to withdraw.
    if (!handshake || !handshake->AnswerSecondsLeft())
        return;
    // Cancelled and forgotten before the outcome is set, because SetOutcome refreshes at once and
    // would clear the text if the challenge still counted as running. Coming last, the outcome
    // also replaces one that an event during the cancelling may have set.
    handshake->CancelInvitation();
    BettingManager::friendToChallenge.reset();
    SetOutcome("ChallengeWithdrawnText", "withdrawn");
}

void ChallengeFriendsWindowControl::Describe(engine::TypeBuilder<ChallengeFriendsWindowControl>& type) {
    type.Name("QORVX.ChallengeFriendsWindowControl");
    type.Base<Velmoran::UI::StandardWindow>();
    type.Field("friendsList", &ChallengeFriendsWindowControl::friendsList)
        .Field("loadingIndicator", &ChallengeFriendsWindowControl::loadingIndicator)
        .Field("panelSubtitle", &ChallengeFriendsWindowControl::panelSubtitle)
        .Field("inviteButtonLabel", &ChallengeFriendsWindowControl::inviteButtonLabel)
        .Field("emptyLabel", &ChallengeFriendsWindowControl::emptyLabel)
        .Field("statusPanel", &ChallengeFriendsWindowControl::statusPanel)
        .Field("statusLabel", &ChallengeFriendsWindowControl::statusLabel)
        .Field("withdrawButton", &ChallengeFriendsWindowControl::withdrawButton);
    type.Command("InviteButton", &ChallengeFriendsWindowControl::InviteButton);
    type.Command("WithdrawButton", &ChallengeFriendsWindowControl::WithdrawButton);
    // StatusText and Status report the state and are registered as commands beside the two button
    // handlers.
    type.Command("StatusText", &ChallengeFriendsWindowControl::StatusText);
    type.Command("Status", &ChallengeFriendsWindowControl::Status);
}

namespace {
// The bar of the player's balances over the menu screens is this window's bottom HUD.
constexpr std::string_view BottomHud = "MiscHUD";
// Whether this window brought the bar up, and so takes it away again.
bool broughtBottomHud = false;
} // namespace

void ChallengeFriendsWindowControlExtension::OnShown() {
    ChallengeFriendsWindowControl::OnShown();
    if (!Velmoran::Core::UI)
        return;
    const Velmoran::UI::Window* bar = Velmoran::Core::UI->GetWindow(BottomHud);
    // Has to be read before the bar is shown, since it would count as visible afterwards. If
    // another screen had the bar up already, or there is no bar, the mark stays false and hiding
    // this window leaves it alone.
    broughtBottomHud = bar && !bar->IsVisible();
    Velmoran::Core::UI->ShowWindow(BottomHud);
}

void ChallengeFriendsWindowControlExtension::OnWillHide() {
    ChallengeFriendsWindowControl::OnWillHide();
    if (Velmoran::Core::UI && broughtBottomHud)
        Velmoran::Core::UI->HideWindow(BottomHud);
    // Cleared in any case, so a second hide does not take away a bar that something else has shown
    // since. The mark belongs to the file and not to one window, so all windows of this type share
    // it.
    broughtBottomHud = false;
}

void ChallengeFriendsWindowControlExtension::Describe(
    engine::TypeBuilder<ChallengeFriendsWindowControlExtension>& type) {
    type.Name("QORVX.ChallengeFriendsWindowControlExtension");
    type.Base<ChallengeFriendsWindowControl>();
}

// Covers the rows, the windows and FBPromptPopup, which is defined elsewhere. The base classes
// come before their extensions.
void RegisterSocialTypes() {
    engine::TypeRegistry::Add<ChallengeFriendPanel, ChallengeFriendPanelExtension, ChallengeFriendsWindowControl,
                              ChallengeFriendsWindowControlExtension, FBPromptPopup>();
}

} // namespace QORVX
