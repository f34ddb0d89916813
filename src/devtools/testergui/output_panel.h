#pragma once

#include "devtools/testergui/element_factory.h"
#include "devtools/testergui/tester_gui_config_node.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran::TesterGUI {

class ConsoleFoldout;
class TesterGUIService;

enum class LogKind : std::int32_t { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

struct ConsoleMessage {
    std::string message;
    LogKind type = LogKind::Log;
    std::int32_t sequenceNumber = 0;
};

/// A list that drops its oldest entries in chunks once it holds more than capacity + removeOverlap; a capacity of 0
/// or less leaves it unbounded.
template <class T>
class LimitedList {
public:
    /// Holds `capacity` entries and at most `removeOverlap` more (at least one more), then drops that many of the
    /// oldest at once; a capacity below 1 holds everything.
    LimitedList(std::int32_t capacity, std::int32_t removeOverlap)
        : capacity(capacity), removeOverlap(std::max(removeOverlap, 1)) {}
    std::size_t Count() const { return list.size(); }
    void Clear() { list.clear(); }
    void Add(T entry) {
        list.push_back(std::move(entry));
        if (capacity >= 1 && list.size() > static_cast<std::size_t>(capacity) + static_cast<std::size_t>(removeOverlap))
            list.erase(list.begin(), list.begin() + removeOverlap);
    }
    std::vector<T> list;

private:
    std::int32_t capacity;
    std::int32_t removeOverlap;
};

class MessageList : public LimitedList<ConsoleMessage> {
public:
    MessageList(std::int32_t capacity, std::int32_t removeOverlap) : LimitedList(capacity, removeOverlap) {}
    /// One Log message per line, numbered from 1.
    explicit MessageList(const std::vector<std::string>& lines);
};

/// How the console shows its lines; shared by the output panel and the console's tool panels.
struct ConsoleLineHandlerConfiguration {
    ConsoleConfiguration* settings = nullptr;
    bool enableColorFiltering = false;
    bool lineNumbers = false;
    bool caseInsensitive = false;
    bool invertFilter = false;
    std::int32_t maxMessageLen = 300;
    bool useMessageZoom = false;
    std::int32_t zoomStart = 20;
    std::int32_t zoomLength = 200;
};

class ConsoleMessageFilter {
public:
    std::vector<std::string> filterStrings;
    bool ignoreCase = false;
    bool invert = false;
    void SetFilters(std::vector<std::string> filters, bool inverted);
    bool ShouldDisplayMessage(const ConsoleMessage& message) const;
};

class ConsoleLineHandler {
public:
    explicit ConsoleLineHandler(ConsoleLineHandlerConfiguration& settings) : settings(settings) {}
    void SetBuffer(MessageList* list) { buffer = list; }
    std::shared_ptr<Element> MakeItem() const { return std::make_shared<Label>(); }
    void BindItem(Element& element, std::size_t index) const;
    /// The text and colour that a line shows.
    std::string LineText(const ConsoleMessage& message) const;
    engine::Color LineColor(const ConsoleMessage& message) const;

private:
    ConsoleLineHandlerConfiguration& settings;
    MessageList* buffer = nullptr;
};

/// The overlay's console: every line of the game's log from the moment the overlay's service starts, kept in
/// bounded lists and shown in a list that binds only the visible lines; it also records the log into files of the
/// data folder and shows a stored file instead of the live lines.
class OutputPanel : public IGetElement, public engine::Tracked {
public:
    explicit OutputPanel(IElementFactory& factory);
    ~OutputPanel() override;

    void Setup();
    void Teardown();
    std::shared_ptr<Element> GetElement() override { return content; }

    bool IsVisible() const;
    void SetIsVisible(bool visible);
    bool autoScroll = true;
    void SetConsoleContainer(std::shared_ptr<Element> element) { container = std::move(element); }
    void SetConsoleFoldout(ConsoleFoldout* foldout) { consoleFoldout = foldout; }
    void OnVisibilityChanged(bool visible) { isVisible = visible; }

    void Refresh() { refreshRequested = true; }
    void RefreshItems();
    void Clear();
    bool ClearHalf();
    void CopyToClipboard();
    /// Puts the shown line at that index on the clipboard, as a tap on it does; false past the end.
    bool CopyLine(std::size_t index);
    void SetFilters(std::vector<std::string> filters, bool inverted);
    void SetFilterEnabled(bool value);
    void FilterIncomingMessages();
    void FilterFileMessages();
    void SetFrameVisible(bool visible);
    bool FrameVisible() const { return frameVisible; }

    void StartRecordingLog(bool previous);
    void StopRecordingLog();
    void Finish();
    void OpenFile(const std::string& path);
    void StartLiveFeed();
    bool IsRecording() const { return logWriter.has_value(); }
    const std::string& RecordingPath() const { return recordingPath; }

    void DisplayStatusViaService(std::string text);
    MessageList& GetList();
    void SetListView(MessageList& list);

    /// Takes in what the log's writers queued; the per-frame callback calls it, and tests may.
    void DrainQueue();
    void OnUpdate();
    /// One line as the engine's log delivers it.
    void HandleLog(std::string text, std::string stackTrace, LogKind kind);
    /// The line with the values of tokens, secrets, passwords, keys of outside services and player ids written as
    /// "***", so that neither the console nor its log files show them.
    static std::string MaskSecrets(std::string text);

    ConsoleLineHandlerConfiguration& LineConfig() { return lineConfig; }
    ListView& List() { return *listView; }
    static MessageList& AllMessages();
    const MessageList& FilteredMessages() const { return filteredMessages; }
    const MessageList& FileMessages() const { return fileMessages; }
    bool LiveFeed() const { return liveFeed; }
    bool FiltersEnabled() const { return filtersEnabled; }
    const ConsoleMessageFilter& Filter() const { return filter; }

private:
    void ToggleConsoleFoldout();

    ConsoleLineHandlerConfiguration lineConfig;
    std::shared_ptr<TesterGUIConfigNode> node;
    ConsoleFoldout* consoleFoldout = nullptr;
    ConsoleLineHandler lineHandler;
    std::shared_ptr<Element> content;
    std::shared_ptr<ListView> listView;
    ConsoleMessageFilter filter;
    MessageList filteredMessages;
    MessageList filteredFileMessages{0, 0};
    MessageList fileMessages{0, 0};
    MessageList* shown = nullptr;
    bool scrollNeeded = false;
    bool filtersEnabled = false;
    bool refreshRequested = false;
    bool frameVisible = false;
    std::optional<std::ofstream> logWriter;
    std::string recordingPath;
    bool liveFeed = true;
    std::int32_t messageSequenceNumber = 0;
    bool isVisible = true;
    std::shared_ptr<Element> container;

    struct Queued {
        std::string text;
        LogKind kind;
    };
    struct Queue {
        std::mutex lock;
        std::vector<Queued> lines;
    };
    /// Shared with the listener, which the log's writers call on their own threads.
    std::shared_ptr<Queue> queue = std::make_shared<Queue>();
    std::unique_ptr<engine::LogListener> listener;
    bool subscribed = false;
};

/// "Log 26-12-31 13-45-00.log": what a recording is called that starts at that local time.
std::string LogFileName(bool previous, std::tm localTime);

} // namespace Velmoran::TesterGUI
