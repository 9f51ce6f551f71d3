#pragma once
// Counts the allocations the counting thread makes through operator new while a test watches a
// stretch of code (a frame, a trigger sent at onset). AllocationCount.cpp replaces every form of the
// global operators (plain and array, sized, nothrow and aligned) for the whole executable, so it is
// linked only into the executables that count; every form allocates with malloc (aligned_alloc when
// aligned) and frees with free, so the sanitizers see matching pairs whoever allocates.

namespace tp::test {

// Every member speaks of the calling thread only: a count armed on the measuring thread sees that
// thread's allocations and none of another thread's.
class AllocationCount {
public:
    // Starts counting the calling thread's allocations from zero.
    static void start();
    static void stop();
    static bool counting();
    // The calling thread's allocations since its last start.
    static long count();
};

}  // namespace tp::test
