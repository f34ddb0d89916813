/*
 * Implements the overlay's lasting element tree on top of ImGui, which has to be told of each
 * control anew in every frame. Layout and settings are read from JSON, SetRoot ties a tree to a
 * document, and Document::Draw first runs the scheduled jobs and then walks the shown elements,
 * which issue their ImGui calls. Clicks and edits are noticed during that walk, so handlers run in
 * the middle of drawing and may change the element being drawn. The file-wide `drawing` pointer
 * brings scale and styles to the elements and is set only while the root is drawn.
 */
#include "devtools/testergui/elements.h"

#include "engine/canvas/screen.h"
#include "engine/canvas/tool_overlay.h"
#include "engine/core/time.h"
#include "engine/resources/json_value.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <cmath>
#include <stdexcept>

namespace Velmoran::TesterGUI {

namespace {

/// The document being drawn, for the style lookups of its elements.
const Document* drawing = nullptr;

ImVec4 ToImGui(const engine::Color& color) {
    return {color.r, color.g, color.b, color.a};
}

/// Channels above 1 draw as 1, as a colour of the style sheets may say 9 for "full".
engine::Color Clamped(engine::Color color) {
    return {std::clamp(color.r, 0.f, 1.f), std::clamp(color.g, 0.f, 1.f), std::clamp(color.b, 0.f, 1.f),
            std::clamp(color.a, 0.f, 1.f)};
}

/// The width of a control: its own where it has one, else a share of what is left.
float ItemWidth(const Element& element) {
    // Outside a document's Draw there is no scale to ask for, so 1 stands in.
    const float scale = drawing ? drawing->Scale() : 1;
    if (element.fixedWidth)
        return *element.fixedWidth * scale;
    // The share leaves room for the label, which ImGui puts to the right of the control. With 1000
    // pixels left the control takes 550; with 100 left, 55 would be too narrow to use, so it takes
    // 80.
    return std::max(80.f, ImGui::GetContentRegionAvail().x * 0.55f);
}

/// The shown text and an identity that is the element's alone: "###" keeps the text out of the identity, so that a
/// title that counts its lines, or a button that changes its text, stays the same control to a pointer held over it.
std::string Id(const void* element, std::string_view text) {
    std::string id(text);
    id += "###";
    id += std::to_string(reinterpret_cast<std::uintptr_t>(element));
    return id;
}

// Reads `[r, g, b]` or `[r, g, b, a]`; without a fourth number the colour is opaque. Fewer than
// three throw, numbers past the fourth are ignored, and the range is not checked, since Clamped
// limits the channels at drawing.
engine::Color ReadColor(const engine::JsonValue& value) {
    const auto& parts = value.AsArray();
    if (parts.size() < 3)
        throw std::runtime_error("a colour needs three or four numbers");
    return {parts[0].AsFloat(), parts[1].AsFloat(), parts[2].AsFloat(), parts.size() > 3 ? parts[3].AsFloat() : 1.f};
}

} // namespace

// The tree

void Element::AddClass(std::string_view styleClass) {
    // Keeps each class at most once. The order of adding matters too, because Draw lets the
    // earliest class that has a colour win.
    if (!HasClass(styleClass))
        classes.emplace_back(styleClass);
}

void Element::RemoveClass(std::string_view styleClass) {
    std::erase(classes, std::string(styleClass));
}

bool Element::HasClass(std::string_view styleClass) const {
    return std::find(classes.begin(), classes.end(), styleClass) != classes.end();
}

// Also moves a child to the end. With children a, b, c, adding a again passes index 3; Insert
// first takes a out, leaving two, and limits the index to 2, so the order becomes b, c, a.
void Element::Add(std::shared_ptr<Element> child) {
    Insert(children.size(), std::move(child));
}

void Element::Insert(std::size_t index, std::shared_ptr<Element> child) {
    if (!child)
        return;
    // Has to come before the new parent is set, since it finds the old parent through that very
    // field. It may also shorten this element's own list, which is why the index is limited only
    // afterwards.
    child->RemoveFromHierarchy();
    child->parent = this;
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(std::min(index, children.size())), std::move(child));
}

// Compares addresses and looks at direct children only; for an element that is not among them
// nothing happens.
void Element::Remove(const Element& child) {
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == &child) {
            // Return at once: the list has shifted, and the removal may have released the last
            // reference to `child`.
            RemoveAt(i);
            return;
        }
}

void Element::RemoveAt(std::size_t index) {
    if (index >= children.size())
        return;
    // The link is cut before the erase, since the erase may destroy the child. A child that
    // someone else still holds is left without a pointer to a parent that may go first.
    children[index]->parent = nullptr;
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(index));
}

void Element::Clear() {
    // Children may be shared with other owners, so each loses its link to this parent before the
    // list lets go of it.
    for (const auto& child : children)
        child->parent = nullptr;
    children.clear();
}

void Element::RemoveFromHierarchy() {
    if (!parent)
        return;
    // Keeps this alive while the parent lets go of it.
    const auto self = shared_from_this();
    parent->Remove(*this);
}

// Only the root of a tree carries the document, so the search climbs to the top. The result is
// null while the tree is not attached through SetRoot, and it changes for a whole branch when that
// branch is moved.
Document* Element::GetDocument() const {
    const Element* top = this;
    while (top->parent)
        top = top->parent;
    return top->document;
}

// True only if this element and its ancestors are displayed and the root belongs to an enabled
// document. A closed foldout on the way up does not count as hidden here, as its `value` is not
// looked at.
bool Element::IsShown() const {
    for (const Element* at = this; at; at = at->parent) {
        if (!at->displayed)
            return false;
        if (!at->parent)
            return at->document && at->document->Enabled();
    }
    return false;
}

// A repeating job that does not end by itself: the wrapper returns true after each run, and
// RunSchedule keeps a job for as long as it does.
void Element::Schedule(std::function<void()> action, float intervalMs) {
    jobs.push_back({[action = std::move(action)] {
                        action();
                        return true;
                    },
                    intervalMs});
}

// An interval of 0 is due on each pass. The step ends its own job by returning false.
void Element::ScheduleEveryFrame(std::function<bool()> step) {
    jobs.push_back({std::move(step), 0});
}

void Element::RunSchedule(float now) {
    // A hidden element pauses its own jobs and those of its whole subtree, because the walk stops
    // here.
    if (!displayed)
        return;
    for (std::size_t i = 0; i < jobs.size();) {
        Job& job = jobs[i];
        // Times are in seconds, intervals in milliseconds. With an interval of 250 and a last run
        // at 10.0, 10.2 gives 200 and waits, while 10.3 gives 300 and runs. A negative `last`
        // marks a job that has not run yet and is due at once.
        if (job.last >= 0 && (now - job.last) * 1000 < job.intervalMs) {
            ++i;
            continue;
        }
        // Set to now, not moved on by one interval, so runs missed during a pause are not made up.
        // It is written before the step because `job` may no longer be valid after it.
        job.last = now;
        // The job may schedule others, which moves the list.
        const std::function<bool()> step = job.step;
        if (!step())
            jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    // A copy, since a job may add or remove children during the walk. It also keeps a removed
    // child alive until its turn is over.
    const auto copy = children;
    for (const auto& child : copy)
        child->RunSchedule(now);
}

// Drawing

void Element::Draw() {
    if (!displayed)
        return;
    // The element's own colours come first. Only where one is unset do the classes fill it, in the
    // order they were added, text and background each on its own: the first class may give the
    // text colour and the second the background.
    std::optional<engine::Color> text = textColor;
    std::optional<engine::Color> fill = background;
    if (drawing && drawing->panelSettings)
        for (const std::string& styleClass : classes)
            if (const PanelSettings::Style* style = drawing->panelSettings->FindStyle(styleClass)) {
                if (!text && style->textColor)
                    text = style->textColor;
                if (!fill && style->background)
                    fill = style->background;
            }
    // Counts the pushes so that the pop at the end matches, including the case of none.
    int colours = 0;
    if (text) {
        ImGui::PushStyleColor(ImGuiCol_Text, ToImGui(Clamped(*text)));
        ++colours;
    }
    // Multiplied with the alpha already in force, so opacity carries down the tree: a child at 0.4
    // inside a parent at 0.5 is drawn at 0.2.
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * std::clamp(opacity, 0.f, 1.f));
    // A click inside may change these (a button that disables itself, a section that indents its rows): what was
    // begun here is ended as it was begun, whatever they are by then.
    const bool disabled = !enabled;
    const float indent = marginLeft;
    const bool scaled = fontScale != 1;
    if (disabled)
        ImGui::BeginDisabled();
    if (indent > 0)
        ImGui::Indent(indent);
    if (scaled)
        ImGui::SetWindowFontScale(fontScale * engine::ToolOverlay::Get().FontScale());
    // Makes the ids that ImGui derives inside this element its own, so that equal labels in
    // different elements do not clash.
    ImGui::PushID(this);
    if (marginTop > 0)
        ImGui::Dummy({1, marginTop});
    const bool framed = borderColor && borderWidth > 0;
    if (fill || framed) {
        // The height of the box is known only once the content is drawn, yet the fill must lie
        // beneath it. Content therefore goes to channel 1 and the fill, drawn later, to channel 0;
        // the merge puts channel 0 first.
        const ImVec2 start = ImGui::GetCursorScreenPos();
        ImGui::GetWindowDrawList()->ChannelsSplit(2);
        ImGui::GetWindowDrawList()->ChannelsSetCurrent(1);
        ImGui::BeginGroup();
        DrawSelf();
        if (DrawsChildren())
            DrawChildren();
        ImGui::EndGroup();
        ImGui::GetWindowDrawList()->ChannelsSetCurrent(0);
        const ImVec2 end = ImGui::GetItemRectMax();
        // The box reaches to the right edge of the region even when the content is narrower, and
        // grows with content that is wider.
        const float right = std::max(end.x, start.x + ImGui::GetContentRegionAvail().x);
        if (fill)
            ImGui::GetWindowDrawList()->AddRectFilled(start, {right, end.y},
                                                      ImGui::ColorConvertFloat4ToU32(ToImGui(Clamped(*fill))), 4);
        ImGui::GetWindowDrawList()->ChannelsMerge();
        // The frame goes over what the element drew, so that a list's own background does not hide it.
        if (framed)
            ImGui::GetWindowDrawList()->AddRect(start, {right, end.y},
                                                ImGui::ColorConvertFloat4ToU32(ToImGui(Clamped(*borderColor))), 0, 0,
                                                borderWidth);
    } else {
        DrawSelf();
        if (DrawsChildren())
            DrawChildren();
    }
    ImGui::PopID();
    // Back to the overlay's own font scale, so that the elements that follow are not drawn in this
    // one's size.
    if (scaled)
        ImGui::SetWindowFontScale(engine::ToolOverlay::Get().FontScale());
    if (indent > 0)
        ImGui::Unindent(indent);
    if (disabled)
        ImGui::EndDisabled();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(colours);
}

void Element::DrawSelf() {}

// Records where the last ImGui item landed, so call it directly after the control, before anything
// else is submitted. ImGui counts y downwards and the kept rect counts it upwards: on a display
// 720 high, a control from y 100 to 130 is stored with y 590 and height 30. A fully clipped
// control keeps its old rect and its old frame number, which shows that the rect is out of date.
void Element::KeepDrawnRect() {
    // Only the part that its region leaves visible: a control scrolled out of view is not on screen.
    const ImVec2 clipMin = ImGui::GetWindowDrawList()->GetClipRectMin();
    const ImVec2 clipMax = ImGui::GetWindowDrawList()->GetClipRectMax();
    const ImVec2 min = ImMax(ImGui::GetItemRectMin(), clipMin), max = ImMin(ImGui::GetItemRectMax(), clipMax);
    if (min.x >= max.x || min.y >= max.y)
        return;
    const float height = ImGui::GetIO().DisplaySize.y;
    drawnRect = engine::Rect{min.x, height - max.y, max.x - min.x, max.y - min.y};
    drawnFrame = engine::Time::FrameCount();
}

void Element::DrawChildren() {
    // Measured once before the first child, so that the percentages in a row refer to the whole
    // width and not to what earlier columns have left. At 800 wide, a child of 25 percent gets
    // 200.
    const float total = ImGui::GetContentRegionAvail().x;
    const float scale = drawing ? drawing->Scale() : 1;
    bool first = true;
    for (const auto& child : children) {
        if (!child->displayed)
            continue;
        // Placed between shown children only: a hidden one was skipped above and leaves neither a
        // gap nor a line break.
        if (row && !first)
            ImGui::SameLine();
        first = false;
        const float width = child->widthPercent ? total * *child->widthPercent / 100 : 0;
        (void)scale;
        if (width > 0) {
            // The column is a region of its own so that its content wraps at the column's edge.
            // EndChild is due whatever BeginChild returns.
            ImGui::BeginChild(Id(child.get(), "column").c_str(), {width, 0}, false);
            child->Draw();
            ImGui::EndChild();
        } else {
            child->Draw();
        }
    }
}

void Label::DrawSelf() {
    // An empty label with no children still takes 4 pixels and so serves as a spacer; with
    // children, they make up its height.
    if (text.empty()) {
        if (!ChildCount())
            ImGui::Dummy({1, 4});
        return;
    }
    // In a row the text must not wrap, as it would claim the rest of the line. The wrapped variant
    // takes a format string, hence the "%s", which lets a percent sign in the text print as it is.
    if (Parent() && Parent()->row)
        ImGui::TextUnformatted(text.c_str());
    else
        ImGui::TextWrapped("%s", text.c_str());
}

// Runs on a copy of the list, so a handler may add or remove handlers; such a change counts from
// the next click. Empty handlers are skipped, as calling an empty std::function throws.
void Button::Click() {
    const auto handlers = onClicked;
    for (const auto& handler : handlers)
        if (handler)
            handler();
}

void Button::DrawSelf() {
    const float scale = drawing ? drawing->Scale() : 1;
    // A width of 0 lets ImGui fit the button to its text.
    const ImVec2 size{fixedWidth ? *fixedWidth * scale : 0, 0};
    const bool clicked = ImGui::Button(Id(this, text).c_str(), size);
    // Before Click, whose handlers could submit other items and so change which one is "the last".
    KeepDrawnRect();
    if (clicked)
        Click();
}

void Toggle::DrawSelf() {
    // The swatch is a strip 10 units wide, from 2 to 12 at scale 1, painted straight into the draw
    // list without moving the cursor. Only `paddingLeft` shifts the checkbox, so it has to be
    // large enough to clear the strip.
    if (swatch || paddingLeft > 0) {
        const float scale = drawing ? drawing->Scale() : 1;
        const ImVec2 at = ImGui::GetCursorScreenPos();
        if (swatch)
            ImGui::GetWindowDrawList()->AddRectFilled({at.x + 2 * scale, at.y + 1 * scale},
                                                      {at.x + 12 * scale, at.y + ImGui::GetFrameHeight() - 1 * scale},
                                                      ImGui::ColorConvertFloat4ToU32(ToImGui(Clamped(*swatch))));
        ImGui::SetCursorScreenPos({at.x + paddingLeft * scale, at.y});
    }
    // ImGui writes into a copy, so that a change goes through SetValue instead of straight into
    // the field. The slider and the text field do the same.
    bool on = value;
    const bool changed = ImGui::Checkbox(Id(this, label).c_str(), &on);
    KeepDrawnRect();
    if (changed)
        SetValue(on);
}

void Slider::DrawSelf() {
    float current = value;
    // The text on the bar comes from the value label where there is one, else from the number
    // itself.
    const std::string shown = valueLabel ? valueLabel->text : fmt::format("{}", value);
    ImGui::SetNextItemWidth(ItemWidth(*this));
    // Accepts ends given in either order: low 1 and high 0 still make a range from 0 to 1.
    const float lowest = std::min(low, high), highest = std::max(low, high);
    const bool changed = ImGui::SliderFloat(Id(this, label).c_str(), &current, lowest, highest, shown.c_str());
    KeepDrawnRect();
    if (changed)
        SetValue(current);
}

void TextField::DrawSelf() {
    std::string text = value;
    ImGui::SetNextItemWidth(ItemWidth(*this));
    // Reports a change with each edit, so SetValue runs while the user is typing and not only when
    // they finish.
    const bool changed = ImGui::InputText(Id(this, label).c_str(), &text);
    KeepDrawnRect();
    if (changed)
        SetValue(text);
}

void Dropdown::DrawSelf() {
    ImGui::SetNextItemWidth(ItemWidth(*this));
    const bool opened = ImGui::BeginCombo(Id(this, label).c_str(), value.c_str());
    KeepDrawnRect();
    if (opened) {
        for (std::size_t i = 0; i < choices.size(); ++i)
            if (ImGui::Selectable(Id(&choices[i], choices[i]).c_str(), static_cast<int>(i) == index)) {
                index = static_cast<int>(i);
                SetValue(choices[i]);
            }
        ImGui::EndCombo();
    }
}

void Foldout::DrawSelf() {
    // Forced in each frame, so `value` decides whether the section is open and ImGui's own memory
    // of it does not. A click shows as an `open` that differs from `value`.
    ImGui::SetNextItemOpen(value, ImGuiCond_Always);
    const bool topLevel = HasClass("foldout-toolbar");
    bool open = false;
    // No header overlaps the controls beside it, so that a header takes a click in the very frame that the pointer
    // reaches it: one that lets later controls overlap it ignores the pointer for a frame after it comes from another
    // control. A section's hit box ends two spacings after its title, where its extras begin.
    if (topLevel)
        open = ImGui::CollapsingHeader(Id(this, text).c_str());
    else
        open = ImGui::TreeNodeEx(Id(this, text).c_str());
    // Taken before the extras are drawn, so the rect is that of the header alone.
    KeepDrawnRect();
    for (const auto& extra : headerExtras) {
        ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x * 2);
        extra->Draw();
    }
    if (open != value)
        SetValue(open);
    // Follows `open`, not `value`, which SetValue may just have changed. TreeNodeEx has pushed a
    // level exactly when it returned true, so the TreePop below must depend on the same answer; a
    // collapsing header pushes none and is indented by hand.
    if (open) {
        if (topLevel)
            ImGui::Indent(6);
        DrawChildren();
        if (topLevel)
            ImGui::Unindent(6);
        else
            ImGui::TreePop();
    }
}

void ScrollView::DrawSelf() {
    const float scale = drawing ? drawing->Scale() : 1;
    const ImGuiWindowFlags flags = horizontalScroller ? ImGuiWindowFlags_HorizontalScrollbar : 0;
    ImGui::BeginChild(Id(this, "scroll").c_str(), {0, height * scale}, false, flags);
    DrawChildren();
    // The request is a fraction of the scrollable distance: 0 is the top, 1 the bottom, and 0.5
    // with 400 pixels to scroll gives 200. It is used once and then cleared, so the user can
    // scroll freely afterwards.
    if (pendingScroll) {
        ImGui::SetScrollY(*pendingScroll * ImGui::GetScrollMaxY());
        pendingScroll.reset();
    }
    ImGui::EndChild();
    scrollTarget = nullptr;
}

// Makes the pool stand for the lines from `first` on. With 100 items, first 95 and count 10 give 5
// lines, and a first beyond the end gives none. `first` is limited before the subtraction, which
// in unsigned numbers would otherwise wrap round.
void ListView::BindVisible(std::size_t first, std::size_t count) {
    first = std::min(first, itemCount);
    count = std::min(count, itemCount - first);
    while (pool.size() < count)
        pool.push_back(makeItem ? makeItem() : std::make_shared<Label>());
    pool.resize(count);
    // Items are reused as the list scrolls, so they are bound again when the window has moved or
    // its size has changed. Otherwise `dirty` is the only sign that the data behind the same lines
    // is new.
    if (dirty || first != firstVisible || count != boundCount)
        for (std::size_t i = 0; i < count; ++i)
            if (bindItem)
                bindItem(*pool[i], first + i);
    firstVisible = first;
    boundCount = count;
    dirty = false;
}

void ListView::DrawSelf() {
    ImGui::BeginChild(Id(this, "list").c_str(), {0, 0}, false, ImGuiWindowFlags_HorizontalScrollbar);
    const float line = ImGui::GetTextLineHeightWithSpacing();
    if (pendingScroll) {
        // A negative request means the last line: with 200 items that is index 199. In an empty
        // list the index becomes -1, and the limit below turns it into scroll position 0.
        const long index = *pendingScroll < 0 ? static_cast<long>(itemCount) - 1 : *pendingScroll;
        ImGui::SetScrollY(std::max(0.f, static_cast<float>(index) * line));
        pendingScroll.reset();
    }
    // Hands out only the range of lines in view, so the cost of a long list depends on the window
    // and not on its length. This relies on each line being `line` high, as does the scroll
    // position above.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(itemCount), line);
    std::optional<std::size_t> chosen;
    while (clipper.Step()) {
        const auto first = static_cast<std::size_t>(clipper.DisplayStart);
        const auto count = static_cast<std::size_t>(clipper.DisplayEnd - clipper.DisplayStart);
        if (count <= 1 && clipper.DisplayStart == 0 && itemCount > 1)
            continue; // the clipper's first step only measures one line
        BindVisible(first, count);
        for (std::size_t i = 0; i < pool.size(); ++i) {
            const auto& item = pool[i];
            ImGui::PushID(item.get());
            // A label is printed directly, without wrapping, to keep it one line high. This
            // bypasses Element::Draw, so its own text colour applies but its style classes,
            // opacity and margins do not.
            if (auto label = std::dynamic_pointer_cast<Label>(item)) {
                if (label->textColor)
                    ImGui::PushStyleColor(ImGuiCol_Text, ToImGui(Clamped(*label->textColor)));
                ImGui::TextUnformatted(label->text.c_str());
                if (label->textColor)
                    ImGui::PopStyleColor();
            } else {
                item->Draw();
            }
            if (itemChosen && ImGui::IsItemHovered()) {
                // The line under the pointer is marked, so that a tester sees which one a tap copies.
                const ImVec2 from = ImGui::GetItemRectMin(), to = ImGui::GetItemRectMax();
                ImGui::GetWindowDrawList()->AddRectFilled(
                    from, {std::max(to.x, from.x + ImGui::GetWindowWidth()), to.y}, IM_COL32(255, 255, 255, 28));
                if (ImGui::IsMouseClicked(ImGuiMouseButton_Left))
                    chosen = first + i;
            }
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    // Chosen after the lines are drawn, since choosing one may bind them anew.
    if (chosen && itemChosen)
        itemChosen(*chosen);
}

// Documents

const PanelSettings::Style* PanelSettings::FindStyle(std::string_view styleClass) const {
    // The first entry wins if a class is listed twice. The pointer leads into `styles` and is good
    // only until that list changes.
    for (const Style& style : styles)
        if (style.styleClass == styleClass)
            return &style;
    return nullptr;
}

Document::Document() = default;

// The tree is shared and may outlive the document, so the link back is cut here.
Document::~Document() {
    if (root)
        root->document = nullptr;
}

// Releases the old tree first, then takes the new root out of any parent, since GetDocument and
// IsShown look for the document at the top of the tree. Null leaves the document empty.
void Document::SetRoot(std::shared_ptr<Element> newRoot) {
    if (root)
        root->document = nullptr;
    root = std::move(newRoot);
    if (root) {
        root->RemoveFromHierarchy();
        root->document = this;
    }
}

void Document::SetEnabled(bool on) {
    enabled = on;
}

// Follows the shorter side of the screen, so turning a device does not change the size. At a
// reference of 160, a short side of 1080 gives 1080 / 720 = 1.5, and anything below 720 counts as
// 1. A reference of 320 halves the result, one of 0 or less counts as 160, and the end value stays
// between 0.5 and 4.
float Document::Scale() const {
    const float dpi = panelSettings && panelSettings->referenceDpi > 0 ? panelSettings->referenceDpi : 160;
    const engine::Vector2 size = engine::Screen::Size();
    const float rows = std::min(size.x, size.y);
    return std::clamp(std::max(1.f, rows / 720) * 160 / dpi, 0.5f, 4.f);
}

void Document::Update(float now) {
    if (enabled && root)
        root->RunSchedule(now);
}

void Document::Draw() {
    if (!enabled || !root)
        return;
    // Jobs run before any ImGui call is made, so they can change the tree freely. One of them may
    // also disable the document or take its root away, hence the second check.
    Update(engine::Time::UnscaledNow());
    if (!enabled || !root)
        return;
    // Set before the root is drawn, because elements with a font scale of their own multiply it by
    // this one.
    engine::ToolOverlay::Get().SetFontScale(Scale());
    const ImGuiIO& io = ImGui::GetIO();
    // One window over the whole display, without background or decoration, so only the elements
    // themselves are visible. NoBringToFrontOnFocus keeps a click on it from raising it above
    // other ImGui windows.
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    // Valid only during the walk. The helpers above read it without being passed a document, so it
    // must be cleared again before this one can go away.
    drawing = this;
    if (ImGui::Begin("##TesterGUI", nullptr, flags))
        root->Draw();
    // Due even when Begin returns false, unlike the End calls of combos and tree nodes.
    ImGui::End();
    drawing = nullptr;
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

// Reading content

namespace {

// Builds one element and, through recursion, its subtree. A missing "type" makes a plain element
// and an unknown one throws, which abandons the whole layout instead of leaving a gap in it.
std::shared_ptr<Element> ReadElement(const engine::JsonValue& json) {
    const engine::JsonValue* kind = json.Find("type");
    const std::string type = kind ? kind->AsText() : "Element";
    const auto text = [&](std::string_view key) {
        const engine::JsonValue* value = json.Find(key);
        return value ? value->AsText() : std::string();
    };
    std::shared_ptr<Element> element;
    if (type == "Element")
        element = std::make_shared<Element>();
    else if (type == "Label")
        element = std::make_shared<Label>(text("text"));
    else if (type == "Button")
        element = std::make_shared<Button>(text("text"));
    else if (type == "Slider") {
        auto slider = std::make_shared<Slider>(text("label"));
        // Keys that are absent leave the defaults of the class in place, here and for the
        // properties below.
        if (const auto* low = json.Find("low"))
            slider->low = low->AsFloat();
        if (const auto* high = json.Find("high"))
            slider->high = high->AsFloat();
        element = slider;
    } else if (type == "ScrollView") {
        auto scroll = std::make_shared<ScrollView>();
        if (const auto* height = json.Find("height"))
            scroll->height = height->AsFloat();
        element = scroll;
    } else
        throw std::runtime_error("an element of the unknown type \"" + type + "\"");
    // From here on the keys apply to each type alike. "width" is a percentage of the parent's
    // width, while "fixedWidth" is a length that gets multiplied by the document's scale.
    element->name = text("name");
    if (const auto* classes = json.Find("classes"))
        for (const auto& styleClass : classes->AsArray())
            element->AddClass(styleClass.AsText());
    if (const auto* row = json.Find("row"))
        element->row = row->AsBool();
    if (const auto* width = json.Find("width"))
        element->widthPercent = width->AsFloat();
    if (const auto* fixed = json.Find("fixedWidth"))
        element->fixedWidth = fixed->AsFloat();
    if (const auto* color = json.Find("color"))
        element->textColor = ReadColor(*color);
    // Children are added in the order of the file, which is also the order in which they are
    // drawn.
    if (const auto* children = json.Find("children"))
        for (const auto& child : children->AsArray())
            element->Add(ReadElement(child));
    return element;
}

} // namespace

// The result belongs to no document yet: until SetRoot takes it, GetDocument gives null and
// IsShown false.
std::shared_ptr<Element> ReadLayout(std::string_view json) {
    return ReadElement(engine::JsonValue::Parse(json));
}

// Absent keys keep the defaults of PanelSettings. Entries are stored in file order, which matters
// because FindStyle stops at the first match, and an entry may set a text colour, a background,
// both or neither.
std::shared_ptr<PanelSettings> ReadPanelSettings(std::string_view json) {
    const engine::JsonValue value = engine::JsonValue::Parse(json);
    auto settings = std::make_shared<PanelSettings>();
    if (const auto* dpi = value.Find("referenceDpi"))
        settings->referenceDpi = dpi->AsFloat();
    if (const auto* order = value.Find("sortingOrder"))
        settings->sortingOrder = order->AsFloat();
    if (const auto* styles = value.Find("styles"))
        for (const auto& entry : styles->AsArray()) {
            PanelSettings::Style style;
            style.styleClass = entry.At("class").AsText();
            if (const auto* color = entry.Find("color"))
                style.textColor = ReadColor(*color);
            if (const auto* fill = entry.Find("background"))
                style.background = ReadColor(*fill);
            settings->styles.push_back(std::move(style));
        }
    return settings;
}

} // namespace Velmoran::TesterGUI
