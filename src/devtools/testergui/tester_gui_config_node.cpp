/*
 * Decides whether the overlay shows at start, which panels it lists and in what order, and
 * supplies its checked configuration. Callers obtain the node through Get, which validates the
 * configured one or falls back to a shared default. Start-up combines the node's general settings
 * with two stored preferences, and panel visibility combines the configured entries with a mark on
 * the panel's type. The Describe functions register the settings by name, section by section, with
 * the node tying the sections together.
 */
#include "devtools/testergui/tester_gui_config_node.h"

#include "engine/core/log.h"
#include "engine/io/preferences.h"
#include "engine/reflect/type_builder.h"
#include "framework/config/config.h"
#include "framework/core/core.h"

#include <algorithm>
#include <cctype>

namespace Velmoran::TesterGUI {

std::string ShortTypeName(const engine::TypeInfo& type) {
    // Searched from the end, so just the last part remains. A name without a dot is returned
    // whole.
    const std::size_t dot = type.name.rfind('.');
    return dot == std::string::npos ? type.name : type.name.substr(dot + 1);
}

namespace {

/// Where a character stands in the reader's order: punctuation, then digits, then letters without their case.
std::pair<int, int> CharacterRank(unsigned char c) {
    // The first number is the class and the second the place within it: '_' gives {0, 95}, '7'
    // gives {1, 55}, and both 'B' and 'b' give {2, 98}. The parameter is unsigned because the
    // character tests are undefined for negative values other than EOF.
    if (std::isalpha(c))
        return {2, std::tolower(c)};
    if (std::isdigit(c))
        return {1, c};
    return {0, c};
}

} // namespace

// Compares in three steps, each reached when the one before finds no difference: character ranks,
// then length, then case.
bool NameOrderLess(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto left = CharacterRank(static_cast<unsigned char>(a[i]));
        const auto right = CharacterRank(static_cast<unsigned char>(b[i]));
        // Pairs compare by class first, so "Item2" goes before "ItemA". Digits are compared one by
        // one and not as numbers, so "Item10" goes before "Item2".
        if (left != right)
            return left < right;
    }
    // One name is the beginning of the other here, case aside, and the shorter goes first: "Time"
    // before "TimeScale".
    if (a.size() != b.size())
        return a.size() < b.size();
    // Names that differ only in case: the first lower-case letter where they differ goes first.
    for (std::size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return std::islower(static_cast<unsigned char>(a[i])) != 0;
    // Equal names must give false both ways round, or the function could not serve as an ordering
    // for std::sort.
    return false;
}

// The first entry with a matching name decides, so later duplicates have no effect. Entries match
// by short name alone: two panel types that share one after the last dot share the setting. The
// entry's foldoutType and enabledByDefault are not consulted.
bool FoldoutVisibility::ShouldDisplayFoldout(const engine::TypeInfo& panelType) const {
    const std::string name = ShortTypeName(panelType);
    for (const FoldoutVisibilityPreference& entry : foldoutStatus)
        if (entry.foldoutName == name)
            return entry.enabled;
    return GetDefaultEnabledStatus(panelType);
}

bool FoldoutVisibility::GetDefaultEnabledStatus(const engine::TypeInfo& panelType) {
    // The lookup covers inherited marks, so a base panel can set the default for those derived
    // from it. With no mark at all, the panel shows.
    const DefaultVisibility* mark = panelType.FindInherited<DefaultVisibility>();
    return mark ? mark->enabledByDefault : true;
}

bool TesterGUIConfigNode::LastRunCameDownOpen() {
    return engine::Preferences::Shared().GetInt(OpenInRunPrefsKey) == 1;
}

bool TesterGUIConfigNode::ShouldShowOnStart() const {
    // These two come first because they overrule everything below: with showOnStartup on and the
    // last run's flag at 1, the overlay still stays closed.
    if (generalConfiguration.disableTesterGUI || LastRunCameDownOpen())
        return false;
    if (generalConfiguration.showOnStartup)
        return true;
    const engine::Preferences& prefs = engine::Preferences::Shared();
    // Has is asked before GetInt, so a visibility that was never stored counts as closed.
    return generalConfiguration.rememberStateBetweenSessions && prefs.Has(VisibilityPrefsKey) &&
           prefs.GetInt(VisibilityPrefsKey) == 1;
}

// Returns a node in every case, so callers need no null check.
std::shared_ptr<TesterGUIConfigNode> TesterGUIConfigNode::Get() {
    if (Core::Config)
        if (auto node = Core::Config->GetConfigNode<TesterGUIConfigNode>(DefaultConfigKey)) {
            // A stored patch may have changed it since it was last read.
            node->Validate();
            return node;
        }
    // Made on the first call that needs it and shared from then on, so a change made through one
    // returned pointer is seen through the others.
    static const auto fallback = std::make_shared<TesterGUIConfigNode>();
    return fallback;
}

namespace {

/// Puts the default back in place of a value below `lowest`.
bool CheckAtLeast(std::int32_t& value, std::int32_t lowest, std::int32_t fallback, std::string_view name) {
    if (value >= lowest)
        return true;
    // Logged before the assignment, because the message has to name the rejected value. A
    // bufferLength of -5 is reported, becomes 3000 and gives false.
    engine::LogError("{}: {} is {}, which cannot be used: it must be {} or more; {} is used instead",
                     TesterGUIConfigNode::DefaultConfigKey, name, value, lowest, fallback);
    value = fallback;
    return false;
}

} // namespace

bool TesterGUIConfigNode::Validate() {
    // A freshly made section supplies the fallbacks, so the defaults in the struct's declaration
    // remain their one source.
    const ConsoleConfiguration defaults;
    // The console drops its oldest lines in chunks once it holds its length and a chunk more.
    bool valid = CheckAtLeast(console.bufferLength, 0, defaults.bufferLength, "console.bufferLength");
    // The check stands to the left of && so that it runs even when bufferLength has failed. The
    // other way round, short-circuiting would skip it and leave an unusable chunk in place. A
    // length of 0 is allowed, but a chunk must be at least 1.
    valid =
        CheckAtLeast(console.bufferRemoveChunk, 1, defaults.bufferRemoveChunk, "console.bufferRemoveChunk") && valid;
    return valid;
}

// The names are strings apart from the members, here and in the functions below, so renaming a
// member does not change the name it is registered under.
void GeneralConfiguration::Describe(engine::TypeBuilder<GeneralConfiguration>& type) {
    type.Field("showOnStartup", &GeneralConfiguration::showOnStartup);
    type.Field("disableTesterGUI", &GeneralConfiguration::disableTesterGUI);
    type.Field("rememberStateBetweenSessions", &GeneralConfiguration::rememberStateBetweenSessions);
}

void LauncherConfiguration::Describe(engine::TypeBuilder<LauncherConfiguration>& type) {
    type.Field("sequence", &LauncherConfiguration::sequence);
    type.Field("cornerSize", &LauncherConfiguration::cornerSize);
}

void DisplayConfiguration::Describe(engine::TypeBuilder<DisplayConfiguration>& type) {
    type.Field("sortingOrder", &DisplayConfiguration::sortingOrder);
    type.Field("panelSettingsFileName", &DisplayConfiguration::panelSettingsFileName);
    type.Field("uxmlFileName", &DisplayConfiguration::uxmlFileName);
    type.Field("showAutoScrollOnMain", &DisplayConfiguration::showAutoScrollOnMain);
    type.Field("backgroundOpacity", &DisplayConfiguration::backgroundOpacity);
}

// Describes one element of the console's colorFilters list.
void ColorFilterConfiguration::Describe(engine::TypeBuilder<ColorFilterConfiguration>& type) {
    type.Field("filterString", &ColorFilterConfiguration::filterString);
    type.Field("color", &ColorFilterConfiguration::color);
    type.Field("enabled", &ColorFilterConfiguration::enabled);
}

void ConsoleConfiguration::Describe(engine::TypeBuilder<ConsoleConfiguration>& type) {
    type.Field("showConsole", &ConsoleConfiguration::showConsole);
    type.Field("bufferLength", &ConsoleConfiguration::bufferLength);
    type.Field("bufferRemoveChunk", &ConsoleConfiguration::bufferRemoveChunk);
    type.Field("maxMessageLen", &ConsoleConfiguration::maxMessageLen);
    type.Field("colorFilters", &ConsoleConfiguration::colorFilters);
    type.Field("predefinedFilters", &ConsoleConfiguration::predefinedFilters);
}

// Used both for the FPS counter's initial rectangle and for the tap regions of the developers'
// prompt.
void NormalizedRect::Describe(engine::TypeBuilder<NormalizedRect>& type) {
    type.Field("x", &NormalizedRect::x);
    type.Field("y", &NormalizedRect::y);
    type.Field("width", &NormalizedRect::width);
    type.Field("height", &NormalizedRect::height);
}

void FPSCounterSettings::Describe(engine::TypeBuilder<FPSCounterSettings>& type) {
    type.Field("captureInTheBackground", &FPSCounterSettings::captureInTheBackground);
    type.Field("sampleCount", &FPSCounterSettings::sampleCount);
    type.Field("textureHeight", &FPSCounterSettings::textureHeight);
    type.Field("plotColor", &FPSCounterSettings::plotColor);
    type.Field("guidesColor", &FPSCounterSettings::guidesColor);
    type.Field("bgColor", &FPSCounterSettings::bgColor);
    type.Field("bgColorAlt", &FPSCounterSettings::bgColorAlt);
    type.Field("markerColor", &FPSCounterSettings::markerColor);
    type.Field("initialRectNormalized", &FPSCounterSettings::initialRectNormalized);
    type.Field("fontSize", &FPSCounterSettings::fontSize);
    type.Field("opacity", &FPSCounterSettings::opacity);
    type.Field("textureRefreshInterval", &FPSCounterSettings::textureRefreshInterval);
}

void FoldoutVisibilityPreference::Describe(engine::TypeBuilder<FoldoutVisibilityPreference>& type) {
    type.Field("foldoutType", &FoldoutVisibilityPreference::foldoutType);
    type.Field("foldoutName", &FoldoutVisibilityPreference::foldoutName);
    type.Field("enabled", &FoldoutVisibilityPreference::enabled);
    type.Field("enabledByDefault", &FoldoutVisibilityPreference::enabledByDefault);
}

// The order of this list carries meaning, since the first matching entry wins.
void FoldoutVisibility::Describe(engine::TypeBuilder<FoldoutVisibility>& type) {
    type.Field("foldoutStatus", &FoldoutVisibility::foldoutStatus);
}

void TesterGUIConfigNode::Describe(engine::TypeBuilder<TesterGUIConfigNode>& type) {
    // ConfigNode is the one base registered; IConfigProvider holds nothing but getters over the
    // sections below.
    type.Base<Config::ConfigNode>();
    type.Field("generalConfiguration", &TesterGUIConfigNode::generalConfiguration);
    type.Field("launcherConfiguration", &TesterGUIConfigNode::launcherConfiguration);
    type.Field("displayConfiguration", &TesterGUIConfigNode::displayConfiguration);
    type.Field("console", &TesterGUIConfigNode::console);
    type.Field("fpsCounterSettings", &TesterGUIConfigNode::fpsCounterSettings);
    type.Field("enabledStatusConfiguration", &TesterGUIConfigNode::enabledStatusConfiguration);
    type.Field("devPromptTapRegions", &TesterGUIConfigNode::devPromptTapRegions);
}

// A free function, since an enum cannot have a static member as the structs above do.
// LauncherConfiguration's sequence is made of these values.
void Describe(engine::TypeBuilder<ScreenCorner>& type) {
    type.Value("TopLeft", ScreenCorner::TopLeft)
        .Value("BottomLeft", ScreenCorner::BottomLeft)
        .Value("TopRight", ScreenCorner::TopRight)
        .Value("BottomRight", ScreenCorner::BottomRight)
        .Value("None", ScreenCorner::None);
}

} // namespace Velmoran::TesterGUI
