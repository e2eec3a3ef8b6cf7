// Window-system benchmarks on X11: a program ("ours") against the bare Xlib peer, both
// started and driven from outside through the X server, in the same run, interleaved,
// over several rounds; the table gives medians and the ratio ours / peer.
//
//   start-up     from fork until both windows (the one titled "Orvanthelix: W/H px" and
//                the panel titled "Orvanthelix") of the process are mapped
//   resize step  XMoveResizeWindow on the first window, then waiting until its WM_NAME
//                names the new size; K steps through varied sizes
//   footprint    VmRSS and VmHWM from /proc/PID/status once both windows are up
//
// It reports; it never fails on the figures (exit code 0 unless something broke).
//   orv_x11_bench --ours=PATH --peer=PATH [--rounds=5] [--steps=200]
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "driver/connection.h"
#include "driver/process.h"
#include "driver/windows.h"
#include "../rounds.h"

namespace {

using namespace orv::x11;
using Clock = std::chrono::steady_clock;

struct Subject {
    const char* name;
    std::string program;
};

struct Sample {
    double startup_ms = 0, resize_ms = 0;
    double rss_kb = 0, hwm_kb = 0;
};

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

std::string title_for(int w, int h) {
    return "Orvanthelix: " + std::to_string(w) + "/" + std::to_string(h) + " px";
}

Sample run_once(Connection& x, const Subject& s, int steps) {
    Sample out;
    const Clock::time_point t0 = Clock::now();
    Process program{{s.program}};
    const Window ruler =
        wait_for_window(x, {.pid = program.pid(), .title_prefix = "Orvanthelix:", .viewable = true}, 20000ms);
    wait_for_window(x, {.pid = program.pid(), .title = "Orvanthelix", .viewable = true}, 20000ms);
    out.startup_ms = ms_since(t0);

    std::this_thread::sleep_for(300ms);  // let the first paints finish before the footprint is read
    out.rss_kb = double(program.status_kib("VmRSS"));
    out.hwm_kb = double(program.status_kib("VmHWM"));

    const Rect at = geometry(x, ruler);
    const Clock::time_point r0 = Clock::now();
    for (int i = 0; i < steps; ++i) {
        const Rect size = varied_size(i, at.x, at.y);
        move_resize(x, ruler, size);
        const std::string want = title_for(size.width, size.height);
        if (!wait_until(x, [&] { return wm_name(x, ruler) == want; }, 5000ms, 1ms))
            throw DriverError(std::string(s.name) + ": the title never became \"" + want + "\" but stayed \"" +
                              wm_name(x, ruler).value_or("") + "\"");
    }
    out.resize_ms = ms_since(r0);
    return out;
}

bool parse_count(const std::string& arg, const char* prefix, int& out) {
    const std::string p = prefix;
    if (arg.rfind(p, 0) != 0) return false;
    const char* first = arg.c_str() + p.size();
    const char* last = arg.c_str() + arg.size();
    const auto [end, error] = std::from_chars(first, last, out);
    if (error != std::errc() || end != last || out < 1)
        throw DriverError("orv_x11_bench: " + p + " needs a positive whole number, not \"" + std::string(first) + "\"");
    return true;
}

void print_table(const std::vector<Sample> (&samples)[2], int rounds, int steps) {
    auto med = [&](int which, double Sample::*field) { return orv::bench::median_of(samples[which], field); };
    struct Row {
        std::string what;
        double Sample::*field;
        double scale;
        const char* unit;
    };
    const Row rows[] = {
        {"start-up to both windows mapped", &Sample::startup_ms, 1, "ms"},
        {"resize step x" + std::to_string(steps), &Sample::resize_ms, 1, "ms"},
        {"resize step, per change", &Sample::resize_ms, 1.0 / steps, "ms"},
        {"resident set after start-up", &Sample::rss_kb, 1.0 / 1024, "MB"},
        {"peak resident set after start-up", &Sample::hwm_kb, 1.0 / 1024, "MB"},
    };
    std::printf("\nmedians of %d rounds, ours and the peer interleaved\n\n", rounds);
    std::printf("| %-34s | %12s | %12s | %6s |\n", "measure", "ours", "peer", "ratio");
    std::printf("|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(13, '-').append(":").c_str(),
                std::string(13, '-').append(":").c_str(), std::string(7, '-').append(":").c_str());
    for (const Row& row : rows) {
        const double ours = med(0, row.field) * row.scale, peer = med(1, row.field) * row.scale;
        std::printf("| %-34s | %9.2f %-2s | %9.2f %-2s | %5.2fx |\n", row.what.c_str(), ours, row.unit, peer, row.unit,
                    peer > 0 ? ours / peer : 0);
    }
}

int run(int argc, char** argv) {
    Subject subjects[2] = {{"ours", ""}, {"peer", ""}};
    int rounds = 5, steps = 200;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--ours=", 0) == 0) subjects[0].program = arg.substr(7);
        else if (arg.rfind("--peer=", 0) == 0) subjects[1].program = arg.substr(7);
        else if (!parse_count(arg, "--rounds=", rounds) && !parse_count(arg, "--steps=", steps))
            throw DriverError("orv_x11_bench: unknown argument " + arg);
    }
    if (subjects[0].program.empty() || subjects[1].program.empty())
        throw DriverError("usage: orv_x11_bench --ours=PATH --peer=PATH [--rounds=R] [--steps=K]");

    Connection x;
    std::vector<Sample> samples[2];
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < 2; ++k) {
            const int which = (r + k) % 2;  // alternate who goes first, so drift falls on both
            const Sample s = run_once(x, subjects[which], steps);
            samples[which].push_back(s);
            std::printf("round %d %-4s  start-up %7.1f ms  resize x%d %8.1f ms  RSS %.1f MB\n", r + 1,
                        subjects[which].name, s.startup_ms, steps, s.resize_ms, s.rss_kb / 1024);
            std::fflush(stdout);
        }
    print_table(samples, rounds, steps);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const DriverError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
