#include "shell/program.h"

#include "common/code_page.h"
#include "platform/regex/component_runtime.h"
#include "platform/toolkit/toolkit.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window_layer_native.h"
#include "shell/program_state.h"
#include "shell/windows.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <utility>

namespace {

using ExitRoutine = void (*)();

ExitRoutine exitRoutineSlot = nullptr;
bool componentRuntimeInitializedFlag = false;
const WindowDefinition* startupWindowSlot = nullptr;

// Asked to end by the system (the session ending, say), the program closes as the user closes it, by its start-up
// window: the end sequence runs and the program ends with 0.
void CloseStartupWindow()
{
    if (startupWindowSlot != nullptr)
        RequestWindowClose(*startupWindowSlot);
}

void MakeProgramFolderCurrent()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return;
    const std::string folder = ProgramFolder(std::string_view(path, static_cast<std::size_t>(length)));
    if (!folder.empty() && chdir(folder.c_str()) != 0)
        std::perror("series-player: cannot enter the program's folder");
}

} // namespace

void StartProgram()
{
    StartProgramWith(MainWindow);
}

void StartProgramWith(const WindowDefinition& startupWindow)
{
    if (!InitializeToolkit()) {
        // Without a display there is no box to show the error in: the console has to do, and the end is fatal.
        std::fputs("series-player: cannot open a window: no display\n", stderr);
        std::exit(-1);
    }
    startupWindowSlot = &startupWindow;
    OnEndAsked(CloseStartupWindow);
    componentRuntimeInitializedFlag = InitializeComponentRuntime() || componentRuntimeInitializedFlag;
    MakeProgramFolderCurrent();
    InitializeWindowLayer();
    exitRoutineSlot = ReleaseGlobals;
    SearchTerm = Text();
    PageText = Text();
    if (!OpenWindow(startupWindow))
        ReportFatalError(0, TextFromUtf8("载入启动窗口失败"));
    if (AnyWindowOpen())
        RunMessageLoop();
    EndProgram(0);
}

void EndProgram(std::int32_t exitCode)
{
    // Windows torn down from here on raise no event, so no handler can ask for the end a second time.
    StopWindowEvents();
    DestroyAllWindows();
    if (ExitRoutine routine = std::exchange(exitRoutineSlot, nullptr))
        routine();
    ReleaseWindowLayer();
    if (std::exchange(componentRuntimeInitializedFlag, false))
        UninitializeComponentRuntime();
    std::fflush(nullptr);
    std::exit(exitCode);
}

void ReportFatalError(std::int32_t code, const Text& message)
{
    ShowMessageBox(FatalErrorBoxText(code, message), TextFromUtf8("错误"), MessageIcon::Error);
    exitRoutineSlot = nullptr;
    EndProgram(-1);
}

void EndOnMainWindowDestroyed()
{
    DestroyControl(PlayerBrowser);
    EndProgram(0);
}

void EndOnPlaylistWindowDestroyed()
{
    EndProgram(0);
}
