/*
 * Checks the memory that operator new draws on while MatchMemory is routed or a thread is kept
 * inside it. Blocks are made under one routing and freed under another or on another thread, and
 * the counters from Read() show whether they were taken from it and given back. For trimming, the
 * tests also ask the system which pages are really in memory.
 */
#include "engine/core/match_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace engine {
namespace {

class MatchMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once, so Trim is not reached and the test body does not
        // run.
        if (!MatchMemory::Available())
            GTEST_SKIP() << "this build leaves allocations to its sanitizer";
        MatchMemory::Trim();
    }
    // Runs even when an ASSERT leaves a test early, so routing does not leak into the next test.
    void TearDown() override { MatchMemory::Route(false); }

    static std::size_t InUse() { return MatchMemory::Read().inUse; }

    /// Whether the system holds the page of `block` in memory.
    static bool Resident(const void* block) {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        unsigned char state = 0;
        // mincore wants an address at the start of a page. Page sizes are powers of two, so the
        // mask clears the offset: with 4096-byte pages 0x12345 becomes 0x12000.
        void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(block) & ~(page - 1));
        EXPECT_EQ(mincore(start, page, &state), 0);
        return (state & 1) != 0;
    }
};

TEST_F(MatchMemoryTest, SmallBlocksComeFromItOnlyWhileRoutedAndNotFromInsideOutside) {
    const std::size_t before = InUse();
    void* common = ::operator new(100);
    EXPECT_EQ(InUse(), before);

    MatchMemory::Route(true);
    void* match = ::operator new(100);
    // These 66,560 bytes are too many for it: the count below does not include them.
    void* large = ::operator new(65 * 1024);
    void* kept = nullptr;
    {
        const MatchMemory::Outside outside;
        kept = ::operator new(100);
        const MatchMemory::Outside notOutside(false);
        ::operator delete(::operator new(100)); // still outside: an inner scope does not undo an outer one
    }
    MatchMemory::Route(false);
    EXPECT_EQ(InUse(), before + 112) << "one block of 100 bytes, in the 112-byte class; nothing else";

    // Blocks go back to where they came from, whatever the routing is by then.
    ::operator delete(match);
    ::operator delete(common);
    ::operator delete(large);
    ::operator delete(kept);
    EXPECT_EQ(InUse(), before);
}

TEST_F(MatchMemoryTest, BlocksOfEverySizeAreAlignedApartAndKeepWhatIsWrittenInThem) {
    MatchMemory::Route(true);
    // Mostly sizes on and beside round limits, where an error in choosing a class would show. A
    // size of 0 must still give a block that can be deleted.
    const std::vector<std::size_t> sizes{0,   1,   15,  16,   17,   255,  256,   257,   320,  321,
                                         511, 512, 513, 4095, 4096, 4097, 40000, 65535, 65536};
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    for (int round = 0; round < 40; ++round)
        for (const std::size_t size : sizes) {
            auto* block = static_cast<unsigned char*>(::operator new(size));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << size;
            // Each block is filled with its index modulo 251. As 251 is no multiple of the 19
            // sizes in a round, blocks with the same value differ in size: block 1 has 1 byte,
            // block 252 has 255.
            std::memset(block, static_cast<int>(blocks.size() % 251), size);
            blocks.emplace_back(block, size);
        }
    MatchMemory::Route(false);
    // Read back only once all blocks are written, so that an overlap shows up as another block's
    // value.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        for (std::size_t at = 0; at < blocks[i].second; ++at)
            ASSERT_EQ(blocks[i].first[at], i % 251) << "block " << i << " of " << blocks[i].second << " bytes";
    for (const auto& [block, size] : blocks)
        ::operator delete(block);
}

TEST_F(MatchMemoryTest, TrimGivesBackThePagesWithoutBlocksAndKeepsTheOnesThatStillHoldOne) {
    std::vector<char*> blocks;
    // Reserved before routing, so the vector's own storage stays out of the memory being measured.
    blocks.reserve(2000);
    MatchMemory::Route(true);
    for (int i = 0; i < 2000; ++i) { // about eight spans of 1 kB blocks
        blocks.push_back(static_cast<char*>(::operator new(1000)));
        // Writing brings the pages into memory; untouched ones might not be resident even before
        // the trim.
        std::memset(blocks.back(), 'x', 1000);
    }
    MatchMemory::Route(false);
    char* survivor = blocks[1000];
    std::strcpy(survivor, "kept after the match");
    const std::size_t residentBefore = MatchMemory::Read().resident;
    ASSERT_TRUE(Resident(blocks.front()));
    for (char* block : blocks)
        if (block != survivor)
            ::operator delete(block);

    MatchMemory::Trim();
    // Only the address of the freed block is used, not its contents. mincore fails on unmapped
    // addresses, so this also shows that Trim keeps the range mapped.
    EXPECT_FALSE(Resident(blocks.front()));
    EXPECT_TRUE(Resident(survivor));
    EXPECT_STREQ(survivor, "kept after the match");
    // Written as a sum because an unsigned difference could wrap. Of the 2,000,000 bytes asked
    // for, at least 1,900,000 must have gone back.
    EXPECT_LE(MatchMemory::Read().resident + 1900 * 1000, residentBefore);
    // Two pages, since a block of 1000 bytes can lie across a page boundary.
    EXPECT_LE(MatchMemory::Read().resident, 2u * 4096) << "the page of the one block left";

    // The memory given back serves the next match as new.
    MatchMemory::Route(true);
    char* again = static_cast<char*>(::operator new(1000));
    std::memset(again, 'y', 1000);
    EXPECT_EQ(again[999], 'y');
    ::operator delete(again);
    ::operator delete(survivor);
}

TEST_F(MatchMemoryTest, ThreadsKeptInsideAllocateThereAndAnyThreadFrees) {
    const std::size_t before = InUse();
    void* made = nullptr;
    std::thread worker([&] {
        MatchMemory::KeepThisThreadInside();
        made = ::operator new(200);
    });
    worker.join();
    // Route was not called here; keeping the thread inside was enough. The 200 bytes count as 208,
    // the next multiple of 16.
    EXPECT_EQ(InUse(), before + 208);

    std::vector<void*> blocks;
    // Without this the vector would grow inside while routed, and its storage would keep the last
    // count above `before`.
    blocks.reserve(5000);
    MatchMemory::Route(true);
    for (int i = 0; i < 5000; ++i)
        blocks.push_back(::operator new(48));
    MatchMemory::Route(false);
    std::thread freer([&] {
        for (void* block : blocks)
            ::operator delete(block);
        ::operator delete(made);
    });
    freer.join();
    // Everything was freed by a thread that had allocated none of it, with routing off, and the
    // count still returns to its start.
    EXPECT_EQ(InUse(), before);
}

} // namespace
} // namespace engine
