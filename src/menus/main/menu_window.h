#pragma once

#include "engine/core/routine.h"
#include "framework/util/smart_property.h"
#include "menus/conditions/show_element_with_condition.h"
#include "ui/core/back_request_handler.h"
#include "ui/core/window.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class SceneObject;
}
namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

class LimitedTimeButton;

class ScrollRectWindow;

/// The main screen of the menu, over the garage: the entries into the game modes and the other screens, the two
/// garage badges, and the leave prompt on the back key. Each show counts a visit in "mainMenuCount" and saves the
/// player's data, and so does each hide; the world map hears the entry and the exit through the two events.
class MenuWindow : public Velmoran::UI::StandardWindow, public Velmoran::UI::IBackRequestHandler {
public:
    void OpenNormalMode();
    /// Without the "easyMode" purchase this only starts buying it; the entry is pressed again afterwards.
    void OpenEasyMode();
    void OpenMultiplayer();
    /// Shows the leave prompt "LeaveGame" when there is one. Other screens' back keys call it too.
    static void LeaveGame();
    /// Moves the pages to the first one.
    void SetToLeague();
    /// At most one badge: a new car first, else an affordable one; none on a narrow screen.
    void RefreshGarageInfoButtons();
    void SetUpSmartButtons();
    /// Two seconds of real time after it starts, the welcome or the special offer starts.
    engine::Routine ShowWelcomeOffer();
    engine::Routine ShowSpecialOffer();

    void ProcessBackRequest() override;

    /// From just before showing to just before hiding.
    static inline bool IsActive = false;
    static inline engine::Event<> MenuEntered, MenuLeft;

    engine::Ref<engine::SceneObject> fbButton, twButton;
    engine::Ref<engine::SceneObject> newCarInfo, carAvailableInfo;
    engine::Ref<engine::SceneObject> slidingWindow;
    engine::Ref<ScrollRectWindow> scrollWindow;
    engine::Ref<LimitedTimeButton> welcomeOffer, specialOffer;
    /// Set by the entries that open the garage's play screen, so that coming back keeps its camera.
    bool showFade = false;

    static void Describe(engine::TypeBuilder<MenuWindow>& type);

protected:
    void Initialize() override;
    void OnWillShow() override;
    void OnShown() override;
    void OnWillHide() override;
    void OnHidden() override;
    void OnDestroy() override;

private:
    void RaiseMenuLeft();
    void SaveAll();

    bool menuInitialized = false;
    std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> enterCount;
    std::shared_ptr<Velmoran::SmartProperty<bool>> isFirst;
};

/// The keys of the windows that the whole game opens by name.
struct DefinedWindows {
    static constexpr std::string_view miscHUD = "MiscHUD";
    static constexpr std::string_view blockInputModal = "BlockInputModal";
    static constexpr std::string_view background = "Background";
    static constexpr std::string_view endScreen = "VoxelEndScreenWindow";
    static constexpr std::string_view mainMenu = "MainMenu";
    static constexpr std::string_view pause = "Pause";
    static constexpr std::string_view crashedModal = "CrashedModal";
    static constexpr std::string_view timeRewindOnDemand = "TimeRewindOnDemand";
    static constexpr std::string_view playGarage = "PlayGarage";
    static constexpr std::string_view scenerySelect = "ScenerySelect";
    static constexpr std::string_view downloadFail = "DownloadFail";
    static constexpr std::string_view downloadContent = "DownloadContent";
    /// The panel in front of the world map: the main menu, whose challenges page stands there.
    static constexpr std::string_view worldPanel = mainMenu;
    static constexpr std::string_view StoreWindow = "CoinsStore";
    static constexpr std::string_view LeaveEarly = "LeaveEarly";
    static constexpr std::string_view congratulationsModal = "CongratulationsModal";
    static constexpr std::string_view mapCompleted = "MapCompleted";
    static constexpr std::string_view levelOnePopup = "LevelOnePopup";
    static constexpr std::string_view rateme = "rateme";
};

/// Swaps the logo for the back button while any window opens, and back while one closes: the last event decides.
class BackButtonAndLogoSwitch : public engine::Component {
public:
    engine::Ref<Velmoran::Effects::Effect> logo;
    engine::Ref<Velmoran::Effects::Effect> backButton;

    static void Describe(engine::TypeBuilder<BackButtonAndLogoSwitch>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
};

/// A button that plays a rewarded video to skip waiting time; a finished video reports the minutes it earned.
class SkipTimeForVideo : public engine::Component {
public:
    void WatchVideoToSkipTime();

    /// The key of an entry of the configuration's video skip offers.
    std::string timeSkipForVideo;
    engine::Event<float> VideoWatched;

    static void Describe(engine::TypeBuilder<SkipTimeForVideo>& type);
};

/// A player's best country and world rank; only the podium places 1 to 3 are kept, -1 means none.
class BestRanks {
public:
    int Country() const { return country; }
    int World() const { return world; }
    void SetCountry(int rank);
    void SetWorld(int rank);

private:
    int country = -1;
    int world = -1;
};

/// Shows a garage element while the remote value `paramName` equals `targetValue`, or else while the easy mode is
/// bought.
class GarageEasyMode : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    std::string paramName;
    std::string targetValue;
    std::string easyModeIapKey = "easyMode";

    static void Describe(engine::TypeBuilder<GarageEasyMode>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

/// Shows a garage element while the remote value `paramName` equals `targetValue` or the stored flag
/// `propertyName` is set.
class GarageMultiplayer : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    std::string paramName;
    std::string targetValue;
    std::string propertyName;

    static void Describe(engine::TypeBuilder<GarageMultiplayer>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Velmoran::SmartProperty<bool>> property;
};

} // namespace holdvane
