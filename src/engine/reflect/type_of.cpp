/*
 * Stores the type descriptions and does the parts of filling them in that need no template.
 * `NewType` makes a description that has only a name and its C++ type; the `Set` and `Add`
 * functions then give it a kind, names, fields and bases on behalf of the templates in the
 * headers. One store with one mutex serves the whole process. The mutex guards adding and finding
 * a description, not the filling that follows.
 */
#include "engine/reflect/type_builder.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <deque>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace engine {
namespace detail {
namespace {

struct MadeTypes {
    std::mutex mutex;
    // A deque keeps every description at its address for the life of the process.
    std::deque<TypeInfo> all;
    std::unordered_map<std::type_index, TypeInfo*> byNative;
};

MadeTypes& Made() {
    // Never destroyed: descriptions are used by other statics' destructors.
    static auto* made = new MadeTypes;
    return *made;
}

struct BuiltInName {
    const std::type_info* native;
    const char* name;
};

const BuiltInName builtInNames[]{
    {&typeid(bool), "bool"},
    {&typeid(char), "char"},
    {&typeid(signed char), "sbyte"},
    {&typeid(unsigned char), "byte"},
    {&typeid(char16_t), "char16"},
    {&typeid(short), "short"},
    {&typeid(unsigned short), "ushort"},
    {&typeid(int), "int"},
    {&typeid(unsigned), "uint"},
    {&typeid(long), "long"},
    {&typeid(unsigned long), "ulong"},
    {&typeid(long long), "long"},
    {&typeid(unsigned long long), "ulong"},
    {&typeid(float), "float"},
    {&typeid(double), "double"},
    {&typeid(std::string), "string"},
    {&typeid(Boxed), "Boxed"},
};

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Tells a leading namespace from the tail of another name. In `myengine::X` and `other::engine::X`
// the character before `engine::` is a letter or a colon, so both stay whole; in `Ref<engine::X>`
// it is `<`, so the prefix goes.
bool StartsName(const std::string& text, std::size_t at) {
    if (at == 0)
        return true;
    const char before = text[at - 1];
    return !(std::isalnum(static_cast<unsigned char>(before)) || before == '_' || before == ':');
}

/// The demangled name less the engine's and the game's namespaces, with dots between the rest.
std::string DefaultName(const std::type_info& native) {
    for (const auto& [type, name] : builtInNames)
        if (*type == native)
            return name;
    int status = 0;
    // `__cxa_demangle` allocates with malloc, so the buffer has to go back through `free`. When it
    // fails, the raw `type_info` name serves instead.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(native.name(), nullptr, nullptr, &status),
                                                          &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : native.name();
    // The order matters: `holdvane::(anonymous namespace)::Foo` first loses `holdvane::`, and only
    // then does the last prefix stand at the start and go too, leaving `Foo`. After an erase `at`
    // stays put, since the following text has moved there.
    for (std::string_view prefix : {"engine::", "holdvane::", "(anonymous namespace)::"})
        for (std::size_t at = name.find(prefix); at != std::string::npos; at = name.find(prefix, at))
            if (StartsName(name, at))
                name.erase(at, prefix.size());
            else
                at += prefix.size();
    ReplaceAll(name, "::", ".");
    return name;
}

} // namespace

TypeInfo& NewType(const std::type_info& native) {
    MadeTypes& made = Made();
    // Held only until this function returns. `MakeType` fills the description afterwards, and that
    // can make element types through `NewType` again, which would deadlock if the mutex were still
    // held.
    const std::scoped_lock lock(made.mutex);
    TypeInfo& type = made.all.emplace_back();
    type.name = DefaultName(native);
    type.native = &native;
    made.byNative.emplace(native, &type);
    return type;
}

const TypeInfo* FindMadeType(const std::type_info& native) {
    MadeTypes& made = Made();
    const std::scoped_lock lock(made.mutex);
    const auto found = made.byNative.find(native);
    return found == made.byNative.end() ? nullptr : found->second;
}

void SetScalar(TypeInfo& type, TypeKind kind, std::size_t size, bool isSigned) {
    type.kind = kind;
    type.size = size;
    type.isSigned = isSigned;
}

void SetContainer(TypeInfo& type, TypeKind kind, TypeGetter element, TypeGetter key) {
    type.kind = kind;
    type.element = element;
    type.key = key;
    // Calling the getter makes the element's description first, so names build from the inside
    // out: a vector of optional ints becomes `List<Optional<int>>`. The reference stays good even
    // if `key()` adds a description.
    const std::string& elementName = element().name;
    switch (kind) {
    case TypeKind::List: type.name = fmt::format("List<{}>", elementName); break;
    case TypeKind::Map: type.name = fmt::format("Map<{},{}>", key().name, elementName); break;
    case TypeKind::Optional: type.name = fmt::format("Optional<{}>", elementName); break;
    case TypeKind::Shared: type.name = fmt::format("Shared<{}>", elementName); break;
    case TypeKind::Reference: type.name = fmt::format("Ref<{}>", elementName); break;
    default: break;
    }
}

void AddEnumerators(TypeInfo& type, std::string_view signature, int first) {
    // GCC ends the signature in "[with auto ...Values = {A::X, (A)1, A::Y}]", Clang in "[Values = <A::X, (A)1,
    // A::Y>]": a value without a name is a cast.
    const bool braces = signature.find("= {") != std::string_view::npos;
    const std::size_t open = signature.find(braces ? "= {" : "= <");
    const std::size_t close = signature.rfind(braces ? '}' : '>');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return;
    std::string_view values = signature.substr(open + 3, close - open - 3);
    // The position in the list gives the number. For `A::X, (A)1, A::Y` with `first` 0, `X` is
    // recorded as 0, `(A)1` is skipped but still counted, and `Y` is recorded as 2.
    for (std::int64_t number = first; !values.empty(); ++number) {
        const std::size_t comma = values.find(", ");
        const std::string_view value = values.substr(0, comma);
        values = comma == std::string_view::npos ? std::string_view() : values.substr(comma + 2);
        if (value.empty() || value.front() == '(' || std::isdigit(static_cast<unsigned char>(value.front())) ||
            value.front() == '-')
            continue;
        const std::size_t scope = value.rfind("::");
        type.enumerators.push_back(
            {std::string(scope == std::string_view::npos ? value : value.substr(scope + 2)), number});
    }
}

// Keeps the getter without calling it. A class with a list of itself as a field would otherwise
// enter its own `TypeOf` again before that had finished.
void AddField(TypeInfo& type, std::string_view name, TypeGetter fieldType, std::ptrdiff_t offset) {
    type.fields.push_back({std::string(name), {}, fieldType, offset, {}});
}

void AddBase(TypeInfo& type, TypeInfo::Base base) {
    type.bases.push_back(base);
}

} // namespace detail

// These match the `extern template` lines in type_of.h; a type listed there needs its
// instantiation here, or it will not link.
template const TypeInfo& TypeOf<bool>();
template const TypeInfo& TypeOf<int>();
template const TypeInfo& TypeOf<float>();
template const TypeInfo& TypeOf<std::string>();
template const TypeInfo& TypeOf<Vector2>();
template const TypeInfo& TypeOf<Vector3>();
template const TypeInfo& TypeOf<std::vector<int>>();
template const TypeInfo& TypeOf<std::vector<float>>();
template const TypeInfo& TypeOf<std::vector<std::string>>();

} // namespace engine
