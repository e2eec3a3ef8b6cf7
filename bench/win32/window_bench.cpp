// Window-system benchmarks of the program against a bare Win32 peer (bare_peer.cpp), both
// started and driven from this console program under Wine, in the same run, interleaved,
// over several rounds; the table gives medians and the ratio ours / bare with its budget.
//
//   resize step  N SetWindowPos size changes of the measuring window, cycling through varied
//                sizes, until its title names the last one (so work queued by the last
//                change is counted too)
//   start-up     from CreateProcess until both windows of the process are visible
//   footprint    peak and current working set after start-up, and the executable's size
//
// It reports; it never fails on a missed budget (exit code 0 unless something broke).
//   orv_window_bench --ours=EXE --bare=EXE [--steps=2000] [--rounds=5]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/process.h"
#include "driver/windows.h"
#include "../rounds.h"

namespace {

using namespace orv::e2e;

struct Subject {
    const char* name;
    std::wstring exe;
    const char* ruler_class;  // the measuring window
    const char* panel_class;  // the window beneath it
};

struct Sample {
    double startup_ms = 0, resize_ms = 0;
    double peak_ws = 0, ws = 0, peak_ws_after_resize = 0;  // bytes
};

double now_ms() {
    static const double freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return double(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / freq;
}

HWND visible_window(DWORD pid, const char* cls) {
    for (HWND h : top_level_windows(pid))
        if (class_name(h) == cls && IsWindowVisible(h)) return h;
    return nullptr;
}

// The size the title names ("...: W/H px"), which both programs write.
bool title_names(HWND h, SIZE s) {
    const std::string want = ": " + std::to_string(s.cx) + "/" + std::to_string(s.cy) + " px";
    const std::string title = window_text(h);
    return title.size() >= want.size() && title.compare(title.size() - want.size(), want.size(), want) == 0;
}

PROCESS_MEMORY_COUNTERS memory_of(DWORD pid) {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    if (const HANDLE p = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid)) {
        GetProcessMemoryInfo(p, &pmc, sizeof pmc);
        CloseHandle(p);
    }
    return pmc;
}

double file_size(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return double((ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

// The i-th size of the resize cycle: widths and heights stepping through co-prime strides so
// that consecutive sizes differ in both directions, small and large, within a 1920x1080 screen.
SIZE cycle_size(int i) { return {LONG(120 + (i * 373) % 1500), LONG(60 + (i * 211) % 840)}; }

bool run_once(const Subject& s, int steps, Sample& out) {
    const double t0 = now_ms();
    Program program(s.exe);
    HWND ruler = nullptr, panel = nullptr;
    const bool up = poll_until(
        [&] {
            if (!ruler) ruler = visible_window(program.pid(), s.ruler_class);
            if (!panel) panel = visible_window(program.pid(), s.panel_class);
            return ruler && panel;
        },
        20000, 1);
    out.startup_ms = now_ms() - t0;
    if (!up) {
        std::fprintf(stderr, "window_bench: %s: the windows did not appear\n", s.name);
        return false;
    }
    Sleep(300);  // let the first paints finish before the footprint is read
    const PROCESS_MEMORY_COUNTERS m = memory_of(program.pid());
    out.peak_ws = double(m.PeakWorkingSetSize);
    out.ws = double(m.WorkingSetSize);

    // Start from a known size that is not in the cycle's first steps, title settled.
    resize_and_wait(ruler, 640, 480);
    poll_until([&] { return title_names(ruler, outer_size(ruler)); }, 5000, 1);
    const double r0 = now_ms();
    for (int i = 0; i < steps; ++i) {
        const SIZE z = cycle_size(i);
        SetWindowPos(ruler, nullptr, 0, 0, z.cx, z.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const SIZE last = cycle_size(steps - 1);
    const bool settled = poll_until(
        [&] {
            const SIZE now = outer_size(ruler);
            return now.cx == last.cx && now.cy == last.cy && title_names(ruler, now);
        },
        30000, 1);
    out.resize_ms = now_ms() - r0;
    if (!settled) {
        std::fprintf(stderr, "window_bench: %s: title \"%s\" never named the last size %ldx%ld\n", s.name,
                     window_text(ruler).c_str(), last.cx, last.cy);
        return false;
    }
    out.peak_ws_after_resize = double(memory_of(program.pid()).PeakWorkingSetSize);
    return true;
}

std::string figure(double v, const char* unit) {
    char buf[64];
    if (std::string(unit) == "MB") std::snprintf(buf, sizeof buf, "%.1f MB", v / (1024.0 * 1024.0));
    else if (std::string(unit) == "KB") std::snprintf(buf, sizeof buf, "%.0f KB", v / 1024.0);
    else if (v >= 100) std::snprintf(buf, sizeof buf, "%.0f ms", v);
    else std::snprintf(buf, sizeof buf, "%.1f ms", v);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    std::wstring ours, bare;
    int steps = 2000, rounds = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--ours=", 0) == 0) ours = windows_path(arg.substr(7));
        else if (arg.rfind("--bare=", 0) == 0) bare = windows_path(arg.substr(7));
        else if (arg.rfind("--steps=", 0) == 0) steps = std::max(1, std::atoi(arg.c_str() + 8));
        else if (arg.rfind("--rounds=", 0) == 0) rounds = std::max(1, std::atoi(arg.c_str() + 9));
        else {
            std::fprintf(stderr, "usage: orv_window_bench --ours=EXE --bare=EXE [--steps=N] [--rounds=R]\n");
            return 2;
        }
    }
    if (ours.empty() || bare.empty()) {
        std::fprintf(stderr, "usage: orv_window_bench --ours=EXE --bare=EXE [--steps=N] [--rounds=R]\n");
        return 2;
    }
    const Subject subjects[2] = {{"ours", ours, "TForm1", "TForm2"}, {"bare", bare, "BareRuler", "BarePanel"}};
    std::vector<Sample> samples[2];
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < 2; ++k) {
            const int which = (r + k) % 2;  // alternate who goes first, so drift falls on both
            Sample s;
            try {
                if (!run_once(subjects[which], steps, s)) return 1;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "window_bench: %s: %s\n", subjects[which].name, e.what());
                return 1;
            }
            samples[which].push_back(s);
            std::printf("round %d %-4s  start-up %7.1f ms  resize x%d %8.1f ms  peak WS %.1f MB\n", r + 1,
                        subjects[which].name, s.startup_ms, steps, s.resize_ms, s.peak_ws / 1048576.0);
            std::fflush(stdout);
        }

    auto med = [&](int which, double Sample::*field) { return orv::bench::median_of(samples[which], field); };
    struct Row {
        std::string what;
        double ours, bare, budget;  // budget 0: reported only
        const char* unit;
    };
    const std::string resize = "resize step x" + std::to_string(steps);
    const Row rows[] = {
        {resize, med(0, &Sample::resize_ms), med(1, &Sample::resize_ms), 1.5, "ms"},
        {"resize step, per change", med(0, &Sample::resize_ms) / steps, med(1, &Sample::resize_ms) / steps, 0, "ms"},
        {"start-up to both windows visible", med(0, &Sample::startup_ms), med(1, &Sample::startup_ms), 1.3, "ms"},
        {"peak working set after start-up", med(0, &Sample::peak_ws), med(1, &Sample::peak_ws), 1.3, "MB"},
        {"working set after start-up", med(0, &Sample::ws), med(1, &Sample::ws), 1.3, "MB"},
        {"peak working set after resizing", med(0, &Sample::peak_ws_after_resize),
         med(1, &Sample::peak_ws_after_resize), 0, "MB"},
        {"executable size", file_size(ours), file_size(bare), 0, "KB"},
    };
    std::printf("\nmedians of %d rounds, ours and the bare peer interleaved\n\n", rounds);
    std::printf("| %-34s | %10s | %10s | %6s | %-14s |\n", "measure", "ours", "bare", "ratio", "budget");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(11, '-').append(":").c_str(),
                std::string(11, '-').append(":").c_str(), std::string(7, '-').append(":").c_str(),
                std::string(16, '-').c_str());
    for (const Row& row : rows) {
        const double ratio = row.bare > 0 ? row.ours / row.bare : 0;
        char budget[32] = "-";
        if (row.budget > 0)
            std::snprintf(budget, sizeof budget, "<= %.1fx: %s", row.budget, ratio <= row.budget ? "met" : "missed");
        std::printf("| %-34s | %10s | %10s | %5.2fx | %-14s |\n", row.what.c_str(), figure(row.ours, row.unit).c_str(),
                    figure(row.bare, row.unit).c_str(), ratio, budget);
    }
    return 0;
}
