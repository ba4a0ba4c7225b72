#pragma once
// Counts every heap allocation of the program that includes this (in one of its sources only:
// it replaces the global operators new and delete).
#include <atomic>
#include <cstdlib>
#include <new>

namespace devezer::counting {
inline std::atomic<long> allocations{0};
}  // namespace devezer::counting

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    devezer::counting::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The library's temporary buffers (stable sorts) and some drivers ask for the non-throwing form;
// left to the runtime's own it would hand out blocks this delete frees with another allocator.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    devezer::counting::allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
