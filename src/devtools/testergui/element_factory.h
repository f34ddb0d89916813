/*
 * Declares what a tool panel builds its overlay content with: shared names, style classes and
 * colours, small widget interfaces, and a factory interface with its implementations. A panel can
 * work against the interfaces alone, while ElementFactory and the row and foldout factories
 * derived from it wrap one content element and pass additions on to it. Factories form a tree in
 * which a child points back to its parent without owning it, so a parent has to outlive its
 * children. The status box and the progress bar are elements themselves and hand themselves out
 * through GetElement. StatusDisplayer needs no factory and works on a document's label.
 */
#pragma once

#include "devtools/testergui/elements.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmoran::TesterGUI {

// Used here only as the type behind a returned shared_ptr, for which a declaration is enough, so
// the header need not include the service.
class TesterGUIService;

/// Names of the elements that the overlay finds in its layout.
struct UIObjectNames {
    // Each string has to equal the `name` that the layout gives its element, so a renaming must be
    // made in both places. The mixed capitals are part of the names.
    static constexpr std::string_view Background = "background";
    static constexpr std::string_view StatusBar = "statusBar";
    static constexpr std::string_view ConsolePosSliderName = "ConsolePosSlider";
    static constexpr std::string_view ScreenScaleSliderName = "ScreenScaleSlider";
    static constexpr std::string_view ToolbarPanelName = "ToolbarPanel";
    static constexpr std::string_view CloseButtonName = "CloseButton";
    static constexpr std::string_view OutputPanelName = "OutputPanel";
    static constexpr std::string_view AppHeaderLabel = "appHeader";
};

/// Style classes and colours that the overlay and its panel settings share.
struct UIStyles {
    // A class is only a key: Element::Draw looks it up in the document's panel settings, and a
    // class without an entry there changes neither the text colour nor the background.
    static constexpr std::string_view confirmButton = "confirm-button";
    static constexpr std::string_view cancelButton = "cancel-button";
    static constexpr std::string_view onClass = "onButton";
    static constexpr std::string_view offClass = "offButton";
    static constexpr std::string_view outputPanel = "output-panel";
    static constexpr std::string_view valueDescriptionClass = "valueDescription";
    static constexpr std::string_view valueCopyClass = "valueCopy";
    static constexpr std::string_view toggleClass = "toggleNested";
    static constexpr std::string_view dropdownFieldClass = "dropdownField";
    static constexpr std::string_view sliderClass = "sliderValue";
    static constexpr std::string_view sliderLabelClass = "sliderLabel";
    static constexpr std::string_view sliderValueClass = "sliderValueLabel";
    static constexpr std::string_view valueBoxClass = "valueBox";
    static constexpr std::string_view rowClass = "rowClass";
    static constexpr std::string_view statusBoxInactive = "boolStatusBox";
    static constexpr std::string_view statusBoxActive = "boolStatusBoxActive";
    static constexpr std::string_view roundedBox = "roundedBox";
    static constexpr std::string_view logRow = "logRow";
    static constexpr std::string_view logLabel = "logLabel";
    static constexpr float baseBgLuma = 0.14f;
    static constexpr std::string_view dimText = "dimText";
    // Foldout::DrawSelf compares with the same text as a literal of its own: a foldout with this
    // class is drawn as a full-width collapsing header, others as tree nodes. Change both
    // together, or top-level sections lose their header look.
    static constexpr std::string_view toolbarFoldout = "foldout-toolbar";
    static constexpr std::string_view subFoldout = "sub-foldout";
    static constexpr std::string_view statusText = "warning";
    static constexpr std::string_view logContent = "logContent";
    // Colours are red, green, blue and opacity, with 1 as full, so this one is an opaque yellow.
    static constexpr engine::Color warningColor{1, 1, 0, 1};
    static constexpr engine::Color errorColor{1, 0.2f, 0.4f, 1};
    static constexpr engine::Color exceptionColor{1, 0.2f, 0.4f, 1};
    static constexpr engine::Color normalColor{1, 1, 1, 1};
    // Dimmed twice over: the channels are grey at 0.7 and the opacity is 0.7 too, so some of the
    // background shows through.
    static constexpr engine::Color dimColor{0.7f, 0.7f, 0.7f, 0.7f};
};

// The bridge from a widget interface to the element tree. The widget interfaces do not derive from
// Element, so placing one by hand takes its element first, as in `factory.Add(bar->GetElement())`.
class IGetElement {
public:
    // Widgets are held through pointers to these interfaces, so the destructor must be virtual for
    // a deletion through such a pointer to be sound.
    virtual ~IGetElement() = default;
    virtual std::shared_ptr<Element> GetElement() = 0;
};

class IBoolStatusDisplay : public IGetElement {
public:
    virtual bool Value() const = 0;
    virtual void SetValue(bool value) = 0;
};

// Percent and normalized value are two views of one quantity: 25 percent is 0.25. ProgressBar
// stores the normalized one and derives the other, so the two cannot drift apart.
class IProgressBar : public IGetElement {
public:
    virtual std::string Text() const = 0;
    virtual void SetText(std::string text) = 0;
    virtual bool RightToLeft() const = 0;
    virtual void SetRightToLeft(bool value) = 0;
    virtual bool IsWarning() const = 0;
    virtual void SetIsWarning(bool value) = 0;
    virtual int Percent() const = 0;
    virtual void SetPercent(int value) = 0;
    virtual float NormalizedValue() const = 0;
    virtual void SetNormalizedValue(float value) = 0;
    virtual bool IsActive() const = 0;
    virtual void SetIsActive(bool value) = 0;
};

/// A small log of a panel's own events: time stamps, a line limit and a short highlight of new lines.
class ILogFoldout : public IGetElement {
public:
    // Plain fields, not setters: assigning one runs no code, so a new value can matter only from
    // the next time that the implementation reads it.
    bool LogTimes = true;
    int Capacity = 10;
    virtual void Log(std::string message) = 0;
    virtual void Clear() = 0;
    virtual void LogIncoming(std::string message) = 0;
    virtual void LogSent(std::string message) = 0;
};

/// What a tool panel builds its content with, in the overlay's house style. The Get operations only make an
/// element; the Add operations also place it in the content.
class IElementFactory : public engine::Tracked {
public:
    ~IElementFactory() override = default;

    virtual std::string Text() const = 0;
    virtual void SetText(std::string text) = 0;
    virtual std::shared_ptr<Element> Content() const = 0;
    // Concerns this content alone, so it can be true while a section further up is closed and
    // nothing is visible. Ask IsBranchExpanded when the whole way up matters.
    virtual bool IsExpanded() const = 0;
    virtual void SetIsExpanded(bool open) = 0;
    /// Whether this content and every enclosing section is open.
    virtual bool IsBranchExpanded() const = 0;
    /// Raised when the overlay hides.
    engine::Event<> Destroyed;
    // May be null. ElementFactory casts its content and so returns null for content that is no
    // foldout; check the result before use.
    virtual std::shared_ptr<Foldout> GetFoldout() const = 0;
    virtual void Clear() = 0;
    // An element has one parent at a time. Adding one that already sits elsewhere moves it here
    // instead of copying it.
    virtual void Add(std::shared_ptr<Element> element) = 0;
    virtual void LogResult(std::string message) = 0;
    virtual std::shared_ptr<IElementFactory> GetSubFactory(std::string name) = 0;
    virtual std::shared_ptr<IElementFactory> GetFactory(std::shared_ptr<Element> element) = 0;

    virtual std::shared_ptr<Label> GetLabel(std::string text) = 0;
    virtual std::shared_ptr<Button> GetButton(std::string label, std::function<void()> callback) = 0;
    virtual std::shared_ptr<Toggle> GetToggle(std::string label, std::function<void(bool)> callback,
                                              bool defaultValue) = 0;
    /// Remembered under "TesterGuiPrefs_" + prefKey.
    virtual std::shared_ptr<Toggle> GetToggle(std::string label, std::string prefKey,
                                              std::function<void(bool)> callback, bool defaultValue) = 0;
    // Default arguments are taken from the static type of the call. They hold for calls through
    // this interface; the override in ElementFactory declares none, so a call on an ElementFactory
    // must pass all three arguments.
    virtual std::shared_ptr<TextField> GetTextField(std::string label, std::string initialValue = {},
                                                    std::function<void(const std::string&)> onChanged = {}) = 0;
    virtual std::shared_ptr<Slider> GetSlider(std::string label) = 0;
    // The types and the number of arguments choose the overload: `(label, 0, 10, 5)` is a range
    // with a current value, `(label, 0.5f, callback)` a default value with a handler.
    virtual std::shared_ptr<Slider> GetSlider(std::string label, float lowValue, float highValue,
                                              float currentValue) = 0;
    virtual std::shared_ptr<Slider> GetSlider(std::string label, float defaultValue,
                                              std::function<void(float)> callback) = 0;
    /// Range 0 to 1, remembered under "TesterGuiPrefs_" + prefKey.
    virtual std::shared_ptr<Slider> GetSlider(std::string label, std::string prefKey, float defaultValue,
                                              std::function<void(float)> callback) = 0;
    virtual std::shared_ptr<Dropdown> GetDropdownField(std::string label,
                                                       std::function<void(const std::string&)> callback,
                                                       std::vector<std::string> choices) = 0;
    // Hands out the bare section, to be filled through Element::Add. GetSubFactory is the choice
    // when the nested content is to be built with a factory.
    virtual std::shared_ptr<Foldout> GetSubFoldout(std::string name) = 0;
    /// A section with "Cancel", which closes it, and "Confirm", which runs `confirmed` and leaves it open.
    virtual std::shared_ptr<Foldout> GetConfirmation(std::string foldoutName, std::function<void()> confirmed) = 0;
    // The optional keeps "no value" (nullopt) apart from a value that is an empty text.
    virtual std::shared_ptr<Element> GetCopiableValue(std::string label, std::optional<std::string> value) = 0;
    virtual std::shared_ptr<Element> GetValueLabel(std::string label, std::optional<std::string> value,
                                                   bool copyable) = 0;
    virtual std::shared_ptr<IBoolStatusDisplay> GetBoolStatus(std::string name, bool value) = 0;
    virtual std::shared_ptr<IProgressBar> GetProgressBar(std::string name) = 0;
    virtual std::shared_ptr<IElementFactory> GetRow(std::string name) = 0;
    virtual std::shared_ptr<ILogFoldout> GetLogFoldout(std::string name) = 0;
    virtual std::shared_ptr<Element> GetRoundedBox() = 0;

    // Make and place.
    std::shared_ptr<Label> AddLabel(std::string text);
    // The Add operations are not virtual: a derived factory that declares one of the same name
    // hides it, and calls through the interface still reach this one.
    std::shared_ptr<Button> AddButton(std::string label, std::function<void()> callback);
    std::shared_ptr<Toggle> AddToggle(std::string label, std::function<void(bool)> callback, bool defaultValue);
    // The same toggle with the last two arguments swapped, so that a lambda can stand at the end
    // of the call. It forwards to the overload above, which keeps a single path for making
    // toggles.
    std::shared_ptr<Toggle> AddToggle(std::string label, bool defaultValue, std::function<void(bool)> callback) {
        return AddToggle(std::move(label), std::move(callback), defaultValue);
    }
    std::shared_ptr<TextField> AddTextField(std::string label, std::string initialValue = {},
                                            std::function<void(const std::string&)> onChanged = {});
    std::shared_ptr<Slider> AddSlider(std::string label);
    std::shared_ptr<Slider> AddSlider(std::string label, float defaultValue, std::function<void(float)> callback);
    std::shared_ptr<Dropdown> AddDropdownField(std::string label, std::function<void(const std::string&)> callback,
                                               std::vector<std::string> choices);
    std::shared_ptr<Foldout> AddSubFoldout(std::string name);
    std::shared_ptr<Foldout> AddConfirmation(std::string foldoutName, std::function<void()> confirmed);
    std::shared_ptr<Element> AddCopiableValue(std::string label, std::optional<std::string> value);
    // Not copyable unless asked for, whereas GetValueLabel makes the caller state it.
    std::shared_ptr<Element> AddValueLabel(std::string label, std::optional<std::string> value, bool copyable = false);
    std::shared_ptr<IBoolStatusDisplay> AddBoolStatus(std::string name, bool value);
    std::shared_ptr<IProgressBar> AddProgressBar(std::string name);
    std::shared_ptr<ILogFoldout> AddLogFoldout(std::string name);
    std::shared_ptr<Element> AddRoundedBox();
    std::shared_ptr<IElementFactory> AddRow(std::string name = {});
    std::shared_ptr<IElementFactory> AddSubFactory(std::string name);
    /// Runs `action` every `intervalMs` ms while the content is shown; with `onlyWhenExpanded`, not while a
    /// section on the way up is closed.
    void ExecuteEvery(std::function<void()> action, float intervalMs, bool onlyWhenExpanded = false);
};

// The target is a parameter of its own here, so that the element need not end up in the factory's
// own content.
std::shared_ptr<Label> AddLabelTo(IElementFactory& factory, std::string text, Element& target);
std::shared_ptr<Button> AddButtonTo(IElementFactory& factory, std::string text, std::function<void()> callback,
                                    Element& target);
std::shared_ptr<IProgressBar> AddProgressBarTo(IElementFactory& factory, std::string name, Element& target);
std::shared_ptr<ILogFoldout> AddLogFoldoutTo(IElementFactory& factory, std::string name, Element& target);

// Needed only as a reference parameter of FoldoutFactory's constructor, so a declaration is
// enough.
class ITesterGUIFoldout;

/// The factory of the overlay's house style.
class ElementFactory : public IElementFactory, public std::enable_shared_from_this<ElementFactory> {
public:
    // The class derives from enable_shared_from_this, so a factory that has to hand out a shared
    // pointer to itself must already be owned by one. Create factories with make_shared, and do
    // not call shared_from_this in a constructor.
    ElementFactory();
    explicit ElementFactory(std::string name);
    // Wraps an existing element. The parent is taken as a plain pointer and is not kept alive by
    // it, so it has to outlive this factory.
    ElementFactory(std::shared_ptr<Element> content, ElementFactory* parent);
    ~ElementFactory() override;

    std::string Text() const override;
    void SetText(std::string text) override;
    std::shared_ptr<Element> Content() const override { return content; }
    bool IsExpanded() const override;
    void SetIsExpanded(bool open) override;
    bool IsBranchExpanded() const override;
    // Null when the content is some other kind of element, as a failed pointer cast gives null
    // instead of throwing.
    std::shared_ptr<Foldout> GetFoldout() const override { return std::dynamic_pointer_cast<Foldout>(content); }
    // Empties the content element only. The sub-factories in `made` stay alive, with their
    // contents detached from the tree, until this factory goes.
    void Clear() override { content->Clear(); }
    // A null element is ignored, since Element::Insert returns early on one.
    void Add(std::shared_ptr<Element> element) override { content->Add(std::move(element)); }
    void LogResult(std::string message) override;
    std::shared_ptr<IElementFactory> GetSubFactory(std::string name) override;
    std::shared_ptr<IElementFactory> GetFactory(std::shared_ptr<Element> element) override;

    std::shared_ptr<Label> GetLabel(std::string text) override;
    std::shared_ptr<Button> GetButton(std::string label, std::function<void()> callback) override;
    std::shared_ptr<Toggle> GetToggle(std::string label, std::function<void(bool)> callback,
                                      bool defaultValue) override;
    std::shared_ptr<Toggle> GetToggle(std::string label, std::string prefKey, std::function<void(bool)> callback,
                                      bool defaultValue) override;
    // Repeats the interface's signature without its default arguments; through this type, all
    // three have to be given.
    std::shared_ptr<TextField> GetTextField(std::string label, std::string initialValue,
                                            std::function<void(const std::string&)> onChanged) override;
    std::shared_ptr<Slider> GetSlider(std::string label) override;
    std::shared_ptr<Slider> GetSlider(std::string label, float lowValue, float highValue, float currentValue) override;
    std::shared_ptr<Slider> GetSlider(std::string label, float defaultValue,
                                      std::function<void(float)> callback) override;
    std::shared_ptr<Slider> GetSlider(std::string label, std::string prefKey, float defaultValue,
                                      std::function<void(float)> callback) override;
    std::shared_ptr<Dropdown> GetDropdownField(std::string label, std::function<void(const std::string&)> callback,
                                               std::vector<std::string> choices) override;
    std::shared_ptr<Foldout> GetSubFoldout(std::string name) override;
    std::shared_ptr<Foldout> GetConfirmation(std::string foldoutName, std::function<void()> confirmed) override;
    // Goes through the virtual GetValueLabel, so a factory that overrides that one changes
    // copyable values along with it.
    std::shared_ptr<Element> GetCopiableValue(std::string label, std::optional<std::string> value) override {
        return GetValueLabel(std::move(label), std::move(value), true);
    }
    std::shared_ptr<Element> GetValueLabel(std::string label, std::optional<std::string> value, bool copyable) override;
    std::shared_ptr<IBoolStatusDisplay> GetBoolStatus(std::string name, bool value) override;
    std::shared_ptr<IProgressBar> GetProgressBar(std::string name) override;
    std::shared_ptr<IElementFactory> GetRow(std::string name) override;
    std::shared_ptr<ILogFoldout> GetLogFoldout(std::string name) override;
    std::shared_ptr<Element> GetRoundedBox() override;

    /// A row of "On" and "Off" buttons whose label says the state; not in the interface.
    std::shared_ptr<Element> GetOnOffToggle(std::string parameterName, bool defaultValue,
                                            std::function<void()> onAction, std::function<void()> offAction);
    std::shared_ptr<Element> AddOnOffToggle(std::string parameterName, bool defaultValue,
                                            std::function<void()> onAction, std::function<void()> offAction);

    // Null for a factory without a parent. The pointer is borrowed, so do not delete it or keep it
    // beyond the parent's life.
    ElementFactory* ParentFactory() const { return parentFactory; }
    const std::string& LabelText() const { return labelText; }

    /// The overlay service, looked up on first use and forgotten when the overlay hides.
    static std::shared_ptr<TesterGUIService> Service();

protected:
    std::string labelText;
    // Must not be null: Clear and Add use it without a check, so a constructor has to set it
    // before either can be called.
    std::shared_ptr<Element> content;
    std::shared_ptr<Element> logTarget;
    // Not an owning pointer, because the parent already owns its sub-factories through `made`. A
    // shared pointer in both directions would form a cycle that never frees either.
    ElementFactory* parentFactory = nullptr;
    /// Sub-factories live as long as this one, so that their parent links stay sound.
    std::vector<std::shared_ptr<IElementFactory>> made;

private:
    void ListenToHide();
    void OnHidden();
};

/// The factory of one tool panel: a closed top-level section titled with the panel's name.
class FoldoutFactory : public ElementFactory {
public:
    explicit FoldoutFactory(const ITesterGUIFoldout& panel);
};

/// Lays its content out side by side, after a label of its name (hidden while the name is empty).
class RowFactory : public ElementFactory {
public:
    // Like the other sub-factories it borrows its parent, which must stay alive as long as the row
    // does.
    RowFactory(std::string name, ElementFactory* parent);
    std::string Text() const override;
    void SetText(std::string text) override;
    // Public, unlike the protected fields of the base class, so that a caller can reach the label
    // itself, for instance to colour it.
    std::shared_ptr<Label> label;
};

// Both the element in the tree and the widget interface, so GetElement returns the object itself.
// That takes shared_from_this, which throws unless a shared_ptr already owns the object; never
// build one on the stack and ask for its element.
class BoolStatusDisplay final : public Element, public IBoolStatusDisplay {
public:
    BoolStatusDisplay(std::string name, bool value);
    bool Value() const override { return value; }
    void SetValue(bool value) override;
    std::shared_ptr<Element> GetElement() override { return shared_from_this(); }

private:
    bool value = false;
};

// Element and interface in one object, as with BoolStatusDisplay, so it too must be owned by a
// shared_ptr before GetElement is called.
class ProgressBar final : public Element, public IProgressBar {
public:
    // Fill and track share a hue and differ in strength, 0.65 against 0.3 in both green and
    // opacity, so that the empty part reads as a weaker shade of the full one. The warning pair
    // follows the same rule.
    static constexpr engine::Color fill{0, 0.65f, 0, 0.65f};
    static constexpr engine::Color track{0, 0.3f, 0, 0.3f};
    static constexpr engine::Color warningFill{0.65f, 0.5990196f, 0.010196079f, 0.65f};
    static constexpr engine::Color warningTrack{0.3f, 0.2764706f, 0.0047058826f, 0.3f};

    explicit ProgressBar(IElementFactory& factory, std::string name);
    // The text has no copy of its own and lives in the label, which therefore has to exist before
    // the first call.
    std::string Text() const override { return label->text; }
    void SetText(std::string text) override;
    bool RightToLeft() const override { return rightToLeft; }
    void SetRightToLeft(bool value) override;
    bool IsWarning() const override { return isWarning; }
    void SetIsWarning(bool value) override;
    int Percent() const override;
    // The cast comes before the division: 25 / 100 in integers would be 0, while 25.0 / 100 gives
    // 0.25. No limit is applied here, so 150 is passed on as 1.5.
    void SetPercent(int value) override { SetNormalizedValue(static_cast<float>(value) / 100); }
    float NormalizedValue() const override { return normalizedValue; }
    void SetNormalizedValue(float value) override;
    bool IsActive() const override { return isActive; }
    void SetIsActive(bool value) override;
    std::shared_ptr<Element> GetElement() override { return shared_from_this(); }
    /// The fill's width in percent of the track, and whether it hangs from the right.
    float FillPercent() const { return fillPercent; }

protected:
    // Called from Element::Draw, after the element's colour, opacity and indent are in force.
    void DrawSelf() override;

private:
    std::shared_ptr<Label> label;
    bool rightToLeft = false;
    float normalizedValue = 0;
    bool isWarning = false;
    bool isActive = true;
    float fillPercent = 0;
};

/// The overlay's status line: a message shows in the status colour and fades within half a second to a dim white.
class StatusDisplayer {
public:
    static constexpr float targetOpacity = 0.4f;
    // Fade phase per second: a phase that runs from 0 to 1 at speed 2 takes 1 / 2 = 0.5 seconds.
    static constexpr float fadeSpeed = 2;
    // Green is 9 on purpose of being more than full. Element::Draw clamps each channel to 0 to 1,
    // so the unfaded colour appears as (0, 1, 0.2, 1).
    static constexpr engine::Color color{0, 9, 0.2f, 1};

    // The class has no field for the document; what it keeps is the label, shared, which can
    // therefore outlive both.
    explicit StatusDisplayer(Document& document);
    void DisplayStatus(std::string message);
    std::shared_ptr<Label> StatusLabel() const { return statusLabel; }
    float FadePhase() const { return fadePhase; }
    bool FadeRunning() const { return fadeRunning; }
    /// One frame of the fade; the label's schedule calls it.
    bool FadeStep(float seconds);

private:
    std::shared_ptr<Label> statusLabel;
    float fadePhase = 1;
    // Starts false, with the phase at 1, so a new displayer has no fade under way.
    bool fadeRunning = false;
    // Goes away with the displayer. A scheduled step that holds only a weak_ptr to it can tell
    // that `this` is gone before touching it, which matters because jobs belong to the label and
    // the label may live longer.
    std::shared_ptr<bool> aliveToken = std::make_shared<bool>(true);
};

} // namespace Velmoran::TesterGUI
