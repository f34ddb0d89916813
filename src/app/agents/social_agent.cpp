/*
 * Opens the share, rating and social pages and pays one-time currency for likes, follows and
 * ratings. LikeFacebook and FollowTwitter start a routine that sets a waiting flag, notes the time
 * and opens a page; the next resume, arriving through OnPause, checks the time passed and calls
 * Like or Follow, which end in Reward. A rating goes from the platform's success event to Reward
 * without any wait. Init has to run first, since it makes both subscriptions. Paid rewards are
 * remembered through RemotePrefsAgent, the rated mark in a cloud property.
 */
#include "app/agents/social_agent.h"

#include "app/agents/remote_prefs_agent.h"
#include "data/service/data_service_interface.h"
#include "data/service/stored_property.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "platform/social_sharing.h"
#include "services/remoteconfig/plugin_manager_util.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/store_service_interface.h"

#include <memory>

namespace holdvane {

using Velmoran::Core;

namespace {

std::unique_ptr<SocialAgent>& HeldSocialAgent() {
    static std::unique_ptr<SocialAgent> agent;
    return agent;
}

platform::ISocialSharing& Sharing() {
    return platform::ISocialSharing::Shared();
}

// Built outside the routines: GCC 12 mishandles string temporaries inside coroutines.
std::string FacebookWebPage() {
    std::string address(SocialAgent::facebookPageUrl);
    address.append("?ref=0");
    return address;
}

std::string FacebookAppLink() {
    return std::string(SocialAgent::facebookAppUrl) + std::string(SocialAgent::facebookAppId);
}

std::string TwitterAppLink() {
    return std::string(SocialAgent::twitterAppUrl) + std::string(SocialAgent::twitterUserId);
}

std::string TwitterWebPage() {
    return std::string(SocialAgent::twitterPageUrl) + std::string(SocialAgent::twitterScreenName);
}

std::string LocalizedShareText(std::string_view key) {
    return Core::Localization ? Core::Localization->GetString(key) : std::string(key);
}

} // namespace

SocialAgent& SocialAgent::Instance() {
    if (!HeldSocialAgent())
        HeldSocialAgent() = std::make_unique<SocialAgent>();
    return *HeldSocialAgent();
}

// The next Instance call builds a fresh agent with no subscriptions, so Init must run again after
// this.
void SocialAgent::ResetForRestart() {
    HeldSocialAgent().reset();
}

void SocialAgent::Init() {
    SocialAgent& agent = Instance();
    if (Core::EngineHost)
        Core::EngineHost->ApplicationPause.Add(&agent, &SocialAgent::OnPause);
    Sharing().RatingSuccess.Add(&agent, &SocialAgent::Rating_RatingSuccess);
}

void SocialAgent::OpenSharePanel(engine::Vector3 buttonPosition) {
    std::vector<std::string> messages{LocalizedShareText(shareMessageLocaleKey)};
    // The store link is a second message, added only when the remote configuration supplies an app
    // id.
    if (const std::string appId = RemoteParametersUtility::GetParameter("appId", ""); !appId.empty())
        messages.push_back(std::string(appstoreURL) + appId);
    engine::Vector3 point = buttonPosition;
    // The panel takes screen coordinates, so the world position is projected; without a main
    // camera it is passed on unconverted.
    if (const auto camera = engine::Camera::Main())
        point = camera->WorldToScreenPoint(buttonPosition);
    Velmoran::Log::Warning("Rewrite share panel positioning");
    Sharing().OpenSharePanel(messages, LocalizedShareText(shareMailTitleLocaleKey), point.x, point.y);
    OpeningSharePanel.Raise();
}

void SocialAgent::RateThisApp() {
    // Only the store's page: the game counts as rated when the platform says so, or through the rate prompt.
    Sharing().OpenRatePage();
    OpeningRateThisApp.Raise();
}

bool SocialAgent::Rated() {
    const auto rated = Velmoran::CloudProperty<bool>(rateMeCompletedKey, false);
    return rated && rated->Value();
}

void SocialAgent::MarkRated() {
    const auto rated = Velmoran::CloudProperty<bool>(rateMeCompletedKey, false);
    // An already rated game returns here, which avoids saving the same value again.
    if (!rated || rated->Value())
        return;
    rated->SetValue(true);
    Core::Data->SaveProperty(std::string(rateMeCompletedKey));
}

void SocialAgent::LikeFacebook() {
    SocialAgent& agent = Instance();
    // A second tap within the wait stops the first routine, so two runs cannot each open the web
    // page.
    if (agent.openFacebook && Core::EngineHost)
        Core::EngineHost->StopRoutine(agent.openFacebook);
    if (Core::EngineHost)
        agent.openFacebook = Core::EngineHost->StartRoutine(agent.OpenFacebook());
}

void SocialAgent::FollowTwitter() {
    SocialAgent& agent = Instance();
    if (agent.openTwitter && Core::EngineHost)
        Core::EngineHost->StopRoutine(agent.openTwitter);
    if (Core::EngineHost)
        agent.openTwitter = Core::EngineHost->StartRoutine(agent.OpenTwitter());
}

engine::Routine SocialAgent::OpenFacebook() {
    // On by default: the web page opens directly and the app link is not tried.
    if (PluginManagerUtil::GetRemoteParamBool("PM_FB_LIKE_SAFARI", true)) {
        waitForLike = true;
        waitForLikeFollowTime = engine::Time::Realtime();
        Sharing().OpenAddress(FacebookWebPage());
        co_await engine::NextPhysicsStep();
        co_await engine::NextPhysicsStep();
        co_return;
    }
    // An earlier pause can have left this true, which would look like a working link and suppress
    // the web page.
    leftApp = false;
    waitForLike = true;
    waitForLikeFollowTime = engine::Time::Realtime();
    Sharing().OpenAddress(FacebookAppLink());
    co_await engine::RealSeconds(AppLinkWait);
    // The app was left: the link worked. Otherwise the page opens in the browser.
    if (leftApp) {
        leftApp = false;
    } else {
        waitForLike = true;
        // The absence is counted anew from the web page: with the app link tried at 100.0 s and
        // the page opened at 100.5 s, the player must return after 105.5 s.
        waitForLikeFollowTime = engine::Time::Realtime();
        Sharing().OpenAddress(FacebookWebPage());
    }
    co_await engine::NextPhysicsStep();
}

// Works like the app link path of OpenFacebook, but with its own waiting flag and no remote
// switch.
engine::Routine SocialAgent::OpenTwitter() {
    waitForFollow = true;
    leftApp = false;
    waitForLikeFollowTime = engine::Time::Realtime();
    Sharing().OpenAddress(TwitterAppLink());
    co_await engine::RealSeconds(AppLinkWait);
    if (leftApp) {
        leftApp = false;
    } else {
        waitForFollow = true;
        waitForLikeFollowTime = engine::Time::Realtime();
        Sharing().OpenAddress(TwitterWebPage());
    }
}

void SocialAgent::OnPause(bool pause) {
    checkFBAndTwitter(pause);
    // Runs on pause as well as on resume, so a routine still waiting on an app link cannot open
    // the web page once the player has left.
    StopRoutines();
}

void SocialAgent::StopRoutines() {
    if (!Core::EngineHost)
        return;
    if (openTwitter)
        Core::EngineHost->StopRoutine(openTwitter);
    if (openFacebook)
        Core::EngineHost->StopRoutine(openFacebook);
}

void SocialAgent::checkFBAndTwitter(bool pause) {
    if (pause) {
        // The waiting flags stay set here, because the resume that follows needs them to decide on
        // a reward.
        leftApp = true;
        return;
    }
    if (!waitForLike && !waitForFollow)
        return;
    leftApp = true;
    // The comparison is strict: for a page opened at 100 s, a resume at 105 s earns nothing and
    // one at 106 s does.
    if (engine::Time::Realtime() > waitForLikeFollowTime + RewardAbsence) {
        // Both waits share one time stamp and one return pays at most once, with the like taking
        // precedence.
        if (waitForLike)
            Like();
        else
            Follow();
    }
    // Cleared after a short absence too, so the player has to open the page again for another try.
    waitForLike = waitForFollow = false;
}

void SocialAgent::Like() {
    Reward(facebookLikedKey, PluginManagerUtil::KeyOf(RemoteParamName::REWARD_FACEBOOK), &FacebookLiked);
}

void SocialAgent::Follow() {
    Reward(twitterFollowedKey, PluginManagerUtil::KeyOf(RemoteParamName::REWARD_TWITTER), &TwitterFollowed);
}

void SocialAgent::Rating_RatingSuccess() {
    // The rated mark is set before Reward and does not depend on it: being offline or having a
    // zero amount stops the payment only.
    MarkRated();
    Reward(rateMeCompletedKey, PluginManagerUtil::KeyOf(RemoteParamName::REWARD_RATE_ME), nullptr);
}

void SocialAgent::Reward(std::string_view preference, std::string_view amountKey, engine::Event<>* raised) {
    // These early returns leave the preference unset, so a reward missed while offline or with an
    // amount below 1 can still be earned later.
    if (RemotePrefsAgent::GetInt(preference, 0) != 0 || !Sharing().IsInternetReachable())
        return;
    const std::int32_t amount = PluginManagerUtil::GetRemoteParameterInt(amountKey, 0);
    if (amount < 1)
        return;
    if (Core::Store)
        Core::Store->AddCurrency(amount);
    // Stored before the event is raised, so a listener that asks IsFacebookLiked or
    // IsTwitterFollowed already gets true.
    RemotePrefsAgent::SetInt(preference, 1);
    if (raised)
        raised->Raise();
}

bool SocialAgent::IsTwitterFollowed() {
    return RemotePrefsAgent::GetInt(twitterFollowedKey, 0) != 0;
}

bool SocialAgent::IsFacebookLiked() {
    return RemotePrefsAgent::GetInt(facebookLikedKey, 0) != 0;
}

// Reads the same remote amount that Reward pays, with 0 as default, so the offer is off unless a
// positive amount is configured.
bool SocialAgent::IsTwitterBribeEnabled() {
    return PluginManagerUtil::GetRemoteParameterInt(RemoteParamName::REWARD_TWITTER, 0) > 0;
}

bool SocialAgent::IsFacebookBribeEnabled() {
    return PluginManagerUtil::GetRemoteParameterInt(RemoteParamName::REWARD_FACEBOOK, 0) > 0;
}

// Tells about the payment, not the rating: after a rating made offline, Rated can be true while
// this is still false.
bool SocialAgent::RateThisAppRewardReceived() {
    return RemotePrefsAgent::GetInt(rateMeCompletedKey, 0) != 0;
}

} // namespace holdvane
