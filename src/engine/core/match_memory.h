#pragma once

#include <cstddef>

namespace engine {

/// Memory of its own for what a match allocates. The program's small blocks (those of `new` up to 64 kB, and the
/// physics library's) come from a reserved address range while a match runs (`Route`), and always on the worker
/// threads (`KeepThisThreadInside`), whose work is nearly all for a match or the garage and is let go soon; the rest
/// come from the common heap. The range is cut into spans of 256 kB that each hold blocks of one size; a block is
/// taken from the lowest free place of the lowest span with room, so that what stays lies on few pages.
///
/// A match's objects are thus kept apart from what outlives it: once the match is gone its spans are empty, and
/// `Trim` gives their pages back to the system, instead of leaving the common heap a little more scattered after
/// every match. What is made in a match and kept after it (the store's templates are built `Outside`) stays valid;
/// it only keeps the pages it lies on. A block is freed the same way from any thread at any time.
///
/// Builds with a sanitizer leave every allocation to the sanitizer, which checks them; `Available` is false there,
/// or when the range cannot be reserved, and then everything comes from the common heap.
class MatchMemory {
public:
    struct Figures {
        std::size_t inUse = 0;    ///< bytes of the blocks handed out and not had back
        std::size_t spans = 0;    ///< spans holding at least one block
        std::size_t resident = 0; ///< bytes of the spans' pages that have not been given back
    };

    /// While it lives, the allocations of its thread come from the common heap, as for what outlives the match;
    /// `keepOutside` false leaves them as they are.
    class Outside {
    public:
        explicit Outside(bool keepOutside = true);
        ~Outside();
        Outside(const Outside&) = delete;
        Outside& operator=(const Outside&) = delete;

    private:
        bool wasOutside;
    };

    static bool Available();
    /// From now on, the small allocations of every thread come from the match's memory (`on`), or, except on the
    /// threads kept inside, from the common heap.
    static void Route(bool on);
    static bool Routing();
    /// The calling thread's small allocations come from the match's memory whether it is routed there or not.
    static void KeepThisThreadInside();
    /// Gives back to the system the pages of the match's memory that hold no block.
    static void Trim();
    static Figures Read();

    /// The physics library's allocation functions.
    static void* Allocate(std::size_t size);
    static void Free(void* block);
};

} // namespace engine
