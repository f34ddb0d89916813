/*
 * Copies a value by walking its TypeInfo, with a function for each composite kind that calls back
 * into Copy for the parts. A Copier lives for one CopyValue call and keeps two memories: the
 * records now being copied, which reveal cycles, and the copies made of shared objects, which keep
 * sharing intact. Shared pointers and boxed records meet in CopyObject, where an object is either
 * copied under its real type or handed on as it is. References are not followed: they go through
 * the mapper, if there is one.
 */
#include "engine/reflect/copy.h"

#include "engine/reflect/boxed.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

class Copier {
public:
    explicit Copier(ReferenceMapper* mapReference) : mapReference(mapReference) {}

    void Copy(const TypeInfo& type, const void* source, void* target) {
        // Copying a value onto itself would lose it, since CopyMap, for one, clears the target
        // before it reads the source.
        if (source == target)
            return;
        switch (type.kind) {
        case TypeKind::Bool:
        case TypeKind::Integer:
        case TypeKind::Float:
        case TypeKind::Enum: std::memcpy(target, source, type.size); break;
        case TypeKind::Text: *static_cast<std::string*>(target) = *static_cast<const std::string*>(source); break;
        case TypeKind::Record: CopyRecord(type, source, target); break;
        case TypeKind::List: CopyList(type, source, target); break;
        case TypeKind::Map: CopyMap(type, source, target); break;
        case TypeKind::Optional: CopyOptional(type, source, target); break;
        case TypeKind::Shared: CopyShared(type, source, target); break;
        case TypeKind::Reference: CopyReference(type, source, target); break;
        case TypeKind::Any: CopyBoxed(source, target); break;
        }
    }

private:
    void CopyRecord(const TypeInfo& type, const void* source, void* target) {
        if (IsInProgress(source, type))
            throw TypeError(fmt::format("a {} contains itself, so it cannot be copied", type.name));
        inProgress.emplace_back(source, &type);
        auto* from = static_cast<const char*>(source);
        auto* to = static_cast<char*>(target);
        type.PrepareWriting(const_cast<void*>(source));
        // The same type on both sides puts each field at the same distance from the start.
        type.ForEachField(const_cast<void*>(source), [&](const FieldInfo& field, void* value) {
            const std::ptrdiff_t offset = static_cast<const char*>(value) - from;
            Copy(field.type(), value, to + offset);
        });
        type.FinishReading(target);
        // An exception skips this line, but it also ends the Copier and this list with it.
        inProgress.pop_back();
    }

    // The target is brought to the source's size first and then filled element by element. A list
    // that refuses the size stops the copy.
    void CopyList(const TypeInfo& type, const void* source, void* target) {
        const TypeInfo& element = type.element();
        const std::size_t size = type.list.size(source);
        if (!type.list.reset(target, size))
            throw TypeError(fmt::format("a {} of {} elements cannot be copied", type.name, size));
        for (std::size_t i = 0; i < size; ++i)
            type.list.edit(target, i, [&](void* value) { Copy(element, type.list.at(source, i), value); });
    }

    void CopyMap(const TypeInfo& type, const void* source, void* target) {
        type.map.clear(target);
        type.map.forEach(source, [&](const void* key, const void* value) {
            // The callback fills in the key, and the value then goes into the place that insert
            // returns.
            void* placed = type.map.insert(target, [&](void* newKey) { Copy(type.key(), key, newKey); });
            Copy(type.element(), value, placed);
        });
    }

    void CopyOptional(const TypeInfo& type, const void* source, void* target) {
        if (const void* value = type.optional.get(source))
            Copy(type.element(), value, type.optional.emplace(target));
        else
            type.optional.reset(target);
    }

    void CopyShared(const TypeInfo& type, const void* source, void* target) {
        type.shared.set(target, CopyObject(type.element(), type.shared.get(source)));
    }

    // A null reference skips the mapper. If the mapped object does not fit the reference's class,
    // set refuses it and the original is put there instead.
    void CopyReference(const TypeInfo& type, const void* source, void* target) {
        Tracked* original = type.reference.get(source);
        Tracked* mapped = original && mapReference ? (*mapReference)(original) : original;
        if (!type.reference.set(target, mapped))
            type.reference.set(target, original);
    }

    void CopyBoxed(const void* source, void* target) {
        const Boxed& from = *static_cast<const Boxed*>(source);
        Boxed& to = *static_cast<Boxed*>(target);
        if (!from) {
            to = {};
            return;
        }
        const TypeInfo& type = *from.Type();
        // Goes through CopyObject so that a record also reached by a shared pointer is copied once
        // for both.
        if (type.kind == TypeKind::Record) {
            // Aliased without ownership: only the copy is kept.
            to = Boxed(type, CopyObject(type, std::shared_ptr<void>(std::shared_ptr<void>(), from.Address())));
            return;
        }
        // A value whose type cannot be created stays shared with the source box.
        if (!type.CanCreate()) {
            to = from;
            return;
        }
        Boxed made = type.Create();
        Copy(type, from.Address(), made.Address());
        to = made;
    }

    /// A copy of the object behind a shared pointer, as the `element` part of its real type. Objects that several
    /// pointers share are copied once, and stay shared among the copies.
    std::shared_ptr<void> CopyObject(const TypeInfo& element, const std::shared_ptr<void>& object) {
        if (!object)
            return nullptr;
        // Tested before MostDerived, which throws for undescribed classes, so such an object
        // behind a marked base can still be shared.
        if (element.FindInherited<SharedByCopies>())
            return object;
        const TypedPointer real = element.MostDerived(object.get());
        if (real.type->FindInherited<SharedByCopies>() || !real.type->CanCreate())
            return object;
        // Must come before the lookup below: an object in progress is already in copies, and a
        // cycle would get its half-filled copy instead of an error.
        if (IsInProgress(real.address, *real.type))
            throw TypeError(fmt::format("a {} contains itself, so it cannot be copied", real.type->name));
        // The key is the address of the complete object, so pointers to different bases of one
        // object find the same copy. The result points at the part that this pointer's element
        // type asks for.
        if (const auto found = copies.find(real.address); found != copies.end())
            return std::shared_ptr<void>(found->second, real.type->Upcast(found->second.get(), element));

        // TypeInfo::Create has the same preference for constructShared; the fallback pairs
        // construct with the type's own destroy as the deleter.
        std::shared_ptr<void> made = real.type->constructShared
                                         ? real.type->constructShared()
                                         : std::shared_ptr<void>(real.type->construct(), real.type->destroy);
        copies.emplace(real.address, made);
        Copy(*real.type, real.address, made.get());
        return std::shared_ptr<void>(made, real.type->Upcast(made.get(), element));
    }

    // Null when there is no mapper; otherwise it points at the parameter of CopyValue, which
    // outlives the Copier.
    ReferenceMapper* mapReference;
    bool IsInProgress(const void* record, const TypeInfo& type) const {
        return std::find(inProgress.begin(), inProgress.end(), std::pair(record, &type)) != inProgress.end();
    }

    /// The records being copied, outermost first, by their address and type: a field at offset 0 shares its record's
    /// address. Nesting is shallow, so a list beats a hash set.
    std::vector<std::pair<const void*, const TypeInfo*>> inProgress;
    std::unordered_map<const void*, std::shared_ptr<void>> copies;
};

} // namespace

// Sharing is remembered within one call: two values copied by separate calls get separate copies
// of an object they share.
void CopyValue(const TypeInfo& type, const void* source, void* target, ReferenceMapper mapReference) {
    Copier(&mapReference).Copy(type, source, target);
}

// Without a mapper, references in the copy point at the same objects as in the source.
void CopyValue(const TypeInfo& type, const void* source, void* target) {
    Copier(nullptr).Copy(type, source, target);
}

} // namespace engine
