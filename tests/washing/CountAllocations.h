#pragma once
// Counts the heap allocations of each thread of the program that includes this (in one of its
// sources only: it replaces the global operators new and delete). A test reads the count of its
// own thread, which runs the frame's work it measures: what the process's other threads (the
// picture decoders, the file readers, the sound and the driver) allocate meanwhile is theirs.
#include <cstdlib>
#include <new>

namespace devezer::counting {
inline thread_local long threadAllocations = 0;
// The allocations the calling thread has made so far.
struct CallingThread {
    long load() const { return threadAllocations; }
};
inline constexpr CallingThread allocations{};
}  // namespace devezer::counting

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++devezer::counting::threadAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The library's temporary buffers (stable sorts) and some drivers ask for the non-throwing form;
// left to the runtime's own it would hand out blocks this delete frees with another allocator.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++devezer::counting::threadAllocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
