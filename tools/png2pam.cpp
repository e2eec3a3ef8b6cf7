// png2pam FILE: decodes a PNG with the program's own decoder and writes it to standard
// output as a PAM (RGB_ALPHA, 8 bits). Used to compare the decoder with other tools.
//
// The file is read in blocks and fed to the decoder as they come, so the compressed data is
// never held whole: the process needs little more memory than the decoded picture. The PAM
// header and the pixels go out together with writev, straight from the picture.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "png/png_decoder.h"

namespace {

constexpr std::size_t kBlockSize = std::size_t{256} << 10;

int fail(const char* path, const std::string& what) {
    std::fprintf(stderr, "png2pam: %s: %s\n", path, what.c_str());
    return 1;
}

// The most bytes the decoder will be given: a regular file's size, else no bound.
std::uint64_t input_size(int fd) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return static_cast<std::uint64_t>(st.st_size);
    return std::numeric_limits<std::uint64_t>::max();
}

// Feeds the file to the decoder until its end, or until the decoder needs no more.
// False on a read error.
bool feed_file(int fd, orv::png::StreamDecoder& decoder) {
    const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kBlockSize]);
    for (;;) {
        const ssize_t got = read(fd, block.get(), kBlockSize);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0 || !decoder.feed({block.get(), static_cast<std::size_t>(got)})) return true;
    }
}

// Writes all the parts, however much of them each writev takes.
bool write_all(int fd, iovec* parts, int count) {
    while (count > 0) {
        const ssize_t put = writev(fd, parts, count);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        auto done = static_cast<std::size_t>(put);
        for (; count > 0 && done >= parts->iov_len; ++parts, --count) done -= parts->iov_len;
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + done;
            parts->iov_len -= done;
        }
    }
    return true;
}

bool write_pam(const orv::png::Image& image) {
    char header[128];
    const int length = std::snprintf(header, sizeof header,
                                     "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                                     image.width, image.height);
    iovec parts[] = {{header, static_cast<std::size_t>(length)},
                     {const_cast<std::uint8_t*>(image.rgba.data()), image.rgba.size()}};
    return write_all(STDOUT_FILENO, parts, 2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: png2pam FILE\n");
        return 2;
    }
    const char* path = argv[1];
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(path, std::string("cannot open: ") + std::strerror(errno));
    orv::png::StreamDecoder decoder(input_size(fd));
    const bool read_whole = feed_file(fd, decoder);
    close(fd);
    if (!read_whole) return fail(path, "read error");
    const orv::png::DecodeResult result = decoder.finish();
    if (!result) return fail(path, result.message);
    if (!write_pam(result.image)) return fail(path, "cannot write output");
    return 0;
}
