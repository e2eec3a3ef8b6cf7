/* Writes an 8-bit RGBA picture to standard output as a PAM (RGB_ALPHA), for the peers. */
#include "pam_out.h"

#include <stdio.h>

int write_rgba_pam(unsigned width, unsigned height, const unsigned char* rgba) {
    const size_t size = (size_t)width * height * 4;
    if (printf("P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", width, height) < 0)
        return -1;
    if (fwrite(rgba, 1, size, stdout) != size || fflush(stdout) != 0) return -1;
    return 0;
}
