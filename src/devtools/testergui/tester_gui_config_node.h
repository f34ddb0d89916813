#pragma once

#include "engine/math/color.h"
#include "framework/config/config_node.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
struct TypeInfo;
}

namespace Velmoran::TesterGUI {

enum class ScreenCorner : std::int32_t { TopLeft = 0, BottomLeft = 1, TopRight = 2, BottomRight = 3, None = 4 };

struct GeneralConfiguration {
    bool showOnStartup = false;
    bool disableTesterGUI = false;
    bool rememberStateBetweenSessions = true;
    static void Describe(engine::TypeBuilder<GeneralConfiguration>& type);
};

/// The corners to pass through in one drag or touch, and how large a corner is as a fraction of the screen.
struct LauncherConfiguration {
    std::vector<ScreenCorner> sequence{ScreenCorner::TopLeft, ScreenCorner::BottomRight, ScreenCorner::TopRight,
                                       ScreenCorner::BottomLeft, ScreenCorner::TopLeft};
    float cornerSize = 0.2f;
    static void Describe(engine::TypeBuilder<LauncherConfiguration>& type);
};

struct DisplayConfiguration {
    float sortingOrder = 100;
    std::string panelSettingsFileName = "TesterGUI_PanelSettings";
    std::string uxmlFileName = "TesterGUI_Layout";
    bool showAutoScrollOnMain = true;
    float backgroundOpacity = 0.7f;
    static void Describe(engine::TypeBuilder<DisplayConfiguration>& type);
};

/// A colour for the console lines that contain a text.
struct ColorFilterConfiguration {
    std::string filterString = "JvsdkSelector";
    engine::Color color{0, 1, 0, 1};
    bool enabled = true;
    static void Describe(engine::TypeBuilder<ColorFilterConfiguration>& type);
};

struct ConsoleConfiguration {
    bool showConsole = true;
    std::int32_t bufferLength = 3000;
    std::int32_t bufferRemoveChunk = 100;
    std::int32_t maxMessageLen = 300;
    std::vector<ColorFilterConfiguration> colorFilters{
        {"JvsdkSelector", {0.2f, 0.7f, 0.2f, 1}, false}, {"Advertisements", {0.6f, 0.4f, 0.8f, 1}, false},
        {"Ombrel", {0.8f, 0.2f, 0.7f, 1}, false},        {"CrossPromotion", {0.6f, 0.4f, 0.4f, 1}, false},
        {"the", {0.6f, 0.7f, 0.4f, 1}, false},
    };
    std::vector<std::string> predefinedFilters{"JvsdkSelector", "Advertisements", "CrossPromotion", "Ombrel", "error"};
    static void Describe(engine::TypeBuilder<ConsoleConfiguration>& type);
};

struct NormalizedRect {
    float x = 0, y = 0, width = 0, height = 0;
    static void Describe(engine::TypeBuilder<NormalizedRect>& type);
};

struct FPSCounterSettings {
    bool captureInTheBackground = true;
    std::int32_t sampleCount = 240;
    std::int32_t textureHeight = 40;
    engine::Color32 plotColor{0, 255, 0, 255};
    engine::Color32 guidesColor{51, 178, 178, 128};
    engine::Color32 bgColor{31, 102, 76, 153};
    engine::Color32 bgColorAlt{102, 128, 128, 153};
    engine::Color32 markerColor{230, 51, 51, 255};
    NormalizedRect initialRectNormalized{0.01f, 0.01f, 0.98f, 0.2f};
    std::int32_t fontSize = 20;
    float opacity = 0.6f;
    float textureRefreshInterval = 0.1f;
    static void Describe(engine::TypeBuilder<FPSCounterSettings>& type);
};

struct FoldoutVisibilityPreference {
    std::string foldoutType;
    std::string foldoutName;
    bool enabled = true;
    bool enabledByDefault = true;
    static void Describe(engine::TypeBuilder<FoldoutVisibilityPreference>& type);
};

/// Which tool panels show: an entry by the panel's short type name wins; else the panel type's own default.
struct FoldoutVisibility {
    std::vector<FoldoutVisibilityPreference> foldoutStatus;
    bool ShouldDisplayFoldout(const engine::TypeInfo& panelType) const;
    static bool GetDefaultEnabledStatus(const engine::TypeInfo& panelType);
    static void Describe(engine::TypeBuilder<FoldoutVisibility>& type);
};

/// On a panel type: whether it shows while the configuration names it nowhere.
struct DefaultVisibility {
    bool enabledByDefault = true;
};

/// The sections of the overlay's configuration, as the overlay and its panels read them.
class IConfigProvider {
public:
    virtual ~IConfigProvider() = default;
    virtual const DisplayConfiguration& GetDisplayConfiguration() const = 0;
    virtual const FPSCounterSettings& GetFPSCounterSettings() const = 0;
    virtual const GeneralConfiguration& GetGeneralConfiguration() const = 0;
    virtual const LauncherConfiguration& GetLauncherConfiguration() const = 0;
    virtual const ConsoleConfiguration& GetConsoleConfiguration() const = 0;
    virtual const FoldoutVisibility& GetEnabledStatusConfiguration() const = 0;
    /// The same section as `GetFPSCounterSettings`.
    virtual const FPSCounterSettings& GetFpsCounterSettings() const = 0;
};

/// The short name of a registered type: "TimeFoldout" for "Velmoran.TesterGUI.TimeFoldout".
std::string ShortTypeName(const engine::TypeInfo& type);
/// The order in which the overlay lists its panels by name, as a reader sorts words: letters without regard to case
/// (a lower-case letter first where two names differ only in case), punctuation before digits, digits before letters.
bool NameOrderLess(std::string_view a, std::string_view b);

/// Everything about the tester overlay that a build sets.
class TesterGUIConfigNode : public Config::ConfigNode, public IConfigProvider {
public:
    static constexpr std::string_view DefaultConfigKey = "TesterGUIConfigNode";
    static constexpr std::string_view VisibilityPrefsKey = "TesterGUIVisibilityKey";
    /// 1 on the disk from the moment the overlay shows until the services stop or the game quits: found at a start,
    /// it says that the last run came down with the overlay open.
    static constexpr std::string_view OpenInRunPrefsKey = "TesterGUIOpenInRunKey";
    static constexpr std::string_view DefaultNodeFileName = "Tester GUI Config Node";
    std::string Key() const override { return std::string(DefaultConfigKey); }

    GeneralConfiguration generalConfiguration;
    LauncherConfiguration launcherConfiguration;
    DisplayConfiguration displayConfiguration;
    ConsoleConfiguration console;
    FPSCounterSettings fpsCounterSettings;
    FoldoutVisibility enabledStatusConfiguration;
    const DisplayConfiguration& GetDisplayConfiguration() const override { return displayConfiguration; }
    const FPSCounterSettings& GetFPSCounterSettings() const override { return fpsCounterSettings; }
    const GeneralConfiguration& GetGeneralConfiguration() const override { return generalConfiguration; }
    const LauncherConfiguration& GetLauncherConfiguration() const override { return launcherConfiguration; }
    const ConsoleConfiguration& GetConsoleConfiguration() const override { return console; }
    const FoldoutVisibility& GetEnabledStatusConfiguration() const override { return enabledStatusConfiguration; }
    const FPSCounterSettings& GetFpsCounterSettings() const override { return fpsCounterSettings; }

    /// The developers' hidden prompt's tap code: the regions to tap in order, in fractions of the screen from its
    /// bottom left corner.
    std::vector<NormalizedRect> devPromptTapRegions{{0.85f, 0.85f, 0.15f, 0.15f},
                                                    {0, 0, 0.15f, 0.15f},
                                                    {0.425f, 0.425f, 0.15f, 0.15f},
                                                    {0, 0.85f, 0.15f, 0.15f},
                                                    {0.85f, 0, 0.15f, 0.15f}};

    /// Not when the overlay is disabled; else when it should show on start-up, or was left open and is remembered.
    /// An overlay that was open when the last run came down (a crash, a kill) stays closed, so that whatever brought
    /// it down is not met again at once from the state that it reopens in.
    bool ShouldShowOnStart() const;
    /// Whether the last run came down with the overlay open.
    static bool LastRunCameDownOpen();

    /// The node of the running configuration, or a default one where there is none. Its settings are checked each
    /// time: one that cannot be used is named in an error and goes back to its default.
    static std::shared_ptr<TesterGUIConfigNode> Get();
    /// Puts back the default of every setting that cannot be used, naming each in an error; true when all could be.
    bool Validate() override;

    static void Describe(engine::TypeBuilder<TesterGUIConfigNode>& type);
};

void Describe(engine::TypeBuilder<ScreenCorner>& type);

} // namespace Velmoran::TesterGUI
