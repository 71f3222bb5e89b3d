// Waiting for sockets as busy work of the window layer, inside the running program.

#include "gui/program_process.h"
#include "platform/ui/busy_work.h"
#include "shell/windows.h"

#include <chrono>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(BusyWork, WaitReportsWhichSocketIsReadyAndWhenTheTimeoutPassed)
{
    REQUIRE_DISPLAY();
    const ProgramOutcome outcome = RunProgram([] {
        int quiet[2];
        int talking[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, quiet), 0);
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, talking), 0);
        ASSERT_EQ(write(talking[1], "x", 1), 1);
        BusyWork busy({&MainWindow, &PlaylistWindow});
        pollfd sockets[] = {{quiet[0], POLLIN, 0}, {talking[0], POLLIN, 0}};
        // Asked twice: the first wait may hand the windows a round of events, the second one comes right after it.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            sockets[0].revents = sockets[1].revents = 0;
            EXPECT_TRUE(busy.Wait(sockets, 60s));
            EXPECT_EQ(sockets[0].revents, 0);
            EXPECT_TRUE(sockets[1].revents & POLLIN);
        }
        pollfd quietOnly[] = {{quiet[0], POLLIN, 0}};
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(busy.Wait(quietOnly, 200ms));
        EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
        EXPECT_EQ(quietOnly[0].revents, 0);
        EXPECT_FALSE(busy.LeaveRequested());
        for (const int socket : {quiet[0], quiet[1], talking[0], talking[1]})
            close(socket);
    });
    EXPECT_EQ(outcome.exitCode, 0);
}

} // namespace
