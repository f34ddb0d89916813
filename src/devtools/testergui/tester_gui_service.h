#pragma once

#include "devtools/testergui/elements.h"
#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "framework/core/core_service.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmoran::TesterGUI {

class IElementFactory;
class OutputPanel;
class StatusDisplayer;
class TesterGUIConfigNode;
class ConsoleFoldout;
class DocumentBinding;

/// The hidden overlay for testers: console, frame-rate graph, parameters and tools.
class ITesterGUIService : public virtual ICoreService {
public:
    virtual void AttachToDocument(Document& document) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    engine::Event<bool> OnVisibilityChanged;
    engine::Event<> Hidden;
    virtual bool IsVisible() const = 0;
    virtual void ShowFPSCounter() = 0;
    virtual void HideFPSCounter() = 0;
    virtual void PlaceFPSMarker(std::string description) = 0;
    virtual void SetFPSPosition(float x, float y, float width, float height) = 0;
};

/// One tool panel of the overlay: a section titled `Name`, filled anew every time the overlay opens.
class ITesterGUIFoldout {
public:
    virtual ~ITesterGUIFoldout() = default;
    virtual std::string Name() const = 0;
    virtual void FillContent(IElementFactory& factory) = 0;
};

/// A panel that wants to hear when the overlay's service starts and stops.
class IStartOnTesterGUIServiceInitialize {
public:
    virtual ~IStartOnTesterGUIServiceInitialize() = default;
    virtual void OnInitialize() = 0;
    virtual void OnDeinitialize() = 0;
};

class TesterGUIService : public CoreService, public ITesterGUIService {
public:
    TesterGUIService();
    ~TesterGUIService() override;

    void AttachToDocument(Document& document) override;
    void Show() override;
    void Hide() override { Hide(true); }
    /// Without saving, the overlay that was open stays remembered for the next start.
    void Hide(bool savePreference);
    bool IsVisible() const override { return isVisible; }
    void ShowFPSCounter() override;
    void HideFPSCounter() override;
    void PlaceFPSMarker(std::string description) override;
    void SetFPSPosition(float x, float y, float width, float height) override;

    /// Shows the message on the status line while the overlay is visible.
    void DisplayStatus(std::string message);

    const std::shared_ptr<TesterGUIConfigNode>& ConfigNode();
    /// The panels of every registered type that the configuration shows, sorted by their short type names.
    const std::vector<std::shared_ptr<ITesterGUIFoldout>>& CreateToolInstances();
    /// Null until the first show.
    const std::vector<std::shared_ptr<ITesterGUIFoldout>>* ToolFoldouts() const {
        return toolFoldouts ? &*toolFoldouts : nullptr;
    }
    OutputPanel* GetOutputPanel() const { return outputPanel.get(); }
    StatusDisplayer* Status() const { return statusDisplayer.get(); }
    bool CoreReady() const { return coreReady; }

    /// Opens the section of the panel of that name and closes the others, as a tester taps it; false when no shown
    /// panel has that name.
    static bool OpenPanel(std::string name);
    /// Opens the sub-section of that title in the open panel.
    static bool OpenSubsection(std::string name);
    /// Clicks the enabled button of that text in the open panel.
    static bool ClickButton(std::string text);

    static void Describe(engine::TypeBuilder<TesterGUIService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    void OnCoreInitialized();

    std::unique_ptr<OutputPanel> outputPanel;
    std::optional<std::vector<std::shared_ptr<ITesterGUIFoldout>>> toolFoldouts;
    std::shared_ptr<TesterGUIConfigNode> configNode;
    std::unique_ptr<StatusDisplayer> statusDisplayer;
    std::shared_ptr<IElementFactory> factory;
    std::unique_ptr<DocumentBinding> binding;
    bool coreReady = false;
    bool isVisible = false;
};

/// The persistent host "TesterGUI" of the overlay's document: loads its layout and panel settings, shows and hides it,
/// draws it in the tool overlay's pass, and closes it on Escape.
class TesterGUIDocumentHandler : public engine::Component {
public:
    static constexpr std::string_view ObjectName = "TesterGUI";

    /// The handler of the program, made on first use.
    static TesterGUIDocumentHandler& Instance();
    static bool HasInstance();
    static void ShowStatic();
    static void HideStatic();
    /// Whether the document is shown.
    static bool IsDocumentShown() { return documentShown; }

    bool ShowDocument();
    void HideDocument();
    bool CheckDocument();
    bool BuildUI();
    /// The canvas screens take no pointer or keys while the overlay is open.
    void SetEventActive(bool active);

    Document& GetDocument() { return document; }
    bool IsShowing() const { return isShowing; }
    /// The titles of the open sections of the shown document, in the order they stand, each without the count that
    /// some end in, joined by ", "; empty when none is open or nothing is shown.
    std::string OpenSections() const;

    /// Called in the tool overlay's pass, for drawings over the game such as the frame-rate graph.
    engine::Event<> onGUIEvent;
    engine::Event<> onApplicationQuitEvent;
    bool showOnStart = false;

    static void Describe(engine::TypeBuilder<TesterGUIDocumentHandler>& type);

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnQuit() override;
    void OnDestroy() override;

private:
    void DrawOverlay();

    static inline TesterGUIDocumentHandler* instance = nullptr;
    static inline bool documentShown = false;

    Document document;
    std::shared_ptr<Element> layout;
    bool wasChecked = false;
    bool isShowing = false;
    bool isDocumentValid = false;
    bool blockingActions = false;
    bool releasePending = false;
    bool drawing = false;
    bool eventSystemWasEnabled = true;
};

/// Builds a shown document: header, background, close button, sliders, the output panel and one section per panel.
class DocumentBinding {
public:
    static constexpr std::string_view LayoutScaleKey = "TESTERGUI_LAYOUT";
    static constexpr std::string_view DPIKey = "TESTERGUI_DPI";
    static constexpr float DefaultDPI = 160;
    static constexpr float DefaultLayout = 34;
    static constexpr std::pair<int, int> DPIScaleRange{60, 300};
    static constexpr std::pair<int, int> LayoutScaleRange{20, 80};

    DocumentBinding(Document& document, TesterGUIService& service);

    std::shared_ptr<Button> closeButton;
    /// The factories of the panels' sections of this show.
    std::vector<std::shared_ptr<IElementFactory>> factories;
};

/// The product's name, version and identifier as the overlay shows them.
struct ApplicationInfo {
    static std::string ProductName();
    static std::string Version();
    static std::string Identifier();
};

} // namespace Velmoran::TesterGUI
