/*
 * Turns reflected values into a compact byte form and back, with Base64 text and a background
 * thread as options. Writing has two passes: TreeBuilder copies the value into a tree of members
 * and counts how often each shared object occurs, then Writer emits the tree behind a name table
 * and a type table. Reader takes the tables first, then walks the elements, creating values of the
 * named types and checking them against the slots they go in. One mutex covers building, writing
 * and reading. Objects shared between pointers stay shared, but rings of shared pointers are
 * refused.
 */
#include "framework/serialization/binary_serializer.h"

#include "engine/io/base64.h"
#include "engine/math/date_time.h"
#include "framework/core/exceptions.h"
#include "framework/util/reflection_utility.h"
#include "framework/util/thread_utility.h"

#include <fmt/format.h>

#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace Velmoran {

using engine::Boxed;
using engine::Bytes;
using engine::ByteSpan;
using engine::FieldInfo;
using engine::TypeInfo;
using engine::TypeKind;

namespace {

// These numbers are stored as the first byte of each element, so renumbering them makes existing
// data unreadable. Their order matters as well: ReadHeader expects an object id after everything
// from ComplexWithId up, references included, and takes the first and last values as the valid
// range.
enum Element : std::uint8_t {
    CollectionElement = 1,
    ComplexElement = 2,
    DictionaryElement = 3,
    MultiArrayElement = 4,
    NullElement = 5,
    SimpleElement = 6,
    ArrayElement = 7,
    ComplexWithId = 8,
    ReferenceElement = 9,
    CollectionWithId = 10,
    DictionaryWithId = 11,
    ArrayWithId = 12,
    MultiArrayWithId = 13,
};

/// One writer or reader at a time, as the background writes share the tables' scheme with the main thread.
std::mutex serializerLock;

/// Only the growable byte list is a blob: a fixed row of bytes bears the same type name but has none of its insides.
bool IsByteList(const TypeInfo& type) {
    return &type == &engine::TypeOf<Bytes>();
}
bool IsFixedArray(const TypeInfo& type) {
    return type.kind == TypeKind::List && !type.name.starts_with("List");
}
bool IsDateTime(const TypeInfo& type) {
    return &type == &engine::TypeOf<engine::DateTime>();
}
bool IsSimple(const TypeInfo& type) {
    switch (type.kind) {
    case TypeKind::Bool:
    case TypeKind::Integer:
    case TypeKind::Float:
    case TypeKind::Text:
    case TypeKind::Enum: return true;
    default: return IsByteList(type) || IsDateTime(type);
    }
}

/// Pointers and optionals are transparent in the stored form: what counts is the value they hold.
const TypeInfo* Unwrapped(const TypeInfo& type) {
    // Goes through any nesting: an optional of a shared pointer to T gives T. An Any gives null,
    // as the box type does not tell what it holds, and that null makes the writer name the type of
    // the content.
    if (type.kind == TypeKind::Optional || type.kind == TypeKind::Shared)
        return Unwrapped(type.element());
    if (type.kind == TypeKind::Any)
        return nullptr;
    return &type;
}

// The member tree

struct Body;

// One value in the tree. A simple one has `value`, an object has `body`, and a null has neither.
// The tree keeps encoded copies and no addresses into the source, so it can be written after the
// source has changed.
struct Member {
    std::string name;               ///< Empty for items, keys and values.
    const TypeInfo* type = nullptr; ///< Null for a null member.
    // What the reader will assume at this place; the type is stored only where the real one
    // differs.
    const TypeInfo* expected = nullptr;
    Bytes value;                ///< A simple member's encoded value.
    std::shared_ptr<Body> body; ///< Shared by every member of one object.
};

// The contents of one object, held once however many members point at it. When `count` is above
// one, the object is written with its id the first time and as a reference afterwards.
struct Body {
    Element plain;
    Element withId;
    const TypeInfo* elementType = nullptr;
    const TypeInfo* keyType = nullptr;
    std::vector<Member> items; ///< A dictionary's are key, value, key, value...
    std::vector<Member> members;
    std::int32_t count = 1;
    std::int32_t id = 0;
    // Set by the writer and not cleared, so a tree can be written only once.
    bool written = false;
    // True while the object's own contents are being built, so meeting it again then means a ring.
    bool filling = false;
};

void PutRaw(Bytes& out, std::uint64_t bits, int size) {
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// A length byte of 0, 1, 2 or 4 comes first, then that many bytes, lowest first. So 0 is a single
// byte, 200 is 1 then 200, 300 is 2 then 0x2C 0x01, -1 is 2 then 0xFF 0xFF, and 40000 needs 4.
// One-byte values are unsigned and two-byte values signed, which Number relies on.
void PutNumber(Bytes& out, std::int32_t value) {
    if (value == 0) {
        out.push_back(0);
    } else if (value < -32768 || value > 32767) {
        out.push_back(4);
        PutRaw(out, static_cast<std::uint32_t>(value), 4);
    } else if (value >= 1 && value <= 255) {
        out.push_back(1);
        out.push_back(static_cast<std::uint8_t>(value));
    } else {
        out.push_back(2);
        PutRaw(out, static_cast<std::uint16_t>(value), 2);
    }
}

void PutText(Bytes& out, std::string_view text) {
    std::size_t length = text.size();
    // Seven bits of the length go in each byte, lowest first, with the high bit set while more
    // follow: 200 becomes 0xC8 0x01. The body runs at least once, so that an empty text still has
    // its length byte of 0.
    do {
        std::uint8_t group = length & 0x7f;
        length >>= 7;
        out.push_back(length ? group | 0x80 : group);
    } while (length);
    out.insert(out.end(), text.begin(), text.end());
}

Bytes EncodeSimple(const TypeInfo& type, const void* value) {
    // The leading 1 says that a value follows; Store reads it and takes 0 as a null.
    Bytes out{1};
    if (IsByteList(type)) {
        const auto& bytes = *static_cast<const Bytes*>(value);
        PutNumber(out, static_cast<std::int32_t>(bytes.size()));
        out.insert(out.end(), bytes.begin(), bytes.end());
    } else if (IsDateTime(type)) {
        PutRaw(out, static_cast<std::uint64_t>(static_cast<const engine::DateTime*>(value)->Ticks()), 8);
    } else if (type.kind == TypeKind::Text) {
        PutText(out, *static_cast<const std::string*>(value));
    } else if (type.kind == TypeKind::Float) {
        if (type.size == 4) {
            const float number = static_cast<float>(type.GetFloat(value));
            PutRaw(out, std::bit_cast<std::uint32_t>(number), 4);
        } else {
            PutRaw(out, std::bit_cast<std::uint64_t>(type.GetFloat(value)), 8);
        }
    } else if (type.kind == TypeKind::Enum) {
        PutRaw(out, static_cast<std::uint32_t>(type.GetInteger(value)), 4);
    } else {
        // Booleans and integers take as many bytes as their type has, so changing a field's width
        // changes its stored form.
        PutRaw(out, static_cast<std::uint64_t>(type.GetInteger(value)), static_cast<int>(type.size));
    }
    return out;
}

class TreeBuilder {
public:
    // Strips optionals, pointers and boxes until a simple value, a null or an object is left.
    // `expected` goes through unchanged, as it belongs to the place and not to the wrapper.
    Member Build(std::string name, const TypeInfo& type, const void* value, const TypeInfo* expected) {
        switch (type.kind) {
        case TypeKind::Optional:
            if (const void* inner = type.optional.get(value))
                return Build(std::move(name), type.element(), inner, expected);
            return Null(std::move(name), expected);
        case TypeKind::Reference:
            // A scene object lives in its scene, not in stored data.
            return Null(std::move(name), expected);
        case TypeKind::Shared: {
            const std::shared_ptr<void> object = type.shared.get(value);
            if (!object)
                return Null(std::move(name), expected);
            const TypeInfo& element = type.element();
            // Only pointers to records keep their identity. Two pointers to one text are stored as
            // two texts.
            if (element.kind != TypeKind::Record)
                return Build(std::move(name), element, object.get(), expected);
            engine::TypedPointer real;
            try {
                // The pointer may be to a base, but the fields to store are those of the real
                // class. The real address is also the same whichever base the pointer names, which
                // lets `seen` recognise the object.
                real = element.MostDerived(object.get());
            } catch (const engine::TypeError& error) {
                throw SerializationError(error.what());
            }
            return Object(std::move(name), *real.type, real.address, expected, true);
        }
        case TypeKind::Any: {
            const auto& boxed = *static_cast<const Boxed*>(value);
            if (!boxed)
                return Null(std::move(name), expected);
            return Build(std::move(name), *boxed.Type(), boxed.Address(), expected);
        }
        default:
            if (IsSimple(type))
                return {std::move(name), &type, expected, EncodeSimple(type, value), nullptr};
            return Object(std::move(name), type, value, expected, false);
        }
    }

private:
    static Member Null(std::string name, const TypeInfo* expected) { return {std::move(name), nullptr, expected}; }

    Member Object(std::string name, const TypeInfo& type, const void* value, const TypeInfo* expected, bool shareable) {
        Member member{std::move(name), &type, expected};
        if (shareable) {
            // The type is part of the key because an object and its first member can have the same
            // address.
            const auto found = seen.find({value, &type});
            if (found != seen.end()) {
                // Shared pointers in a ring would never be freed, so stored data holds none.
                if (found->second->filling)
                    throw SerializationError(fmt::format("A {} contains itself and cannot be stored.", type.name));
                // A second holder shares the first body and raises its count. The writer starts
                // only when the tree is complete, so at the first occurrence it already knows
                // whether an id is needed.
                ++found->second->count;
                member.body = found->second;
                return member;
            }
        }
        member.body = std::make_shared<Body>();
        // Every object gets a number but only shared ones have it stored, so the ids in the data
        // can have gaps.
        member.body->id = nextId++;
        // Entered before Fill, because a ring has to find this object while it is still being
        // filled.
        if (shareable)
            seen.emplace(std::pair(value, &type), member.body);
        if (++depth > BinarySerializer::MaxDepth)
            throw SerializationError("The object graph nests too deeply to be stored.");
        member.body->filling = true;
        Fill(*member.body, type, value);
        member.body->filling = false;
        --depth;
        return member;
    }

    void Fill(Body& body, const TypeInfo& type, const void* value) {
        switch (type.kind) {
        case TypeKind::List: {
            body.plain = IsFixedArray(type) ? ArrayElement : CollectionElement;
            body.withId = IsFixedArray(type) ? ArrayWithId : CollectionWithId;
            body.elementType = &type.element();
            // What the reader will assume for each item. In a list of base pointers, an item of
            // the base class itself omits its type and a derived one names it.
            const TypeInfo* expected = Unwrapped(type.element());
            const std::size_t count = type.list.size(value);
            for (std::size_t i = 0; i < count; ++i)
                body.items.push_back(Build({}, type.element(), type.list.at(value, i), expected));
            break;
        }
        case TypeKind::Map:
            body.plain = DictionaryElement;
            body.withId = DictionaryWithId;
            body.elementType = &type.element();
            body.keyType = &type.key();
            // Keys and values alternate in one list, so three entries make six items; the writer
            // halves the number again.
            type.map.forEach(value, [&](const void* key, const void* entry) {
                body.items.push_back(Build({}, type.key(), key, Unwrapped(type.key())));
                body.items.push_back(Build({}, type.element(), entry, Unwrapped(type.element())));
            });
            break;
        case TypeKind::Record:
            body.plain = ComplexElement;
            body.withId = ComplexWithId;
            // The type's hook runs before the fields are visited, so what it prepares is what gets
            // stored. It takes a mutable object, hence the cast. The serializer's lock is held and
            // is not recursive, so the hook must not call the serializer.
            type.PrepareWriting(const_cast<void*>(value));
            type.ForEachField(const_cast<void*>(value), [&](const FieldInfo& field, void* fieldValue) {
                body.members.push_back(Build(field.name, field.type(), fieldValue, Unwrapped(field.type())));
            });
            if (body.members.size() > BinarySerializer::MaxMembers)
                throw SerializationError(
                    fmt::format("{} has more than {} fields to store.", type.name, BinarySerializer::MaxMembers));
            break;
        default: throw SerializationError(fmt::format("Values of type {} cannot be stored.", type.name));
        }
    }

    std::map<std::pair<const void*, const TypeInfo*>, std::shared_ptr<Body>> seen;
    std::int32_t nextId = 1;
    int depth = 0;
};

// Writing

class Writer {
public:
    // The elements go into `body` first, because writing them is what fills the two tables, and
    // the tables have to stand before them for the reader.
    Bytes Write(Member& root) {
        Element(root);
        Bytes out;
        Table(out, names);
        Table(out, types);
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

private:
    template <class Key>
    struct Indexed {
        std::vector<std::string> texts;
        std::unordered_map<Key, std::int32_t> index;
    };

    static void Table(Bytes& out, const std::vector<std::string>& entries) {
        PutNumber(out, static_cast<std::int32_t>(entries.size()));
        for (const std::string& entry : entries) {
            // A flag byte of 0 stands for an empty entry and 1 announces a text. The empty entry
            // is the name of items in one table and the absent type in the other.
            out.push_back(entry.empty() ? 0 : 1);
            if (!entry.empty())
                PutText(out, entry);
        }
    }

    std::int32_t NameIndex(const std::string& name) {
        const auto [found, added] = nameIndex.emplace(name, static_cast<std::int32_t>(names.size()));
        if (added)
            names.push_back(name);
        return found->second;
    }
    void TypeRef(const TypeInfo* type) {
        const auto [found, added] = typeIndex.emplace(type, static_cast<std::int32_t>(types.size()));
        // The null type also takes an index, with an empty text that the reader turns back into
        // null.
        if (added)
            types.push_back(type ? type->name : std::string());
        PutNumber(body, found->second);
    }

    void Header(std::uint8_t id, const Member& member, const TypeInfo* type) {
        body.push_back(id);
        PutNumber(body, NameIndex(member.name));
        TypeRef(type);
    }

    void Element(Member& member) {
        // Null when the reader can infer the type from the place. Nothing is expected of the root,
        // so a root that holds a value names its type.
        const TypeInfo* stored = member.type == member.expected ? nullptr : member.type;
        if (!member.type)
            return Header(NullElement, member, nullptr);
        if (!member.body) {
            Header(SimpleElement, member, stored);
            body.insert(body.end(), member.value.begin(), member.value.end());
            return;
        }
        Body& object = *member.body;
        // From the second occurrence on, the id alone is stored. Elements are read in the order
        // they are written, so the full object comes before any reference to it.
        if (object.count > 1 && object.written) {
            Header(ReferenceElement, member, nullptr);
            PutNumber(body, object.id);
            return;
        }
        object.written = true;
        const bool shared = object.count > 1;
        Header(shared ? object.withId : object.plain, member, stored);
        if (shared)
            PutNumber(body, object.id);
        switch (object.plain) {
        case CollectionElement:
            TypeRef(Unwrapped(*object.elementType));
            // A list has no named members, so this writes a count of 0, which the reader takes
            // before the items.
            Members(object);
            Items(object.items);
            break;
        case ArrayElement:
            TypeRef(Unwrapped(*object.elementType));
            PutNumber(body, 0);
            Items(object.items);
            break;
        case DictionaryElement:
            TypeRef(Unwrapped(*object.keyType));
            TypeRef(Unwrapped(*object.elementType));
            Members(object);
            // The count is of pairs, and each pair is two elements, key first.
            PutNumber(body, static_cast<std::int32_t>(object.items.size() / 2));
            for (Member& item : object.items)
                Element(item);
            break;
        default: Members(object); break;
        }
    }

    void Members(Body& object) { Items(object.members); }
    void Items(std::vector<Member>& items) {
        PutNumber(body, static_cast<std::int32_t>(items.size()));
        for (Member& item : items)
            Element(item);
    }

    Bytes body;
    std::vector<std::string> names;
    std::vector<std::string> types;
    std::unordered_map<std::string, std::int32_t> nameIndex;
    std::unordered_map<const TypeInfo*, std::int32_t> typeIndex;
};

// Reading

/// The numbers, texts and dates, which data may name whether or not anyone registered them.
const TypeInfo* BuiltIn(std::string_view name) {
    using engine::TypeOf;
    static const TypeInfo* const all[]{
        &TypeOf<bool>(),          &TypeOf<std::int8_t>(),      &TypeOf<std::uint8_t>(),  &TypeOf<std::int16_t>(),
        &TypeOf<std::uint16_t>(), &TypeOf<std::int32_t>(),     &TypeOf<std::uint32_t>(), &TypeOf<std::int64_t>(),
        &TypeOf<std::uint64_t>(), &TypeOf<char16_t>(),         &TypeOf<float>(),         &TypeOf<double>(),
        &TypeOf<std::string>(),   &TypeOf<engine::DateTime>(), &TypeOf<Bytes>(),
    };
    for (const TypeInfo* type : all)
        if (type->name == name)
            return type;
    return nullptr;
}

// The pointers lead into the reader's tables, which are filled before the first header is read and
// not changed after.
struct Header {
    std::uint8_t id = 0;
    const std::string* name = nullptr;
    const std::string* typeName = nullptr; ///< Null for the absent type.
    std::int32_t objectId = 0;
};

/// What an id stands for: a shared object, or one that lives inside another and so cannot be referred to.
struct Target {
    const TypeInfo* type = nullptr;
    std::shared_ptr<void> object;
    bool complete = false; ///< A reference from inside it would make a ring that is never freed.
};

class Reader {
public:
    explicit Reader(ByteSpan data) : data(data) {}

    // The root is read into a box, whose own type expects nothing, so the caller's type is passed
    // along to be checked. Leftover bytes are an error, since the data and the reader then
    // disagree about the structure.
    Boxed ReadRoot(const TypeInfo& expected) {
        Table(names);
        Table(types);
        Boxed result;
        ReadInto(engine::TypeOf<Boxed>(), &result, Unwrapped(expected));
        if (position != data.size())
            Fail("bytes are left over after the root object");
        return result;
    }

private:
    [[noreturn]] void Fail(std::string_view what) const {
        throw SerializationError(fmt::format("Stored data is unreadable at byte {}: {}.", position, what));
    }

    std::size_t Remaining() const { return data.size() - position; }
    void Need(std::size_t count) const {
        if (Remaining() < count)
            Fail("it ends too early");
    }
    std::uint64_t Raw(int size) {
        Need(size);
        std::uint64_t bits = 0;
        for (int i = 0; i < size; ++i)
            bits |= std::uint64_t{data[position++]} << (8 * i);
        return bits;
    }
    // Reads the length byte and then the number. One byte is taken as unsigned, so 200 stays 200;
    // two bytes are sign-extended, so 0xFF 0xFF gives -1. A length byte other than 0, 1 and 2
    // means four bytes.
    std::int32_t Number() {
        switch (Raw(1)) {
        case 0: return 0;
        case 1: return static_cast<std::int32_t>(Raw(1));
        case 2: return static_cast<std::int16_t>(Raw(2));
        default: return static_cast<std::int32_t>(Raw(4));
        }
    }
    /// A count of things that each take at least `minimumBytes`, so that it cannot ask for more than is there.
    std::size_t Count(std::size_t minimumBytes) {
        const std::int32_t count = Number();
        // With 100 bytes left and at least 3 for each thing, up to 33 are accepted. The negative
        // test comes first, as the cast would make such a count huge, and dividing avoids the
        // overflow that multiplying could bring.
        if (count < 0 || static_cast<std::size_t>(count) > Remaining() / minimumBytes)
            Fail(fmt::format("a count of {} does not fit the data", count));
        return static_cast<std::size_t>(count);
    }
    std::string Text() {
        std::uint64_t length = 0;
        for (int shift = 0;; shift += 7) {
            // Shifts of 0, 7, 14, 21 and 28 allow five length bytes; a sixth is an error. 0xC8
            // 0x01 gives 72 plus 128, so 200.
            if (shift > 28)
                Fail("a text length is malformed");
            const auto group = static_cast<std::uint8_t>(Raw(1));
            length |= std::uint64_t{group & 0x7fu} << shift;
            if (!(group & 0x80))
                break;
        }
        Need(length);
        std::string text(reinterpret_cast<const char*>(data.data() + position), length);
        position += length;
        return text;
    }
    void Table(std::vector<std::string>& table) {
        const std::size_t count = Count(1);
        for (std::size_t i = 0; i < count; ++i)
            table.push_back(Raw(1) ? Text() : std::string());
    }
    const std::string& Entry(const std::vector<std::string>& table, const char* what) {
        const std::int32_t index = Number();
        if (index < 0 || static_cast<std::size_t>(index) >= table.size())
            Fail(fmt::format("{} index {} is outside its table", what, index));
        return table[static_cast<std::size_t>(index)];
    }

    Header ReadHeader() {
        Header header;
        header.id = static_cast<std::uint8_t>(Raw(1));
        if (header.id < CollectionElement || header.id > MultiArrayWithId)
            Fail(fmt::format("there is no element {}", header.id));
        header.name = &Entry(names, "a name");
        const std::string& typeName = Entry(types, "a type");
        header.typeName = typeName.empty() ? nullptr : &typeName;
        if (header.id >= ComplexWithId)
            header.objectId = Number();
        return header;
    }

    /// The type that data names where `expected` belongs: a registered one that fits. Without an expectation, any
    /// registered type.
    const TypeInfo& Resolve(const std::string* typeName, const TypeInfo* expected) {
        // Without a stored type the place decides; where nothing is expected either, reading
        // fails.
        if (!typeName) {
            if (!expected)
                Fail("a member's type cannot be resolved");
            return *expected;
        }
        // The match by name comes before the registry, so the expected type itself need not be
        // registered.
        if (expected && (*typeName == expected->name))
            return *expected;
        const TypeInfo* found = ReflectionUtility::GetTypeIncludingFormerNames(*typeName);
        if (!found)
            found = BuiltIn(*typeName);
        if (!found)
            Fail(fmt::format("there is no type {}", *typeName));
        if (expected && !found->Is(*expected))
            Fail(fmt::format("{} is no {}", found->name, expected->name));
        return *found;
    }

    /// Reads one element into `slot`, a value of `slotType`. `expected` overrides the slot's own for the root.
    void ReadInto(const TypeInfo& slotType, void* slot, const TypeInfo* expected = nullptr) {
        if (++depth > BinarySerializer::MaxDepth)
            Fail("the objects nest too deeply");
        const Header header = ReadHeader();
        Store(header, slotType, slot, expected ? expected : Unwrapped(slotType));
        --depth;
    }

    /// Reads the element and drops it, as for a field that the type no longer has.
    void Skip(const Header& header) {
        // An element does not store its length, so the way past it is to read it. A shared object
        // in it still enters `targets`, where a later reference can find it.
        Boxed dropped;
        Store(header, engine::TypeOf<Boxed>(), &dropped, nullptr);
    }

    void Store(const Header& header, const TypeInfo& slotType, void* slot, const TypeInfo* expected) {
        if (header.id == NullElement)
            return Clear(slotType, slot);
        if (header.id == ReferenceElement)
            return Refer(header, slotType, slot, expected);
        const TypeInfo& type = Resolve(header.typeName, expected);
        if (header.id == SimpleElement && !Raw(1))
            return Clear(slotType, slot);

        // A value held directly in the slot must be exactly the slot's type; pointers and boxes take any that fit.
        void* target = nullptr;
        std::shared_ptr<void> object;
        if (slotType.kind == TypeKind::Shared || slotType.kind == TypeKind::Any) {
            if (!type.CanCreate())
                Fail(fmt::format("{} cannot be created", type.name));
            object = type.Create().ShareAs(type);
            target = object.get();
        } else if (slotType.kind == TypeKind::Optional) {
            if (&type != &slotType.element())
                Fail(fmt::format("{} cannot be held where {} belongs", type.name, slotType.element().name));
            target = slotType.optional.emplace(slot);
        } else {
            if (&type != &slotType)
                Fail(fmt::format("{} cannot be held where {} belongs", type.name, slotType.name));
            target = slot;
        }
        // Registered before its contents are read, with `complete` still false: a reference from
        // inside is then reported as a ring and not as an unknown object. A value held in place
        // registers a null object, so its id is taken but references to it fail.
        if (header.id >= ComplexWithId)
            Register(header.objectId, {&type, object});

        ReadValue(header.id, type, target);
        if (header.id >= ComplexWithId)
            targets[header.objectId].complete = true;

        // The slot gets the object only after it has been read in full; if reading fails, the
        // pointer or box keeps what it had.
        if (object) {
            if (slotType.kind == TypeKind::Shared)
                slotType.shared.set(slot, Boxed(type, object).ShareAs(slotType.element()));
            else
                *static_cast<Boxed*>(slot) = Boxed(type, object);
        }
    }

    void Register(std::int32_t id, Target target) {
        if (!targets.emplace(id, std::move(target)).second)
            Fail(fmt::format("the id {} is used twice", id));
    }

    void Refer(const Header& header, const TypeInfo& slotType, void* slot, const TypeInfo* expected) {
        const auto found = targets.find(header.objectId);
        if (found == targets.end() || !found->second.object)
            Fail(fmt::format("a reference names the unknown object {}", header.objectId));
        const Target& target = found->second;
        if (!target.complete)
            Fail(fmt::format("the object {} contains itself", header.objectId));
        // Resolve's check has to be repeated here, as the object was read for another place with
        // its own expectation.
        if (expected && !target.type->Is(*expected))
            Fail(fmt::format("a reference to a {} stands where {} belongs", target.type->name, expected->name));
        if (slotType.kind == TypeKind::Shared)
            slotType.shared.set(slot, Boxed(*target.type, target.object).ShareAs(slotType.element()));
        else if (slotType.kind == TypeKind::Any)
            *static_cast<Boxed*>(slot) = Boxed(*target.type, target.object);
        else
            Fail("a reference stands where a value belongs");
    }

    static void Clear(const TypeInfo& slotType, void* slot) {
        switch (slotType.kind) {
        case TypeKind::Optional: slotType.optional.reset(slot); break;
        case TypeKind::Shared: slotType.shared.set(slot, nullptr); break;
        case TypeKind::Any: *static_cast<Boxed*>(slot) = Boxed(); break;
        case TypeKind::Text: static_cast<std::string*>(slot)->clear(); break;
        default: break; // a value that cannot be null keeps its default
        }
    }

    void ReadValue(std::uint8_t id, const TypeInfo& type, void* value) {
        switch (id) {
        case SimpleElement: return Simple(type, value);
        case ComplexElement:
        case ComplexWithId:
            if (type.kind != TypeKind::Record)
                Fail(fmt::format("{} is stored as an object", type.name));
            Members(type, value);
            // Runs when all stored members are in place. Like PrepareWriting, it runs under the
            // lock and must not call the serializer.
            type.FinishReading(value);
            return;
        case CollectionElement:
        case CollectionWithId:
            // A collection goes only into a growable list, while the array case below takes fixed
            // and growable ones alike.
            if (type.kind != TypeKind::List || IsFixedArray(type))
                Fail(fmt::format("{} is stored as a list", type.name));
            // The stored element type is only checked to be a valid index; the list's own type
            // decides how the items are read.
            Entry(types, "a type");
            Members(type, nullptr);
            return Items(type, value);
        case ArrayElement:
        case ArrayWithId:
            if (type.kind != TypeKind::List)
                Fail(fmt::format("{} is stored as an array", type.name));
            Entry(types, "a type");
            if (Number() != 0)
                Fail("an array's lower bound is not 0");
            return Items(type, value);
        case DictionaryElement:
        case DictionaryWithId: return Dictionary(type, value);
        default: Fail(fmt::format("{} is stored as an array of several dimensions, which is not kept", type.name));
        }
    }

    void Simple(const TypeInfo& type, void* value) {
        if (IsByteList(type)) {
            const std::size_t length = Count(1);
            auto& bytes = *static_cast<Bytes*>(value);
            bytes.assign(data.begin() + position, data.begin() + position + length);
            position += length;
        } else if (IsDateTime(type)) {
            try {
                *static_cast<engine::DateTime*>(value) = engine::DateTime::FromTicks(static_cast<std::int64_t>(Raw(8)));
            } catch (const std::out_of_range&) {
                Fail("a date lies outside the calendar");
            }
        } else if (type.kind == TypeKind::Text) {
            *static_cast<std::string*>(value) = Text();
        } else if (type.kind == TypeKind::Float) {
            if (type.size == 4)
                type.SetFloat(value, std::bit_cast<float>(static_cast<std::uint32_t>(Raw(4))));
            else
                type.SetFloat(value, std::bit_cast<double>(Raw(8)));
        } else if (type.kind == TypeKind::Enum) {
            type.SetInteger(value, static_cast<std::int32_t>(Raw(4)));
        } else if (type.kind == TypeKind::Bool || type.kind == TypeKind::Integer) {
            const int size = static_cast<int>(type.size);
            std::uint64_t bits = Raw(size);
            // Extends the sign into the upper bits. A 16-bit -2 arrives as 0xFFFE; bit 15 is set,
            // so bits 16 to 63 are filled and the value is -2 again, while an unsigned 0xFFFE
            // stays 65534. Eight-byte values are left out, as they are full already and shifting
            // by 64 is undefined.
            if (type.isSigned && size < 8 && (bits >> (8 * size - 1)) & 1)
                bits |= ~std::uint64_t{0} << (8 * size);
            type.SetInteger(value, static_cast<std::int64_t>(bits));
        } else {
            Fail(fmt::format("{} is stored as a simple value", type.name));
        }
    }

    /// The named members of `type`'s object at `object`; without an object, all of them are dropped.
    void Members(const TypeInfo& type, void* object) {
        // Three bytes is the least an element can take: its id, a name index and a type index of
        // one byte each.
        const std::size_t count = Count(3);
        for (std::size_t i = 0; i < count; ++i) {
            if (++depth > BinarySerializer::MaxDepth)
                Fail("the objects nest too deeply");
            // The header is read here and not by ReadInto, because the name picks the slot.
            // Members may thus come in any order, and fields that the data does not name keep the
            // value they had.
            const Header header = ReadHeader();
            const TypeInfo::BoundField field = object ? type.FindField(*header.name, object) : TypeInfo::BoundField{};
            if (field.info)
                Store(header, field.info->type(), field.value, Unwrapped(field.info->type()));
            else
                Skip(header);
            --depth;
        }
    }

    void Items(const TypeInfo& type, void* list) {
        const std::size_t count = Count(3);
        if (!type.list.reset(list, count))
            Fail(fmt::format("{} cannot hold {} items", type.name, count));
        for (std::size_t i = 0; i < count; ++i)
            type.list.edit(list, i, [&](void* item) { ReadInto(type.element(), item); });
    }

    void Dictionary(const TypeInfo& type, void* map) {
        if (type.kind != TypeKind::Map)
            Fail(fmt::format("{} is stored as a dictionary", type.name));
        Entry(types, "a type");
        Entry(types, "a type");
        Members(type, nullptr);
        // A pair is two elements of at least three bytes each.
        const std::size_t count = Count(6);
        type.map.clear(map);
        for (std::size_t i = 0; i < count; ++i) {
            // The key comes before its value in the data, so the insertion that reads it has to
            // finish before the value is read.
            void* value = type.map.insert(map, [&](void* key) { ReadInto(type.key(), key); });
            ReadInto(type.element(), value);
        }
    }

    ByteSpan data;
    std::size_t position = 0;
    int depth = 0;
    std::vector<std::string> names;
    std::vector<std::string> types;
    std::unordered_map<std::int32_t, Target> targets;
};

Member BuildTree(const TypeInfo& type, const void* value) {
    // A new builder for each tree makes the ids start at 1 again and forgets the addresses of
    // earlier objects.
    return TreeBuilder().Build("Root", type, value, nullptr);
}

} // namespace

void BinarySerializer::NullArgument(const char* name) {
    Exceptions::Throw(ArgumentError(fmt::format("Value cannot be null. (Parameter '{}')", name)));
}

std::string BinarySerializer::ToBase64(const Bytes& bytes) {
    return engine::EncodeBase64(bytes);
}

Bytes BinarySerializer::Serialize(const TypeInfo& type, const void* value) {
    if (!value) {
        NullArgument("input");
        return {};
    }
    std::scoped_lock lock(serializerLock);
    Member root = BuildTree(type, value);
    return Writer().Write(root);
}

// The tree is built on the calling thread, so the source may change or go once this returns, and
// errors from building reach the caller. Only the writing is left to the new thread.
void BinarySerializer::SerializeAsync(const TypeInfo& type, const void* value, std::function<void(Bytes)> callback) {
    if (!value)
        return NullArgument("input");
    if (!callback)
        return NullArgument("callback");
    std::shared_ptr<Member> root;
    {
        std::scoped_lock lock(serializerLock);
        root = std::make_shared<Member>(BuildTree(type, value));
    }
    // The thread owns all that it uses, so it may outlive the caller.
    std::thread([root, callback = std::move(callback)]() mutable {
        Bytes bytes;
        {
            // The lock ends with this block, so the callback runs without it and may itself
            // serialize.
            std::scoped_lock lock(serializerLock);
            bytes = Writer().Write(*root);
        }
        ThreadUtility::ExecuteOnMainThread(
            [bytes = std::move(bytes), callback = std::move(callback)]() mutable { callback(std::move(bytes)); });
    }).detach();
}

Boxed BinarySerializer::Deserialize(const TypeInfo& expected, ByteSpan bytes) {
    std::scoped_lock lock(serializerLock);
    try {
        return Reader(bytes).ReadRoot(expected);
    } catch (const SerializationError&) {
        // Passed on unchanged, since it already says what is wrong; other standard exceptions are
        // turned into the same kind below, so a caller has one type to catch.
        throw;
    } catch (const std::exception& error) {
        throw SerializationError(fmt::format("Stored data is unreadable: {}", error.what()));
    }
}

Boxed BinarySerializer::Deserialize(const TypeInfo& expected, std::string_view base64) {
    if (base64.empty()) {
        NullArgument("input");
        return {};
    }
    const std::optional<Bytes> bytes = engine::DecodeBase64(base64);
    if (!bytes)
        throw SerializationError("Stored data is no Base64 text.");
    // No lock is taken up to here: the other overload takes it, and one thread cannot lock the
    // mutex twice.
    return Deserialize(expected, *bytes);
}

} // namespace Velmoran
