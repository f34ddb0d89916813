#pragma once

#include "engine/core/ordered_map.h"
#include "engine/core/task.h"
#include "engine/io/bytes.h"
#include "engine/reflect/boxed.h"
#include "framework/core/core_service.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmoran::Data {

/// The cloud cache: text keys to values that are texts, 32-bit integers, 32-bit floats, byte arrays or null, in the
/// order they were first stored.
using CloudCache = engine::OrderedMap<std::string, engine::Boxed>;

/// Two diverging versions of the cloud snapshot, and the choice between them. Remote is the version stored in the
/// cloud, local the one that could not be merged into it.
class ICloudSaveConflictResolver {
public:
    virtual ~ICloudSaveConflictResolver() = default;
    /// The decoded version, decoded once on first use; none when it came without contents or cannot be read.
    virtual const std::optional<CloudCache>& RemoteSnapshot() = 0;
    virtual const std::optional<CloudCache>& LocalSnapshot() = 0;
    /// Keeps that version; the callback hears whether the cloud took it.
    virtual void UseRemote(std::function<void(bool)> callback) = 0;
    virtual void UseLocal(std::function<void(bool)> callback) = 0;
    virtual engine::Task<bool> UseRemoteAsync() = 0;
    virtual engine::Task<bool> UseLocalAsync() = 0;
};

/// The event of a conflict that holds on to a conflict raised while nobody listens: the first handler added
/// afterwards receives it at once, once.
class SaveConflictedEvent {
public:
    using Resolver = std::shared_ptr<ICloudSaveConflictResolver>;

    template <class Owner, class Callable>
    void Add(Owner* owner, Callable handler) {
        if (Resolver held = std::exchange(pending, nullptr)) {
            engine::Event<Resolver> once;
            once.Add(owner, handler);
            once.Raise(held);
        }
        event.Add(owner, std::move(handler));
    }
    template <class Owner, class Method>
    void Remove(const Owner* owner, Method method) {
        event.Remove(owner, method);
    }
    template <class Owner>
    void RemoveAll(const Owner* owner) {
        event.RemoveAll(owner);
    }
    bool HasHandlers() const { return event.HasHandlers(); }
    bool HasPending() const { return pending != nullptr; }

    /// Raises it, or keeps it for the next handler when there is none (replacing one kept before); true when raised.
    bool Deliver(const Resolver& resolver) {
        if (!event.HasHandlers()) {
            pending = resolver;
            return false;
        }
        event.Raise(resolver);
        return true;
    }

private:
    engine::Event<Resolver> event;
    Resolver pending;
};

/// The player's values in the cloud: a cache of keyed values mirrored into one saved-games snapshot. Key operations
/// work once the cache holds the snapshot's contents (`IsReady`); before that they warn and answer defaults.
class ICloudSaveService : public virtual IAsyncCoreService {
public:
    /// Once, when the snapshot was first opened and read.
    engine::Event<> Ready;
    SaveConflictedEvent SaveConflicted;

    virtual bool IsReady() const = 0;
    /// The sign-in or the first read failed: the cache will not become ready in this run.
    virtual bool InitFailed() const = 0;

    virtual void SetBytes(const std::string& key, engine::Bytes value) = 0;
    virtual void SetString(const std::string& key, std::string value) = 0;
    virtual void SetInt(const std::string& key, std::int32_t value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
    /// Empty when missing.
    virtual engine::Bytes GetBytes(const std::string& key) = 0;
    virtual std::int32_t GetInt(const std::string& key, std::int32_t defaultValue) = 0;
    virtual float GetFloat(const std::string& key, float defaultValue) = 0;
    virtual std::vector<std::string> GetAllKeys() = 0;
    /// Signed in, or the player signs in from the game.
    virtual bool IsCloudAvailable() const = 0;
    /// Commits the whole cache to the snapshot; true when the cloud took it.
    virtual engine::Task<bool> Synchronize() = 0;
    virtual void Clear() = 0;
    virtual void RemoveKey(const std::string& key) = 0;
};

void Describe(engine::TypeBuilder<ICloudSaveService>& type);

} // namespace Velmoran::Data
