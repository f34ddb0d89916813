#pragma once

#include "engine/core/event.h"
#include "framework/util/semaphore.h"

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Velmoran::Localization {

/// A text with placeholders that do not fit its values: an index without a value, or a brace without its pair.
class FormatError : public std::invalid_argument {
public:
    using invalid_argument::invalid_argument;
};

/// `pattern` with `values` in its numbered placeholders "{0}", "{1}", ...; "{{" and "}}" stand for braces. A
/// placeholder may carry an alignment or format after its index, which is ignored. Throws `FormatError`.
std::string FormatPlaceholders(std::string_view pattern, std::span<const std::string> values);

/// A key of the localization service's texts, or a text to show as it is.
struct LocalizedEntry {
    LocalizedEntry() = default;
    explicit LocalizedEntry(std::string key) : localizedStringKey(std::move(key)) {}
    LocalizedEntry(std::string text, bool isKey)
        : isValueLocalizedStringKey(isKey), localizedStringKey(isKey ? text : std::string()),
          rawString(isKey ? std::string() : std::move(text)) {}

    /// A key's text in the active language (the key where there is none, or where no service runs), or the raw text.
    std::string Value() const;
    std::string GetTranslatedString() const { return Value(); }

    bool isValueLocalizedStringKey = true;
    std::string localizedStringKey;
    std::string rawString;

    static void Describe(engine::TypeBuilder<LocalizedEntry>& type);
};

/// A text of a screen or dialog, with parameters that are keys or raw texts themselves. Its value is resolved when it
/// is read and kept until a change makes it dirty; edits between `BeginBatchEdit` and `EndBatchEdit` resolve it once.
class LocalizedText : public engine::Tracked {
public:
    LocalizedText() = default;
    explicit LocalizedText(std::string key) : localizedEntry(std::move(key)) {}
    LocalizedText(std::string text, bool isKey) : localizedEntry(std::move(text), isKey) {}
    LocalizedText(std::string key, std::vector<LocalizedEntry> parameters)
        : localizedEntry(std::move(key)), localizedTextParams(std::move(parameters)) {}
    LocalizedText(std::string text, bool isKey, std::vector<LocalizedEntry> parameters)
        : localizedEntry(std::move(text), isKey), localizedTextParams(std::move(parameters)) {}
    explicit LocalizedText(LocalizedEntry entry, std::vector<LocalizedEntry> parameters = {})
        : localizedEntry(std::move(entry)), localizedTextParams(std::move(parameters)) {}
    /// The same text and parameters, with nobody subscribed.
    LocalizedText(const LocalizedText& other)
        : engine::Tracked(other), localizedEntry(other.localizedEntry), localizedTextParams(other.localizedTextParams) {
    }
    LocalizedText& operator=(const LocalizedText& other);

    const std::string& Value();
    /// The value as it was last resolved.
    const std::string& ToString() const { return value; }
    std::vector<std::string> Parameters() const;

    void SetLocalizedStringKey(std::string key);
    void SetLocaleKey(std::string key) { SetLocalizedStringKey(std::move(key)); }
    void SetRawString(std::string text);
    /// A negative index goes to the exceptions switch; one past the end adds empty key entries up to it.
    void SetLocalizedStringParameter(int index, std::string key) { SetParameter(index, std::move(key), true); }
    void SetLocaleKeyParameter(int index, std::string key) { SetParameter(index, std::move(key), true); }
    void SetRawStringParameter(int index, std::string text) { SetParameter(index, std::move(text), false); }

    void BeginBatchEdit() { batchEditingSemaphore.Raise(); }
    /// Resolves the text at once when this closes the last batch and something changed.
    void EndBatchEdit();

    /// Raised by every change of the text or a parameter.
    engine::Event<> BecameDirty;
    /// Raised after the value was resolved again.
    engine::Event<> ValueUpdated;

    LocalizedEntry localizedEntry;
    std::vector<LocalizedEntry> localizedTextParams;

    static void Describe(engine::TypeBuilder<LocalizedText>& type);

private:
    void SetParameter(int index, std::string text, bool isKey);
    void MarkDirty();
    void Recompute();

    bool isDirty = true;
    Semaphore batchEditingSemaphore;
    std::string value;
};

} // namespace Velmoran::Localization

namespace Velmoran::UI::PredefinedWindows {

/// What a message dialog shows: a title, a message and one text per button.
struct MessageDialogContent {
    Localization::LocalizedText titleContent;
    Localization::LocalizedText textContent;
    std::vector<Localization::LocalizedText> buttonsContent;
    /// The button whose action runs when the dialog is hidden without a press.
    int buttonToPressWhenHiding = 0;

    // The older plain form: keys and their parameters, moved into the texts above by `MoveFormerContent`.
    std::string title;
    std::vector<std::string> titleParams;
    std::string text;
    std::vector<std::string> textParams;
    std::vector<std::string> buttons;
    std::vector<std::vector<std::string>> buttonParams;

    /// Runs after the content was read, so that old data shows the same.
    void MoveFormerContent();

    static void Describe(engine::TypeBuilder<MessageDialogContent>& type);
};

} // namespace Velmoran::UI::PredefinedWindows
