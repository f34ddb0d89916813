#pragma once

#include "devtools/testergui/element_factory.h"
#include "devtools/testergui/tester_gui_service.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velmoran::TesterGUI {

struct ConsoleLineHandlerConfiguration;
class OutputPanel;

/// A small log section that panels show their own events in.
class LogFoldout final : public ILogFoldout {
public:
    static constexpr float MinimumLogOpacity = 0.7f;
    static constexpr float LogFadeSpeed = 0.6f;
    static constexpr std::string_view LeftArrow = "\u2190 ";
    static constexpr std::string_view RightArrow = "\u2192 ";

    LogFoldout(IElementFactory& factory, std::string name, bool startOpen);
    void Log(std::string message) override;
    void Clear() override;
    void LogIncoming(std::string message) override { Log(std::string(LeftArrow) + message); }
    void LogSent(std::string message) override { Log(std::string(RightArrow) + message); }
    std::shared_ptr<Element> GetElement() override { return root; }

    int RemovedCount() const { return removedCount; }
    const std::shared_ptr<Label>& StatusLabel() const { return statusLabel; }
    bool Highlighting() const { return highlight > 0; }

private:
    void StartHighlight();

    std::shared_ptr<IElementFactory> factory;
    std::string headerFormat;
    std::shared_ptr<Foldout> root;
    int logCount = 0;
    int removedCount = 0;
    std::shared_ptr<Label> statusLabel;
    std::shared_ptr<Button> clearButton;
    /// Counts the highlights started; a running one stops when a newer one starts.
    int highlight = 0;
};

/// A group of toggles that keeps the list of the strings chosen, and tells its owner whenever it changes.
class FilterSubFoldout : public IGetElement {
public:
    explicit FilterSubFoldout(IElementFactory& factory) : factory(factory) {}
    virtual std::vector<std::string> GetFilterOptions() = 0;
    virtual std::string Name() const = 0;
    std::shared_ptr<Element> GetElement() override;
    std::vector<std::string> CurrentFilter() const { return enabled ? currentFilter : std::vector<std::string>{}; }
    const std::vector<std::string>& ChosenStrings() const { return currentFilter; }
    bool Enabled() const { return enabled; }
    std::shared_ptr<Toggle> EnableToggle() const { return enableToggle; }
    const std::vector<std::shared_ptr<Toggle>>& OptionToggles() const { return createdToggles; }

    std::function<void()> onChanged;

protected:
    void Changed() {
        if (onChanged)
            onChanged();
    }
    void Append(const std::string& option);
    void RemoveOne(const std::string& option);
    bool Contains(const std::string& option) const;

    std::shared_ptr<Foldout> content;
    bool enabled = false;
    std::shared_ptr<Toggle> enableToggle;
    std::vector<std::shared_ptr<Toggle>> createdToggles;
    IElementFactory& factory;
    std::vector<std::string> currentFilter;
    bool defaultFilterValue = true;
};

class StringFilter : public FilterSubFoldout {
public:
    StringFilter(IElementFactory& factory, ConsoleLineHandlerConfiguration& config, std::string label)
        : FilterSubFoldout(factory), label(std::move(label)), config(config) {}
    std::vector<std::string> GetFilterOptions() override;
    std::string Name() const override { return "Preconfigured Filters"; }
    std::shared_ptr<Element> GetElement() override;
    std::shared_ptr<Toggle> CustomToggle() const { return useCustom; }
    std::shared_ptr<TextField> CustomField() const { return customField; }

private:
    std::string label;
    ConsoleLineHandlerConfiguration& config;
    std::shared_ptr<Toggle> useCustom;
    std::shared_ptr<TextField> customField;
};

class ColorSubFilter : public FilterSubFoldout {
public:
    ColorSubFilter(IElementFactory& factory, ConsoleLineHandlerConfiguration& config)
        : FilterSubFoldout(factory), config(config) {}
    std::vector<std::string> GetFilterOptions() override;
    std::string Name() const override { return "Custom colors"; }
    std::shared_ptr<Element> GetElement() override;

private:
    ConsoleLineHandlerConfiguration& config;
};

/// The tool panel "Console": shows, clears and copies the console, and sets how its lines are numbered, coloured,
/// zoomed and filtered.
class ConsoleFoldout : public ITesterGUIFoldout {
public:
    std::string Name() const override { return "Console"; }
    void FillContent(IElementFactory& factory) override;
    std::shared_ptr<Foldout> Section() const { return foldout.lock(); }
    static void Describe(engine::TypeBuilder<ConsoleFoldout>& type);

private:
    void UpdateFilters();
    std::weak_ptr<Foldout> foldout;
    OutputPanel* panel = nullptr;
    std::vector<std::shared_ptr<FilterSubFoldout>> filters;
    std::shared_ptr<FilterSubFoldout> colors;
};

/// The tool panel "Console Log Files": records the console into files of the data folder and shows one of them.
class ConsoleLogReplayFoldout : public ITesterGUIFoldout {
public:
    static constexpr std::string_view RecordAllButtonLabel = "Save current and record";
    static constexpr std::string_view RecordButtonLabel = "Record from now on";
    static constexpr std::string_view StopButtonLabel = "Stop and back to live";
    static constexpr std::string_view StartedWritingLog = "Started writing log";
    static constexpr std::string_view LogMarkerButtonLabel = "Log a marker";

    std::string Name() const override { return "Console Log Files"; }
    void FillContent(IElementFactory& factory) override;
    static void Describe(engine::TypeBuilder<ConsoleLogReplayFoldout>& type);
};

/// The log files of the data folder and its sub-folders, in the order the file system gives them.
std::vector<std::string> ListLogFiles();

} // namespace Velmoran::TesterGUI
