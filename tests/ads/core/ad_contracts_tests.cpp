/*
 * Pins down the exact text an ad result prints, the way a state change is stored, announced and
 * logged, and the names of the ad states. The state tests drive a bare Provider through SetState
 * and read both its stored state and the captured log. The other tests need no engine, so they use
 * plain TEST.
 */
#include "ads/core/ad_unit_contracts.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace Velmoran::Advertisements {
namespace {

TEST(AdResultTest, PrintsItsOutcome) {
    RewardedAdResult fresh("videoForCoins");
    // The error part sits between two spaces, so a result without an error ends in two spaces, and
    // the failed one below ends in one.
    EXPECT_EQ(fresh.ToString(), "Result: WasSuccess: False WasRewarded: False Type: RewardedAdResult Provider: null  ");

    InterstitialAdResult failed("defaultPlacement");
    failed.SetErrorDescription("no fill");
    EXPECT_EQ(failed.ToString(), "Result: WasSuccess: False Type: InterstitialAdResult Provider: null Error: no fill ");

    BannerAdResult shown("default");
    shown.SetWasSuccess(true);
    shown.SetProviderType("CrossPromoBannerProvider");
    EXPECT_EQ(shown.ToString(), "Result: WasSuccess: True Type: BannerAdResult Provider: CrossPromoBannerProvider  ");

    RewardedAdResult rewarded("videoForCoins");
    rewarded.SetWasSuccess(true);
    rewarded.SetWasRewarded(true);
    // The description is set, yet the expected text has no Error part: a successful result leaves
    // it out.
    rewarded.SetErrorDescription("never printed here");
    EXPECT_EQ(rewarded.ToString(),
              "Result: WasSuccess: True WasRewarded: True Type: RewardedAdResult Provider: null  ");
    EXPECT_EQ(rewarded.Placement(), "videoForCoins");
}

// The using declarations make both setters callable from the tests, which change the state from
// outside the class.
class Provider : public StateEventBase {
public:
    using StateEventBase::SetState;
    using StateEventBase::SetStateWithoutNotify;
    std::string LogName() const override { return "Provider"; }
};

class StateEventBaseTest : public engine::EngineTest {};

TEST_F(StateEventBaseTest, TellsEveryStateAlsoARepeat) {
    Provider provider;
    std::vector<AdState> heard;
    provider.StateChanged().Add(&provider, [&](AdState state) { heard.push_back(state); });
    provider.SetState(AdState::Preparing);
    provider.SetState(AdState::Preparing);
    // The silent setter stores Ready and logs the change, but the subscriber still has just the
    // two Preparing entries.
    provider.SetStateWithoutNotify(AdState::Ready);
    EXPECT_EQ(provider.State(), AdState::Ready);
    EXPECT_EQ(heard, (std::vector<AdState>{AdState::Preparing, AdState::Preparing}));
    EXPECT_TRUE(log.Contains("[Advertisements:Provider] : SetState : Ready: was Preparing [silent state change]"));
}

TEST_F(StateEventBaseTest, AMisbehavingSubscriberLeavesTheStateStored) {
    Provider provider;
    // A logic_error from a subscriber is caught and logged, so SetState returns normally. The
    // runtime_error further down reaches the caller instead. In both cases the new state is
    // already stored.
    provider.StateChanged().Add(&provider, [](AdState) { throw std::logic_error("not now"); });
    provider.SetState(AdState::Ready);
    EXPECT_EQ(provider.State(), AdState::Ready);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::Contains(::testing::HasSubstr("[Advertisements:Provider]: exception captured not now")));

    // Without this removal the logic_error subscriber would still be attached when the second one
    // is tried.
    provider.StateChanged().RemoveAll(&provider);
    provider.StateChanged().Add(&provider, [](AdState) { throw std::runtime_error("broken"); });
    EXPECT_THROW(provider.SetState(AdState::Showing), std::runtime_error);
    EXPECT_EQ(provider.State(), AdState::Showing);
}

TEST(AdStateTest, NamesItsValues) {
    EXPECT_EQ(AdStateName(AdState::PreInitialization), "PreInitialization");
    EXPECT_EQ(AdStateName(AdState::Default), "Default");
    // 42 belongs to no named state, so the number itself comes back as text.
    EXPECT_EQ(AdStateName(static_cast<AdState>(42)), "42");
}

} // namespace
} // namespace Velmoran::Advertisements
