// png2pam's operator new: a large block (the decoded picture, the inflate buffer) is backed
// by huge pages where the system allows it and faulted in at once, instead of taking one page
// fault per 4 KiB as the decoder first writes it. The decoder writes every byte of such a
// block, so this costs no memory; what it saves is the faults and the page-table and TLB work
// they bring, which were most of png2pam's system time on a large picture.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kLargeBlock = std::size_t{1} << 20;

// Either advice may be refused (an older kernel, huge pages turned off): the pages then come
// as they are first written, as they would anyway.
void prefault(void* block, std::size_t size) {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t begin = (at + page - 1) & ~(page - 1), end = (at + size) & ~(page - 1);
    if (end <= begin) return;
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) throw std::bad_alloc();
    if (size >= kLargeBlock) prefault(block, size);
    return block;
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
