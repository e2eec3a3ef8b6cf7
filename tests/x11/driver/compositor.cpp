// The session's screenshot command run through the shell on a temporary file, the PNG it
// wrote decoded with the program's own decoder, and the area cut out; its pointer command
// run through the shell with a pipe each way.
// Before any X header: Xlib defines None, a name the decoder's errors use.
#include "png/png_decoder.h"

#include "driver/compositor.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "driver/process.h"

namespace orv::x11 {

namespace {

// A temporary file that is removed with this object.
class TemporaryPng {
public:
    TemporaryPng() {
        const char* folder = std::getenv("TMPDIR");
        path_ = std::string(folder && *folder ? folder : "/tmp") + "/orv-screenshot-XXXXXX.png";
        // The 4 is the length of ".png", the suffix mkstemps leaves alone; it replaces the six X's
        // before it inside path_ itself, so path_ then names the file it created.
        const int fd = mkstemps(path_.data(), 4);
        if (fd < 0) throw DriverError("cannot make a file for a screenshot: " + std::string(std::strerror(errno)));
        // The screenshot command opens the file by its name, so the descriptor is not needed.
        close(fd);
    }
    ~TemporaryPng() { std::remove(path_.c_str()); }
    TemporaryPng(const TemporaryPng&) = delete;
    TemporaryPng& operator=(const TemporaryPng&) = delete;
    const std::string& path() const { return path_; }

    // A file that cannot be opened gives no bytes rather than an error; compositor_screenshot
    // throws when the decoder refuses them.
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> data;
        if (FILE* f = std::fopen(path_.c_str(), "rb")) {
            std::uint8_t buffer[1 << 16];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) data.insert(data.end(), buffer, buffer + n);
            std::fclose(f);
        }
        return data;
    }

private:
    std::string path_;
};

Image cut(const png::Image& whole, const Rect& area) {
    // An area that ends exactly at the image's edge still fits: x 100 and width 50 need an image
    // at least 150 wide.
    if (area.x + area.width > int(whole.width) || area.y + area.height > int(whole.height))
        throw DriverError("the compositor's screenshot is " + std::to_string(whole.width) + "x" +
                          std::to_string(whole.height) + ", which does not hold " + to_string(area));
    Image out{area.width, area.height, {}};
    out.pixels.reserve(std::size_t(area.width) * std::size_t(area.height));
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            // Rows follow each other without padding, four bytes a pixel: in an image 10 wide, the
            // pixel at x 2, y 1 starts at byte (1 * 10 + 2) * 4 = 48.
            const std::uint8_t* p = &whole.rgba[(std::size_t(y) * whole.width + std::size_t(x)) * 4];
            // Red goes to bits 16 to 23, green to 8 to 15, blue to the lowest eight, and alpha is
            // dropped: the bytes 12, 34, 56 (hex) become 0x123456.
            out.pixels.push_back(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
        }
    return out;
}

std::optional<std::string> setting(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

}  // namespace

std::optional<std::string> compositor_screenshot_command() { return setting("ORV_SCREENSHOT_COMMAND"); }

Image compositor_screenshot(const std::string& command, const Rect& area) {
    // Declared before the process, so destroyed after it: a command that ran out of time has its
    // shell killed before the file is removed, and the file goes on a throw too.
    TemporaryPng file;
    // The command stands unquoted, so that it may carry arguments of its own; the path is quoted,
    // so that a space in TMPDIR does not split it.
    Process taker({"/bin/sh", "-c", command + " '" + file.path() + "'"});
    // Without this the process's destructor would hand the tool's messages to the standard error
    // handler; the text still goes into the exception below.
    taker.allow_standard_error();
    const std::optional<int> status = taker.wait_exit(20000ms);
    // An empty status, meaning the time ran out, also compares unequal to 0, so both failures come
    // here; an end by a signal has already thrown in wait_exit.
    if (status != 0)
        throw DriverError("the screenshot command \"" + command + "\" " +
                          (status ? "failed with exit code " + std::to_string(*status) : std::string("did not end")) +
                          ": " + taker.standard_error());
    const png::DecodeResult png = png::decode(file.bytes());
    if (!png) throw DriverError("the screenshot command \"" + command + "\" wrote no PNG: " + png.message);
    return cut(png.image, area);
}

std::optional<std::string> CompositorPointer::command() { return setting("ORV_POINTER_COMMAND"); }

CompositorPointer::CompositorPointer(const std::string& command) : command_(command) {
    // A command that has ended makes a request fail with a message, not end the tests.
    signal(SIGPIPE, SIG_IGN);
    // Named from the command's side: it reads in[0] and writes out[1], while this object keeps
    // in[1] and out[0].
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) throw DriverError("cannot start \"" + command + "\": " + std::strerror(errno));
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        throw DriverError("cannot start \"" + command + "\": " + std::strerror(errno));
    }
    pid_ = fork();
    if (pid_ == 0) {
        // The copies made by dup2 do not carry the close-on-exec flag, so the command keeps them
        // while the original ends close. If it held a copy of in[1], it would never see its input
        // end.
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl failed; _exit leaves the exit handlers and stdio buffers copied
        // from the parent alone.
        _exit(127);
    }
    close(in[0]);
    // While this process held the write end, a read in request would never meet the end of file
    // after the command has ended.
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    // The command's ends are closed by now, fork or no fork, so two are left; a constructor that
    // throws gets no destructor call to close them.
    if (pid_ < 0) {
        close(to_);
        close(from_);
        throw DriverError("cannot start \"" + command + "\": fork failed");
    }
}

CompositorPointer::~CompositorPointer() {
    close(to_);  // the command ends at the end of its input
    close(from_);
    // Up to 500 tries 10 ms apart, about 5 s. Once a try has reaped the command, the next waitpid
    // gives -1, not 0, so the kill below is skipped.
    for (int tries = 0; tries < 500 && waitpid(pid_, nullptr, WNOHANG) == 0; ++tries) usleep(10000);
    if (waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void CompositorPointer::request(const std::string& line) {
    const std::string sent = line + "\n";
    if (write(to_, sent.data(), sent.size()) != ssize_t(sent.size()))
        throw DriverError("the pointer command \"" + command_ + "\" did not take \"" + line + "\"");
    // Read a byte at a time, to stop right after the newline. The end of file stops it too, so a
    // command that ended without a word is reported as answering "nothing".
    std::string answer;
    char c = 0;
    while (read(from_, &c, 1) == 1 && c != '\n') answer += c;
    if (answer != "ok")
        throw DriverError("the pointer command \"" + command_ + "\" answered \"" + line + "\" with \"" +
                          (answer.empty() ? "nothing" : answer) + "\"");
}

// Each of these returns only after the command's "ok", so requests made one after another are
// taken in that order.
void CompositorPointer::move(int x, int y) { request("move " + std::to_string(x) + " " + std::to_string(y)); }
void CompositorPointer::press(unsigned button) { request("press " + std::to_string(button)); }
void CompositorPointer::release(unsigned button) { request("release " + std::to_string(button)); }
void CompositorPointer::click(unsigned button) { request("click " + std::to_string(button)); }

}  // namespace orv::x11
