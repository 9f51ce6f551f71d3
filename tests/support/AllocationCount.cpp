#include "support/AllocationCount.h"

#include <cstdlib>
#include <new>

namespace tp::test {
namespace {

// Each thread counts for itself: only the thread that armed its count is counted, so work of other
// threads (a socket reader, a driver's worker, the test runner) never enters the figure. Plain
// thread-locals of the executable need no initialisation, so they are safe to touch from inside
// operator new at any point of a thread's life.
thread_local bool armed = false;
thread_local long allocations = 0;

void note()
{
    if (armed)
        ++allocations;
}

void* allocate(std::size_t size)
{
    note();
    return std::malloc(size ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    note();
    const auto align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (size + align - 1) / align * align;
    return std::aligned_alloc(align, rounded ? rounded : align);
}

void* orThrow(void* p)
{
    if (!p)
        throw std::bad_alloc();
    return p;
}

}  // namespace

void AllocationCount::start()
{
    allocations = 0;
    armed = true;
}

void AllocationCount::stop()
{
    armed = false;
}

bool AllocationCount::counting()
{
    return armed;
}

long AllocationCount::count()
{
    return allocations;
}

}  // namespace tp::test

using tp::test::allocate;
using tp::test::allocateAligned;
using tp::test::orThrow;

void* operator new(std::size_t size) { return orThrow(allocate(size)); }
void* operator new[](std::size_t size) { return orThrow(allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return orThrow(allocateAligned(size, a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return orThrow(allocateAligned(size, a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, a);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
