/*
 * Turns a localization key or raw text, plus parameters, into the string to show, and keeps the
 * result until something changes. Setters of LocalizedText end in MarkDirty, which recomputes at
 * once or, during a batch edit, leaves it to EndBatchEdit or the next Value call. Recompute asks
 * the localization service for the text and lets FormatPlaceholders insert the parameters.
 * MessageDialogContent holds such texts and converts its older plain-string fields into them after
 * being read.
 */
#include "framework/localization/localized_text.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "framework/localization/localization_service.h"

#include <charconv>

namespace Velmoran::Localization {

// Copies the pattern in one pass and replaces "{n}" by the value at that index: "{0} of {1}" with
// "3" and "10" gives "3 of 10". Doubled braces stand for one, so "{{0}}" gives "{0}". Inserted
// values are not scanned again, so braces in them are harmless.
std::string FormatPlaceholders(std::string_view pattern, std::span<const std::string> values) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            // A closing brace that belongs to a placeholder is skipped together with it, so one
            // met here has no partner.
            throw FormatError("Input string was not in a correct format.");
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const std::size_t close = pattern.find('}', i);
        if (close == std::string_view::npos)
            throw FormatError("Input string was not in a correct format.");
        const std::string_view inside = pattern.substr(i + 1, close - i - 1);
        std::size_t index = 0;
        // The index type is unsigned, so "{-1}" is refused, as are "{}" and "{ 0}". Whatever
        // follows a colon or comma is accepted but not applied: "{0:N2}" inserts the value
        // unchanged.
        const auto [end, error] = std::from_chars(inside.data(), inside.data() + inside.size(), index);
        if (error != std::errc() || end == inside.data() ||
            (end != inside.data() + inside.size() && *end != ':' && *end != ','))
            throw FormatError("Input string was not in a correct format.");
        // Too few values is an error; surplus ones are ignored.
        if (index >= values.size())
            throw FormatError("Index (zero based) must be greater than or equal to zero and less than the size of the "
                              "argument list.");
        out += values[index];
        // Stops on the closing brace, and the loop's increment then steps past it.
        i = close;
    }
    return out;
}

namespace {

// Gives null both when there is no service and when the service is some other implementation;
// Recompute then works without translations.
LocalizationService* Service() {
    return dynamic_cast<LocalizationService*>(Core::Localization.get());
}

} // namespace

std::string LocalizedEntry::Value() const {
    if (!isValueLocalizedStringKey)
        return rawString;
    ILocalizationService* service = Core::Localization.get();
    if (!service)
        return localizedStringKey;
    std::string text;
    // The result can be ignored, because LocalizationService also fills the text when the key is
    // missing.
    service->TryGetString(localizedStringKey, text);
    return text;
}

// The former names let data saved under them still be read.
void LocalizedEntry::Describe(engine::TypeBuilder<LocalizedEntry>& type) {
    type.FormerName("Velmoran.Localization.LabelText");
    type.Field("isValueLocalizedStringKey", &LocalizedEntry::isValueLocalizedStringKey).Formerly("isLocaleKey");
    type.Field("localizedStringKey", &LocalizedEntry::localizedStringKey).Formerly("localeKey");
    type.Field("rawString", &LocalizedEntry::rawString);
}

// Copies only the content. The computed value is worked out anew, so this object's own listeners
// are told of the change; assigning an object to itself raises nothing.
LocalizedText& LocalizedText::operator=(const LocalizedText& other) {
    if (this != &other) {
        localizedEntry = other.localizedEntry;
        localizedTextParams = other.localizedTextParams;
        MarkDirty();
    }
    return *this;
}

void LocalizedText::Describe(engine::TypeBuilder<LocalizedText>& type) {
    type.FormerName("Velmoran.Localization.LabelContent");
    type.Field("localizedEntry", &LocalizedText::localizedEntry).Formerly("labelText");
    type.Field("localizedTextParams", &LocalizedText::localizedTextParams).Formerly("labelTextParams");
    // Reading fills the fields without going through the setters, so the value is only marked
    // stale here and computed at the next Value call.
    type.AfterRead([](LocalizedText& text) { text.isDirty = true; });
}

// May recompute and so raise ValueUpdated, even though it looks like a plain getter.
const std::string& LocalizedText::Value() {
    if (isDirty)
        Recompute();
    return value;
}

// The position in the list is the placeholder number. Each parameter may itself be a key and is
// then translated.
std::vector<std::string> LocalizedText::Parameters() const {
    std::vector<std::string> values;
    values.reserve(localizedTextParams.size());
    for (const LocalizedEntry& parameter : localizedTextParams)
        values.push_back(parameter.Value());
    return values;
}

void LocalizedText::SetLocalizedStringKey(std::string key) {
    localizedEntry.isValueLocalizedStringKey = true;
    localizedEntry.localizedStringKey = std::move(key);
    MarkDirty();
}

void LocalizedText::SetRawString(std::string text) {
    localizedEntry.isValueLocalizedStringKey = false;
    localizedEntry.rawString = std::move(text);
    MarkDirty();
}

// Grows the list as needed: index 2 on an empty list makes three entries, the first two left at
// their defaults. Only the string chosen by `isKey` is replaced; the other keeps its content.
void LocalizedText::SetParameter(int index, std::string text, bool isKey) {
    if (index < 0) {
        Exceptions::Throw(ArgumentError("Index has to be greater than 0"));
        return;
    }
    const auto at = static_cast<std::size_t>(index);
    if (at >= localizedTextParams.size())
        localizedTextParams.resize(at + 1);
    LocalizedEntry& entry = localizedTextParams[at];
    entry.isValueLocalizedStringKey = isKey;
    (isKey ? entry.localizedStringKey : entry.rawString) = std::move(text);
    MarkDirty();
}

// Batches may nest; only the release that unlocks the semaphore recomputes, and only if something
// changed, so many edits cost one update.
void LocalizedText::EndBatchEdit() {
    batchEditingSemaphore.Release();
    if (batchEditingSemaphore.IsUnlocked() && isDirty)
        Recompute();
}

// BecameDirty is raised for each change, even within a batch, whereas ValueUpdated waits for the
// recomputation.
void LocalizedText::MarkDirty() {
    isDirty = true;
    BecameDirty.Raise();
    if (batchEditingSemaphore.IsUnlocked())
        Recompute();
}

void LocalizedText::Recompute() {
    const LocalizationService* service = Service();
    const LocalizedEntry& entry = localizedEntry;
    const std::string& plain = entry.isValueLocalizedStringKey ? entry.localizedStringKey : entry.rawString;
    if (!service) {
        // Parameters are not inserted here, so placeholders stay visible in the text.
        value = plain;
    } else {
        const auto unformatted = [&] { return entry.isValueLocalizedStringKey ? service->GetString(plain) : plain; };
        // Without parameters the formatter is skipped, so braces in the text stay exactly as
        // written and cannot cause an error.
        if (localizedTextParams.empty()) {
            value = unformatted();
        } else {
            const std::vector<std::string> parameters = Parameters();
            try {
                value = FormatPlaceholders(unformatted(), parameters);
            } catch (const FormatError& error) {
                // A text that does not fit its parameters is shown with its placeholders and
                // logged, so a faulty translation does not throw into the caller.
                value = unformatted();
                engine::LogError("Incorrect parameters count ({0}) in LocalizedText using localized string key "
                                 "\"{1}\". FormatException message: {2}",
                                 parameters.size(), entry.localizedStringKey, error.what());
            }
        }
    }
    // Cleared before the event, so a listener that calls Value gets the new string and does not
    // start another recomputation.
    isDirty = false;
    ValueUpdated.Raise();
}

} // namespace Velmoran::Localization

namespace Velmoran::UI::PredefinedWindows {

namespace {

// Empty former fields leave the target alone, so content already stored in the newer form is kept.
// Emptying the former ones afterwards makes a repeated call do nothing.
void Move(std::string& former, std::vector<std::string>& formerParameters, Localization::LocalizedText& target) {
    if (!former.empty()) {
        target.localizedEntry = Localization::LocalizedEntry(std::move(former));
        former.clear();
    }
    if (!formerParameters.empty()) {
        target.localizedTextParams.clear();
        for (std::string& parameter : formerParameters)
            target.localizedTextParams.emplace_back(std::move(parameter), false);
        formerParameters.clear();
    }
}

} // namespace

// `buttonsContent` only ever grows here. With two buttons and one parameter list, the second
// button gets the empty `none` and keeps the parameters its target already had.
void MessageDialogContent::MoveFormerContent() {
    Move(title, titleParams, titleContent);
    Move(text, textParams, textContent);
    if (buttonsContent.size() < buttons.size())
        buttonsContent.resize(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        std::vector<std::string> none;
        Move(buttons[i], i < buttonParams.size() ? buttonParams[i] : none, buttonsContent[i]);
    }
    buttons.clear();
    buttonParams.clear();
}

// Older and newer fields are both described, so either form of data can be read; the step after
// reading then leaves just the newer one filled.
void MessageDialogContent::Describe(engine::TypeBuilder<MessageDialogContent>& type) {
    type.FormerName("Velmoran.UI.DefinedWindows.MessageDialogContent");
    type.Field("titleContent", &MessageDialogContent::titleContent);
    type.Field("textContent", &MessageDialogContent::textContent);
    type.Field("buttonsContent", &MessageDialogContent::buttonsContent);
    type.Field("buttonToPressWhenHiding", &MessageDialogContent::buttonToPressWhenHiding);
    type.Field("title", &MessageDialogContent::title);
    type.Field("titleParams", &MessageDialogContent::titleParams);
    type.Field("text", &MessageDialogContent::text);
    type.Field("textParams", &MessageDialogContent::textParams);
    type.Field("buttons", &MessageDialogContent::buttons);
    type.Field("buttonParams", &MessageDialogContent::buttonParams);
    type.AfterRead(&MessageDialogContent::MoveFormerContent);
}

} // namespace Velmoran::UI::PredefinedWindows
