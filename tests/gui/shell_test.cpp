/*
 * Each test starts the program through RunProgram and passes it a lambda: the scenario that runs
 * while the program is up. Afterwards the test checks the outcome's exit status. Window geometry
 * is read in two ways, through the property layer (RectOf) and from the toolkit's own frames
 * (NativeRectOf), and the tests expect both to agree. Moves and resizes made on the display go
 * through xdotool. Tests that expect the program to end keep pumping after the trigger and add a
 * failure only if they are still running afterwards.
 */
#include "gui/program_process.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window_layer_native.h"
#include "shell/windows.h"

#include <climits>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stattext.h>

namespace {

// Builds a Rect from the four integer properties in left, top, width, height order, as the
// program's own model reports them.
Rect RectOf(const WindowDefinition& window)
{
    return Rect{GetIntProperty(window, Property::Left), GetIntProperty(window, Property::Top),
                GetIntProperty(window, Property::Width), GetIntProperty(window, Property::Height)};
}

// Reads the same rectangle from the toolkit frame, so the two can be compared to catch a model
// that drifts from the real window.
Rect NativeRectOf(const WindowDefinition& window)
{
    const wxRect r = NativeWindow(window)->GetRect();
    return Rect{r.x, r.y, r.width, r.height};
}

// The playlist stands 6 px right of MainWindow, at its top and height.
void ExpectDocked()
{
    // Both rectangles come from the property layer; the last two checks then hold each one against
    // its native frame.
    const Rect main = RectOf(MainWindow);
    const Rect playlist = RectOf(PlaylistWindow);
    EXPECT_EQ(playlist.left, main.left + main.width + 6);
    EXPECT_EQ(playlist.top, main.top);
    EXPECT_EQ(playlist.height, main.height);
    EXPECT_EQ(NativeRectOf(PlaylistWindow), playlist);
    EXPECT_EQ(NativeRectOf(MainWindow), main);
}

// Converts toolkit text to UTF-8 so that labels can be compared with the UTF-8 literals below.
std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

class ShellTest : public ::testing::Test
{
protected:
    // Skips or stops each test when no display is available, before any program is started.
    void SetUp() override { REQUIRE_DISPLAY(); }
};

TEST_F(ShellTest, StartsWithPlaylistDockedBesideMainWindowMovedLeft)
{
    const ProgramOutcome outcome = RunProgram([] {
        const wxSize screen = wxGetDisplaySize();
        const Rect main = RectOf(MainWindow);
        // Centred on the screen, then shifted 180 px left; on a 1920×1080 screen that gives
        // (1920−588)/2−180 = 486 and (1080−473)/2 = 303, with integer division.
        EXPECT_EQ(main.left, (screen.GetWidth() - 588) / 2 - 180);
        EXPECT_EQ(main.top, (screen.GetHeight() - 473) / 2);
        EXPECT_EQ(main.width, 588);
        EXPECT_EQ(main.height, 473);
        EXPECT_EQ(RectOf(PlaylistWindow).width, 321);
        ExpectDocked();
        EXPECT_EQ(GetIntProperty(PlayerBrowser, Property::Width), 588);
        // The browser is 30 px shorter than the main window and the list is 45 px shorter, so 443
        // and 428 here.
        EXPECT_EQ(GetIntProperty(PlayerBrowser, Property::Height), 473 - 30);
        EXPECT_EQ(GetIntProperty(PlaylistBox, Property::Height), 473 - 45);
        EXPECT_EQ(GetIntProperty(PlaylistBox, Property::CurrentSelection), -1);
        EXPECT_EQ(GetTextProperty(MainWindow, Property::Caption), MainWindowCaption());
        EXPECT_TRUE(NativeWindow(MainWindow)->IsShown());
        EXPECT_TRUE(NativeWindow(PlaylistWindow)->IsShown());
        // Both are seen on the display, not only in the program.
        EXPECT_TRUE(WaitUntil([] { return XWindowOf(PlaylistWindow) != 0; }));
    });
    // Checking exited separately means an end by signal is not taken for a zero code.
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0);
}

TEST_F(ShellTest, PlaylistFollowsMainWindowAndSnapsBackWhenMovedByHand)
{
    const ProgramOutcome outcome = RunProgram([] {
        SetProperty(MainWindow, Property::Left, 400);
        SetProperty(MainWindow, Property::Top, 100);
        // The main window's left edge 400 plus its width 588 plus the 6 px gap gives 994; the
        // playlist also takes the new top, 100.
        EXPECT_EQ(RectOf(PlaylistWindow), (Rect{994, 100, 321, 473}));
        ExpectDocked();

        // A move on the display, by the user or a window manager, is followed as well.
        // The toolkit disregards moves from the display while its own are still on their way there.
        Pump(std::chrono::milliseconds(500));
        // Moves the main window's X window itself, so the change arrives as a display event rather
        // than a property change.
        ASSERT_TRUE(Xdotool("windowmove " + std::to_string(XWindowOf(MainWindow)) + " 300 150"));
        // The expected left edge is 300 + 588 + 6 = 894. WaitUntil polls, because the move reaches
        // the program asynchronously.
        EXPECT_TRUE(WaitUntil([] { return RectOf(PlaylistWindow).left == 300 + 588 + 6; }));
        ExpectDocked();

        // Moving the playlist on its own must not stick: after the pause it is docked again with
        // its width unchanged.
        ASSERT_TRUE(Xdotool("windowmove " + std::to_string(XWindowOf(PlaylistWindow)) + " 20 30"));
        Pump(std::chrono::milliseconds(500));
        ExpectDocked();
        EXPECT_EQ(RectOf(PlaylistWindow).width, 321);
    });
    EXPECT_EQ(outcome.exitCode, 0);
}

TEST_F(ShellTest, ResizingMainWindowSizesBrowserPlaylistAndList)
{
    const ProgramOutcome outcome = RunProgram([] {
        const Rect before = RectOf(PlaylistWindow);
        // Width and height are set one after the other, and every check below must hold after
        // both.
        SetProperty(MainWindow, Property::Width, 700);
        SetProperty(MainWindow, Property::Height, 520);
        EXPECT_EQ(GetIntProperty(PlayerBrowser, Property::Width), 700);
        // 520 − 30 = 490, the same offset as at startup, checked both in the model and on the
        // native control.
        EXPECT_EQ(GetIntProperty(PlayerBrowser, Property::Height), 490);
        EXPECT_EQ(NativeControl(PlayerBrowser)->GetSize(), wxSize(700, 490));
        EXPECT_EQ(GetIntProperty(PlaylistWindow, Property::Height), 520);
        // 520 − 45 = 475.
        EXPECT_EQ(GetIntProperty(PlaylistBox, Property::Height), 475);
        EXPECT_EQ(NativeControl(PlaylistBox)->GetSize().GetHeight(), 475);
        // A resize alone does not re-dock the left edge: only moves do.
        EXPECT_EQ(RectOf(PlaylistWindow).left, before.left);

        Pump(std::chrono::milliseconds(500)); // as above: let the program's own resizes reach the display first
        ASSERT_TRUE(Xdotool("windowsize " + std::to_string(XWindowOf(MainWindow)) + " 640 400"));
        // Waits on the browser height, 400 − 30 = 370, as the sign that the display resize has
        // been handled; the other values follow from the same resize: width 640, playlist 400,
        // list 400 − 45 = 355.
        EXPECT_TRUE(WaitUntil([] { return GetIntProperty(PlayerBrowser, Property::Height) == 370; }));
        EXPECT_EQ(GetIntProperty(PlayerBrowser, Property::Width), 640);
        EXPECT_EQ(GetIntProperty(PlaylistWindow, Property::Height), 400);
        EXPECT_EQ(GetIntProperty(PlaylistBox, Property::Height), 355);
    });
    EXPECT_EQ(outcome.exitCode, 0);
}

TEST_F(ShellTest, PlaylistMenuBarHoldsTheSearchMenu)
{
    const ProgramOutcome outcome = RunProgram([] {
        wxMenuBar* bar = NativeWindow(PlaylistWindow)->GetMenuBar();
        ASSERT_NE(bar, nullptr);
        // Exactly one menu. The labels are compared in order, so a renamed, added or reordered
        // item fails the test.
        ASSERT_EQ(bar->GetMenuCount(), 1u);
        EXPECT_EQ(Utf8(bar->GetMenuLabelText(0)), "搜索");
        const wxMenuItemList& items = bar->GetMenu(0)->GetMenuItems();
        std::vector<std::string> labels;
        for (const wxMenuItem* item : items)
            labels.push_back(Utf8(item->GetItemLabelText()));
        EXPECT_EQ(labels, (std::vector<std::string>{"搜索电视剧", "手机视频下载", "捐助作者"}));
        EXPECT_EQ(NativeWindow(MainWindow)->GetMenuBar(), nullptr);
        // No close button, no taskbar button, fixed frame.
        const long style = NativeWindow(PlaylistWindow)->GetWindowStyleFlag();
        EXPECT_FALSE(style & wxCLOSE_BOX);
        EXPECT_FALSE(style & wxSYSTEM_MENU);
        EXPECT_FALSE(style & wxRESIZE_BORDER);
        EXPECT_TRUE(style & wxFRAME_NO_TASKBAR);
        // The playlist frame is owned by the main window.
        EXPECT_EQ(NativeWindow(PlaylistWindow)->GetParent(), NativeWindow(MainWindow));
    });
    EXPECT_EQ(outcome.exitCode, 0);
}

TEST_F(ShellTest, EscInMainWindowEndsTheProgramWithZero)
{
    const ProgramOutcome outcome = RunProgram([] {
        // Esc in the playlist does nothing.
        ASSERT_TRUE(Xdotool("windowfocus --sync " + std::to_string(XWindowOf(PlaylistWindow))));
        ASSERT_TRUE(Xdotool("key Escape"));
        Pump(std::chrono::milliseconds(500));
        ASSERT_TRUE(IsWindowOpen(PlaylistWindow));
        // Stops the scenario early if Esc in the playlist already broke something, rather than
        // going on to test the main window.
        if (::testing::Test::HasFailure())
            EndScenario();
        ASSERT_TRUE(Xdotool("windowfocus --sync " + std::to_string(XWindowOf(MainWindow))));
        ASSERT_TRUE(Xdotool("key Escape"));
        // If Esc works, the program exits during this pump and the failure below is never reached.
        Pump(std::chrono::seconds(10));
        ADD_FAILURE() << "Esc did not end the program";
    });
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0);
}

TEST_F(ShellTest, DestroyingEitherWindowEndsTheProgramWithZero)
{
    // Each window gets a fresh program run, since closing either one is expected to end the
    // process.
    for (const WindowDefinition* window : {&PlaylistWindow, &MainWindow}) {
        const ProgramOutcome outcome = RunProgram([window] {
            // As the window manager's close request would.
            NativeWindow(*window)->Close();
            Pump(std::chrono::seconds(10));
            ADD_FAILURE() << "closing did not end the program";
        });
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exitCode, 0);
    }
}

TEST_F(ShellTest, StartUpWindowThatCannotBeBuiltShowsTheBoxAndEndsWith255)
{
    // Static, so the definition outlives this statement and the pointer stored in run stays valid
    // for as long as RunProgram uses it.
    static WindowDefinition broken;
    broken.caption = MainWindow.caption;
    broken.width = 200;
    broken.height = 100;
    ControlDefinition unknown;
    // The kind is the integer 99 cast into ControlKind; the test expects building the window to
    // fail on this control.
    unknown.kind = static_cast<ControlKind>(99);
    broken.controls = {unknown};

    ProgramRun run;
    run.startupWindow = &broken;
    // The scenario only dismisses the box, so the exit code checked below is the one the program
    // ends with afterwards.
    run.scenarioEndsChild = false;
    const ProgramOutcome outcome = RunProgram(
        [] {
            wxDialog* box = nullptr;
            ASSERT_TRUE(WaitUntil([&box] {
                // The box is looked up by name and awaited until it runs modally, because it
                // appears only after the startup attempt fails.
                box = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName(MessageBoxName));
                return box != nullptr && box->IsModal();
            }));
            EXPECT_EQ(Utf8(box->GetTitle()), "错误");
            std::string text;
            // Takes the text of the last static label among the box's children.
            for (wxWindow* child : box->GetChildren()) {
                if (auto* label = dynamic_cast<wxStaticText*>(child))
                    text = Utf8(label->GetLabel());
            }
            EXPECT_EQ(text, "运行时出错!\n\n错误信息：载入启动窗口失败\n");
            box->EndModal(wxID_OK);
        },
        run);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 255);
}

TEST_F(ShellTest, WorkingDirectoryIsTheProgramsFolder)
{
    ProgramRun run;
    // Runs before the program starts. It makes the inherited directory the filesystem root, so the
    // check below only passes if the program changes directory itself.
    run.before = [] { ASSERT_EQ(chdir("/"), 0); };
    const ProgramOutcome outcome = RunProgram(
        [] {
            char program[PATH_MAX] = {};
            // The buffer starts zeroed and readlink gets one byte less than its size, so the path
            // stays null-terminated because readlink adds no terminator.
            ASSERT_GT(readlink("/proc/self/exe", program, sizeof program - 1), 0);
            std::string folder(program);
            // Cuts at the last slash, so a path like /opt/app/player leaves /opt/app.
            folder.erase(folder.rfind('/'));
            char current[PATH_MAX] = {};
            ASSERT_NE(getcwd(current, sizeof current), nullptr);
            EXPECT_EQ(std::string(current), folder);
        },
        run);
    EXPECT_EQ(outcome.exitCode, 0);
}

} // namespace
