#pragma once

#include "engine/core/ref.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran::States {
class State;
}
namespace Velmoran::UI {
class Window;
}
namespace Velmoran {
class IStoreService;
}

namespace holdvane {

class AdvertIconPlacement;

/// The menu screen that a place for an ad icon belongs to.
enum class IconPlacementVariant : std::int32_t {
    CommonSceneLevelsMenu = 2,
    MenuScenePlayMenu = 3,
    GameSceneEndGameMenu = 4,
    MenuSceneGarageMenu = 5,
};

/// The screen shape for which a place exists.
enum class AdIconScreenVariant : std::int32_t { Aspect_Any = 0, Aspect_16x9 = 1, Aspect_4x3 = 2 };

/// Decides where and when the ad plug-in draws its interactive icons: while the window of a variant is shown in
/// its app state, every place of that variant is registered with the plug-in at its screen position; a hiding
/// popup, a store purchase, the window hiding or a state change takes them away again.
class AdvertIconManager : public engine::Tracked {
public:
    static AdvertIconManager& Instance();

    /// Listens to the windows and the states; the game's start-up calls it once.
    void InitIcons();
    /// Whether the plug-in can draw icons at all.
    bool IconsAvailable() const;
    /// Wide screens (16:9 and wider) take only 16x9 places, narrower ones only 4x3 places.
    static bool ScreenVariantMatch(AdIconScreenVariant variant);
    /// The same for a screen of that width over height.
    static bool ScreenVariantMatch(AdIconScreenVariant variant, float aspect);

    void RegisterClient(AdvertIconPlacement& placement);
    void RemoveClient(AdvertIconPlacement& placement);
    void ShowIcons(IconPlacementVariant variant);
    void HideIcons(IconPlacementVariant variant, float hideTime = 0);
    void HideAllIcons(float hideTime = 0);
    int GetVariantIconCount(IconPlacementVariant variant) const;
    bool HasIconVarian(IconPlacementVariant variant) const;

    /// A hiding popup opens or closes.
    void TryHideIconsOnOpenPopup();
    void TryShowIconsOnClosePopup();
    void Rating_RatingPopupOpened() { TryHideIconsOnOpenPopup(); }
    void Rating_RatingSuccess() { TryShowIconsOnClosePopup(); }
    void Rating_RatingFail() { TryShowIconsOnClosePopup(); }

    /// A store purchase starts or ends.
    void PurchaseStarted();
    void PurchaseFinished();

    void WindowShown(Velmoran::UI::Window& window);
    void WindowWillShow(Velmoran::UI::Window& window);
    void WindowWillHide(Velmoran::UI::Window& window);
    void WindowHidden(Velmoran::UI::Window& window);
    void StateWillChange(Velmoran::States::State* previous, Velmoran::States::State* next);

    int HidePopupCounter() const { return hidePopupCounter; }
    bool IsVariantActive(IconPlacementVariant variant) const;

    /// Drops the one instance, as a new start of the program.
    static void Reset();
    /// A place that goes: taken out of the instance, if there still is one.
    static void Forget(AdvertIconPlacement& placement);

private:
    struct MenuVariantData {
        std::string menuName;
        IconPlacementVariant variant;
        std::optional<std::string> sceneName; ///< none: any state
    };

    void ShowIcon(AdvertIconPlacement& placement);
    void HideIcon(const AdvertIconPlacement& placement, float hideTime);
    /// The variants whose window is shown and which have places.
    std::vector<IconPlacementVariant> ActiveVariantsWithPlaces() const;
    bool HidingPopupVisible() const;
    static std::string ActiveStateKey();
    /// Hears the purchases of the store that the services run now.
    void ListenToStore();

    std::map<IconPlacementVariant, std::vector<engine::Ref<AdvertIconPlacement>>> iconPlacements;
    std::map<IconPlacementVariant, bool> variantState;
    std::weak_ptr<Velmoran::IStoreService> listenedStore;
    int hidePopupCounter = 0;
    bool hidenByStore = false;
    const std::vector<std::string> hideIconsMenus = {"SkipLevel",
                                                     "UnlockLevel",
                                                     "Settings",
                                                     "VideoAdCanceledMenu",
                                                     "VideoAdNotAvailableMenu",
                                                     "CongratulationsModal",
                                                     "CloudInfo"};
    const std::vector<MenuVariantData> menuVariants = {
        {"Play", IconPlacementVariant::MenuScenePlayMenu, "menu"},
        {"Levels", IconPlacementVariant::CommonSceneLevelsMenu, std::nullopt},
        {"EndGameMenu", IconPlacementVariant::GameSceneEndGameMenu, "gameplay"},
        {"Garage", IconPlacementVariant::MenuSceneGarageMenu, "menu"},
    };
};

} // namespace holdvane
