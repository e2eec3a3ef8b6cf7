/* libpng2pam FILE: the libpng peer of png2pam. Decodes with libpng's simplified API to
   8-bit RGBA (PNG_FORMAT_RGBA) and writes the same PAM to standard output. */
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pam_out.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: libpng2pam FILE\n");
        return 2;
    }
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) {
        fprintf(stderr, "libpng2pam: %s: %s\n", argv[1], image.message);
        return 1;
    }
    image.format = PNG_FORMAT_RGBA;
    unsigned char* rgba = malloc(PNG_IMAGE_SIZE(image));
    if (!rgba || !png_image_finish_read(&image, NULL, rgba, 0, NULL)) {
        fprintf(stderr, "libpng2pam: %s: %s\n", argv[1], rgba ? image.message : "out of memory");
        return 1;
    }
    if (write_rgba_pam(image.width, image.height, rgba) != 0) {
        fprintf(stderr, "libpng2pam: %s: cannot write output\n", argv[1]);
        return 1;
    }
    free(rgba);
    return 0;
}
