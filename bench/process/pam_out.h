/* The PAM writer shared by the two peer programs of the whole-process benchmark: an 8-bit
   RGBA picture to standard output, as png2pam writes it. */
#ifndef ORV_BENCH_PAM_OUT_H
#define ORV_BENCH_PAM_OUT_H

/* Returns 0 on success, -1 when standard output cannot take the picture. */
int write_rgba_pam(unsigned width, unsigned height, const unsigned char* rgba);

#endif
