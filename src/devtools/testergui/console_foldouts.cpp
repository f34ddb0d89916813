/*
 * Builds two tool panels around one OutputPanel, plus a small log section that other panels can
 * embed. The console panel writes its switches into the line configuration that the output returns
 * by reference, then asks the output to redraw. Each filter group keeps a list of chosen strings
 * behind an Enabled switch and reports through onChanged; the console panel answers by joining the
 * text lists or by switching the colouring. Callbacks hold raw pointers or references to the
 * output, its configuration and the groups, so those must outlive the elements.
 */
#include "devtools/testergui/console_foldouts.h"

#include "devtools/testergui/output_panel.h"
#include "devtools/testergui/prefs_param.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace Velmoran::TesterGUI {

// Log sections

LogFoldout::LogFoldout(IElementFactory& parent, std::string name, bool startOpen) {
    // The name becomes part of a format string that is filled in again on each count change, so it
    // must hold no braces of its own. "Ads" gives "Ads ({})", shown as "Ads (0)" at first.
    headerFormat = name.empty() ? "Logs ({})" : name + " ({})";
    factory = parent.GetSubFactory(fmt::format(fmt::runtime(headerFormat), 0));
    root = factory->GetFoldout();
    root->AddClass(UIStyles::logContent);
    root->SetValueWithoutNotify(startOpen);
    root->opacity = MinimumLogOpacity;
    // Runs last because it uses both factory and root; this first call also creates the Clear
    // button.
    Clear();
}

void LogFoldout::Clear() {
    root->Clear();
    // The label was a child of root and has just gone with the other children. Kept here, it would
    // make the next Log treat the first line as the status label and never remove it.
    statusLabel.reset();
    logCount = 0;
    removedCount = 0;
    root->text = fmt::format(fmt::runtime(headerFormat), 0);
    // Only the first call finds no button, so repeated clears do not stack up buttons in the
    // header.
    if (!clearButton) {
        clearButton = factory->GetButton("Clear", [this] { Clear(); });
        root->headerExtras.push_back(clearButton);
    }
}

void LogFoldout::Log(std::string message) {
    try {
        // Counts the lines logged since the last clear, including those dropped later. With room
        // for 10 lines, 12 calls give a header count of 12 and a status of "2 lines removed".
        ++logCount;
        if (LogTimes) {
            auto line = std::make_shared<Element>();
            line->row = true;
            line->AddClass(UIStyles::logRow);
            auto time = std::make_shared<Label>(fmt::format("{:.3f}s", engine::Time::Realtime()));
            time->fontScale = 0.75f;
            auto text = std::make_shared<Label>(std::move(message));
            text->AddClass(UIStyles::logLabel);
            line->Add(time);
            line->Add(text);
            root->Add(line);
        } else {
            auto text = std::make_shared<Label>(std::move(message));
            text->AddClass(UIStyles::logLabel);
            text->AddClass(UIStyles::logRow);
            root->Add(text);
        }
        // The status label, once there, takes index 0 and is not counted as a line. With a
        // Capacity of 3, the fourth line makes 4 children: index 0 goes and the label is inserted
        // there. The fifth line makes 5, more than 3 + 1, so index 1, the oldest line, goes. A
        // negative Capacity counts as 0.
        const std::size_t first = statusLabel ? 1 : 0;
        while (root->ChildCount() > static_cast<std::size_t>(std::max(0, Capacity)) + first) {
            root->RemoveAt(first);
            ++removedCount;
        }
        if (removedCount > 0) {
            if (!statusLabel) {
                statusLabel = std::make_shared<Label>();
                statusLabel->fontScale = 0.75f;
                statusLabel->italic = true;
                statusLabel->textColor = engine::Color(0.53f, 0.53f, 0.53f, 1);
                root->Insert(0, statusLabel);
            }
            statusLabel->text = fmt::format("{} lines removed", removedCount);
        } else if (statusLabel) {
            root->Remove(*statusLabel);
            statusLabel.reset();
        }
        root->text = fmt::format(fmt::runtime(headerFormat), logCount);
        // A closed section gets no fade, since nobody would see it.
        if (factory->IsBranchExpanded())
            StartHighlight();
    } catch (const std::exception&) {
        // A line that could not be shown is left out; the panel goes on.
    }
}

// Sets the section to full opacity and lets it fade by 0.6 a second towards 0.7, which takes about
// half a second. Unscaled time keeps the fade going while game time is slowed or paused.
void LogFoldout::StartHighlight() {
    const int mine = ++highlight;
    auto x = std::make_shared<float>(1);
    root->ScheduleEveryFrame([this, mine, x] {
        // A new line raises the counter, so an older fade sees a number that is not its own and
        // ends on its next frame. Without this, two fades would write the opacity in turn.
        if (mine != highlight || !factory->IsBranchExpanded())
            return false;
        root->opacity = *x;
        *x -= LogFadeSpeed * engine::Time::UnscaledDelta();
        if (*x > MinimumLogOpacity)
            return true;
        // Back to zero means that no fade is running, which is what Highlighting reports.
        highlight = 0;
        return false;
    });
}

// Filter groups

void FilterSubFoldout::Append(const std::string& option) {
    // Does not look for duplicates; callers test Contains first, because RemoveOne takes out a
    // single entry and a second copy would stay in the filter.
    currentFilter.push_back(option);
}

void FilterSubFoldout::RemoveOne(const std::string& option) {
    auto found = std::find(currentFilter.begin(), currentFilter.end(), option);
    if (found != currentFilter.end())
        currentFilter.erase(found);
}

bool FilterSubFoldout::Contains(const std::string& option) const {
    return std::find(currentFilter.begin(), currentFilter.end(), option) != currentFilter.end();
}

// Builds the group switched off. Saved choices go into currentFilter right away, but CurrentFilter
// returns an empty list until the Enabled switch is turned on, so they have no effect yet.
std::shared_ptr<Element> FilterSubFoldout::GetElement() {
    content = factory.GetSubFoldout(Name());
    const std::vector<std::string> options = GetFilterOptions();
    enableToggle = factory.GetToggle(
        "Enabled",
        [this](bool on) {
            // Set before Changed is called, because the owner's handler reads CurrentFilter, which
            // depends on this flag.
            enabled = on;
            for (const auto& toggle : createdToggles)
                toggle->enabled = on;
            // Brings the list back in line with the toggles, using each toggle's label as the
            // string. Entries that have no toggle, such as a custom text, are left alone.
            for (const auto& toggle : createdToggles) {
                if (toggle->Value() && !Contains(toggle->label))
                    Append(toggle->label);
                else if (!toggle->Value())
                    RemoveOne(toggle->label);
            }
            Changed();
        },
        false);
    content->Add(enableToggle);
    content->Add(factory.GetLabel("Filters:"));
    for (const std::string& option : options) {
        // The key joins option and group name, so the same text in two groups is stored apart:
        // "net" becomes "netPreconfigured Filters" here and "netCustom colors" in the colour
        // group.
        auto stored = std::make_shared<BoolParam>(option + Name(), defaultFilterValue);
        auto toggle = factory.GetToggle(
            option,
            [this, option, stored](bool on) {
                if (on && !Contains(option))
                    Append(option);
                else if (!on && Contains(option))
                    RemoveOne(option);
                stored->SetValue(on);
                Changed();
            },
            stored->Value());
        createdToggles.push_back(toggle);
        // Option toggles can be used only while the group is on; the Enabled handler above unlocks
        // them.
        toggle->enabled = false;
        if (stored->Value())
            Append(option);
        content->Add(toggle);
    }
    return content;
}

std::vector<std::string> StringFilter::GetFilterOptions() {
    if (!config.settings) {
        engine::LogInfo("no settings");
        return {};
    }
    std::vector<std::string> options;
    // Empty presets are skipped, so no toggle is made without a label.
    for (const std::string& preset : config.settings->predefinedFilters)
        if (!preset.empty())
            options.push_back(preset);
    return options;
}

std::shared_ptr<Element> StringFilter::GetElement() {
    // Must come first: it creates content and enableToggle, which the rest extends. The heading is
    // then replaced by label, while Name() goes on serving as part of the storage keys, so
    // changing the heading loses no saved choices.
    FilterSubFoldout::GetElement();
    content->text = label;
    customField = factory.GetTextField("Custom:");
    useCustom = factory.GetToggle("Use Custom Filter", std::function<void(bool)>{}, false);
    useCustom->marginLeft = 4;
    customField->enabled = false;
    useCustom->enabled = false;
    enableToggle->RegisterValueChanged([this](bool, bool on) {
        const std::string& custom = customField->Value();
        if (useCustom->Value() && !custom.empty() && !Contains(custom))
            Append(custom);
        useCustom->enabled = on;
        customField->enabled = on;
    });
    // Adds the custom text to the chosen strings or takes it out. With an empty field there is no
    // string to move, so the handler ends after the first notice.
    useCustom->RegisterValueChanged([this](bool, bool on) {
        Changed();
        const std::string& custom = customField->Value();
        if (custom.empty())
            return;
        if (on) {
            if (!Contains(custom))
                Append(custom);
            Changed();
        } else {
            if (Contains(custom))
                RemoveOne(custom);
            Changed();
        }
    });
    auto stored = std::make_shared<StringParam>("Custom Filter");
    // Loaded without notice and before the handler below is registered, so a saved text appears in
    // the field but does not turn the custom filter on by itself.
    customField->SetValueWithoutNotify(stored->Value());
    customField->RegisterValueChanged([this, stored](const std::string& previous, const std::string& now) {
        // The toggle follows the text: a field with content switches it on, an emptied one
        // switches it off. Typing "t" after "ne" appends "net" and then removes "ne", so only the
        // latest text stays. The Contains tests matter because the toggle's own handler may
        // already have added or removed the string.
        useCustom->SetValue(!now.empty());
        if (!now.empty() && !Contains(now))
            Append(now);
        if (!previous.empty() && Contains(previous))
            RemoveOne(previous);
        Changed();
        stored->SetValue(now);
    });
    content->Add(useCustom);
    content->Add(customField);
    return content;
}

std::vector<std::string> ColorSubFilter::GetFilterOptions() {
    if (!config.settings) {
        engine::LogError("[TesterGUI] no settings");
        return {};
    }
    // Makes one option for each rule, whose text later serves to find the rule again from its
    // toggle.
    std::vector<std::string> options;
    for (const ColorFilterConfiguration& rule : config.settings->colorFilters)
        options.push_back(rule.filterString);
    return options;
}

std::shared_ptr<Element> ColorSubFilter::GetElement() {
    FilterSubFoldout::GetElement();
    // Without rules there is nothing to switch, so the Enabled switch is hidden and the group
    // stays off.
    if (!config.settings || config.settings->colorFilters.empty()) {
        content->Add(factory.GetLabel("No color filtering presets found."));
        content->Add(factory.GetLabel("Please add color filters in config node"));
        enableToggle->displayed = false;
        return content;
    }
    enableToggle->RegisterValueChanged([this](bool, bool on) {
        for (const auto& toggle : createdToggles)
            toggle->enabled = on;
        const auto& rules = config.settings->colorFilters;
        // Narrows the flag set by the base class: the switch being on is not enough, at least one
        // rule must be enabled too. With two rules, both off, enabled ends up false although the
        // switch shows on.
        enabled = on && std::any_of(rules.begin(), rules.end(), [](const auto& rule) { return rule.enabled; });
        config.enableColorFiltering = enabled;
        Changed();
    });
    for (const auto& toggle : createdToggles) {
        auto& rules = config.settings->colorFilters;
        // Finds the rule by its text and takes the first match, so each rule needs a text of its
        // own.
        auto rule = std::find_if(rules.begin(), rules.end(), [&](const ColorFilterConfiguration& entry) {
            return entry.filterString == toggle->label;
        });
        if (rule == rules.end())
            continue;
        toggle->swatch = rule->color;
        toggle->paddingLeft = 20;
        // The handler keeps an index, not the iterator, because a change to the vector could
        // invalidate the iterator. The bounds test covers a list that has become shorter since the
        // panel was built.
        const std::size_t index = static_cast<std::size_t>(rule - rules.begin());
        ConsoleConfiguration* settings = config.settings;
        toggle->RegisterValueChanged([settings, index](bool, bool on) {
            if (index < settings->colorFilters.size())
                settings->colorFilters[index].enabled = on;
        });
        // The handler hears only later changes, so the saved state is copied to the rule here.
        rule->enabled = toggle->Value();
    }
    return content;
}

// The console panel

void ConsoleFoldout::FillContent(IElementFactory& factory) {
    foldout = factory.GetFoldout();
    auto service = ElementFactory::Service();
    panel = service ? service->GetOutputPanel() : nullptr;
    // Without an output the section stays empty, and UpdateFilters returns early because panel is
    // null.
    if (!panel)
        return;
    OutputPanel* output = panel;
    ConsoleLineHandlerConfiguration& config = output->LineConfig();
    factory.AddToggle(
        "Show console", [output](bool on) { output->SetIsVisible(on); }, output->IsVisible());
    factory.AddButton("Clear", [output] {
        output->Clear();
        output->DisplayStatusViaService("Cleared console");
    });
    factory.AddButton("Clear half of messages", [output] {
        output->DisplayStatusViaService(output->ClearHalf() ? "Cleared half of messages" : "Not enough messages");
    });
    factory.AddButton("Copy to clipboard", [output] {
        output->CopyToClipboard();
        output->DisplayStatusViaService("Copied Console to Clipboard");
    });
    factory.AddToggle(
        "Auto scroll", [output](bool on) { output->autoScroll = on; }, true);

    auto lineNumbers = std::make_shared<BoolParam>("Line numbers", config.lineNumbers);
    factory.Add(factory.GetToggle(
        "Line numbers", "lineNumbers",
        [this, lineNumbers, &config](bool on) {
            config.lineNumbers = on;
            lineNumbers->SetValue(on);
            UpdateFilters();
        },
        lineNumbers->Value()));
    // Applies the saved choice now, since the handler runs only when the switch is used.
    config.lineNumbers = lineNumbers->Value();

    auto caseToggle = factory.GetToggle(
        "Case insensitive", "filterCase",
        [this, &config](bool on) {
            config.caseInsensitive = on;
            UpdateFilters();
        },
        false);
    factory.Add(caseToggle);
    config.caseInsensitive = caseToggle->Value();
    factory.AddToggle(
        "Exclude (invert)",
        [this, &config](bool on) {
            config.invertFilter = on;
            UpdateFilters();
        },
        false);

    colors = std::make_shared<ColorSubFilter>(factory, config);
    // Colouring needs both the group switched on and at least one chosen string.
    colors->onChanged = [this, output, &config] {
        config.enableColorFiltering = colors->Enabled() && !colors->CurrentFilter().empty();
        output->RefreshItems();
    };
    factory.Add(colors->GetElement());
    // Called once by hand so that the configuration matches the new group, which starts switched
    // off.
    colors->onChanged();

    // Drops the groups of an earlier fill; otherwise their strings would still be joined into the
    // filter.
    filters.clear();
    auto text = std::make_shared<StringFilter>(factory, config, "Text match");
    text->onChanged = [this] { UpdateFilters(); };
    filters.push_back(text);
    factory.Add(text->GetElement());

    auto zoom = factory.AddSubFoldout("Substring zoom");
    auto zoomOn = factory.GetToggle(
        "Enabled",
        [output, &config](bool on) {
            config.useMessageZoom = on;
            output->RefreshItems();
        },
        false);
    zoom->Add(zoomOn);
    auto zoomFrom = std::make_shared<FloatParam>("zoomFrom", static_cast<float>(config.zoomStart));
    auto zoomTo = std::make_shared<FloatParam>("zoomTo", static_cast<float>(config.zoomLength));
    auto start = factory.GetSlider("\u3016    Start", 0, 160, zoomFrom->Value());
    auto length = factory.GetSlider("       Len    \u3017", 20, 300, zoomTo->Value());
    // The cast drops the fraction: a slider at 42.8 gives 42.
    config.zoomStart = static_cast<std::int32_t>(zoomFrom->Value());
    config.zoomLength = static_cast<std::int32_t>(zoomTo->Value());
    start->RegisterValueChanged([output, zoomFrom, &config](float, float now) {
        config.zoomStart = static_cast<std::int32_t>(now);
        zoomFrom->SetValue(now);
        output->RefreshItems();
    });
    // Raw pointers, because a slider whose own handler held a shared pointer to it would never be
    // freed.
    Slider* startSlider = start.get();
    Slider* lengthSlider = length.get();
    length->RegisterValueChanged([output, zoomTo, startSlider, lengthSlider, &config](float, float now) {
        // Keeps the value at least 10 above the start slider: with start at 50, a value of 40 is
        // moved up to 60. The return leaves saving and redrawing to the change that SetValue
        // raises, which passes this test. The highest start, 160, asks for 170, well within the
        // slider's 300.
        if (now < startSlider->Value() + 10) {
            lengthSlider->SetValue(startSlider->Value() + 10);
            return;
        }
        config.zoomLength = static_cast<std::int32_t>(now);
        zoomTo->SetValue(now);
        output->RefreshItems();
    });
    zoom->Add(start);
    zoom->Add(length);

    UpdateFilters();
    output->Refresh();
}

void ConsoleFoldout::UpdateFilters() {
    if (!panel)
        return;
    // Gathers the strings of the groups that are on; a group that is off adds none. The frame
    // shows only while something is being filtered, also when the match is inverted.
    std::vector<std::string> joined;
    for (const auto& group : filters)
        for (const std::string& entry : group->CurrentFilter())
            joined.push_back(entry);
    panel->SetFrameVisible(!joined.empty());
    panel->SetFilters(joined, panel->LineConfig().invertFilter);
    panel->RefreshItems();
}

// The log-file panel

std::vector<std::string> ListLogFiles() {
    std::vector<std::string> files;
    std::error_code error;
    const std::filesystem::path folder = engine::Engine::Options().dataFolder;
    // The error_code forms keep a missing or unreadable folder from throwing: the walk ends and
    // the files found so far are returned. The extension must match exactly, so "a.log" is listed
    // but "a.LOG" and "a.log.txt" are not.
    for (std::filesystem::recursive_directory_iterator at(folder, error), end; !error && at != end; at.increment(error))
        if (at->is_regular_file(error) && at->path().extension() == ".log")
            files.push_back(at->path().string());
    return files;
}

void ConsoleLogReplayFoldout::FillContent(IElementFactory& factory) {
    if (!factory.GetFoldout())
        return;
    auto service = ElementFactory::Service();
    OutputPanel* output = service ? service->GetOutputPanel() : nullptr;
    if (!output)
        return;
    factory.AddLabel("Record control");
    auto live = factory.GetButton("Switch to live console", [output] { output->StartLiveFeed(); });
    auto recordAll = factory.GetButton(std::string(RecordAllButtonLabel), {});
    auto stop = factory.GetButton(std::string(StopButtonLabel), {});
    auto record = factory.GetButton(std::string(RecordButtonLabel), {});
    // Writes the local time to the log as a line to look for later; the button works only during a
    // recording.
    auto marker = factory.GetButton(std::string(LogMarkerButtonLabel), [] {
        const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm local{};
        localtime_r(&now, &local);
        engine::LogInfo("[Manual log marker placed] {:%Y-%m-%d %H:%M:%S}", local);
    });
    recordAll->AddClass(UIStyles::confirmButton);
    record->AddClass(UIStyles::confirmButton);
    live->AddClass(UIStyles::cancelButton);
    // GetButton only creates a button, so the order of these Add calls sets the order on screen,
    // not the order of creation above.
    factory.Add(recordAll);
    factory.Add(record);
    factory.Add(stop);
    factory.Add(marker);
    factory.Add(live);
    // There is nothing to switch back from until a log file has been opened; the file buttons
    // below enable it.
    live->enabled = false;

    auto files = factory.AddSubFactory("Log files");
    const std::vector<std::string> found = ListLogFiles();
    Button* liveButton = live.get();
    for (const std::string& path : found) {
        const std::string name = std::filesystem::path(path).filename().string();
        auto button = files->AddButton(name, [output, path, liveButton] {
            output->DisplayStatusViaService(fmt::format("Loading {}", path));
            output->OpenFile(path);
            liveButton->enabled = true;
        });
        // Names of more than 20 characters get a smaller font, about 0.82 of the normal size.
        button->fontScale = name.size() > 20 ? 9.f / 11 : 1;
    }
    files->AddLabel(
        fmt::format("Found {} *.log files in {}", found.size(), engine::Engine::Options().dataFolder.string()));
    // Up to 9 files the list starts open; from 10 on it starts closed.
    files->SetIsExpanded(found.size() < 10);
    stop->enabled = false;
    marker->enabled = false;

    Button* all = recordAll.get();
    Button* fromNow = record.get();
    Button* stopButton = stop.get();
    Button* markerButton = marker.get();
    // Keeps the buttons in two opposite pairs: either the two record buttons work, or stop and
    // marker do. This prevents a second recording from being started over a running one.
    const auto started = [all, fromNow, stopButton, markerButton](bool on) {
        all->enabled = !on;
        fromNow->enabled = !on;
        stopButton->enabled = on;
        markerButton->enabled = on;
    };
    recordAll->onClicked.push_back([output, started] {
        started(true);
        // The flag is what sets the two record buttons apart: true for saving the current content
        // too, false for recording from now on. The log line comes after the call, once recording
        // has been asked for.
        output->StartRecordingLog(true);
        engine::LogInfo("{}", StartedWritingLog);
    });
    record->onClicked.push_back([output, started] {
        started(true);
        output->StartRecordingLog(false);
        engine::LogInfo("{}", StartedWritingLog);
    });
    stop->onClicked.push_back([output, started] {
        // The recording is ended before the output is sent back to the live feed, and only then
        // can a new one be started.
        output->StopRecordingLog();
        output->StartLiveFeed();
        started(false);
    });
}

void ConsoleFoldout::Describe(engine::TypeBuilder<ConsoleFoldout>& type) {
    type.Base<ITesterGUIFoldout>();
}

void ConsoleLogReplayFoldout::Describe(engine::TypeBuilder<ConsoleLogReplayFoldout>& type) {
    type.Base<ITesterGUIFoldout>();
    type.Attribute(DefaultVisibility{false});
}

} // namespace Velmoran::TesterGUI
