/*
 * Checks that an Event can be changed, or even destroyed, by the handlers it is calling. Listeners
 * write to a shared list, which shows who was called, in which order and in which raise.
 */
#include "engine/core/event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace engine {
namespace {

struct Listener : Tracked {
    std::vector<std::string>* heard = nullptr;
    std::string name;
    Event<int>* event = nullptr;
    // Points at the unique_ptr that owns this listener, so that HearAndDie can destroy the
    // listener from within its own call.
    std::unique_ptr<Listener>* self = nullptr;

    void Hear(int value) { heard->push_back(name + std::to_string(value)); }
    void HearAndLeave(int value) {
        Hear(value);
        event->Remove(this, &Listener::HearAndLeave);
    }
    void HearAndDie(int value) {
        Hear(value);
        // Has to come last: from here on `this` is gone.
        self->reset();
    }
};

TEST(EventTest, ARaiseSurvivesHandlersThatLeaveJoinOrDestroyTheirOwner) {
    std::vector<std::string> heard;
    Event<int> event;
    auto leaver = std::make_unique<Listener>();
    auto dying = std::make_unique<Listener>();
    auto plain = std::make_unique<Listener>();
    for (const auto& [listener, name] :
         {std::pair{leaver.get(), "leaver"}, {dying.get(), "dying"}, {plain.get(), "plain"}}) {
        listener->heard = &heard;
        listener->name = name;
        listener->event = &event;
    }
    dying->self = &dying;

    event.Add(leaver.get(), &Listener::HearAndLeave);
    event.Add(dying.get(), &Listener::HearAndDie);
    // Its second handler comes after it died within the same raise.
    event.Add(dying.get(), [&](int value) { heard.push_back("dead lambda" + std::to_string(value)); });
    event.Add(plain.get(), [&](int value) {
        heard.push_back("joiner" + std::to_string(value));
        event.Add(plain.get(), &Listener::Hear);
    });

    event.Raise(1);
    // Handlers run in the order they were added. The dead listener's lambda is skipped, and the
    // Hear added during this raise waits for the next.
    EXPECT_THAT(heard, ElementsAre("leaver1", "dying1", "joiner1"));
    heard.clear();
    event.Raise(2);
    // The joiner added Hear once more in this raise, so two are registered by now, yet only the
    // first is heard.
    EXPECT_THAT(heard, ElementsAre("joiner2", "plain2"));

    heard.clear();
    event.RemoveAll(plain.get());
    event.Raise(3);
    EXPECT_TRUE(heard.empty());
    // RemoveAll took the lambda and both Hears; the handlers of the leaver and the dead listener
    // do not count either.
    EXPECT_FALSE(event.HasHandlers());
}

TEST(EventTest, AHandlerMayDestroyTheEventItself) {
    auto event = std::make_unique<Event<>>();
    Listener owner;
    int calls = 0;
    event->Add(&owner, [&] {
        ++calls;
        event.reset();
    });
    event->Add(&owner, [&] { ++calls; });
    event->Raise();
    // The second handler still runs after the first has freed the event, so Raise cannot rely on
    // the Event object between calls.
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace engine
