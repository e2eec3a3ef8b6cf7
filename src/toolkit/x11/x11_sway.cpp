// sway's IPC socket, asked one request at a time: a connection for each, written and read
// within a time limit, the answer's size bounded.
#include "x11/x11_sway.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend_guard.h"
#include "x11/x11_backend.h"

namespace orv::backend::x11 {

namespace {

using Clock = std::chrono::steady_clock;

// sway answers at once; a program that must never hang waits no longer than this for it.
constexpr auto kPatience = std::chrono::milliseconds(500);
// Far more than a desktop's tree takes (a few kilobytes a window).
constexpr std::uint32_t kLargestAnswer = 16u << 20;

// Says once, in plain words, why the windows stay where sway put them.
void GiveUp(const std::string& why) {
    if (std::exchange(SwayGaveUp(), true)) return;
    ReportException(Error("cannot ask sway to place the windows (" + why + "); they stay where sway puts them"));
}

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The socket, closed when it goes.
class Socket {
public:
    Socket() : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Waits until the socket is ready for `events`, no later than `deadline`.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int ready = poll(&p, 1, int(left));
        if (ready > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
        if (ready < 0 && errno != EINTR) return false;
    }
}

// Connects to the path SWAYSOCK names; an error in words where it cannot.
std::optional<std::string> Connect(const Socket& s, Clock::time_point deadline) {
    const char* path = std::getenv("SWAYSOCK");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (!path || !*path) return std::string("SWAYSOCK names no socket");
    if (std::strlen(path) >= sizeof address.sun_path) return std::string("the path SWAYSOCK names is too long for a socket");
    std::memcpy(address.sun_path, path, std::strlen(path));
    if (s.fd() < 0) return SystemError("no socket can be opened");
    if (connect(s.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return std::nullopt;
    if (errno != EINPROGRESS && errno != EAGAIN) return SystemError("its socket cannot be reached");
    int error = 0;
    socklen_t size = sizeof error;
    if (!WaitFor(s.fd(), POLLOUT, deadline)) return std::string("it did not take the connection in time");
    if (getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
        return std::string("its socket cannot be reached: ") + std::strerror(error ? error : errno);
    return std::nullopt;
}

// Sends all of `bytes`; an error in words where it cannot.
std::optional<std::string> WriteAll(int fd, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) bytes.remove_prefix(std::size_t(sent));
        else if (sent < 0 && errno != EAGAIN && errno != EINTR) return SystemError("it did not take a request");
        else if (!WaitFor(fd, POLLOUT, deadline)) return std::string("it did not take a request in time");
    }
    return std::nullopt;
}

bool ReadExactly(int fd, std::string& into, std::size_t count, Clock::time_point deadline) {
    into.clear();
    into.reserve(count);
    char buffer[65536];
    while (into.size() < count) {
        const ssize_t got = recv(fd, buffer, std::min(sizeof buffer, count - into.size()), 0);
        if (got > 0) into.append(buffer, std::size_t(got));
        else if (got == 0 || (errno != EAGAIN && errno != EINTR)) return false;
        else if (!WaitFor(fd, POLLIN, deadline)) return false;
    }
    return true;
}

// sway's answer to one message, or none once it has failed (and that is reported).
std::optional<std::string> Ask(std::uint32_t type, std::string_view payload) {
    if (SwayGaveUp()) return std::nullopt;
    const Clock::time_point deadline = Clock::now() + kPatience;
    const Socket s;
    if (const std::optional<std::string> error = Connect(s, deadline)) return GiveUp(*error), std::nullopt;
    if (const std::optional<std::string> error = WriteAll(s.fd(), sway::Message(type, payload), deadline))
        return GiveUp(*error), std::nullopt;
    std::string header, answer;
    if (!ReadExactly(s.fd(), header, sway::kHeaderSize, deadline))
        return GiveUp("it gave no answer in time"), std::nullopt;
    const std::optional<sway::Header> h = sway::HeaderFrom(header);
    if (!h || h->type != type) return GiveUp("its socket answers in another protocol"), std::nullopt;
    if (h->length > kLargestAnswer) return GiveUp("it announced an answer larger than any it gives"), std::nullopt;
    if (!ReadExactly(s.fd(), answer, h->length, deadline)) return GiveUp("it did not finish its answer in time"), std::nullopt;
    return answer;
}

// A command for sway; a refusal is reported once, as `what` went wrong.
void Command(const std::string& command, const std::string& what) {
    const std::optional<std::string> answer = Ask(sway::kRunCommand, command);
    if (!answer) return;
    if (const std::optional<std::string> failure = sway::CommandFailure(*answer)) GiveUp(what + ": " + *failure);
}

}  // namespace

bool SwayManages() { return Profile().placed_through_ipc && SwayAnswers(); }

bool SwayAnswers() { return !SwayGaveUp(); }

std::optional<Bounds> SwayWorkArea(const Bounds& monitor) {
    const std::optional<std::string> answer = Ask(sway::kGetWorkspaces, {});
    if (!answer) return std::nullopt;
    const std::optional<Bounds> area = sway::WorkspaceArea(*answer, monitor);
    if (!area) GiveUp("it names no workspace on the primary monitor");
    return area;
}

sway::TreeAnswer SwayWindow(unsigned long window, const Bounds& root) {
    const std::optional<std::string> answer = Ask(sway::kGetTree, {});
    if (!answer) return {};
    const sway::TreeAnswer found = sway::FindWindow(*answer, window, root);
    if (!found.readable) GiveUp("its tree of windows cannot be read");
    return found;
}

void SwayMove(unsigned long window, int left, int top) {
    Command(sway::MoveCommand(window, left, top), "moving a window");
}

void SwaySetOpacity(unsigned long window, std::uint8_t alpha) {
    Command(sway::OpacityCommand(window, alpha), "setting a window's opacity");
}

}  // namespace orv::backend::x11
