#pragma once
// Counts the allocations made while a test watches a stretch of code (a frame, a trigger sent at
// onset). Every operator new of the test executable goes through the replacement below, so this
// header belongs in exactly one file of an executable (a second one fails to link).

#include <atomic>
#include <cstdlib>
#include <new>

namespace tp::test {

inline std::atomic<bool> countingAllocations{false};
inline std::atomic<int> allocations{0};

}  // namespace tp::test

void* operator new(std::size_t size)
{
    if (tp::test::countingAllocations.load(std::memory_order_relaxed))
        tp::test::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
