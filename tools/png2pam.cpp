// png2pam FILE: decodes a PNG with the program's own decoder and writes it to standard
// output as a PAM (RGB_ALPHA, 8 bits). Used to compare the decoder with other tools.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "png/png_decoder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: png2pam FILE\n");
        return 2;
    }
    const char* path = argv[1];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "png2pam: %s: cannot open: %s\n", path, std::strerror(errno));
        return 1;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        std::fprintf(stderr, "png2pam: %s: read error\n", path);
        return 1;
    }
    const orv::png::DecodeResult result = orv::png::decode(bytes);
    if (!result) {
        std::fprintf(stderr, "png2pam: %s: %s\n", path, result.message.c_str());
        return 1;
    }
    const orv::png::Image& image = result.image;
    std::printf("P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", image.width, image.height);
    if (std::fwrite(image.rgba.data(), 1, image.rgba.size(), stdout) != image.rgba.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "png2pam: %s: cannot write output\n", path);
        return 1;
    }
    return 0;
}
