#pragma once

#include "engine/core/routine_scheduler.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "support/engine_test.h"

#include <string>
#include <vector>

namespace engine {

/// What the components of a test did, in order.
inline std::vector<std::string> journal;

/// Writes each of its callbacks to the journal as "name.Callback".
class Recorder : public Component {
public:
    std::string label = "R";

    static void Describe(TypeBuilder<Recorder>& type) {
        type.Base<Component>();
        type.Field("label", &Recorder::label);
    }

protected:
    void Note(std::string_view what) { journal.push_back(label + "." + std::string(what)); }

    void OnCreate() override { Note("Create"); }
    void OnEnable() override { Note("Enable"); }
    void OnStart() override { Note("Start"); }
    void OnDisable() override { Note("Disable"); }
    void OnDestroy() override { Note("Destroy"); }
    void OnPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnFocus(bool focused) override { Note(focused ? "Focus" : "Blur"); }
    void OnQuit() override { Note("Quit"); }

private:
    void OnStep() override { Note("Step"); }
    void OnFrame() override { Note("Frame"); }
    void OnLateFrame() override { Note("Late"); }
};

/// A recorder that is created, started and called before the others.
class EarlyRecorder : public Recorder {
public:
    static void Describe(TypeBuilder<EarlyRecorder>& type) {
        type.Base<Recorder>();
        type.Attribute(ExecutionPriority{-5});
    }
};

/// Overrides no callback at all.
class Idle : public Component {};

class SceneTest : public EngineTest {
protected:
    SceneTest() { journal.clear(); }

    std::vector<std::string> TakeJournal() { return std::exchange(journal, {}); }
};

} // namespace engine
