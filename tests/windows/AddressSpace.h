// Memory that really runs out: a process whose address space holds no free block
// of a given size, so that any allocation of that size or more fails there, as it
// does when a 32-bit program has used up its 2 GiB, while smaller ones still succeed.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

class TAddressSpaceLimit {
public:
    // Whether a process can be limited so: a 32-bit process's address space takes
    // a few hundred reservations; a 64-bit one's would take millions.
    static bool Possible() { return sizeof(void*) == 4; }

    // Reserves one allocation granule after every run of granules that falls
    // just short of refused bytes, all through process's address space, wherever
    // nothing holds that granule yet. The process may be this one, another one
    // running, or one created suspended and not yet started.
    TAddressSpaceLimit(HANDLE process, std::size_t refused);
    // Gives the reserved granules back, where the process is still there.
    ~TAddressSpaceLimit();
    TAddressSpaceLimit(const TAddressSpaceLimit&) = delete;
    TAddressSpaceLimit& operator=(const TAddressSpaceLimit&) = delete;

    // Whether process's address space has no room for a block of bytes: the
    // system itself is asked for one (and gives it back at once if it had it).
    static bool Refuses(HANDLE process, std::size_t bytes);

private:
    HANDLE process_;
    std::vector<void*> fences_;
};
