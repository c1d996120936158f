// The allocation hook: glibc exports its allocator under __libc_* names, so replacing the
// public entry points here costs one relaxed load per call while counting is off. Under
// AddressSanitizer, which replaces the allocator itself, the sanitizer's hook counts.
#include "AllocCounter.h"

#include <cerrno>
#include <cstddef>

#include <atomic>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_count{0};

inline void note()
{
    if (g_counting.load(std::memory_order_relaxed))
        g_count.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns the allocator and reports every allocation to its hook (the
// runtime's interface; GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void *,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void *));
namespace {
void noteHook(const volatile void *, size_t)
{
    note();
}
void ignoreFree(const volatile void *) {}
// The runtime takes a pair of hooks or none.
const int g_hookInstalled = __sanitizer_install_malloc_and_free_hooks(noteHook, ignoreFree);
} // namespace
#else
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void *__libc_valloc(size_t);
void *__libc_pvalloc(size_t);
}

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
#endif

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
