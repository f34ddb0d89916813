#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"

#include <string>
#include <string_view>

namespace holdvane {

/// The share panel, the store's rate page, and the one-time rewards for following the game's account and liking
/// its page. A follow or like is rewarded when the player comes back more than 5 s after the page was opened; the
/// amounts are remote values, and each reward is given at most once per installation.
class SocialAgent : public engine::Tracked {
public:
    static constexpr std::string_view shareMessageLocaleKey = "shareMessageContent";
    static constexpr std::string_view shareMailTitleLocaleKey = "shareMailTitle";
    static constexpr std::string_view appstoreURL = "https://play.google.com/store/apps/details?id=";
    static constexpr std::string_view twitterAppUrl = "twitter://user?user_id=";
    static constexpr std::string_view twitterUserId = "1493118045213290497";
    static constexpr std::string_view twitterPageUrl = "https://twitter.com/intent/follow?screen_name=";
    static constexpr std::string_view twitterScreenName = "holdvanegame";
    static constexpr std::string_view facebookAppUrl = "fb://page/";
    static constexpr std::string_view facebookAppId = "104729468912345";
    static constexpr std::string_view facebookPageUrl = "https://www.facebook.com/holdvanegame";
    static constexpr std::string_view twitterFollowedKey = "IsTwitterFollowed";
    static constexpr std::string_view facebookLikedKey = "IsFacebookLiked";
    /// The preference that marks the rating reward as given, and the stored player value of the same name that
    /// marks the game as rated.
    static constexpr std::string_view rateMeCompletedKey = "RateMeCompleted";
    /// s away from the game that earn the reward
    static constexpr float RewardAbsence = 5;
    /// s that an app link gets to take the player away before the web page opens instead
    static constexpr float AppLinkWait = 0.5f;

    static SocialAgent& Instance();
    /// Follows the app's pauses from now on.
    static void Init();

    /// `buttonPosition` is the pressed button's place in the world; the panel points at it.
    static void OpenSharePanel(engine::Vector3 buttonPosition);
    /// The platform's review sheet where it has one, else the store's rating page; the game counts as rated from
    /// then on.
    static void RateThisApp();
    /// Whether the player has rated the game: once true, the rate prompt never comes again.
    static bool Rated();
    static void LikeFacebook();
    static void FollowTwitter();
    static bool IsTwitterFollowed();
    static bool IsFacebookLiked();
    static bool IsTwitterBribeEnabled();
    static bool IsFacebookBribeEnabled();
    static bool RateThisAppRewardReceived();

    /// The app was paused (true) or resumed (false).
    void checkFBAndTwitter(bool pause);
    void Like();
    void Follow();
    /// Marks the game as rated and gives the rate reward once; bound to the rating page's success.
    void Rating_RatingSuccess();

    static inline engine::Event<> OpeningSharePanel;
    static inline engine::Event<> OpeningRateThisApp;
    static inline engine::Event<> TwitterFollowed;
    static inline engine::Event<> FacebookLiked;

    /// Forgets the pending pages and the subscriptions, for a process that starts the game again.
    static void ResetForRestart();

    bool waitForLike = false;
    bool waitForFollow = false;
    bool leftApp = false;
    /// s of real time since start-up when the page was opened
    double waitForLikeFollowTime = 0;

private:
    void OnPause(bool pause);
    void StopRoutines();
    engine::Routine OpenFacebook();
    engine::Routine OpenTwitter();
    void Reward(std::string_view preference, std::string_view amountKey, engine::Event<>* raised);
    static void MarkRated();

    engine::Routine openFacebook;
    engine::Routine openTwitter;
};

} // namespace holdvane
