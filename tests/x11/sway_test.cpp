// The program under sway when sway's IPC socket fails it: SWAYSOCK names no socket, one
// that never answers, or one that answers in another protocol. The program still shows
// both windows (where sway puts them), says once on standard error, in plain words, that
// it cannot ask sway to place them, and ends on Esc with exit code 0: it never waits on
// the socket for long.
#include <gtest/gtest.h>  // before Xlib, whose None would clash with it

#include <X11/keysym.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "driver/connection.h"
#include "driver/input.h"
#include "driver/process.h"
#include "driver/program.h"
#include "driver/windows.h"
#include "peer.h"
#include "window_managers.h"

namespace orv::x11 {
namespace {

enum class Failing { NoSocket, Silent, OtherProtocol };

struct SwayFailure {
    const char* name;
    Failing failing;
    const char* said;  // what the program says, between its name and the end of the line
};

const SwayFailure failures[] = {
    {"NoSocket", Failing::NoSocket,
     "cannot ask sway to place the windows (its socket cannot be reached: No such file or directory); "
     "they stay where sway puts them"},
    {"Silent", Failing::Silent,
     "cannot ask sway to place the windows (it gave no answer in time); they stay where sway puts them"},
    {"OtherProtocol", Failing::OtherProtocol,
     "cannot ask sway to place the windows (its socket answers in another protocol); they stay where sway puts them"},
};

// A socket in a folder of its own that stands in for sway's, named by SWAYSOCK while it
// lives: none at all, one that takes connections and never reads them, or one that
// answers its first connection as a web server would.
class FailingSwaySocket {
public:
    explicit FailingSwaySocket(Failing failing) {
        const char* tmp = std::getenv("TMPDIR");
        folder_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/orv-sway-XXXXXX";
        if (!mkdtemp(folder_.data())) throw DriverError("cannot make a folder for a socket: " + std::string(std::strerror(errno)));
        path_ = folder_ + "/sway-ipc.sock";
        if (const char* old = std::getenv("SWAYSOCK")) old_ = old;
        setenv("SWAYSOCK", path_.c_str(), 1);
        if (failing == Failing::NoSocket) return;
        listening_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        if (listening_ < 0 || bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listening_, 8) != 0)
            throw DriverError("cannot listen on " + path_ + ": " + std::strerror(errno));
        if (failing == Failing::OtherProtocol) answering_ = std::thread([this] { AnswerOnce(); });
    }
    ~FailingSwaySocket() {
        if (answering_.joinable()) answering_.join();
        if (listening_ >= 0) close(listening_);
        unlink(path_.c_str());
        rmdir(folder_.c_str());
        if (old_) setenv("SWAYSOCK", old_->c_str(), 1);
        else unsetenv("SWAYSOCK");
    }
    FailingSwaySocket(const FailingSwaySocket&) = delete;
    FailingSwaySocket& operator=(const FailingSwaySocket&) = delete;

private:
    // Waits for the program's first connection (ten seconds at most), reads its request, as
    // a web server would, then answers it.
    void AnswerOnce() {
        pollfd p{listening_, POLLIN, 0};
        if (poll(&p, 1, 10000) != 1) return;
        const int connection = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        ReadRequest(connection);
        const char answer[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
        (void)!send(connection, answer, sizeof answer - 1, MSG_NOSIGNAL);
        close(connection);
    }

    // The whole of the program's request: a socket closed with bytes unread would reset the
    // connection, and the program would not read the answer.
    static void ReadRequest(int connection) {
        pollfd request{connection, POLLIN, 0};
        char header[14];  // i3-ipc's: the magic "i3-ipc", the payload's length, the type
        if (poll(&request, 1, 10000) != 1 || recv(connection, header, sizeof header, MSG_WAITALL) != sizeof header) return;
        std::uint32_t length = 0;
        std::memcpy(&length, header + 6, sizeof length);
        std::string payload(std::min<std::uint32_t>(length, 1 << 16), '\0');
        // Not for an empty payload: a read of nothing with MSG_WAITALL waits for a byte.
        if (!payload.empty()) (void)!recv(connection, payload.data(), payload.size(), MSG_WAITALL);
    }

    std::string folder_, path_;
    std::optional<std::string> old_;
    int listening_ = -1;
    std::thread answering_;
};

class ProgramWithAFailingSway : public testing::TestWithParam<SwayFailure> {
protected:
    void SetUp() override {
        if (window_manager().name != "sway") GTEST_SKIP() << "only sway has an IPC socket the program asks";
    }
};

TEST_P(ProgramWithAFailingSway, ShowsItsWindowsSaysSoOnceAndEndsOnEsc) {
    // The socket first: the program inherits SWAYSOCK.
    ProgramOnDesktop on({program_path()},
                        [](Connection&) { return std::make_shared<FailingSwaySocket>(GetParam().failing); });
    activate(on.x, on.ruler);
    on.input.tap({XK_Escape});
    EXPECT_EQ(on.program.wait_exit(5000ms), std::optional<int>(0));
    on.program.allow_standard_error();  // the one line, checked here
    EXPECT_EQ(on.program.standard_error(), "orvanthelix: " + std::string(GetParam().said) + "\n");
}

INSTANTIATE_TEST_SUITE_P(FailingSway, ProgramWithAFailingSway, testing::ValuesIn(failures),
                         [](const testing::TestParamInfo<SwayFailure>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace orv::x11
