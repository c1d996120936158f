// The allocation hook: glibc exports its allocator under __libc_* names, so replacing the
// public entry points here costs one relaxed load per call while counting is off.
#include "AllocCounter.h"

#include <cerrno>
#include <cstddef>

#include <atomic>

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void *__libc_valloc(size_t);
void *__libc_pvalloc(size_t);
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_count{0};

inline void note()
{
    if (g_counting.load(std::memory_order_relaxed))
        g_count.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

extern "C" {

void *malloc(size_t n)
{
    note();
    return __libc_malloc(n);
}

void *calloc(size_t count, size_t n)
{
    note();
    return __libc_calloc(count, n);
}

void *realloc(void *p, size_t n)
{
    note();
    return __libc_realloc(p, n);
}

void *memalign(size_t alignment, size_t n)
{
    note();
    return __libc_memalign(alignment, n);
}

void *aligned_alloc(size_t alignment, size_t n)
{
    note();
    return __libc_memalign(alignment, n);
}

void *valloc(size_t n)
{
    note();
    return __libc_valloc(n);
}

void *pvalloc(size_t n)
{
    note();
    return __libc_pvalloc(n);
}

int posix_memalign(void **out, size_t alignment, size_t n)
{
    if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    note();
    void *p = __libc_memalign(alignment, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

} // extern "C"

namespace AllocCounter {

void start()
{
    g_count.store(0, std::memory_order_relaxed);
    g_counting.store(true, std::memory_order_seq_cst);
}

long stop()
{
    g_counting.store(false, std::memory_order_seq_cst);
    return g_count.load(std::memory_order_relaxed);
}

} // namespace AllocCounter
