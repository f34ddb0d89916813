#pragma once

#include "engine/canvas/text.h"

#include <string>
#include <vector>

namespace Velmoran::Localization {
class ILanguage;
}

namespace Velmoran::UI {

enum class WrapMode : std::int32_t { NotAllowed = 0, Allowed = 1 };
enum class TextCaseFormat : std::int32_t { Raw = 0, UpperCase = 1, LowerCase = 2, SentenceCase = 3, TitleCase = 4 };

/// A text of a screen: either the localization service's text for a key, or a plain text, each with values for its
/// placeholders "{0}", "{1}" .... It shows itself anew when the language changes, and shrinks its font until the text
/// fits its rectangle, breaking lines between words where that is allowed and shrinks it less.
///
/// It rebuilds only while active, and only once the framework has started; until then it keeps the change for its
/// next enable.
class Label : public engine::Text {
public:
    Label();

    /// By key, switching to localized mode. The values replace the parameters from the first on; later ones stay.
    void SetText(std::string key);
    void SetText(std::string key, const std::vector<std::string>& parameters);
    /// A plain text, switching to plain mode.
    void SetTextDirectly(std::string text);
    void SetTextDirectly(std::string text, const std::vector<std::string>& parameters);
    /// Fills the list with empty values up to the index. A negative index is an `ArgumentError`.
    void SetParameter(int index, std::string value);
    void SetParameters(const std::vector<std::string>& values);

    /// What it shows now, as given to the text component.
    const std::string& Shown() const { return GetText(); }
    const std::string& LocalizedStringKey() const { return localizedStringKey; }
    void SetLocalizedStringKey(std::string key);
    const std::vector<std::string>& Parameters() const { return parameters; }
    void SetParameterList(std::vector<std::string> values);
    bool UseNonLocalizedTextInput() const { return useNonLocalizedTextInput; }
    void SetCaseFormat(TextCaseFormat format);
    void SetWrapping(WrapMode mode);
    int DefaultFontSize() const { return defaultFontSize; }
    void SetDefaultFontSize(int size);
    /// The text shown read as a whole number or a number; 0 when it is none.
    int IntContent() const;
    float FloatContent() const;
    void SetContent(int value);
    void SetContent(float value);

    /// Rebuilds at once if something changed.
    void MarkDirty();

    /// Raised with the label before its font is replaced by another.
    engine::Event<Label&> FontChanged;
    /// The font shown is not the label's own, which lacks some of the text's characters.
    bool UsingReplacementFont() const { return usingReplacementFont; }
    /// Where the label's own font and its fallbacks lack a character of the text.
    static constexpr std::string_view ReplacementFontPath = "Fonts/Fallback";

    /// The font at scale 1; taken from `fontSize` when not set.
    int defaultFontSize = 0;
    /// Shrinks the text to fit its rectangle.
    bool fitToTransform = true;
    WrapMode wrapMode = WrapMode::NotAllowed;
    /// Upper bound of lines when breaking to fit; 0 for no bound.
    int maxWrapLines = 0;
    bool useNonLocalizedTextInput = false;
    std::string nonLocalizedText;
    /// A plain text is also shown in a font that the active language can use, as localized texts are.
    bool useLanguageFontForNonLocalized = false;
    std::string localizedStringKey;
    std::vector<std::string> parameters;
    TextCaseFormat caseFormat = TextCaseFormat::Raw;
    bool alwaysApplyBiDi = false;

    static void Describe(engine::TypeBuilder<Label>& type);

protected:
    void OnEnable() override;
    void OnDestroy() override;
    void OnRectResized() override;

private:
    void InitializeOnce();
    void UpdateIfDirty();
    void OnLanguageChanged();
    std::string TranslatedString() const;
    /// The text with its lines broken, and the font scale at which it fits.
    std::pair<std::string, float> Fit(const std::string& text) const;

    void ChooseFont(const std::string& text);

    std::shared_ptr<engine::Font> initialFont;
    bool usingReplacementFont = false;
    bool isInitialized = false;
    bool isDirty = true;
    engine::Vector2 size{0};
};

void Describe(engine::TypeBuilder<WrapMode>& type);
void Describe(engine::TypeBuilder<TextCaseFormat>& type);

} // namespace Velmoran::UI
