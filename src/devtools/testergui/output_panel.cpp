/*
 * Collects the engine's log, masks secrets in it, and shows, filters, copies and records the
 * lines. Log writers only append to a locked queue; OnUpdate drains it on the main thread, and
 * HandleLog then numbers each line and passes it to the live list, the filtered list and an open
 * recording. The visible list holds a pointer to one of four message lists, chosen by live feed or
 * file and by filter on or off. Most changes only set refreshRequested, which OnUpdate turns into
 * a redraw while the panel is visible. Setup must run before lines arrive, and Teardown undoes it.
 */
#include "devtools/testergui/output_panel.h"

#include "devtools/testergui/console_foldouts.h"
#include "devtools/testergui/tester_gui_service.h"
#include "engine/core/main_thread.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "framework/core/core.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <regex>

namespace Velmoran::TesterGUI {

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 can be. In the default C locale only A to Z change.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

LogKind KindOf(engine::LogLevel level) {
    switch (level) {
    case engine::LogLevel::Info: return LogKind::Log;
    case engine::LogLevel::Warning: return LogKind::Warning;
    case engine::LogLevel::Error: return LogKind::Error;
    case engine::LogLevel::Fault: return LogKind::Exception;
    }
    // Reached only by a value outside the four levels, which then counts as a plain line. No level
    // maps to LogKind::Assert.
    return LogKind::Log;
}

// One list for the whole process, made on first use and shared by all panels. The limits given
// here hold until an OutputPanel is constructed, which puts in a new list with the configured
// limits.
MessageList& LiveList() {
    static MessageList list(3000, 100);
    return list;
}

} // namespace

// Limits of 0 leave the list unbounded, so a long file keeps its first lines. As each line gets
// the kind Log, a level name such as "error" picks file lines by their text alone.
MessageList::MessageList(const std::vector<std::string>& lines) : LimitedList(0, 0) {
    std::int32_t number = 0;
    for (const std::string& line : lines)
        Add({line, LogKind::Log, ++number});
}

void ConsoleMessageFilter::SetFilters(std::vector<std::string> filters, bool inverted) {
    filterStrings = std::move(filters);
    invert = inverted;
}

namespace {

/// The name by which a filter picks the lines of a level, whatever their text: plain lines have none.
std::string_view LevelName(LogKind kind) {
    switch (kind) {
    case LogKind::Warning: return "warning";
    case LogKind::Error: return "error";
    case LogKind::Exception: return "exception";
    case LogKind::Assert: return "assert";
    case LogKind::Log: break;
    }
    return {};
}

} // namespace

// The first filter that matches decides: "error" matches a line containing that word and also any
// line of kind Error. With invert set the result flips, so matching lines are hidden and the rest
// shown. If no filter matches, or there are none, the result is invert itself. Only the message is
// lowered here; SetFilters has to lower the filter strings beforehand.
bool ConsoleMessageFilter::ShouldDisplayMessage(const ConsoleMessage& message) const {
    const std::string text = ignoreCase ? Lower(message.message) : message.message;
    const std::string_view level = LevelName(message.type);
    for (const std::string& filterString : filterStrings)
        if (!filterString.empty() &&
            (text.find(filterString) != std::string::npos || (!level.empty() && filterString == level)))
            return !invert;
    return invert;
}

std::string ConsoleLineHandler::LineText(const ConsoleMessage& message) const {
    const std::string& text = message.message;
    std::string line;
    if (settings.useMessageZoom) {
        // Both values are clamped so that substr stays within the text. With zoomStart 20 and
        // zoomLength 200, a text of 50 bytes shows the 30 from offset 20; one of 10 bytes gives
        // start 10 and count 0, so empty brackets. Zoom takes precedence over trimming.
        const std::size_t length = text.size();
        const std::size_t start = std::min(static_cast<std::size_t>(std::max(0, settings.zoomStart)), length);
        const std::size_t count = std::min(length - start, static_cast<std::size_t>(std::max(0, settings.zoomLength)));
        line = "\u3016  " + text.substr(start, count) + " \u3017";
    } else if (settings.maxMessageLen >= 0 && static_cast<std::size_t>(settings.maxMessageLen) < text.size()) {
        // A negative maxMessageLen turns trimming off. With 300, a text of 300 bytes stays whole
        // and one of 301 is cut to 300 plus the marker. Only the displayed text is cut; the stored
        // message is not.
        line = text.substr(0, static_cast<std::size_t>(settings.maxMessageLen)) + " (log trimmed)";
    } else {
        line = text;
    }
    if (settings.lineNumbers)
        line = fmt::format("{} {}", message.sequenceNumber, line);
    return line;
}

engine::Color ConsoleLineHandler::LineColor(const ConsoleMessage& message) const {
    // Colour filtering replaces the colours by kind altogether: the first enabled rule whose text
    // occurs in the line wins, so the order of the rules matters, and a line that no rule matches
    // is dimmed, even an error.
    if (settings.enableColorFiltering) {
        const std::string text = settings.caseInsensitive ? Lower(message.message) : message.message;
        if (settings.settings)
            for (const ColorFilterConfiguration& rule : settings.settings->colorFilters) {
                if (!rule.enabled)
                    continue;
                const std::string wanted = settings.caseInsensitive ? Lower(rule.filterString) : rule.filterString;
                if (text.find(wanted) != std::string::npos)
                    return rule.color;
            }
        return UIStyles::dimColor;
    }
    switch (message.type) {
    case LogKind::Warning: return UIStyles::warningColor;
    case LogKind::Error: return UIStyles::errorColor;
    case LogKind::Exception: return UIStyles::exceptionColor;
    case LogKind::Assert:
    case LogKind::Log: return UIStyles::normalColor;
    }
    return UIStyles::normalColor;
}

void ConsoleLineHandler::BindItem(Element& element, std::size_t index) const {
    if (!buffer || index >= buffer->Count()) {
        // Told on the console itself it would call this again: the terminal only.
        engine::LogError("requested index {} is larger than {}", index, buffer ? buffer->Count() : 0);
        return;
    }
    // An element that is not a Label is left as it was.
    auto* label = dynamic_cast<Label*>(&element);
    if (!label)
        return;
    const ConsoleMessage& message = buffer->list[index];
    label->text = LineText(message);
    label->textColor = LineColor(message);
}

// The panel

MessageList& OutputPanel::AllMessages() {
    return LiveList();
}

// The initializers rely on the order of the members in the class: lineConfig comes before
// lineHandler, which keeps a reference to it, and node comes before filteredMessages, which takes
// its limits from it.
OutputPanel::OutputPanel(IElementFactory& factory)
    : node(TesterGUIConfigNode::Get()), lineHandler(lineConfig),
      filteredMessages(node->console.bufferLength, node->console.bufferRemoveChunk) {
    content = std::make_shared<Element>("OutputPanelContent");
    lineConfig.settings = &node->console;
    lineConfig.maxMessageLen = node->console.maxMessageLen;
    // Drops whatever an earlier panel collected. The assignment changes the contents and limits,
    // not the address, so pointers to the live list stay valid.
    LiveList() = MessageList(node->console.bufferLength, node->console.bufferRemoveChunk);

    auto bar = std::make_shared<Element>("ConsoleTopBar");
    bar->row = true;
    if (node->displayConfiguration.showAutoScrollOnMain) {
        auto toggle = factory.GetToggle(
            "Auto Scroll", [this](bool on) { autoScroll = on; }, true);
        toggle->opacity = 0.7f;
        bar->Add(toggle);
    }
    auto more = factory.GetButton("More", [this] { ToggleConsoleFoldout(); });
    more->AddClass(UIStyles::valueCopyClass);
    more->fixedWidth = 50;
    auto clear = factory.GetButton("Clear", [this] { Clear(); });
    clear->AddClass(UIStyles::valueCopyClass);
    clear->fixedWidth = 50;
    bar->Add(more);
    bar->Add(clear);
    content->Add(bar);

    listView = std::make_shared<ListView>();
    listView->name = "ConsoleList";
    listView->itemChosen = [this](std::size_t index) { CopyLine(index); };
    listView->AddClass(UIStyles::outputPanel);
    // Needs listView to exist already, since it sets the callbacks and the item count on it.
    SetListView(LiveList());
    content->Add(listView);
}

OutputPanel::~OutputPanel() {
    Teardown();
    // The overlay's tree may outlive the panel: its list must call back into nothing that has gone.
    if (listView) {
        listView->makeItem = nullptr;
        listView->bindItem = nullptr;
        listView->itemCount = 0;
        listView->itemChosen = nullptr;
    }
    if (content)
        content->RemoveFromHierarchy();
}

void OutputPanel::Setup() {
    // With the overlay disabled no listener is made and OnUpdate is not hooked up, so the console
    // takes in no lines. The subscribed flag keeps a second call from adding another listener,
    // which would queue each line twice.
    if (!node->generalConfiguration.disableTesterGUI && !subscribed) {
        subscribed = true;
        // Writers call this on their own threads: it only queues, and the main thread takes the lines in.
        listener =
            std::make_unique<engine::LogListener>([queue = queue](engine::LogLevel level, std::string_view text) {
                // The lambda owns a share of the queue and does not capture the panel, so a
                // writer's thread touches nothing but the queue.
                const std::lock_guard guard(queue->lock);
                queue->lines.push_back({std::string(text), KindOf(level)});
            });
        if (Core::EngineHost)
            Core::EngineHost->Update.Add(this, &OutputPanel::OnUpdate);
    }
    if (auto service = Core::GetService<TesterGUIService>())
        service->OnVisibilityChanged.Add(this, &OutputPanel::OnVisibilityChanged);
}

void OutputPanel::Teardown() {
    // The listener goes first, so that nothing more is queued once the updates stop. Lines still
    // in the queue stay there, and the first OnUpdate after another Setup takes them in.
    listener.reset();
    if (subscribed && Core::EngineHost)
        Core::EngineHost->Update.RemoveAll(this);
    subscribed = false;
    if (auto service = Core::GetService<TesterGUIService>())
        service->OnVisibilityChanged.RemoveAll(this);
}

// Reads the container, while OnUpdate goes by the isVisible flag. SetIsVisible changes both;
// OnVisibilityChanged changes only the flag. Without a container the panel counts as visible.
bool OutputPanel::IsVisible() const {
    return container ? container->displayed : true;
}

void OutputPanel::SetIsVisible(bool visible) {
    isVisible = visible;
    if (container)
        container->displayed = visible;
}

void OutputPanel::ToggleConsoleFoldout() {
    auto foldout = consoleFoldout ? consoleFoldout->Section() : nullptr;
    if (!foldout) {
        engine::LogError("[TesterGUI:GetConsoleTop] Console Foldout not enabled? Exception {}",
                         "the console panel is not built");
        return;
    }
    foldout->SetValue(!foldout->IsOpen());
    // Climbs to the nearest enclosing scroll view and stops there, so outer scroll views keep
    // their position.
    for (Element* at = foldout->Parent(); at; at = at->Parent())
        if (auto* scroll = dynamic_cast<ScrollView*>(at)) {
            scroll->ScrollTo(*foldout);
            break;
        }
    listView->ScrollToItem(0);
}

void OutputPanel::RefreshItems() {
    // The shown list may have grown or shrunk since the last redraw, so the count is updated
    // before the rows are bound again; a stale larger count would make BindItem ask for lines that
    // are gone.
    listView->itemCount = shown ? shown->Count() : 0;
    listView->RefreshItems();
}

// Empties the live and the filtered lines; the lines of an opened file stay, and so does the
// numbering, which carries on from the last number.
void OutputPanel::Clear() {
    LiveList().Clear();
    filteredMessages.Clear();
    // The list draws no line that has gone, even before the refresh.
    RefreshItems();
    Refresh();
}

bool OutputPanel::ClearHalf() {
    auto& list = LiveList().list;
    if (list.size() < 30)
        return false;
    // Drops the older half, rounded down: of 31 lines the first 15 go and 16 remain. Below 30
    // lines nothing happens and the caller gets false.
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() / 2));
    RefreshItems();
    Refresh();
    return true;
}

// Copies the live lines even while a filter or a file is shown. The line logged here is not in the
// copy, as the listener only queues it for a later DrainQueue.
void OutputPanel::CopyToClipboard() {
    engine::LogInfo("copied {}", LiveList().Count());
    std::string text;
    for (const ConsoleMessage& message : LiveList().list)
        text += message.message + "\n\n";
    engine::Input::SetClipboardText(text);
}

bool OutputPanel::CopyLine(std::size_t index) {
    MessageList& list = GetList();
    if (index >= list.Count())
        return false;
    // The clipboard gets the whole stored message, without the trimming, zoom or line number that
    // LineText applies.
    const ConsoleMessage& message = list.list[index];
    engine::Input::SetClipboardText(message.message);
    DisplayStatusViaService(fmt::format("Copied line {0} to the clipboard", message.sequenceNumber));
    return true;
}

void OutputPanel::SetFilters(std::vector<std::string> filters, bool inverted) {
    // ShouldDisplayMessage lowers only the message, so an upper-case letter left in a filter could
    // never match. Empty strings are dropped too, and if none remain, filtering is switched off
    // below.
    if (lineConfig.caseInsensitive) {
        std::vector<std::string> lowered;
        for (const std::string& filterString : filters)
            if (!filterString.empty())
                lowered.push_back(Lower(filterString));
        filters = std::move(lowered);
    }
    const bool any = !filters.empty();
    filter.SetFilters(std::move(filters), inverted);
    SetFilterEnabled(any);
}

// Switching on rebuilds the filtered list from its source, because HandleLog adds nothing to it
// while filters are off. The case setting is copied first, since the rebuild uses it.
void OutputPanel::SetFilterEnabled(bool value) {
    filtersEnabled = value;
    filter.ignoreCase = lineConfig.caseInsensitive;
    if (!value) {
        DisplayStatusViaService("Filters disabled. ");
        SetListView(liveFeed ? LiveList() : fileMessages);
        return;
    }
    if (liveFeed) {
        FilterIncomingMessages();
        SetListView(filteredMessages);
    } else {
        FilterFileMessages();
        SetListView(filteredFileMessages);
    }
    std::string joined;
    for (const std::string& filterString : filter.filterStrings)
        joined += (joined.empty() ? "" : ", ") + filterString;
    DisplayStatusViaService(
        fmt::format("Filtered {} vs {} ({})", filteredMessages.Count(), LiveList().Count(), joined));
}

void OutputPanel::FilterIncomingMessages() {
    filteredMessages.Clear();
    for (const ConsoleMessage& message : LiveList().list)
        if (filter.ShouldDisplayMessage(message))
            filteredMessages.Add(message);
}

void OutputPanel::FilterFileMessages() {
    filteredFileMessages.Clear();
    for (const ConsoleMessage& message : fileMessages.list)
        if (filter.ShouldDisplayMessage(message))
            filteredFileMessages.Add(message);
}

void OutputPanel::SetFrameVisible(bool visible) {
    frameVisible = visible;
    // Channels above 1 show as 1: an opaque red.
    listView->borderColor = engine::Color(7, 0, 0, 7);
    listView->borderWidth = visible ? 2.f : 0.f;
    listView->marginTop = 2;
}

// The time goes down to the second: for 31 December 2026, 13:45:00, and previous false the name is
// "Partial 26-12-31 13-45-00.log".
std::string LogFileName(bool previous, std::tm localTime) {
    return fmt::format("{}{:%y-%m-%d %H-%M-%S}.log", previous ? "Log " : "Partial ", localTime);
}

// A recording in progress is closed and a new file begun. With previous set, the lines still in
// the live list are written first; otherwise the file starts with the next line handled.
void OutputPanel::StartRecordingLog(bool previous) {
    if (logWriter) {
        DisplayStatusViaService("Already in record");
        logWriter.reset();
    }
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    const std::string name = LogFileName(previous, local);
    const std::filesystem::path folder = engine::Engine::Options().dataFolder;
    recordingPath = (folder / name).string();
    logWriter.emplace(recordingPath, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!*logWriter) {
        engine::LogError("[TesterGUI] Could not write the log file {}", recordingPath);
        // An empty logWriter is what IsRecording reports as not recording, so a stream that failed
        // to open must not stay in it.
        logWriter.reset();
        return;
    }
    if (TesterGUIDocumentHandler::HasInstance())
        TesterGUIDocumentHandler::Instance().onApplicationQuitEvent.Add(this, &OutputPanel::Finish);
    std::size_t written = 0;
    if (previous)
        for (const ConsoleMessage& message : LiveList().list) {
            *logWriter << message.message << '\n' << std::flush;
            ++written;
        }
    DisplayStatusViaService(fmt::format("Wrote {} messages to {}, will carry on writing", written, name));
}

void OutputPanel::StopRecordingLog() {
    if (logWriter) {
        logWriter.reset();
        DisplayStatusViaService("Stopped recording log.");
    } else {
        DisplayStatusViaService("Was stopped already.");
    }
}

// Runs when the application quits. Only this path writes the closing line; a file ended by
// StopRecordingLog or by a crash lacks it. After a stop there is no writer and the call does
// nothing.
void OutputPanel::Finish() {
    if (!logWriter)
        return;
    *logWriter << "Log closed normally\n" << std::flush;
    logWriter.reset();
}

void OutputPanel::OpenFile(const std::string& path) {
    std::error_code error;
    // The overload with an error code reports a bad path as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) {
        engine::LogError("File not found: {}", path);
        return;
    }
    engine::LogInfo("Opening file: {}", path);
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        // The file is read in binary mode and getline splits at '\n', so lines ending in "\r\n"
        // still carry the '\r'.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    fileMessages = MessageList(lines);
    liveFeed = false;
    // The enabled filter applies to the file as well, so the filtered copy is built before it is
    // shown.
    if (filtersEnabled) {
        FilterFileMessages();
        SetListView(filteredFileMessages);
    } else {
        SetListView(fileMessages);
    }
}

// HandleLog goes on filling the live list while a file is shown, so switching back needs only
// another list in the view.
void OutputPanel::StartLiveFeed() {
    liveFeed = true;
    SetListView(filtersEnabled ? filteredMessages : LiveList());
    DisplayStatusViaService("Live feed started");
}

// The text is dropped when the overlay is hidden or its service is absent.
void OutputPanel::DisplayStatusViaService(std::string text) {
    if (auto service = Core::GetService<TesterGUIService>(); service && service->IsVisible())
        service->DisplayStatus(std::move(text));
}

MessageList& OutputPanel::GetList() {
    if (liveFeed)
        return filtersEnabled ? filteredMessages : LiveList();
    return filtersEnabled ? filteredFileMessages : fileMessages;
}

// Keeps a pointer to the list, so it must outlive its time on show; the callers here pass members
// or the static live list. Buffer and item count change together so that BindItem gets indexes
// that fit the new list. The redraw itself waits for OnUpdate.
void OutputPanel::SetListView(MessageList& list) {
    shown = &list;
    lineHandler.SetBuffer(&list);
    listView->makeItem = [this] { return lineHandler.MakeItem(); };
    listView->bindItem = [this](Element& element, std::size_t index) { lineHandler.BindItem(element, index); };
    listView->itemCount = list.Count();
    Refresh();
}

std::string OutputPanel::MaskSecrets(std::string text) {
    static constexpr std::string_view words[]{"token",  "secret",   "password",  "passwd",    "key",    "auth",
                                              "bearer", "playerid", "player id", "player_id", "userid", "user_id"};
    // A plain search on a lowered copy spares most lines the much slower regular expressions. The
    // text itself keeps its case.
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (std::none_of(std::begin(words), std::end(words),
                     [&](std::string_view word) { return lower.find(word) != std::string::npos; }))
        return text;
    // A name that marks a secret, then ":", "=" or a space, then the value up to the next space, quote or comma.
    // "key" counts only where it names a service's key ("api key", "access_key", "private-key", "secretKey").
    static const std::regex secret(
        R"re(((?:access|refresh|auth|id|session|device)?[ _-]?token|secret(?:[ _-]?key)?|pass(?:word|wd)|)re"
        R"re((?:api|access|private|app|client|license|secret)[ _-]?key|authori[sz]ation|bearer|)re"
        R"re((?:player|user)[ _-]?id)(s?["']?\s*[:=]\s*["']?|\s+["']?)([^\s"',;]+))re",
        std::regex::icase);
    // "Bearer" comes before the token itself, as in "Authorization: Bearer TOKEN".
    static const std::regex bearer(R"re((bearer\s+)([^\s"',;]+))re", std::regex::icase);
    // The bearer pass has to come first. "Authorization: Bearer abc" becomes "Authorization:
    // Bearer ***" and then "Authorization: *** ***"; the other pattern alone would take "Bearer"
    // for the value and leave abc readable. Names, separators and quotes are kept: password =
    // "abc" turns into password = "***".
    return std::regex_replace(std::regex_replace(text, bearer, "$1***"), secret, "$1$2***");
}

void OutputPanel::HandleLog(std::string text, std::string stackTrace, LogKind kind) {
    // Masking comes before anything is stored or written, so the lists, the clipboard and the
    // recording all get the masked text.
    text = MaskSecrets(std::move(text));
    stackTrace = MaskSecrets(std::move(stackTrace));
    ConsoleMessage message{kind == LogKind::Exception && !stackTrace.empty() ? text + "\n" + stackTrace : text, kind,
                           ++messageSequenceNumber};
    // The filtered list takes a copy, so this must come before the message is moved into the live
    // list. It happens while a file is shown too.
    if (filtersEnabled && filter.ShouldDisplayMessage(message))
        filteredMessages.Add(message);
    LiveList().Add(std::move(message));
    if (liveFeed)
        refreshRequested = true;
    if (autoScroll)
        scrollNeeded = true;
    // Writes the text alone: the stack trace joined to an exception's message is kept in the lists
    // but not in these lines.
    if (logWriter && *logWriter)
        *logWriter << text << '\n' << std::flush;
}

void OutputPanel::DrainQueue() {
    std::vector<Queued> lines;
    {
        const std::lock_guard guard(queue->lock);
        // Swapping keeps the lock short, so writers hardly wait. Handling the lines outside it
        // also means that a line logged meanwhile can be queued without locking the same mutex
        // twice.
        lines.swap(queue->lines);
    }
    for (Queued& line : lines)
        HandleLog(std::move(line.text), {}, line.kind);
}

void OutputPanel::OnUpdate() {
    // Runs even when hidden, so that the lists and a recording stay up to date. The refresh and
    // scroll requests remain set until the panel is visible again.
    DrainQueue();
    if (!isVisible)
        return;
    if (scrollNeeded && autoScroll && refreshRequested)
        listView->ScrollToItem(-1);
    scrollNeeded = false;
    if (std::exchange(refreshRequested, false))
        RefreshItems();
}

} // namespace Velmoran::TesterGUI
