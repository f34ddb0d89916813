#pragma once

#include "devtools/testergui/tester_gui_service.h"

#include <memory>
#include <string>

namespace holdvane {
class GameServicesConfigNode;
class IGameServicesService;
} // namespace holdvane

namespace Velmoran::TesterGUI {

/// Fetches the remote configuration by hand and lists the remote values with where each came from.
class FirebaseRemoteConfigFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "FirebaseRemoteConfig"; }
    void FillContent(IElementFactory& factory) override;
    static void Describe(engine::TypeBuilder<FirebaseRemoteConfigFoldout>& type);
};

/// Sends a test event to the analytics.
class FirebaseSDKFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "FirebaseSDK"; }
    void FillContent(IElementFactory& factory) override;
    static void Describe(engine::TypeBuilder<FirebaseSDKFoldout>& type);
};

/// Sign-in to the games service, its achievements and its leaderboards.
class GameServicesFoldout : public ITesterGUIFoldout, public engine::Tracked {
public:
    std::string Name() const override { return "Game Services"; }
    void FillContent(IElementFactory& factory) override;
    void UpdateLoginStatus();
    void UpdateAchievements();
    static void Describe(engine::TypeBuilder<GameServicesFoldout>& type);

private:
    IElementFactory* factory = nullptr;
    std::shared_ptr<holdvane::GameServicesConfigNode> node;
    std::shared_ptr<holdvane::IGameServicesService> service;
    std::shared_ptr<IElementFactory> loginFoldout;
    std::shared_ptr<IElementFactory> achievementsfoldout;
    std::shared_ptr<IElementFactory> rankingsFoldout;
};

/// Launches the review flow by hand.
class RateMeFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Rate Me"; }
    void FillContent(IElementFactory& factory) override;
    static void Describe(engine::TypeBuilder<RateMeFoldout>& type);
};

/// Reports a test crash to the crash reporter.
class FirebaseCrashlyticsFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "FirebaseCrashlytics"; }
    void FillContent(IElementFactory& factory) override;
    static void Describe(engine::TypeBuilder<FirebaseCrashlyticsFoldout>& type);
};

/// What the phone's platform services have done: attribution, permissions, push, crash reports, in-app messages and
/// the review flow, as their desktop stand-ins recorded it.
class PlatformServicesFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Platform Services"; }
    void FillContent(IElementFactory& factory) override;
    static void Describe(engine::TypeBuilder<PlatformServicesFoldout>& type);
};

} // namespace Velmoran::TesterGUI
