#include "gui/program_process.h"

#include "platform/toolkit/toolkit.h"
#include "platform/ui/window_layer_native.h"
#include "program_commands.h"
#include "shell/program.h"
#include "shell/windows.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/utils.h>

// Last: Xlib's macros (None, Status...) would clash with names in the headers above.
#include <gdk/gdkx.h>

namespace {

constexpr int ToolkitFailedCode = 71;

// True when every other thread of this process is asleep (state S), none of them halfway through anything.
bool OtherThreadsAsleep()
{
    const std::string self = std::to_string(gettid());
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return true;
    bool asleep = true;
    while (const dirent* task = readdir(tasks)) {
        const std::string id = task->d_name;
        if (id == "." || id == ".." || id == self)
            continue;
        // "tid (name) S ...": the state follows the last ")".
        std::ifstream stat("/proc/self/task/" + id + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'S')
            asleep = false;
    }
    closedir(tasks);
    return asleep;
}

// The child of fork() gets every lock of the parent as it was, but only the thread that forked. The sample
// site's threads (its listener still starting its pool, a worker closing the last program's connection) may
// hold an allocator lock for a moment; glibc's malloc takes its locks across fork, AddressSanitizer's allocator
// does not, and the child would wait for that lock for ever. So fork only once the other threads are asleep.
void WaitForOtherThreadsToSleep()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int asleep = 0; asleep < 2 && std::chrono::steady_clock::now() < deadline;) {
        asleep = OtherThreadsAsleep() ? asleep + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

ProgramOutcome RunProgramOnce(const std::function<void()>& scenario, const ProgramRun& run)
{
    std::fflush(nullptr);
    WaitForOtherThreadsToSleep();
    const pid_t child = fork();
    if (child == 0) {
        // What the scenario prints stays readable when it is killed at its time limit.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        if (run.before)
            run.before();
        wxLog::SetActiveTarget(new wxLogStderr);
        if (!InitializeToolkit()) {
            std::fputs("cannot start the toolkit\n", stderr);
            _exit(ToolkitFailedCode);
        }
        wxTheApp->CallAfter([scenario, endsChild = run.scenarioEndsChild] {
            scenario();
            if (endsChild || ::testing::Test::HasFailure())
                EndScenario();
        });
        BindProgramCommands();
        StartProgramWith(run.startupWindow ? *run.startupWindow : MainWindow);
    }

    ProgramOutcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + run.limit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the program did not end within " << run.limit.count() << " s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) {
        outcome.exited = true;
        outcome.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

} // namespace

ProgramOutcome RunProgram(const std::function<void()>& scenario, const ProgramRun& run)
{
    // Xvfb now and then refuses a connection while it is busy with the previous program's teardown.
    for (int attempt = 1;; ++attempt) {
        const ProgramOutcome outcome = RunProgramOnce(scenario, run);
        if (!outcome.exited || outcome.exitCode != ToolkitFailedCode || attempt == 3)
            return outcome;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return true;
}

void Pump(std::chrono::milliseconds duration)
{
    WaitUntil([] { return false; }, duration);
}

void EndScenario()
{
    std::fflush(nullptr);
    _exit(::testing::Test::HasFailure() ? ScenarioFailedCode : 0);
}

bool TakeTestDisplay()
{
    // ctest names the resource it gave as "id:<display number>,slots:1".
    if (const char* given = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS")) {
        const std::string resource = given;
        const std::string idField = "id:";
        if (resource.rfind(idField, 0) == 0) {
            const std::string number = resource.substr(idField.size(), resource.find(',') - idField.size());
            setenv("DISPLAY", (":" + number).c_str(), 1);
        }
    }
    return std::getenv("DISPLAY") != nullptr;
}

bool Xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

unsigned long XWindowOf(const WindowDefinition& window)
{
    wxFrame* frame = NativeWindow(window);
    if (frame == nullptr || frame->GetHandle() == nullptr)
        return 0;
    GdkWindow* native = gtk_widget_get_window(frame->GetHandle());
    return native != nullptr && GDK_IS_X11_WINDOW(native) ? gdk_x11_window_get_xid(native) : 0;
}
