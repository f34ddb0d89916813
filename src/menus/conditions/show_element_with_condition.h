#pragma once

#include "engine/scene/component.h"
#include "framework/util/smart_property.h"

#include <memory>
#include <string>
#include <vector>

namespace Velmoran::UI {
class Button;
class StandardWindow;
class Window;
} // namespace Velmoran::UI

namespace holdvane {

enum class GameplayType : std::int32_t;
enum class GameModeType;
enum class AdIconScreenVariant : std::int32_t;
enum class RemoteParamName : std::int32_t;

/// Shows its own object while a condition holds (or, with `activeStateWithCondition` off, while it does not). It
/// tests at creation, at every enable and whenever one of its events fires. Its subscriptions live from creation to
/// destruction, so a hidden element still hears the events that bring it back. A new condition supplies only
/// `IsConditionFullfiled`.
class ShowElementWithConditionFullfiled : public engine::Component {
public:
    virtual bool IsConditionFullfiled() = 0;
    /// Tests the condition anew.
    virtual void SetState();
    /// The object is active exactly when `conditionState` equals `activeStateWithCondition`.
    virtual void SetState(bool conditionState);

    bool activeStateWithCondition = true;

    static void Describe(engine::TypeBuilder<ShowElementWithConditionFullfiled>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
};

/// While the stored flag `propertyName` of the default container holds; it is created with `defaultValue`.
class ShowElementWithBoolProperty : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    std::string propertyName;
    bool defaultValue = false;

    static void Describe(engine::TypeBuilder<ShowElementWithBoolProperty>& type);

protected:
    void OnCreate() override;

private:
    std::shared_ptr<Velmoran::SmartProperty<bool>> property;
};

/// While the stored text `propertyName` of container `dataContainerKey` equals `value`, case and all.
class ShowElementWithStringProperty : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    std::string propertyName;
    std::string value;
    std::string dataContainerKey;

    static void Describe(engine::TypeBuilder<ShowElementWithStringProperty>& type);

protected:
    void OnCreate() override;

private:
    std::shared_ptr<Velmoran::SmartProperty<std::string>> property;
};

/// While the store item `itemID` is bought. A purchase of it, or of a bundle that unlocks it, shows it at once.
class ShowElementWithStoreItemPurchased : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    std::string itemID;

    static void Describe(engine::TypeBuilder<ShowElementWithStoreItemPurchased>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnPurchased(const std::string& purchased);
};

/// The same test, switching the button's interactable flag instead of the object.
class InteractableWithStoreItemPurchased : public ShowElementWithStoreItemPurchased {
public:
    void SetState(bool conditionState) override;
    using ShowElementWithStoreItemPurchased::SetState;

    static void Describe(engine::TypeBuilder<InteractableWithStoreItemPurchased>& type);

protected:
    void OnCreate() override;

private:
    engine::Ref<Velmoran::UI::Button> button;
};

/// Always fulfilled; tested again after every purchase, which may be the one that removes the adverts.
class ShowElementWithAds : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override { return true; }

    static void Describe(engine::TypeBuilder<ShowElementWithAds>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// Never fulfilled: this build shows no other games.
class ShowElementWithMoreGamesAvailable : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override { return false; }

    static void Describe(engine::TypeBuilder<ShowElementWithMoreGamesAvailable>& type);
};

/// While the level group of the next match is `levelGroup`.
class ShowElementWithLevelGroup : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    std::string levelGroup;

    static void Describe(engine::TypeBuilder<ShowElementWithLevelGroup>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// While the difficulty of the next match is one of `difficultiesActive`.
class ShowElementWithDifficulty : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    std::vector<std::string> difficultiesActive;

    static void Describe(engine::TypeBuilder<ShowElementWithDifficulty>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// While the vehicle of the next match is `vehicleType`.
class ShowElementWithVehicle : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    std::string vehicleType;

    static void Describe(engine::TypeBuilder<ShowElementWithVehicle>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// While the next match is played single or multiplayer, as `gameplayType` says.
class ShowElementWithGameplayType : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    GameplayType gameplayType{};

    static void Describe(engine::TypeBuilder<ShowElementWithGameplayType>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// While the app state's key is `stateKey`.
class ShowElementOnState : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    std::string stateKey;

    static void Describe(engine::TypeBuilder<ShowElementOnState>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// While a gamepad or another input device is connected.
class ShowElementWithPadConnected : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    static void Describe(engine::TypeBuilder<ShowElementWithPadConnected>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// While the cloud container can be saved.
class ShowElementWithCloudAvailable : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    static void Describe(engine::TypeBuilder<ShowElementWithCloudAvailable>& type);
};

/// While a rewarded video of `videoAdKey` is ready.
class ShowElementWithVideoAdAvailable : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    std::string videoAdKey;

    static void Describe(engine::TypeBuilder<ShowElementWithVideoAdAvailable>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// While the remote value `paramName` equals `targetValue`; tested again after every start of the plug-ins.
class ShowElementWithRemoteParameterValue : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    RemoteParamName paramName{};
    std::string targetValue;

    static void Describe(engine::TypeBuilder<ShowElementWithRemoteParameterValue>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// While the remote configuration marks the build as being in store review; tested again once the framework is up.
class ShowElementInReview : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    static void Describe(engine::TypeBuilder<ShowElementInReview>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// While a rewarded video of `adType` is ready, tested each time the enclosing screen is about to show.
class ShowElementWithVideoAds : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    std::string adType;

    static void Describe(engine::TypeBuilder<ShowElementWithVideoAds>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Ref<Velmoran::UI::StandardWindow> window;
};

/// While the advert icons are loaded and the screen has the aspect of `adScreenVariant`.
class ShowElementWithAdIconsAvailable : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    AdIconScreenVariant adScreenVariant{};

    static void Describe(engine::TypeBuilder<ShowElementWithAdIconsAvailable>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// Shown when enabled on a screen wider (or, without `greaterThan`, narrower) than `ratioThreshold`; an equal
/// ratio hides it either way.
class ShowElementWithAspectRatio : public engine::Component {
public:
    float ratioThreshold = 1.75f;
    bool greaterThan = true;

    static void Describe(engine::TypeBuilder<ShowElementWithAspectRatio>& type);

protected:
    void OnEnable() override;
};

/// Shown when enabled exactly while the remote parameter `paramName` equals `targetValue`.
class ShowElementWithRemoteParameter : public engine::Component {
public:
    std::string paramName;
    std::string targetValue;

    static void Describe(engine::TypeBuilder<ShowElementWithRemoteParameter>& type);

protected:
    void OnEnable() override;
};

/// While the level after the one just played is open to the player: the next of its group when its record is not
/// locked, else the first of the next group in the play order. Asking never moves the chosen group.
class ShowElementWithUnlockedNextLevel : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    static void Describe(engine::TypeBuilder<ShowElementWithUnlockedNextLevel>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// While a match has a level to go on to. There always is one, since after the last group the next configured group
/// follows; asking never moves the chosen group.
class ShowElementWithNextLevelAvailable : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    static void Describe(engine::TypeBuilder<ShowElementWithNextLevelAvailable>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// While the running rules are of the game mode `gameplayType`; tested at creation and enable only.
class ShowElementWithGamemode : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    GameModeType gameplayType{};

    static void Describe(engine::TypeBuilder<ShowElementWithGamemode>& type);
};

/// While the chosen level group is a sandbox; tested at creation and enable only.
class ShowElementInSandboxMode : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    static void Describe(engine::TypeBuilder<ShowElementInSandboxMode>& type);
};

/// While the page has been liked, or its reward is switched off.
class ShowElementWithFacebookLiked : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    static void Describe(engine::TypeBuilder<ShowElementWithFacebookLiked>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// While the account has been followed, or its reward is switched off.
class ShowElementWithTwitterFollowed : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    static void Describe(engine::TypeBuilder<ShowElementWithTwitterFollowed>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// Shown while the player owns more than `cars` cars (or, with `setTo`, at most that many); tested when enabled and
/// whenever a car is unlocked. Before the analytics module has counted, the count is 0.
class ShowElementWithCarsOwned : public engine::Component {
public:
    bool setTo = false;
    int cars = 0;

    static void Describe(engine::TypeBuilder<ShowElementWithCarsOwned>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Check();
};

/// Shown while the game mode is locked (or, with `setTo`, unlocked); tested when enabled and whenever a car is
/// unlocked, since cars open the modes.
class ShowElementWithGameModeUnlocked : public engine::Component {
public:
    GameModeType type{};
    bool setTo = false;

    static void Describe(engine::TypeBuilder<ShowElementWithGameModeUnlocked>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Check();
};

/// Hides its object in the listed level groups; it never shows it again.
class DisableObjectInMode : public engine::Component {
public:
    std::vector<std::string> levelGroup;

    static void Describe(engine::TypeBuilder<DisableObjectInMode>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    void Check();
};

/// At creation: active for the listed vehicles, or with `disableForSelected` for all the others.
class EnableObjectForVehicle : public engine::Component {
public:
    std::vector<std::string> vehicles;
    bool disableForSelected = false;

    static void Describe(engine::TypeBuilder<EnableObjectForVehicle>& type);

protected:
    void OnCreate() override;
};

/// While the player's car is filmed from its cabin and its camera settings use mirrors.
class ShowElementInCabinView : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    static void Describe(engine::TypeBuilder<ShowElementInCabinView>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    bool followingVehicle = false;
};

/// While the match records itself for the rewind; tested again at every level load.
class ShowElementWithGameRecorder : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    static void Describe(engine::TypeBuilder<ShowElementWithGameRecorder>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    bool followingLevel = false;
};

/// While the match's recorder is in `recorderState`; without a recording recorder, while that state is `Idle`.
class ShowElementWithGameRecorderState : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    std::int32_t recorderState = 0; ///< `GameStateRecorder::RecorderState`

    static void Describe(engine::TypeBuilder<ShowElementWithGameRecorderState>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Component> followed;
};

/// While the platform's game services (leaderboards, achievements) are available.
class ShowElementWithGameCenterAvailable : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    static void Describe(engine::TypeBuilder<ShowElementWithGameCenterAvailable>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// While the platform can take the player to the game's rating page.
class ShowElementWithRateThisAppAvailable : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    static void Describe(engine::TypeBuilder<ShowElementWithRateThisAppAvailable>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// Its object shows exactly while today's daily challenge runs: tested when enabled and whenever its window is about
/// to show. A failing test leaves the object as it was.
class ShowElementWithDailyChallenge : public engine::Component {
public:
    void Refresh();

    static void Describe(engine::TypeBuilder<ShowElementWithDailyChallenge>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::Ref<Velmoran::UI::Window> window;
};

} // namespace holdvane
