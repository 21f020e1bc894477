#include "counting_allocator.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace counting_allocator {
namespace {

// The benchmarks run on one thread: plain loads and stores, no locked instructions in the
// timed code. Sizes are what malloc really gave, so that releasing needs no header.
std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

void* Allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) return nullptr;
  const std::size_t now = live.load(std::memory_order_relaxed) + malloc_usable_size(block);
  live.store(now, std::memory_order_relaxed);
  if (now > peak.load(std::memory_order_relaxed)) peak.store(now, std::memory_order_relaxed);
  return block;
}

void Release(void* block) noexcept {
  if (block == nullptr) return;
  live.store(live.load(std::memory_order_relaxed) - malloc_usable_size(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

std::size_t LiveBytes() { return live.load(std::memory_order_relaxed); }
std::size_t PeakBytes() { return peak.load(std::memory_order_relaxed); }
void ResetPeak() { peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed); }

}  // namespace counting_allocator

void* operator new(std::size_t size) {
  void* block = counting_allocator::Allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counting_allocator::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counting_allocator::Allocate(size); }
void operator delete(void* block) noexcept { counting_allocator::Release(block); }
void operator delete[](void* block) noexcept { counting_allocator::Release(block); }
void operator delete(void* block, std::size_t) noexcept { counting_allocator::Release(block); }
void operator delete[](void* block, std::size_t) noexcept { counting_allocator::Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { counting_allocator::Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { counting_allocator::Release(block); }
