// The allocator of an updater built to meet, at start-up, a failure that is no
// Exception: it refuses every block of a megabyte or more with a std::bad_alloc
// of its own, without asking the program's new-handler, as a C++ runtime without
// one would. Smaller blocks come from malloc, with the handler asked as usual.
#include <cstdlib>
#include <new>

void* operator new(std::size_t size)
{
    if (size >= std::size_t(1) << 20) throw std::bad_alloc();
    for (;;) {
        if (void* block = std::malloc(size != 0 ? size : 1)) return block;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}
