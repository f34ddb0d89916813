#include "ui/controls/label.h"

#include "engine/canvas/rect_transform.h"
#include "engine/reflect/type_builder.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "framework/localization/localization_service.h"
#include "framework/localization/localized_text.h"
#include "framework/logging/log.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cwctype>
#include <regex>

namespace Velmoran::UI {

namespace {

std::string EncodeUtf8(const std::u32string& text) {
    std::string out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool IsWordSeparator(char32_t c) {
    return c == U' ' || c == U'\n' || c == U'\r' || c == U'\f';
}

std::string ApplyCase(const std::string& text, TextCaseFormat format) {
    if (format == TextCaseFormat::Raw)
        return text;
    std::u32string chars = engine::DecodeUtf8(text);
    bool wordStart = true;
    bool sentenceStart = true;
    for (char32_t& c : chars) {
        const auto wide = static_cast<std::wint_t>(c);
        const bool letter = std::iswalpha(wide);
        switch (format) {
        case TextCaseFormat::UpperCase: c = char32_t(std::towupper(wide)); break;
        case TextCaseFormat::LowerCase: c = char32_t(std::towlower(wide)); break;
        case TextCaseFormat::SentenceCase:
            c = char32_t(sentenceStart && letter ? std::towupper(wide) : std::towlower(wide));
            if (letter)
                sentenceStart = false;
            if (c == U'.' || c == U'!' || c == U'?')
                sentenceStart = true;
            break;
        case TextCaseFormat::TitleCase:
            c = char32_t(wordStart && letter ? std::towupper(wide) : std::towlower(wide));
            break;
        case TextCaseFormat::Raw: break;
        }
        wordStart = IsWordSeparator(c);
    }
    return EncodeUtf8(chars);
}

const std::regex& RichTextTags() {
    static const std::regex tags(R"((<\/?\w+>)|(<\w+=("?#\w+"?|\d+)>))");
    return tags;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.push_back(std::exchange(current, {}));
        } else {
            current += text[i];
        }
    }
    lines.push_back(current);
    return lines;
}

/// Words that stay with their separators' boundaries; the CJK punctuation that ends a word stays with it.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string current;
    for (const char32_t c : engine::DecodeUtf8(line)) {
        if (IsWordSeparator(c)) {
            if (!current.empty())
                words.push_back(std::exchange(current, {}));
            continue;
        }
        current += EncodeUtf8(std::u32string(1, c));
        if (c == U'\uFF0C' || c == U'\u3002' || c == U'\u3001')
            words.push_back(std::exchange(current, {}));
    }
    if (!current.empty())
        words.push_back(current);
    return words;
}

} // namespace

void Describe(engine::TypeBuilder<WrapMode>& type) {
    type.Value("NotAllowed", WrapMode::NotAllowed).Value("Allowed", WrapMode::Allowed);
}

void Describe(engine::TypeBuilder<TextCaseFormat>& type) {
    type.Value("Raw", TextCaseFormat::Raw)
        .Value("UpperCase", TextCaseFormat::UpperCase)
        .Value("LowerCase", TextCaseFormat::LowerCase)
        .Value("SentenceCase", TextCaseFormat::SentenceCase)
        .Value("TitleCase", TextCaseFormat::TitleCase);
}

void Label::Describe(engine::TypeBuilder<Label>& type) {
    type.Base<engine::Text>();
    type.Field("defaultFontSize", &Label::defaultFontSize);
    type.Field("fitToTransform", &Label::fitToTransform);
    type.Field("wrapMode", &Label::wrapMode);
    type.Field("maxWrapLines", &Label::maxWrapLines);
    type.Field("useNonLocalizedTextInput", &Label::useNonLocalizedTextInput);
    type.Field("nonLocalizedText", &Label::nonLocalizedText);
    type.Field("useLanguageFontForNonLocalized", &Label::useLanguageFontForNonLocalized);
    type.Field("localizedStringKey", &Label::localizedStringKey);
    type.Field("parameters", &Label::parameters);
    type.Field("caseFormat", &Label::caseFormat);
    type.Field("alwaysApplyBiDi", &Label::alwaysApplyBiDi);
    type.Command("SetText", static_cast<void (Label::*)(std::string)>(&Label::SetText));
    type.Command("SetTextDirectly", static_cast<void (Label::*)(std::string)>(&Label::SetTextDirectly));
    type.Command("Shown", &Label::Shown);
}

Label::Label() {
    richText = false;
    raycastTarget = false;
}

void Label::OnEnable() {
    engine::Text::OnEnable();
    InitializeOnce();
    UpdateIfDirty();
}

void Label::InitializeOnce() {
    if (isInitialized)
        return;
    isInitialized = true;
    if (!font)
        Log::Error(
            fmt::format("Font is missing on label \"{}\"! Please set default font in the inspector.", Object().Name()));
    if (defaultFontSize <= 0)
        defaultFontSize = static_cast<int>(fontSize);
    initialFont = font;
    usingReplacementFont = false;
    if (const engine::Ref<engine::RectTransform> rect = GetComponent<engine::RectTransform>())
        size = rect->Size();
    if (fitToTransform)
        bestFit = false;
    if (Core::Localization)
        Core::Localization->LanguageChanged.Add(this, &Label::OnLanguageChanged);
}

void Label::OnDestroy() {
    if (isInitialized && Core::Localization)
        Core::Localization->LanguageChanged.RemoveAll(this);
    isInitialized = false;
    engine::Text::OnDestroy();
}

void Label::OnRectResized() {
    engine::Text::OnRectResized();
    if (!font)
        return;
    if (const engine::Ref<engine::RectTransform> rect = GetComponent<engine::RectTransform>()) {
        if (rect->Size() == size)
            return;
        size = rect->Size();
    }
    MarkDirty();
}

void Label::OnLanguageChanged() {
    MarkDirty();
}

void Label::MarkDirty() {
    isDirty = true;
    UpdateIfDirty();
}

void Label::SetText(std::string key) {
    useNonLocalizedTextInput = false;
    localizedStringKey = std::move(key);
    MarkDirty();
}

void Label::SetText(std::string key, const std::vector<std::string>& values) {
    useNonLocalizedTextInput = false;
    localizedStringKey = std::move(key);
    SetParameters(values);
}

void Label::SetTextDirectly(std::string text) {
    useNonLocalizedTextInput = true;
    nonLocalizedText = std::move(text);
    MarkDirty();
}

void Label::SetTextDirectly(std::string text, const std::vector<std::string>& values) {
    useNonLocalizedTextInput = true;
    nonLocalizedText = std::move(text);
    SetParameters(values);
}

void Label::SetParameter(int index, std::string value) {
    if (index < 0) {
        Exceptions::Throw(ArgumentError("Index has to be greater than 0"));
        return;
    }
    const auto at = static_cast<std::size_t>(index);
    if (at >= parameters.size())
        parameters.resize(at + 1);
    parameters[at] = std::move(value);
    MarkDirty();
}

void Label::SetParameters(const std::vector<std::string>& values) {
    if (parameters.size() < values.size())
        parameters.resize(values.size());
    std::copy(values.begin(), values.end(), parameters.begin());
    MarkDirty();
}

void Label::SetParameterList(std::vector<std::string> values) {
    parameters = std::move(values);
    MarkDirty();
}

void Label::SetLocalizedStringKey(std::string key) {
    if (key == localizedStringKey)
        return;
    localizedStringKey = std::move(key);
    MarkDirty();
}

void Label::SetCaseFormat(TextCaseFormat format) {
    if (format == caseFormat)
        return;
    caseFormat = format;
    MarkDirty();
}

void Label::SetWrapping(WrapMode mode) {
    if (mode == wrapMode)
        return;
    wrapMode = mode;
    MarkDirty();
}

void Label::SetDefaultFontSize(int newSize) {
    if (newSize == defaultFontSize)
        return;
    defaultFontSize = newSize;
    MarkDirty();
}

int Label::IntContent() const {
    int value = 0;
    const std::string& shown = GetText();
    const auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), value);
    return error == std::errc() && end == shown.data() + shown.size() ? value : 0;
}

float Label::FloatContent() const {
    float value = 0;
    const std::string& shown = GetText();
    const auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), value);
    return error == std::errc() && end == shown.data() + shown.size() ? value : 0;
}

void Label::SetContent(int value) {
    SetTextDirectly(std::to_string(value));
}

void Label::SetContent(float value) {
    SetTextDirectly(fmt::format("{}", value));
}

std::string Label::TranslatedString() const {
    const std::string& source = useNonLocalizedTextInput ? nonLocalizedText : localizedStringKey;
    std::string text = source;
    const auto* service = dynamic_cast<const Localization::LocalizationService*>(Core::Localization.get());
    if (!useNonLocalizedTextInput && Core::Localization)
        text = Core::Localization->GetString(source);
    if (parameters.empty())
        return text;
    try {
        if (!useNonLocalizedTextInput && service)
            return service->GetStringFormat(source, parameters);
        return Localization::FormatPlaceholders(text, parameters);
    } catch (const std::exception& error) {
        Log::Error(fmt::format("Incorrect parameters count ({}) in label using translated string key \"{}\". "
                               "FormatException message: {}",
                               parameters.size(), localizedStringKey, error.what()));
        return text;
    }
}

std::pair<std::string, float> Label::Fit(const std::string& text) const {
    if (!fitToTransform || text.empty() || !font || defaultFontSize <= 0 || size.x <= 0 || size.y <= 0)
        return {text, 1.f};
    const float fontUnits = static_cast<float>(defaultFontSize);
    const float lineHeight = font->LineHeight(fontUnits) * lineSpacing;
    const auto measure = [&](const std::string& line) {
        return font->Advance(std::regex_replace(line, RichTextTags(), ""), fontUnits, bold);
    };
    const auto scaleOf = [&](const std::vector<std::string>& lines) {
        float width = 0;
        for (const std::string& line : lines)
            width = std::max(width, measure(line));
        const float height = lineHeight * static_cast<float>(lines.size());
        return std::min({width > 0 ? size.x / width : 1.f, height > 0 ? size.y / height : 1.f, 1.f});
    };
    std::vector<std::string> best = SplitLines(text);
    float bestScale = scaleOf(best);
    if (bestScale >= 1 || wrapMode != WrapMode::Allowed || best.size() != 1)
        return {text, bestScale};

    // Try more lines, each time breaking between words as evenly as the widths allow.
    const std::vector<std::string> words = SplitWords(text);
    const float space = measure(" ");
    float total = 0;
    for (const std::string& word : words)
        total += measure(word) + space;
    const std::size_t most =
        maxWrapLines > 0 ? std::min<std::size_t>(std::size_t(maxWrapLines), words.size()) : words.size();
    for (std::size_t count = 2; count <= most; ++count) {
        float limit = total / static_cast<float>(count);
        std::vector<std::string> lines;
        for (int attempt = 0; attempt < 64; ++attempt, limit *= 1.05f) {
            lines.clear();
            std::string line;
            float width = 0;
            for (const std::string& word : words) {
                const float wordWidth = measure(word);
                if (!line.empty() && width + space + wordWidth > limit) {
                    lines.push_back(std::exchange(line, {}));
                    width = 0;
                }
                width += (line.empty() ? 0 : space) + wordWidth;
                line += (line.empty() ? "" : " ") + word;
            }
            lines.push_back(line);
            if (lines.size() <= count)
                break;
        }
        if (const float scale = scaleOf(lines); scale > bestScale) {
            bestScale = scale;
            best = lines;
        }
    }
    std::string joined;
    for (const std::string& line : best)
        joined += (joined.empty() ? "" : "\n") + line;
    return {joined, bestScale};
}

void Label::ChooseFont(const std::string& text) {
    if (text.empty() || !initialFont)
        return;
    std::shared_ptr<engine::Font> chosen = initialFont;
    // A font that the configuration marks as unfit for the active language gives way for the texts of that
    // language, and a plain text counts as one only when asked.
    bool unfit = false;
    if (!useNonLocalizedTextInput || useLanguageFontForNonLocalized)
        if (const auto* service = dynamic_cast<const Localization::LocalizationService*>(Core::Localization.get()))
            unfit = service->ActiveLanguage() && service->ValidateFontForCurrentLanguage(initialFont->Name()).empty();
    bool lacking = unfit;
    for (const char32_t character : engine::DecodeUtf8(text)) {
        if (lacking)
            break;
        lacking = character > U' ' && !initialFont->CanShow(character);
    }
    if (lacking)
        if (auto replacement = engine::Resources::Load<engine::Font>(ReplacementFontPath))
            chosen = std::move(replacement);
    if (chosen == font)
        return;
    usingReplacementFont = chosen != initialFont;
    FontChanged.Raise(*this);
    font = std::move(chosen);
}

void Label::UpdateIfDirty() {
    if (!isDirty || !IsActiveAndEnabled() || !isInitialized || !Core::IsInitialized())
        return;
    std::string text = ApplyCase(TranslatedString(), caseFormat);
    if (const auto* service = dynamic_cast<const Localization::LocalizationService*>(Core::Localization.get()))
        text = service->ApplyBiDi(text);
    ChooseFont(text);
    const auto [fitted, scale] = Fit(text);
    if (fitToTransform)
        wrap = false;
    if (defaultFontSize > 0)
        fontSize = std::floor(static_cast<float>(defaultFontSize) * scale);
    engine::Text::SetText(fitted);
    isDirty = false;
}

} // namespace Velmoran::UI
