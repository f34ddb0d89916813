#include "foundation/properties/custom_event.h"
#include "foundation/properties/enum_flags.h"

#include <gtest/gtest.h>

#include <thread>

namespace Velmoran {
namespace {

enum class Parts { None = 0, Wheel = 1, Armor = 2, Gun = 4, ArmoredGun = 6 };
enum class Wide : std::uint64_t { Low = 1, High = 1ull << 63 };
enum class Small : std::int8_t { Minus = -128, One = 1 };

TEST(EnumFlags, SharesAnyBit) {
    EXPECT_TRUE(EnumFlags::HasFlag(5, 4));
    EXPECT_FALSE(EnumFlags::HasFlag(5, 2));
    for (int value : {0, 1, -1, 0x7fffffff})
        EXPECT_FALSE(EnumFlags::HasFlag(value, 0));
    EXPECT_TRUE(EnumFlags::HasFlag(Parts::Armor, Parts::ArmoredGun)); // one shared bit is enough
    EXPECT_FALSE(EnumFlags::HasFlag(Parts::Wheel, Parts::ArmoredGun));
    EXPECT_TRUE(EnumFlags::HasFlag(Wide::High, Wide::High));
    EXPECT_FALSE(EnumFlags::HasFlag(Wide::High, Wide::Low));
    EXPECT_TRUE(EnumFlags::HasFlag(Small::Minus, Small::Minus));
    EXPECT_FALSE(EnumFlags::HasFlag(Small::Minus, Small::One));
}

TEST(EnumFlags, BoxedValuesAreCheckedForTheirType) {
    using engine::Boxed;
    EXPECT_TRUE(EnumFlags::HasFlag(Boxed::Of(Parts::ArmoredGun), Boxed::Of(Parts::Gun)));
    EXPECT_FALSE(EnumFlags::HasFlag(Boxed::Of(Parts::Wheel), Boxed::Of(Parts::Gun)));
    EXPECT_THROW(EnumFlags::HasFlag(Boxed::Of(Parts::Gun), Boxed()), std::invalid_argument);
    try {
        EnumFlags::HasFlag(Boxed::Of(Parts::Gun), Boxed::Of(Wide::Low));
        ADD_FAILURE();
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string_view(error.what()).find("is not of type"), std::string_view::npos);
    }
    EXPECT_THROW(EnumFlags::HasFlag(Boxed::Of(1.5f), Boxed::Of(1.5f)), std::logic_error);
}

TEST(EnumFlags, ListsContainedMembersInOrder) {
    EXPECT_EQ(EnumFlags::GetFlags(Parts::ArmoredGun), (std::vector{Parts::Armor, Parts::Gun, Parts::ArmoredGun}));
    EXPECT_TRUE(EnumFlags::GetFlags(Parts::None).empty());
    EXPECT_EQ(EnumFlags::GetFlags(static_cast<Parts>(5)), (std::vector{Parts::Wheel, Parts::Gun}));
}

struct Listener : engine::Tracked {
    std::atomic<int> sum = 0;
};

TEST(CustomEvent, RaisesForLivingSubscribersOnly) {
    CustomEvent<int> event;
    event.OnEvent(1); // nobody listens: nothing happens
    EXPECT_FALSE(event.HasSubscribers());

    Listener kept;
    auto gone = std::make_unique<Listener>();
    event.Add(&kept, [&kept](const int& value) { kept.sum += value; });
    event.Add(gone.get(), [](const int&) { ADD_FAILURE(); });
    gone.reset();
    event.OnEvent(3);
    EXPECT_EQ(kept.sum, 3);

    event.RemoveAll(&kept);
    event.OnEvent(5);
    EXPECT_EQ(kept.sum, 3);
}

TEST(CustomEvent, SubscribersFromManyThreadsAreAllKept) {
    CustomEvent<int> event;
    std::vector<Listener> listeners(8);
    std::vector<std::thread> threads;
    for (Listener& listener : listeners)
        threads.emplace_back([&event, &listener] {
            for (int i = 0; i < 50; ++i)
                event.Add(&listener, [&listener](const int& value) { listener.sum += value; });
        });
    for (std::thread& thread : threads)
        thread.join();
    event.OnEvent(1);
    for (const Listener& listener : listeners)
        EXPECT_EQ(listener.sum, 50);
}

} // namespace
} // namespace Velmoran
