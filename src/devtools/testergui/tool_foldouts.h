#pragma once

#include "devtools/testergui/tester_gui_service.h"
#include "engine/core/ref.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace Velmoran::TesterGUI {

class Slider;

/// Versions of the framework's modules, one by one and all at once.
class ModuleInfoFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Core Module Versions"; }
    void FillContent(IElementFactory& factory) override;
    /// What "Copy versions to clipboard" copies, as the last fill built it.
    const std::string& ClipboardText() const { return *clipboard; }
    static void Describe(engine::TypeBuilder<ModuleInfoFoldout>& type);

private:
    std::shared_ptr<std::string> clipboard = std::make_shared<std::string>();
};

/// Region, language, platform, product, versions and the data and log paths.
class BasicAppInfoFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Basic App Info"; }
    void FillContent(IElementFactory& factory) override;
    static void Describe(engine::TypeBuilder<BasicAppInfoFoldout>& type);
};

/// The application's identifiers.
class ApplicationMetadataFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Application Metadata"; }
    void FillContent(IElementFactory& factory) override;
    static void Describe(engine::TypeBuilder<ApplicationMetadataFoldout>& type);
};

/// Log-in, log-out and a test event of the social network, for checking its sign-in from the overlay.
class FacebookSDKFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Facebook SDK"; }
    void FillContent(IElementFactory& factory) override;
    static void Describe(engine::TypeBuilder<FacebookSDKFoldout>& type);

private:
    /// Holds the log-in's answer handlers, which go with the panel.
    engine::Tracked owner;
};

/// Live scene objects: their active flag, their components' fields and actions, and their children.
class BasicInspectorFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Basic Inspector"; }
    void FillContent(IElementFactory& factory) override;
    static void Describe(engine::TypeBuilder<BasicInspectorFoldout>& type);
};

/// Deleting saved data, crashing, quitting and restarting the framework.
class CleanupFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Cleanup"; }
    void FillContent(IElementFactory& factory) override;
    static void Describe(engine::TypeBuilder<CleanupFoldout>& type);
};

/// A tuning slider for each scene component that offers one.
class CustomParameters : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Custom Params"; }
    void FillContent(IElementFactory& factory) override;
    static void Describe(engine::TypeBuilder<CustomParameters>& type);
};

/// The developer awards of crates, items and currency, and the match's panel of the driven car's upgrade level with
/// its "-" and "+", shown and hidden.
class GarageUpgradesFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Garage Upgrades"; }
    void FillContent(IElementFactory& factory) override;
    static void Describe(engine::TypeBuilder<GarageUpgradesFoldout>& type);
};

/// The time scale and the target frame rate.
class TimeFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Time"; }
    void FillContent(IElementFactory& factory) override;
    /// Moves the time-scale slider without telling it, and sets the time scale.
    void SetTime(float scale);
    static void Describe(engine::TypeBuilder<TimeFoldout>& type);

private:
    std::shared_ptr<Slider> timeScaleSlider;
    std::shared_ptr<Slider> frameRateSlider;
};

/// Offered by scene components that want a tuning slider in the overlay.
class ICustomParameter {
public:
    virtual ~ICustomParameter() = default;
    virtual std::string ParameterName() const = 0;
    virtual float Value() const = 0;
    virtual void SetValue(float value) = 0;
    virtual std::pair<float, float> Range() const = 0;
};

/// On a component's float or integer field: the bounds of the inspector's slider.
struct InspectorRange {
    float min = 0;
    float max = 1;
};

/// Whether a folder may be wiped by the overlay: only the game's own data folder or one inside it, and never an
/// empty path, the root or the home folder.
bool IsDeletableDataFolder(const std::filesystem::path& folder);
/// Deletes what the data folder holds, keeps the folder itself so that the game can still save, and answers how
/// many entries went; refuses (with an error, answering -1) a folder that `IsDeletableDataFolder` refuses.
int ClearDataFolder(const std::filesystem::path& folder);

} // namespace Velmoran::TesterGUI
