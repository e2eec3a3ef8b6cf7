/* orv_run_one OUTPUT: the small process from which the whole-process benchmark starts the
   programs it measures. A program's peak memory as the kernel reports it (ru_maxrss) is
   never below that of the process it was started from, so they are started from this one,
   which stays small, and not from the benchmark itself, which holds pictures.

   Reads requests from standard input, one a line: PROGRAM<TAB>INPUT. Runs PROGRAM INPUT
   with standard input from /dev/null and standard output to OUTPUT (emptied first), and
   answers on standard output with one line: EXIT_STATUS WALL_NS CPU_US MAXRSS_KIB. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static long long now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

static long long cpu_us(const struct rusage* u) {
    return (u->ru_utime.tv_sec + u->ru_stime.tv_sec) * 1000000LL + u->ru_utime.tv_usec + u->ru_stime.tv_usec;
}

/* Returns the exit status, or -1 when the program could not be started or did not exit. */
static int run(char* program, char* input, int out, long long* wall_ns, struct rusage* usage) {
    if (ftruncate(out, 0) != 0 || lseek(out, 0, SEEK_SET) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    char* argv[] = {program, input, NULL};
    const long long start = now_ns();
    pid_t pid;
    const int spawned = posix_spawn(&pid, program, &actions, NULL, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (wait4(pid, &status, 0, usage) != pid) return -1;
    *wall_ns = now_ns() - start;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: orv_run_one OUTPUT\n");
        return 2;
    }
    const int out = open(argv[1], O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        perror(argv[1]);
        return 1;
    }
    char line[8192];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = '\0';
        char* tab = strchr(line, '\t');
        if (!tab) {
            fprintf(stderr, "orv_run_one: request without a tab: %s\n", line);
            return 1;
        }
        *tab = '\0';
        long long wall_ns = 0;
        struct rusage usage;
        memset(&usage, 0, sizeof usage);
        const int status = run(line, tab + 1, out, &wall_ns, &usage);
        printf("%d %lld %lld %ld\n", status, wall_ns, cpu_us(&usage), usage.ru_maxrss);
        fflush(stdout);
    }
    return 0;
}
