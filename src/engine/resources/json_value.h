#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

/// Content that cannot be used. The message names the file and the field once the reader has added them.
class ContentError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

/// A parsed JSON value of the engine's and the tools' content. Members keep their order.
class JsonValue {
public:
    using Array = std::vector<JsonValue>;
    using Members = std::vector<std::pair<std::string, JsonValue>>;

    JsonValue() = default;
    JsonValue(bool flag) : value(flag) {}
    JsonValue(int number) : value(std::int64_t{number}) {}
    JsonValue(std::int64_t number) : value(number) {}
    JsonValue(double number) : value(number) {}
    JsonValue(const char* text) : value(std::string(text)) {}
    JsonValue(std::string text) : value(std::move(text)) {}
    JsonValue(Array items) : value(std::move(items)) {}
    JsonValue(Members members) : value(std::move(members)) {}

    /// Comments are allowed; repeated keys are not. Throws `ContentError` with the line and column.
    static JsonValue Parse(std::string_view text);
    /// Without white space.
    std::string ToText() const;

    bool IsNull() const { return std::holds_alternative<std::monostate>(value); }
    bool IsBool() const { return std::holds_alternative<bool>(value); }
    bool IsInteger() const { return std::holds_alternative<std::int64_t>(value); }
    bool IsNumber() const { return IsInteger() || std::holds_alternative<double>(value); }
    bool IsText() const { return std::holds_alternative<std::string>(value); }
    bool IsArray() const { return std::holds_alternative<Array>(value); }
    bool IsObject() const { return std::holds_alternative<Members>(value); }

    /// Each throws `ContentError` when the value is of another kind.
    bool AsBool() const;
    std::int64_t AsInteger() const;
    double AsNumber() const;
    float AsFloat() const { return static_cast<float>(AsNumber()); }
    const std::string& AsText() const;
    const Array& AsArray() const;
    const Members& AsObject() const;

    /// Null when this is no object or lacks the key.
    const JsonValue* Find(std::string_view key) const;
    /// Throws `ContentError` when it is missing.
    const JsonValue& At(std::string_view key) const;

private:
    template <class T>
    const T& Expect(const char* wanted) const;

    std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Members> value;
};

} // namespace engine
