/*
 * Serves small allocations from a reserved address range cut into spans of equal blocks, and the
 * rest from malloc. AllocateOrNull picks the source from the size, the global routing flag and two
 * flags of the thread; Release goes by the address alone, so a block can be freed whatever the
 * flags say by then. A size class's mutex guards its spans, and spanPoolMutex guards the supply of
 * spans without a class. Class mutexes are taken before the pool mutex, and in array order when
 * several are held, which keeps Trim and Read from deadlocking with allocations.
 */
#include "engine/core/match_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

// With a sanitizer the allocations stay the sanitizer's, which checks them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HOLDVANE_MATCH_MEMORY 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define HOLDVANE_MATCH_MEMORY 0
#endif
#endif
#ifndef HOLDVANE_MATCH_MEMORY
// Set to 0, Reserve does nothing and the operators at the end are left out. rangeBytes then stays
// 0, so neither routing nor inside can become true and Allocate goes to malloc.
#define HOLDVANE_MATCH_MEMORY 1
#endif

namespace engine {

namespace {

// Everything here runs inside `operator new`: it allocates nothing, and its statics need no constructor to run.

constexpr std::size_t PageBytes = 4096;
constexpr unsigned SpanShift = 18;
constexpr std::size_t SpanBytes = std::size_t{1} << SpanShift;
constexpr std::size_t PagesPerSpan = SpanBytes / PageBytes;
static_assert(PagesPerSpan == 64, "a span's given-back pages are one 64-bit mask");
constexpr std::size_t RangeBytes = std::size_t{4} << 30;
constexpr std::uint32_t SpanCount = RangeBytes / SpanBytes;
constexpr std::size_t LargestBlock = std::size_t{64} * 1024;
constexpr std::size_t SmallestBlock = 16;
constexpr std::size_t MostBlocks = SpanBytes / SmallestBlock;
// Ends a list of spans or marks no span; 0 would not do, as it is a valid index.
constexpr std::uint32_t None = ~std::uint32_t{0};

// Block sizes: every 16 bytes up to 256, then four steps to each doubling, up to 64 kB.
constexpr unsigned ClassCount = 16 + 8 * 4;

// The smallest class whose blocks hold `size` bytes. For 700 bytes, power is 9 and step 128, so
// the class is 16 + 4 + (699 - 512) / 128 = 21, and BlockBytes(21) gives 512 + 2 * 128 = 768.
// Working from size - 1 keeps an exact fit, such as 512, in its own class.
constexpr unsigned ClassOf(std::size_t size) {
    if (size <= 256)
        return size == 0 ? 0 : static_cast<unsigned>((size - 1) / 16);
    const unsigned power = static_cast<unsigned>(std::bit_width(size - 1)) - 1; // 2^power < size <= 2^(power+1)
    const std::size_t step = (std::size_t{1} << power) / 4;
    return 16 + (power - 8) * 4 + static_cast<unsigned>((size - 1 - (std::size_t{1} << power)) / step);
}

// The largest size that ClassOf puts in this class. The two must change together, or a block could
// be smaller than what was asked for.
constexpr std::size_t BlockBytes(unsigned sizeClass) {
    if (sizeClass < 16)
        return std::size_t{sizeClass + 1} * 16;
    const unsigned power = 8 + (sizeClass - 16) / 4;
    return (std::size_t{1} << power) + ((sizeClass - 16) % 4 + 1) * ((std::size_t{1} << power) / 4);
}

static_assert(ClassOf(LargestBlock) == ClassCount - 1 && BlockBytes(ClassCount - 1) == LargestBlock);
static_assert(BlockBytes(ClassOf(257)) == 320 && BlockBytes(ClassOf(512)) == 512 && BlockBytes(ClassOf(513)) == 640);

// Kept in a table apart from the blocks, so that giving back a span's pages loses none of its
// bookkeeping. The table starts zeroed, which makes the capacity of an unused span 0.
struct Span {
    std::uint64_t taken[MostBlocks / 64]; // one bit a block
    std::uint64_t givenBack;              // pages returned to the system since they last held a block
    std::uint32_t next;                   // the next span of its class with free blocks
    std::uint32_t used;
    std::uint32_t capacity; // 0 while the span belongs to no class
    std::uint32_t blockBytes;
    std::uint32_t hint; // no word below this one has a free block
    std::uint8_t sizeClass;
    bool listed;
};

// Aligned to 64 bytes so that threads locking neighbouring classes do not contend for one cache
// line.
struct alignas(64) SizeClass {
    std::mutex mutex;
    std::uint32_t current = None;
    std::uint32_t partial = None; // spans with free blocks besides the current one
};

constinit std::atomic<std::uintptr_t> rangeStart{0};
constinit std::atomic<std::size_t> rangeBytes{0};
constinit std::atomic<bool> routing{false};
constinit std::atomic<std::size_t> bytesInUse{0};
constinit Span* spans = nullptr;
constinit SizeClass classes[ClassCount];
constinit std::mutex spanPoolMutex;
constinit std::uint32_t freeSpans = None; // spans of no class, their pages given back
constinit std::uint32_t freshSpans = 0;   // spans below this have been used
constinit std::once_flag reserved;
// Takes precedence over both `inside` and `routing`.
constinit thread_local bool outside = false;
constinit thread_local bool inside = false;

// One unsigned comparison covers both ends: an address below the start wraps round to a huge
// number. While nothing is reserved the size is 0, and every address counts as outside the range.
bool InRange(const void* block) {
    const std::size_t bytes = rangeBytes.load(std::memory_order_acquire);
    return reinterpret_cast<std::uintptr_t>(block) - rangeStart.load(std::memory_order_relaxed) < bytes;
}

char* SpanStart(std::uint32_t index) {
    return reinterpret_cast<char*>(rangeStart.load(std::memory_order_relaxed)) + std::size_t{index} * SpanBytes;
}

void Reserve() {
#if HOLDVANE_MATCH_MEMORY
    // Only address space is claimed here. PROT_NONE makes a stray access fault until TakeSpan
    // opens the span.
    void* range = mmap(nullptr, RangeBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    void* table = mmap(nullptr, sizeof(Span) * SpanCount, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED || table == MAP_FAILED) {
        if (range != MAP_FAILED)
            munmap(range, RangeBytes);
        if (table != MAP_FAILED)
            munmap(table, sizeof(Span) * SpanCount);
        // Both mappings are needed, so one alone is undone. The call_once in Available counts this
        // as done and does not try again.
        return;
    }
    // A span is SpanBytes-aligned within the range, so its start needs no more than the page alignment here.
    spans = static_cast<Span*>(table);
    rangeStart.store(reinterpret_cast<std::uintptr_t>(range), std::memory_order_relaxed);
    // Stored last, with release: a thread that reads a nonzero size with acquire also sees the
    // start of the range and the span table.
    rangeBytes.store(RangeBytes, std::memory_order_release);
#endif
}

// Called with the class's mutex held.
std::uint32_t TakeSpan(unsigned sizeClass) {
    std::uint32_t index = None;
    {
        const std::lock_guard lock(spanPoolMutex);
        // Spans given back are used before fresh ones. They are already readable and writable, so
        // only a fresh span needs mprotect.
        if (freeSpans != None) {
            index = freeSpans;
            freeSpans = spans[index].next;
        } else if (freshSpans < SpanCount) {
            if (mprotect(SpanStart(freshSpans), SpanBytes, PROT_READ | PROT_WRITE) != 0)
                return None;
            index = freshSpans++;
        } else {
            return None;
        }
    }
    Span& span = spans[index];
    std::memset(span.taken, 0, sizeof span.taken);
    // No page of the span holds a block yet, so all 64 count as given back until AllocateBlock
    // places a block on them.
    span.givenBack = ~std::uint64_t{0};
    span.next = None;
    span.used = 0;
    span.blockBytes = static_cast<std::uint32_t>(BlockBytes(sizeClass));
    // Rounded down, so the end of a span may go unused: blocks of 320 bytes give 819 to a span and
    // leave 64 bytes over.
    span.capacity = static_cast<std::uint32_t>(SpanBytes / span.blockBytes);
    span.hint = 0;
    span.sizeClass = static_cast<std::uint8_t>(sizeClass);
    span.listed = false;
    return index;
}

// A mask of the pages a block touches. Block 12 of 320 bytes covers bytes 3840 to 4159, so first
// is 0, last is 1 and the mask is binary 11.
std::uint64_t PagesOf(const Span& span, std::uint32_t block) {
    const std::size_t first = std::size_t{block} * span.blockBytes / PageBytes;
    const std::size_t last = (std::size_t{block + 1} * span.blockBytes - 1) / PageBytes;
    // Shifting a 64-bit value by 64 is undefined, hence the separate case for the last page.
    const std::uint64_t upToLast = last == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (last + 1)) - 1;
    return upToLast & ~((std::uint64_t{1} << first) - 1);
}

// Returns null when no span can be had, and AllocateOrNull then falls back to malloc.
void* AllocateBlock(std::size_t size) {
    const unsigned sizeClass = ClassOf(size);
    SizeClass& owner = classes[sizeClass];
    const std::lock_guard lock(owner.mutex);
    std::uint32_t index = owner.current;
    // A full current span is dropped here without joining any list; FreeBlock lists it again when
    // one of its blocks comes back.
    if (index == None || spans[index].used == spans[index].capacity) {
        index = owner.partial;
        if (index != None) {
            owner.partial = spans[index].next;
            spans[index].listed = false;
        } else if ((index = TakeSpan(sizeClass)) == None) {
            return nullptr;
        }
        owner.current = index;
    }
    Span& span = spans[index];
    const std::uint32_t words = (span.capacity + 63) / 64;
    for (std::uint32_t n = 0, word = span.hint; n < words; ++n, word = word + 1 == words ? 0 : word + 1) {
        std::uint64_t free = ~span.taken[word];
        // Bits past the capacity stand for no block. With 819 blocks, the last word has 819 % 64 =
        // 51 valid bits, and the others must not look free.
        if (word == words - 1 && span.capacity % 64 != 0)
            free &= (std::uint64_t{1} << (span.capacity % 64)) - 1;
        if (free == 0)
            continue;
        // The lowest free bit: if word 1 has bits 0 to 2 taken, the block is 64 + 3 = 67.
        const std::uint32_t block = word * 64 + static_cast<std::uint32_t>(std::countr_zero(free));
        span.taken[word] |= std::uint64_t{1} << (block % 64);
        span.hint = word;
        ++span.used;
        // Writing to the block will bring its pages back, so they count as resident again and
        // TrimSpan will look at them.
        span.givenBack &= ~PagesOf(span, block);
        bytesInUse.fetch_add(span.blockBytes, std::memory_order_relaxed);
        return SpanStart(index) + std::size_t{block} * span.blockBytes;
    }
    return nullptr; // not reached: a span that is not full has a free block
}

// Finds the span and the block from the address alone, so `block` must be the exact address
// AllocateBlock returned and must not have been freed since. An emptied span stays with its class
// until Trim.
void FreeBlock(void* block) {
    const std::size_t offset = reinterpret_cast<std::uintptr_t>(block) - rangeStart.load(std::memory_order_relaxed);
    const auto index = static_cast<std::uint32_t>(offset >> SpanShift);
    Span& span = spans[index];
    // A span keeps its class while any of its blocks lives.
    SizeClass& owner = classes[span.sizeClass];
    const std::lock_guard lock(owner.mutex);
    // With 320-byte blocks, offset 262784 is span 1 and byte 640 within it, hence block 2.
    const auto slot = static_cast<std::uint32_t>((offset & (SpanBytes - 1)) / span.blockBytes);
    span.taken[slot / 64] &= ~(std::uint64_t{1} << (slot % 64));
    // Keeps the promise of `hint` that no lower word has a free block.
    span.hint = std::min(span.hint, slot / 64);
    const bool wasFull = span.used == span.capacity;
    --span.used;
    bytesInUse.fetch_sub(span.blockBytes, std::memory_order_relaxed);
    // A span that was not full is already current or listed. Pushing it a second time would
    // corrupt the list, as a span has only one `next`.
    if (wasFull && index != owner.current && !span.listed) {
        span.next = owner.partial;
        span.listed = true;
        owner.partial = index;
    }
}

// Tests the inclusive run of blocks word by word. Blocks 60 to 70 take two steps: 60 to 63 in word
// 0, then 64 to 70 in word 1.
bool BlocksFree(const Span& span, std::uint32_t first, std::uint32_t last) {
    for (std::uint32_t block = first; block <= last;) {
        const std::uint32_t word = block / 64;
        const std::uint32_t end = std::min(last, word * 64 + 63);
        const std::uint32_t count = end - block + 1;
        // A full word needs its own case, as a shift by 64 is undefined.
        const std::uint64_t mask = (count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1) << (block % 64);
        if ((span.taken[word] & mask) != 0)
            return false;
        block = end + 1;
    }
    return true;
}

// Gives back the pages of a span in use on which no block lies.
void TrimSpan(std::uint32_t index) {
    Span& span = spans[index];
    const std::size_t blocksEnd = std::size_t{span.capacity} * span.blockBytes;
    for (std::uint32_t page = 0; page < PagesPerSpan; ++page) {
        const std::uint64_t bit = std::uint64_t{1} << page;
        if ((span.givenBack & bit) != 0)
            continue;
        const std::size_t start = page * PageBytes;
        // Blocks that straddle a page edge count for both pages: with 320-byte blocks, page 1 is
        // checked against blocks 12 to 25. Pages past the last block are free at once; four blocks
        // of 57344 bytes end at page 56, so pages 56 to 63 hold none.
        const bool free =
            start >= blocksEnd ||
            BlocksFree(span, static_cast<std::uint32_t>(start / span.blockBytes),
                       static_cast<std::uint32_t>(std::min(start + PageBytes, blocksEnd) - 1) / span.blockBytes);
        // The bit is set only if the system took the page, so a failed call is tried again by the
        // next Trim.
        if (free && madvise(SpanStart(index) + start, PageBytes, MADV_DONTNEED) == 0)
            span.givenBack |= bit;
    }
}

void* AllocateOrNull(std::size_t size) {
    // Neither is set unless the range is reserved.
    if (size <= LargestBlock && (routing.load(std::memory_order_relaxed) || inside) && !outside)
        if (void* block = AllocateBlock(size))
            return block;
    // malloc(0) may return null, which operator new would take for exhausted memory, so one byte
    // is asked for instead.
    return std::malloc(size == 0 ? 1 : size);
}

void Release(void* block) {
    if (block == nullptr)
        return;
    if (InRange(block))
        FreeBlock(block);
    else
        std::free(block);
}

} // namespace

MatchMemory::Outside::Outside(bool keepOutside) : wasOutside(outside) {
    // Scopes nest: one made with false inside an outer true stays outside. Each restores what it
    // found, so they must end in reverse order, on the thread that made them.
    outside = wasOutside || keepOutside;
}

MatchMemory::Outside::~Outside() {
    outside = wasOutside;
}

void MatchMemory::KeepThisThreadInside() {
    inside = Available();
}

bool MatchMemory::Available() {
    std::call_once(reserved, Reserve);
    return rangeBytes.load(std::memory_order_acquire) != 0;
}

void MatchMemory::Route(bool on) {
    if (on && !Available())
        return;
    // Turning routing off leaves the blocks already handed out valid, since Release recognises
    // them by address.
    routing.store(on, std::memory_order_relaxed);
}

bool MatchMemory::Routing() {
    return routing.load(std::memory_order_relaxed);
}

// Holds every class mutex and rebuilds all the lists from the spans' own counts. Empty spans lose
// their class and can then serve any block size.
void MatchMemory::Trim() {
    if (rangeBytes.load(std::memory_order_acquire) == 0)
        return;
    // Nothing of the match's memory is handed out or had back meanwhile.
    for (SizeClass& sizeClass : classes)
        sizeClass.mutex.lock();
    {
        const std::lock_guard lock(spanPoolMutex);
        // Drops the old links before the walk. With no current span, the next allocation of each
        // class starts from the head of its rebuilt list.
        for (SizeClass& sizeClass : classes)
            sizeClass.current = sizeClass.partial = None;
        // Walked from the top, so that each class's list starts at its lowest span: with the lowest free block of
        // the lowest span taken first, what a match leaves behind stays packed on few pages.
        for (std::uint32_t index = freshSpans; index-- > 0;) {
            Span& span = spans[index];
            if (span.capacity == 0)
                continue;
            if (span.used == 0) {
                madvise(SpanStart(index), SpanBytes, MADV_DONTNEED);
                span.capacity = 0;
                span.next = freeSpans;
                freeSpans = index;
                continue;
            }
            TrimSpan(index);
            // Full spans stay off the list, as AllocateBlock expects every listed span to have
            // room.
            span.listed = span.used < span.capacity;
            if (span.listed) {
                SizeClass& owner = classes[span.sizeClass];
                span.next = owner.partial;
                owner.partial = index;
            }
        }
    }
    for (SizeClass& sizeClass : classes)
        sizeClass.mutex.unlock();
}

// Takes the same locks as Trim, so the figures belong to one moment. Without a reserved range they
// are all 0.
MatchMemory::Figures MatchMemory::Read() {
    Figures figures;
    if (rangeBytes.load(std::memory_order_acquire) == 0)
        return figures;
    for (SizeClass& sizeClass : classes)
        sizeClass.mutex.lock();
    {
        const std::lock_guard lock(spanPoolMutex);
        figures.inUse = bytesInUse.load(std::memory_order_relaxed);
        for (std::uint32_t index = 0; index < freshSpans; ++index) {
            const Span& span = spans[index];
            if (span.capacity == 0)
                continue;
            ++figures.spans;
            // A span with 61 pages given back adds 3 * 4096 = 12288 bytes.
            figures.resident += (PagesPerSpan - static_cast<std::size_t>(std::popcount(span.givenBack))) * PageBytes;
        }
    }
    for (SizeClass& sizeClass : classes)
        sizeClass.mutex.unlock();
    return figures;
}

void* MatchMemory::Allocate(std::size_t size) {
    return AllocateOrNull(size);
}

void MatchMemory::Free(void* block) {
    Release(block);
}

} // namespace engine

#if HOLDVANE_MATCH_MEMORY

namespace engine {
namespace {

// Follows the standard protocol for operator new: after a failure the installed handler may free
// memory, and the allocation is tried again until it succeeds, the handler throws or none is
// installed.
void* AllocateOrThrow(std::size_t size) {
    for (;;) {
        if (void* block = AllocateOrNull(size))
            return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace
} // namespace engine

// The program's own allocation functions, which put small blocks in the match's memory while it is routed there.
// Over-aligned allocations keep the standard library's functions, which never see a block of the match's memory.

void* operator new(std::size_t size) {
    return engine::AllocateOrThrow(size);
}

void* operator new[](std::size_t size) {
    return engine::AllocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Goes through the throwing path so that the new handler still gets its chance, and turns the
    // exception into null.
    try {
        return engine::AllocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return engine::AllocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* block) noexcept {
    engine::Release(block);
}

void operator delete[](void* block) noexcept {
    engine::Release(block);
}

// The size is not needed: the address tells the source, and the span knows its block size.
void operator delete(void* block, std::size_t) noexcept {
    engine::Release(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    engine::Release(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    engine::Release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    engine::Release(block);
}

#endif
