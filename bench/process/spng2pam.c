/* spng2pam FILE: the libspng peer of png2pam. Decodes the file as libspng reads it from a
   stream, to SPNG_FMT_RGBA8 with tRNS applied, and writes the same PAM to standard output. */
#include <spng.h>
#include <stdio.h>
#include <stdlib.h>

#include "pam_out.h"

static int fail(const char* path, const char* what) {
    fprintf(stderr, "spng2pam: %s: %s\n", path, what);
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: spng2pam FILE\n");
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    if (!in) return fail(argv[1], "cannot open");
    spng_ctx* ctx = spng_ctx_new(0);
    struct spng_ihdr ihdr;
    size_t size = 0;
    int error = ctx ? spng_set_png_file(ctx, in) : SPNG_EMEM;
    if (!error) error = spng_get_ihdr(ctx, &ihdr);
    if (!error) error = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
    unsigned char* rgba = error ? NULL : malloc(size);
    if (!error && !rgba) error = SPNG_EMEM;
    if (!error) error = spng_decode_image(ctx, rgba, size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    if (error) return fail(argv[1], spng_strerror(error));
    if (write_rgba_pam(ihdr.width, ihdr.height, rgba) != 0) return fail(argv[1], "cannot write output");
    free(rgba);
    spng_ctx_free(ctx);
    fclose(in);
    return 0;
}
