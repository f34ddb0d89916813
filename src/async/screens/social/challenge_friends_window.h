#pragma once

#include "async/client/data_records.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "ui/core/window.h"
#include "ui/lists/scrollable_list.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Image;
class SceneObject;
class Sprite;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace QORVX {

struct GetFriendsArgs;

/// A friend as a row of the challenge list.
struct FriendEntry : Velmoran::UI::ListEntry {
    explicit FriendEntry(Friend value) : value(std::move(value)) {}
    Friend value;
};

/// A row of the challenge list: the friend's picture, name, flag and presence, and the button that challenges him
/// while he is online.
class ChallengeFriendPanel : public Velmoran::UI::IScrollableElement {
public:
    /// A `FriendEntry`, or nothing to hide the row.
    void DisplayValue(const Velmoran::UI::ListEntryPtr& value) override;
    virtual void SetButton(UserStatus status);
    /// Three sprites (online, busy, offline) when the row has exactly three; else the indicator is tinted.
    virtual void SetUserIndicator(UserStatus status);
    /// Picks the shown friend as the opponent of a stake game and sends him the challenge, when the player has the
    /// stake and no other challenge is under way; otherwise says why not.
    void ButtonClicked();
    void OnPictureLoaded(const std::string& link, std::shared_ptr<engine::Sprite> picture);

    engine::Ref<Velmoran::UI::Label> nameLabel;
    engine::Ref<engine::Image> pictureImage;
    engine::Ref<engine::Image> indicatorImage;
    engine::Ref<engine::Image> countryFlagImage;
    engine::Ref<engine::SceneObject> challengeButton;
    std::vector<std::shared_ptr<engine::Sprite>> indicators;
    bool rotateDefaultSprite = true;
    std::shared_ptr<engine::Sprite> rotatedSprite;
    bool isRotating = false;
    /// Turns per second of the placeholder while the picture loads, in degrees.
    static constexpr float rotationSpeed = 720.0f;
    std::optional<Friend> displayedFriend;

    static void Describe(engine::TypeBuilder<ChallengeFriendPanel>& type);

protected:
    void OnDisable() override;

private:
    void StopRotation();
    /// The friend's chosen or default avatar, for a friend whose picture there is none of or that failed to load.
    void ShowAvatar();
    engine::Routine Rotation();
};

class ChallengeFriendPanelExtension : public ChallengeFriendPanel {
public:
    static void Describe(engine::TypeBuilder<ChallengeFriendPanelExtension>& type);
};

/// The player's friends on the game server, to pick one as the opponent of a stake game, with the reward for
/// inviting friends and the social-network log-in or friend selector. Below the list, the challenge that the player
/// sent: that it is on its way, how long it still waits for the friend's answer (with the button that withdraws it),
/// and then how it ended when it went unanswered, was declined or withdrawn, or could not be sent.
class ChallengeFriendsWindowControl : public Velmoran::UI::StandardWindow {
public:
    /// Shows the window and loads the friends.
    void Show(Velmoran::UI::ShowArgs args) override;
    using StandardWindow::Show;
    virtual void GetFriends();
    virtual void DisplayFriends(const std::vector<Friend>& friends);
    virtual void SetInviteButtonLabel(bool isLoggedIn);
    /// Logged in: the friend selector. Logged out: the log-in, after which the list loads again.
    virtual void InviteButton();
    void RefreshInvitedFriends();
    void OnGetFriendsSuccessful(const GetFriendsArgs& args);
    void ShowError();
    /// Withdraws the challenge that waits for its answer.
    void WithdrawButton();
    /// What the status line says now; empty while it is hidden.
    const std::string& StatusText() const { return statusText; }
    /// The state that the status line shows: "none", "sending", "waiting", "expired", "declined", "withdrawn" or
    /// "failed" (not sent).
    const std::string& Status() const { return status; }

    engine::Ref<Velmoran::UI::ScrollableList> friendsList;
    engine::Ref<engine::SceneObject> loadingIndicator;
    engine::Ref<Velmoran::UI::Label> panelSubtitle;
    engine::Ref<Velmoran::UI::Label> inviteButtonLabel;
    /// Says why the list is empty, where the server knows no friends of the player; optional.
    engine::Ref<Velmoran::UI::Label> emptyLabel;
    engine::Ref<engine::SceneObject> statusPanel;
    engine::Ref<Velmoran::UI::Label> statusLabel;
    engine::Ref<engine::SceneObject> withdrawButton;
    bool isInitialized = false;

    static void Describe(engine::TypeBuilder<ChallengeFriendsWindowControl>& type);

protected:
    void OnFrame() override;
    void OnDestroy() override;

private:
    /// The social network's answer to the log-in that the invite button asked for.
    void OnLoginAnswered(bool loggedIn);
    void StopWaitingForLogin();
    void RefreshChallengeStatus();
    void OnChallengeExpired(const GameConnectionData& data);
    void OnChallengeFailed(const GameConnectionData& data);
    /// The challenge never reached the friend.
    void OnChallengeNotSent(const std::string& opponentId);
    void SetOutcome(std::string_view key, std::string_view kind);

    /// The friend of the challenge under way or last ended, as the status line names him, and its stake.
    std::string challengedName, challengedStake;
    /// How the last challenge ended, until the next one goes out.
    std::string outcomeText;
    std::string statusText;
    std::string status = "none";
    /// Set with the outcome's text.
    std::string outcome = "none";
    bool expiring = false;
};

/// Keeps the bottom bar up while the window shows.
class ChallengeFriendsWindowControlExtension : public ChallengeFriendsWindowControl {
public:
    static void Describe(engine::TypeBuilder<ChallengeFriendsWindowControlExtension>& type);

protected:
    void OnShown() override;
    void OnWillHide() override;
};

} // namespace QORVX
