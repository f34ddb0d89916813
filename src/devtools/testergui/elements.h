#pragma once

#include "engine/canvas/rect.h"
#include "engine/math/color.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// The tester overlay's small retained tree of elements: panels build it once per show, and the document draws it in
/// immediate mode every frame.
namespace Velmoran::TesterGUI {

class Document;

class Element : public std::enable_shared_from_this<Element> {
public:
    explicit Element(std::string name = {}) : name(std::move(name)) {}
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    std::string name;
    bool displayed = true;
    bool enabled = true;
    float opacity = 1;
    /// Children side by side instead of one under another.
    bool row = false;
    /// Of the parent's width; the whole width when unset.
    std::optional<float> widthPercent;
    std::optional<float> fixedWidth; ///< px at scale 1
    std::optional<engine::Color> textColor;
    std::optional<engine::Color> background;
    /// A frame of that colour around the element, `borderWidth` px wide; none while the width is 0.
    std::optional<engine::Color> borderColor;
    float borderWidth = 0;
    float marginLeft = 0;
    float marginTop = 0;
    float fontScale = 1;

    void AddClass(std::string_view styleClass);
    void RemoveClass(std::string_view styleClass);
    bool HasClass(std::string_view styleClass) const;
    const std::vector<std::string>& Classes() const { return classes; }

    Element* Parent() const { return parent; }
    const std::vector<std::shared_ptr<Element>>& Children() const { return children; }
    std::size_t ChildCount() const { return children.size(); }
    void Add(std::shared_ptr<Element> child);
    void Insert(std::size_t index, std::shared_ptr<Element> child);
    void Remove(const Element& child);
    void RemoveAt(std::size_t index);
    void Clear();
    void RemoveFromHierarchy();

    /// The first element of that type below this one (or this one) with that name; any name when empty.
    template <class T = Element>
    std::shared_ptr<T> Q(std::string_view elementName = {}) {
        if (auto self = std::dynamic_pointer_cast<T>(shared_from_this()))
            if (elementName.empty() || name == elementName)
                return self;
        for (const auto& child : children)
            if (auto found = child->Q<T>(elementName))
                return found;
        return nullptr;
    }

    /// The document it stands in, through its parents; null while it stands in none.
    Document* GetDocument() const;
    /// Whether it and every parent is displayed, and it stands in a shown document.
    bool IsShown() const;

    /// Runs `action` every `intervalMs` ms of real time while the element is shown in a document.
    void Schedule(std::function<void()> action, float intervalMs);
    /// Runs `step` every frame while the element is shown, until it answers false.
    void ScheduleEveryFrame(std::function<bool()> step);
    void RunSchedule(float now);

    /// Draws it and its children; the document calls it for its root.
    void Draw();
    /// Where a control was drawn, in pixels from the bottom left of the screen as the game's pointer counts them, and
    /// in which frame; none before its first draw. A control that was not drawn in the last frame is not on screen.
    const std::optional<engine::Rect>& DrawnRect() const { return drawnRect; }
    int DrawnFrame() const { return drawnFrame; }

protected:
    virtual void DrawSelf();
    void DrawChildren();
    /// Whether the children are drawn after the element itself.
    virtual bool DrawsChildren() const { return true; }
    /// Keeps the rectangle of the item just drawn as this element's.
    void KeepDrawnRect();

private:
    friend class Document;
    struct Job {
        std::function<bool()> step;
        float intervalMs = 0;
        float last = -1;
    };
    std::vector<std::string> classes;
    std::vector<std::shared_ptr<Element>> children;
    std::vector<Job> jobs;
    Element* parent = nullptr;
    Document* document = nullptr; ///< Only on a root.
    std::optional<engine::Rect> drawnRect;
    int drawnFrame = -1;
};

class Label : public Element {
public:
    explicit Label(std::string text = {}, std::string name = {}) : Element(std::move(name)), text(std::move(text)) {}
    std::string text;
    bool italic = false;

protected:
    void DrawSelf() override;
};

class Button : public Element {
public:
    explicit Button(std::string text = {}, std::function<void()> clicked = {}) : text(std::move(text)) {
        if (clicked)
            onClicked.push_back(std::move(clicked));
    }
    std::string text;
    std::vector<std::function<void()>> onClicked;
    /// What a click does: every handler, in order.
    void Click();

protected:
    void DrawSelf() override;
};

/// An element whose value the user changes; handlers hear (previous, new) on every change.
template <class T>
class ValueElement : public Element {
public:
    using Handler = std::function<void(const T& previous, const T& value)>;
    std::string label;

    const T& Value() const { return value; }
    void SetValue(T newValue) {
        if (newValue == value)
            return;
        T previous = std::exchange(value, std::move(newValue));
        // Handlers may add handlers; a copy keeps the loop sound.
        const std::vector<Handler> handlers = onChanged;
        for (const Handler& handler : handlers)
            handler(previous, value);
    }
    void SetValueWithoutNotify(T newValue) { value = std::move(newValue); }
    void RegisterValueChanged(Handler handler) { onChanged.push_back(std::move(handler)); }
    /// Drops every handler, as whoever binds an element that outlives its earlier binders does first.
    void ClearValueChanged() { onChanged.clear(); }

protected:
    T value{};

private:
    std::vector<Handler> onChanged;
};

class Toggle : public ValueElement<bool> {
public:
    explicit Toggle(std::string text = {}) { label = std::move(text); }
    /// A small box of that colour at the toggle's left edge, the toggle itself moved right to make room for it.
    std::optional<engine::Color> swatch;
    float paddingLeft = 0;

protected:
    void DrawSelf() override;
};

class Slider : public ValueElement<float> {
public:
    explicit Slider(std::string text = {}, float low = 0, float high = 1) : low(low), high(high) {
        label = std::move(text);
    }
    float low = 0, high = 1;
    /// Shown beside the bar; the value itself when empty.
    std::shared_ptr<Label> valueLabel;

protected:
    void DrawSelf() override;
};

class TextField : public ValueElement<std::string> {
public:
    explicit TextField(std::string text = {}) { label = std::move(text); }

protected:
    void DrawSelf() override;
};

class Dropdown : public ValueElement<std::string> {
public:
    std::vector<std::string> choices;
    int index = -1;

protected:
    void DrawSelf() override;
};

/// A titled section that opens and closes; its children are its content.
class Foldout : public ValueElement<bool> {
public:
    explicit Foldout(std::string title = {}) : text(std::move(title)) {}
    std::string text;
    bool IsOpen() const { return value; }
    /// Beside the title, such as a section's own Clear button.
    std::vector<std::shared_ptr<Element>> headerExtras;

protected:
    void DrawSelf() override;
    bool DrawsChildren() const override { return false; }
};

/// A region of its own with scroll bars; its children are drawn inside.
class ScrollView : public Element {
public:
    using Element::Element;
    bool horizontalScroller = true;
    float height = 0; ///< px at scale 1; what is left of the parent when 0
    /// Scrolls to the top or the end at the next draw.
    void ScrollToTop() { pendingScroll = 0; }
    void ScrollToEnd() { pendingScroll = 1; }
    /// Scrolls so that the element is in view at the next draw.
    void ScrollTo(const Element& element) { scrollTarget = &element; }

protected:
    void DrawSelf() override;
    bool DrawsChildren() const override { return false; }

private:
    std::optional<float> pendingScroll;
    const Element* scrollTarget = nullptr;
};

/// A list that makes one element per visible line and binds it to the line's index, so that thousands of lines cost
/// only the few on screen.
class ListView : public Element {
public:
    std::function<std::shared_ptr<Element>()> makeItem;
    std::function<void(Element&, std::size_t)> bindItem;
    std::size_t itemCount = 0;
    /// Runs with a line's index when the line is clicked or tapped.
    std::function<void(std::size_t)> itemChosen;
    /// Binds the visible lines again at the next draw.
    void RefreshItems() { dirty = true; }
    void ScrollToItem(long index) { pendingScroll = index; }
    /// The lines bound at the last draw, for whoever checks what shows.
    const std::vector<std::shared_ptr<Element>>& VisibleItems() const { return pool; }
    std::size_t FirstVisible() const { return firstVisible; }
    /// Binds the first `count` lines into the pool now, as a draw would.
    void BindVisible(std::size_t first, std::size_t count);

protected:
    void DrawSelf() override;

private:
    std::vector<std::shared_ptr<Element>> pool;
    std::size_t firstVisible = 0;
    std::size_t boundCount = static_cast<std::size_t>(-1);
    std::optional<long> pendingScroll;
    bool dirty = true;
};

/// What a document's panel settings hold: its draw order and reference DPI.
struct PanelSettings {
    std::string name;
    float sortingOrder = 100;
    float referenceDpi = 160;
    /// Text colours and backgrounds by style class.
    struct Style {
        std::string styleClass;
        std::optional<engine::Color> textColor;
        std::optional<engine::Color> background;
    };
    std::vector<Style> styles;
    const Style* FindStyle(std::string_view styleClass) const;
};

/// A tree of elements drawn over the game while enabled.
class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    std::shared_ptr<Element> Root() const { return root; }
    void SetRoot(std::shared_ptr<Element> newRoot);
    std::shared_ptr<PanelSettings> panelSettings;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool on);

    /// The text scale: a phone's screen of 1080 rows draws 1.5 times as large as 720 rows, and a lower reference DPI
    /// draws larger still.
    float Scale() const;

    /// Runs the scheduled jobs and draws the tree in the tool overlay's pass.
    void Draw();
    /// Runs the scheduled jobs only, for a frame in which nothing is drawn.
    void Update(float now);

private:
    std::shared_ptr<Element> root;
    bool enabled = false;
};

/// Reads a layout: {"type": "Element", "name": "...", "classes": [...], "row": true, "width": 34,
/// "children": [...]} with the types Element, Label ("text"), Button ("text"), Slider ("label", "low", "high") and
/// ScrollView. Throws `std::runtime_error` for a layout it cannot read.
std::shared_ptr<Element> ReadLayout(std::string_view json);
/// Reads panel settings: {"referenceDpi": 160, "sortingOrder": 100, "styles": [{"class": "...", "color": [...],
/// "background": [...]}]}.
std::shared_ptr<PanelSettings> ReadPanelSettings(std::string_view json);

} // namespace Velmoran::TesterGUI
