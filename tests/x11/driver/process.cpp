// fork and exec, with the failure of exec (or of opening the file for standard error) sent
// back through a pipe closed on exec.
#include "driver/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace orv::x11 {

namespace {

// Sends errno to the parent and ends the child.
[[noreturn]] void fail_child(int report_fd) {
    const int error = errno;
    (void)!write(report_fd, &error, sizeof error);
    _exit(127);
}

[[noreturn]] void exec_child(const std::vector<std::string>& argv, const std::string& errors, int report_fd) {
    if (!errors.empty()) {
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) fail_child(report_fd);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    fail_child(report_fd);
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::string& errors) {
    if (argv.empty() || argv[0].empty()) throw DriverError("Process: no program given");
    program_ = argv[0];
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw DriverError("cannot start " + program_ + ": pipe: " + std::strerror(errno));
    pid_ = fork();
    if (pid_ < 0) {
        const int error = errno;
        close(fds[0]);
        close(fds[1]);
        throw DriverError("cannot start " + program_ + ": fork: " + std::strerror(error));
    }
    if (pid_ == 0) exec_child(argv, errors, fds[1]);
    close(fds[1]);
    int error = 0;
    const ssize_t got = read(fds[0], &error, sizeof error);
    close(fds[0]);
    if (got == sizeof error) {
        reap(0);
        throw DriverError("cannot start " + program_ + ": " + std::strerror(error));
    }
}

Process::~Process() {
    if (running()) kill();
}

bool Process::reap(int options) {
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
    if (status_) return;
    ::kill(pid_, SIGKILL);
    reap(0);
}

}  // namespace orv::x11
