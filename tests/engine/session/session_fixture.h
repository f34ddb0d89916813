/*
 * Gives session tests a behaviour that logs what reaches it, a relay running in the background,
 * and helpers that start peers inside one process. A test usually creates a RelayThread, puts its
 * port into Options, makes its peers and hands them to StartAll. After spawning "Net/Racer" on one
 * peer, it uses On to reach another peer's copy and reads the logs there. The relay's thread and
 * the test share the relay under one mutex.
 */
#pragma once

#include "engine/scene/scene_object.h"
#include "engine/session/pose_sync.h"
#include "engine/session/relay_server.h"
#include "engine/session/session.h"
#include "engine/session/session_object.h"
#include "support/engine_test.h"

#include <array>
#include <atomic>
#include <thread>

namespace engine {

/// A record of the size of a car's setup, which travels whole in one call.
struct Loadout {
    std::array<std::uint8_t, 2544> bytes{};
    bool operator==(const Loadout&) const = default;
};

/// A networked behaviour with one of each kind of property and call.
class Racer : public SessionBehaviour {
public:
    static void Describe(TypeBuilder<Racer>& type) { type.Base<SessionBehaviour>(); }

    Replicated<int> lives{this, "lives", 3};
    Replicated<float> progress{this, "progress"};
    Replicated<Vector3> target{this, "target"};
    Replicated<std::string> name{this, "name", "", 16};
    Replicated<SessionObjectRef> rival{this, "rival"};

    // The three calls with an int differ in who may send and who receives, but share one handler,
    // so their arrivals land in a single list in the order they came.
    RemoteCall<int> toAll{this, "toAll", CallSenders::Any, CallReceivers::All, &Racer::Heard};
    RemoteCall<int> toOthers{this, "toOthers", CallSenders::StateAuthority, CallReceivers::Others, &Racer::Heard};
    RemoteCall<int> toAuthority{this, "toAuthority", CallSenders::Any, CallReceivers::StateAuthority, &Racer::Heard};
    RemoteCall<int, Loadout> sendLoadout{this, "sendLoadout", CallSenders::StateAuthority, CallReceivers::Others,
                                         &Racer::GotLoadout};

    struct Heard {
        int value;
        PlayerRef from;
    };
    std::vector<Heard> heard;
    std::vector<Loadout> loadouts;
    int spawnedCalls = 0;
    int authorityChanges = 0;
    // Whether lives or name already differed from their defaults when OnSpawned ran. An object
    // spawned with 3 lives and no name leaves it false.
    bool valuesAtSpawn = false;

private:
    void Heard(int value) { heard.push_back({value, CallSender()}); }
    void GotLoadout(int index, Loadout loadout) {
        heard.push_back({index, CallSender()});
        loadouts.push_back(loadout);
    }
    void OnSpawned() override {
        ++spawnedCalls;
        valuesAtSpawn = lives.Get() != 3 || !name.Get().empty();
    }
    void OnStateAuthorityChanged() override { ++authorityChanges; }
};

/// Runs a relay on loopback, on a thread of its own, for the life of the fixture.
class RelayThread {
public:
    // Port 0 lets the system pick a free one, so relays of several tests do not collide. It is set
    // while the relay is being built, as the options go into its constructor, and the real port is
    // known only after Open.
    explicit RelayThread(RelayOptions options = {})
        : relay([&] {
              options.port = 0;
              return options;
          }()) {
        std::string whyNot;
        if (!relay.Open(&whyNot))
            ADD_FAILURE() << whyNot;
        port = relay.Port();
        worker = std::thread([this] {
            while (!stopping) {
                {
                    // Locked for one pass only and released before the sleep, which gives Stats
                    // and Hold their chance to get in.
                    const std::lock_guard lock(mutex);
                    relay.Service(0);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
    }
    // The thread is joined before the relay and mutex it uses are destroyed. A lock from Hold must
    // be released by then, or the thread can wait for it forever and the join with it.
    ~RelayThread() {
        stopping = true;
        worker.join();
    }
    RelayServer::Stats Stats() {
        const std::lock_guard lock(mutex);
        return relay.GetStats();
    }
    /// The relay does nothing while this is held, as when it is busy; what arrives meanwhile waits in its socket.
    [[nodiscard]] std::unique_lock<std::mutex> Hold() { return std::unique_lock(mutex); }

    std::uint16_t port = 0;

private:
    RelayServer relay;
    std::mutex mutex;
    std::atomic<bool> stopping{false};
    std::thread worker;
};

class SessionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Registered before the templates below name it as a component.
        TypeRegistry::Add<Racer>();
        WriteContent("Net/Racer.template", R"({
            "components": {"SessionObject": {}, "Racer": {}, "PoseSync": {"interpolationDelay": 0.05}}
        })");
        // Unlike the other template, this one has a Racer without a SessionObject.
        WriteContent("Net/Plain.template", R"({"components": {"Racer": {}}})");
    }

    // Each peer is a session on a scene object of its own, so several can run side by side in one
    // test. The scene object carries the session; the caller gets only a reference.
    Session& MakePeer(std::string name = "Peer") {
        SceneObject& object = SceneObject::Create(std::move(name));
        return object.AddComponent<Session>();
    }

    SessionOptions Options(SessionMode mode, std::uint16_t port, std::string room = "room") {
        SessionOptions options;
        options.mode = mode;
        options.room = std::move(room);
        options.properties = {{"version", "1"}, {"mode", "Race"}};
        options.regions = {{"local", "127.0.0.1", port}};
        options.connectTimeout = 5;
        return options;
    }

    // Starts every peer before waiting for any, so they connect side by side within one time
    // limit. False means that at least one was not running when it ran out.
    [[nodiscard]] bool StartAll(std::initializer_list<Session*> peers, const SessionOptions& options,
                                float seconds = 10) {
        for (Session* peer : peers)
            peer->Start(options);
        return RunUntilReally(
            [&] { return std::all_of(peers.begin(), peers.end(), [](Session* peer) { return peer->IsRunning(); }); },
            seconds);
    }

    /// The copy of `object` that `peer` holds.
    static Ref<Racer> On(Session& peer, const SessionObject& object) {
        // Null while the object has not reached that peer, and also when it has no Racer, so tests
        // can poll this until the copy appears.
        const Ref<SessionObject> copy = peer.FindObject(object.Id());
        return copy ? copy->Object().GetComponent<Racer>() : nullptr;
    }
};

} // namespace engine
