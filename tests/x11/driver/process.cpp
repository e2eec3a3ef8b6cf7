// fork and exec, with exec's failure sent back through a pipe closed on exec, and the
// child's standard error in an anonymous file.
#include "driver/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>

namespace orv::x11 {

namespace {

// Made at its first use and empty until a handler is set, which the destructor tests before
// calling it.
Process::StandardErrorHandler& standard_error_handler() {
    static Process::StandardErrorHandler handler;
    return handler;
}

[[noreturn]] void exec_child(const std::vector<std::string>& argv, int report_fd, int standard_error_fd) {
    // The copy on standard error stays open across exec, while the original descriptor, made with
    // MFD_CLOEXEC, closes.
    if (dup2(standard_error_fd, STDERR_FILENO) < 0) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Gets here only when execvp failed. A successful exec closes report_fd with nothing written,
    // and that is how the parent tells the two apart.
    const int error = errno;
    (void)!write(report_fd, &error, sizeof error);
    _exit(127);
}

}  // namespace

Process::Process(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) throw DriverError("Process: no program given");
    program_ = argv[0];
    // A file in memory, unlike a pipe, does not block a child that writes much while nobody reads,
    // and its text can still be read after the child's end.
    standard_error_fd_ = memfd_create("standard-error", MFD_CLOEXEC);
    if (standard_error_fd_ < 0)
        throw DriverError("cannot start " + program_ + ": memfd_create: " + std::strerror(errno));
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        // Saved first, since close may change errno.
        const int error = errno;
        close(standard_error_fd_);
        throw DriverError("cannot start " + program_ + ": pipe: " + std::strerror(error));
    }
    pid_ = fork();
    if (pid_ < 0) {
        const int error = errno;
        close(fds[0]);
        close(fds[1]);
        close(standard_error_fd_);
        throw DriverError("cannot start " + program_ + ": fork: " + std::strerror(error));
    }
    if (pid_ == 0) exec_child(argv, fds[1], standard_error_fd_);
    // With this write end still open, the read below would never end after a successful exec.
    close(fds[1]);
    int error = 0;
    // Blocks until the exec is decided: no bytes when it succeeded, a whole int when it failed.
    const ssize_t got = read(fds[0], &error, sizeof error);
    close(fds[0]);
    if (got == sizeof error) {
        // The child is on its way to _exit, so a blocking wait is short and leaves no zombie.
        reap(0);
        close(standard_error_fd_);
        throw DriverError("cannot start " + program_ + ": " + std::strerror(error));
    }
}

Process::~Process() {
    // Ended before its text is read, so that nothing the process writes is missed.
    if (running()) kill();
    const std::string written = standard_error();
    close(standard_error_fd_);
    if (!written.empty() && !standard_error_allowed_ && standard_error_handler())
        standard_error_handler()(program_, written);
}

std::string Process::standard_error() const {
    std::string text;
    char buffer[4096];
    // The child shares this descriptor's file offset, so a plain read would move the place where
    // it writes next; pread leaves it alone. Every call starts again from byte 0.
    for (ssize_t n; (n = pread(standard_error_fd_, buffer, sizeof buffer, off_t(text.size()))) > 0;)
        text.append(buffer, std::size_t(n));
    return text;
}

long Process::status_kib(const std::string& field) const {
    const std::string path = "/proc/" + std::to_string(pid_) + "/status";
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    throw DriverError("no " + field + " in " + path);
}

Process::StandardErrorHandler Process::on_standard_error(StandardErrorHandler handler) {
    return std::exchange(standard_error_handler(), std::move(handler));
}

bool Process::reap(int options) {
    // A child can be waited for only once, so the kept status answers later calls.
    if (status_) return true;
    int status = 0;
    pid_t r;
    do r = waitpid(pid_, &status, options);
    while (r < 0 && errno == EINTR);
    if (r != pid_) return false;
    status_ = status;
    return true;
}

bool Process::running() { return !reap(WNOHANG); }

std::optional<int> Process::wait_exit(Milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    // Looks before it checks the clock, so a timeout of zero still notices a process that has
    // ended.
    while (!reap(WNOHANG)) {
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(2ms);
    }
    if (WIFSIGNALED(*status_))
        throw DriverError(program_ + " (pid " + std::to_string(pid_) + ") was ended by signal " +
                          std::to_string(WTERMSIG(*status_)) + " (" + strsignal(WTERMSIG(*status_)) + ")");
    return WEXITSTATUS(*status_);
}

void Process::kill() {
    // Once reaped, the pid may belong to another process, which must not get the signal.
    if (status_) return;
    ::kill(pid_, SIGKILL);
    reap(0);
}

}  // namespace orv::x11
