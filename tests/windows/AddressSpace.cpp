#include "AddressSpace.h"

#include <cstdint>

TAddressSpaceLimit::TAddressSpaceLimit(HANDLE process, std::size_t refused) : process_(process)
{
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::uintptr_t granule = system.dwAllocationGranularity;
    const auto lowest = reinterpret_cast<std::uintptr_t>(system.lpMinimumApplicationAddress);
    const auto highest = reinterpret_cast<std::uintptr_t>(system.lpMaximumApplicationAddress);
    // A block starts at a granule and takes whole granules. With a granule held
    // every stride, by a fence or by whatever held it before, no free run of
    // granules is longer than run.
    const std::uintptr_t run = (refused - 1) / granule * granule;
    const std::uintptr_t stride = run + granule;
    // The free stretches cannot be read off VirtualQuery: Wine shows the areas it
    // keeps for new blocks as reserved. So every stride's granule is asked for.
    const std::uintptr_t first = (lowest + granule - 1) / granule * granule;
    fences_.reserve((highest - first) / stride + 1);
    for (std::uintptr_t at = first + run; at <= highest - (granule - 1); at += stride) {
        void* fence =
            VirtualAllocEx(process, reinterpret_cast<void*>(at), granule, MEM_RESERVE, PAGE_NOACCESS);
        if (fence != nullptr) fences_.push_back(fence);
    }
}

TAddressSpaceLimit::~TAddressSpaceLimit()
{
    for (void* fence : fences_) VirtualFreeEx(process_, fence, 0, MEM_RELEASE);
}

bool TAddressSpaceLimit::Refuses(HANDLE process, std::size_t bytes)
{
    void* block = VirtualAllocEx(process, nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
    if (block == nullptr) return true;
    VirtualFreeEx(process, block, 0, MEM_RELEASE);
    return false;
}
