// orv_process_bench: png2pam against two small peer programs that do the same job, one with
// libpng's simplified API and one with libspng, each started as a whole process on the same
// pictures, turn by turn, writing its PAM to a file. Wall time, CPU time and peak memory of
// every run are taken by orv_run_one; the summary gives the medians and the ratios to each peer.
// It reports and never fails, except when a program fails or the outputs disagree.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../photo.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Program {
    const char* name;
    const char* path;
};
// Ours first: the ratios are taken against it.
const Program kPrograms[] = {{"png2pam", ORV_PNG2PAM}, {"libpng2pam", ORV_LIBPNG2PAM}, {"spng2pam", ORV_SPNG2PAM}};
constexpr std::size_t kProgramCount = std::size(kPrograms);
// The window picture is decoded this many times per round: one run takes only a few ms.
constexpr int kWindowRuns = 20;

// One run, or the runs of one round over a set of files: times summed, the largest peak.
struct Sample {
    double wall = 0, cpu = 0;  // seconds
    double peak_mib = 0;

    void add(const Sample& s) {
        wall += s.wall, cpu += s.cpu;
        peak_mib = std::max(peak_mib, s.peak_mib);
    }
};

// Per set, per program (in the order of kPrograms), one sample per round.
using Samples = std::map<std::string, std::array<std::vector<Sample>, kProgramCount>>;

struct PictureSet {
    std::string name;
    std::vector<std::string> files;
    int runs_per_file;     // more than one where a run is too short to time alone
    bool same_pixels;      // all three decoders must agree on every byte (8-bit files, no gamma)
    double time_budget;    // peer time / ours at least this
    double memory_budget;  // our peak / the peer's at most this; 0: none
};

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "orv_process_bench: %s\n", what.c_str());
    std::exit(1);
}

// The programs are started from orv_run_one (see run_one.c), which stays small, so that the
// peak memory the kernel reports is each program's own. It writes every output to one file.
class Launcher {
public:
    explicit Launcher(const fs::path& output) : output_(output.string()) {
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0) die("cannot make pipes");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        posix_spawn_file_actions_addclose(&actions, to_child[1]);
        posix_spawn_file_actions_addclose(&actions, from_child[0]);
        char* argv[] = {const_cast<char*>(ORV_RUN_ONE), output_.data(), nullptr};
        const int spawned = posix_spawn(&pid_, ORV_RUN_ONE, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) die(std::string("cannot start " ORV_RUN_ONE ": ") + std::strerror(spawned));
        close(to_child[0]);
        close(from_child[1]);
        requests_ = fdopen(to_child[1], "w");
        answers_ = fdopen(from_child[0], "r");
    }
    ~Launcher() {
        std::fclose(requests_);
        std::fclose(answers_);
        waitpid(pid_, nullptr, 0);
    }

    // Runs `program` on `input` and waits for it. A program that fails stops the benchmark:
    // its figure would be for less work.
    Sample run(const Program& program, const std::string& input) {
        std::fprintf(requests_, "%s\t%s\n", program.path, input.c_str());
        std::fflush(requests_);
        int status = -1;
        long long wall_ns = 0, cpu_us = 0;
        long maxrss_kib = 0;
        if (std::fscanf(answers_, "%d %lld %lld %ld", &status, &wall_ns, &cpu_us, &maxrss_kib) != 4)
            die("orv_run_one stopped answering");
        if (status != 0) die(std::string(program.name) + " failed on " + input);
        return {double(wall_ns) / 1e9, double(cpu_us) / 1e6, double(maxrss_kib) / 1024};
    }

    const std::string& output() const { return output_; }

private:
    std::string output_;
    pid_t pid_ = 0;
    std::FILE* requests_ = nullptr;
    std::FILE* answers_ = nullptr;
};

Bytes read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every program once on every file: each must succeed, write as many bytes as ours, and,
// where the set says so, the very same bytes.
void check_outputs(const PictureSet& set, Launcher& launcher) {
    for (const std::string& file : set.files) {
        Bytes ours;
        for (const Program& p : kPrograms) {
            launcher.run(p, file);
            const Bytes pam = read_all(launcher.output());
            if (&p == &kPrograms[0]) ours = pam;
            else if (pam.size() != ours.size() || (set.same_pixels && pam != ours))
                die(std::string(p.name) + " and png2pam disagree on " + file);
        }
    }
}

std::vector<std::string> pngsuite_files() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(ORV_PNGSUITE_DIR)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png" && name[0] != 'x') files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string write_photo(const fs::path& dir) {
    const Bytes png = orv::bench::make_photo(2400, 2000);
    if (png.empty()) die("libpng could not encode the photo-like picture");
    const std::string path = (dir / "photo.png").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    std::printf("photo-like picture: 2400 x 2000 RGBA, %.1f MB as PNG\n", double(png.size()) / 1e6);
    return path;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Medians {
    double wall, cpu, peak_mib;
};

Medians medians(const std::vector<Sample>& samples) {
    std::vector<double> wall, cpu, peak;
    for (const Sample& s : samples) wall.push_back(s.wall), cpu.push_back(s.cpu), peak.push_back(s.peak_mib);
    return {median(wall), median(cpu), median(peak)};
}

// Each round runs every file of every set with all three programs back to back, the order
// of the programs turning from one round to the next, so that a burst of load from other
// users falls on all of them alike.
Samples measure(const std::vector<PictureSet>& sets, int rounds, Launcher& launcher) {
    Samples samples;
    for (int round = 0; round < rounds; ++round) {
        for (const PictureSet& set : sets) {
            Sample sums[kProgramCount];
            for (const std::string& file : set.files)
                for (int k = 0; k < set.runs_per_file; ++k)
                    for (std::size_t i = 0; i < kProgramCount; ++i) {
                        const std::size_t p = (i + round) % kProgramCount;
                        sums[p].add(launcher.run(kPrograms[p], file));
                    }
            for (std::size_t p = 0; p < kProgramCount; ++p) samples[set.name][p].push_back(sums[p]);
        }
        std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
    }
    return samples;
}

std::string verdict(double ratio, double budget, bool at_least) {
    if (budget <= 0) return "-";
    char text[48];
    const bool met = at_least ? ratio >= budget : ratio <= budget;
    std::snprintf(text, sizeof text, "%s %.2f: %s", at_least ? ">=" : "<=", budget, met ? "met" : "MISSED");
    return text;
}

void print_medians(const std::vector<PictureSet>& sets, const Samples& samples, int rounds) {
    std::printf("\nMedians of %d interleaved rounds (a round: every file once, the window picture %d times)\n\n",
                rounds, kWindowRuns);
    std::printf("%-8s %-11s %10s %10s %10s\n", "set", "program", "wall", "cpu", "peak");
    for (const PictureSet& set : sets)
        for (std::size_t p = 0; p < kProgramCount; ++p) {
            const Medians m = medians(samples.at(set.name)[p]);
            std::printf("%-8s %-11s %8.1f ms %8.1f ms %6.1f MiB\n", set.name.c_str(), kPrograms[p].name, m.wall * 1e3,
                        m.cpu * 1e3, m.peak_mib);
        }
}

void print_ratios(const std::vector<PictureSet>& sets, const Samples& samples) {
    std::printf("\nRatios: time is peer / ours (above 1: ours is faster), memory is our peak / the peer's\n\n");
    std::printf("%-24s %7s %7s  %-18s %7s  %s\n", "comparison", "wall", "cpu", "wall budget", "memory", "memory budget");
    for (const PictureSet& set : sets) {
        const Medians ours = medians(samples.at(set.name)[0]);
        for (std::size_t p = 1; p < kProgramCount; ++p) {
            const Medians peer = medians(samples.at(set.name)[p]);
            const double wall = peer.wall / ours.wall, cpu = peer.cpu / ours.cpu;
            const double memory = ours.peak_mib / peer.peak_mib;
            const std::string label = set.name + ": " + kPrograms[p].name;
            std::printf("%-24s %6.2fx %6.2fx  %-18s %6.2fx  %s\n", label.c_str(), wall, cpu,
                        verdict(wall, set.time_budget, true).c_str(), memory,
                        verdict(memory, set.memory_budget, false).c_str());
        }
    }
}

int rounds_from(int argc, char** argv) {
    int rounds = 9;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0 && std::atoi(argv[i] + 9) > 0) rounds = std::atoi(argv[i] + 9);
        else die(std::string("unknown argument ") + argv[i] + " (usage: orv_process_bench [--rounds=N], default 9)");
    }
    return rounds;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = rounds_from(argc, argv);
    std::string dir_template = (fs::temp_directory_path() / "orv_process_bench.XXXXXX").string();
    if (!mkdtemp(dir_template.data())) die("cannot make a temporary folder");
    const fs::path dir = dir_template;

    // At most 0.9x either peer's time (a ratio of 1/0.9) and 1.1x its memory on the large
    // picture; no slower on the PngSuite and on the window picture, where start-up dominates.
    const std::vector<PictureSet> sets = {
        {"photo", {write_photo(dir)}, 1, true, 1 / 0.9, 1.1},
        {"suite", pngsuite_files(), 1, false, 1.0, 0},
        {"window", {ORV_SOURCE_DIR "/res/window.png"}, kWindowRuns, true, 1.0, 0},
    };
    Samples samples;
    {
        Launcher launcher(dir / "out.pam");
        for (const PictureSet& set : sets) check_outputs(set, launcher);
        samples = measure(sets, rounds, launcher);
    }
    fs::remove_all(dir);
    print_medians(sets, samples, rounds);
    print_ratios(sets, samples);
    return 0;
}
