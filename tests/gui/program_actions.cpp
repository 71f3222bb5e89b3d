/*
 * Helpers through which GUI scenarios act on the running program and read it back. They read
 * captions and addresses through the property layer, run scripts in the player's web view, read
 * screen pixels from the X server and find web processes in /proc. User actions go in as toolkit
 * events, xdotool commands or X client messages. RunScriptIn pairs each script with its result
 * through a shared map keyed by a per-call counter, filled by an event handler bound once per view
 * while WaitUntil handles events.
 */
#include "gui/program_actions.h"

#include "common/code_page.h"
#include "gui/program_process.h"
#include "platform/player/player.h"
#include "platform/ui/window_layer_native.h"
#include "shell/windows.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/webview.h>

// Last: Xlib's macros (None, Status...) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

std::string Caption()
{
    return TextToUtf8(GetTextProperty(MainWindow, Property::Caption));
}

std::string PlayerUrl()
{
    return TextToUtf8(GetTextProperty(PlayerBrowser, Property::Url));
}

wxWebView* PlayerView()
{
    return static_cast<wxWebView*>(NativeControl(PlayerBrowser));
}

namespace {

// One script run's result: came turns true when the result event arrives, and failed and text are
// copied from that event.
struct ScriptAnswer
{
    bool came = false;
    bool failed = false;
    std::string text;
};

// The answers of the scripts run by RunScriptIn, by the number each run gave its script.
std::map<long, ScriptAnswer>& ScriptAnswers()
{
    static std::map<long, ScriptAnswer> answers;
    return answers;
}

// The key is the client data RunScriptIn passed with the script; an event for a key not in the map
// is skipped, so other handlers still get it.
void TakeScriptAnswer(wxWebViewEvent& event)
{
    const auto found = ScriptAnswers().find(reinterpret_cast<long>(event.GetClientData()));
    if (found == ScriptAnswers().end()) {
        event.Skip();
        return;
    }
    found->second = ScriptAnswer{true, event.IsError(), event.GetString().utf8_string()};
}

} // namespace

std::optional<std::string> RunScriptIn(wxWebView& view, const std::string& script, std::chrono::milliseconds limit)
{
    // listening binds each view only once, so one result event never fills an entry twice; runs
    // gives every call a fresh key, e.g. the third call uses 3.
    static std::set<wxWebView*> listening;
    static long runs = 0;
    if (listening.insert(&view).second)
        view.Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, &TakeScriptAnswer);
    const long run = ++runs;
    ScriptAnswers()[run] = ScriptAnswer{};
    view.RunScriptAsync(wxString::FromUTF8(script), reinterpret_cast<void*>(run));
    // WaitUntil handles events meanwhile, which is how the result event reaches TakeScriptAnswer;
    // its return value is not needed because came is read below.
    WaitUntil([run] { return ScriptAnswers()[run].came; }, limit);
    // A late answer finds no entry and is let go.
    const ScriptAnswer answer = ScriptAnswers()[run];
    ScriptAnswers().erase(run);
    if (!answer.came || answer.failed)
        return std::nullopt;
    return answer.text;
}

std::string FlashState()
{
    // A page whose emulator starts answers once the start is through, which may take as long as the player lets it.
    return RunScriptIn(*PlayerView(), R"((function() {
            const status = document.getElementById("status");
            if (!status || !document.documentElement.dataset.playback) return location.href + " no player page";
            return location.href + " " + document.documentElement.dataset.playback + "|" +
                   (status.hidden ? "" : document.getElementById("message").textContent);
        })())",
                       Player::StartLimit)
        .value_or("no answer");
}

unsigned PlayerCentreColour()
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const wxRect area = PlayerView()->GetScreenRect();
    // A 1x1 image of the root window at the view's centre: what is displayed there, including
    // anything lying over the view.
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x + area.width / 2, area.y + area.height / 2, 1,
                              1, AllPlanes, ZPixmap);
    // No image gives 0.
    if (image == nullptr)
        return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // Keeps the low 24 bits, the 0xRRGGBB form.
    return static_cast<unsigned>(pixel & 0xFFFFFF);
}

std::vector<unsigned> PlayerScreenPixels()
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const wxRect screen(0, 0, DisplayWidth(display, DefaultScreen(display)),
                        DisplayHeight(display, DefaultScreen(display)));
    // Clipped to the screen because XGetImage on the root window fails for a rectangle reaching
    // past it; a view wholly off screen gives an empty vector.
    const wxRect area = PlayerView()->GetScreenRect().Intersect(screen);
    std::vector<unsigned> pixels;
    if (area.IsEmpty())
        return pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    // Row after row: pixel (x, y) lands at y * width + x, so in a 100-wide area (3, 2) is index
    // 203.
    pixels.reserve(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x)
            pixels.push_back(static_cast<unsigned>(XGetPixel(image, x, y) & 0xFFFFFF));
    }
    XDestroyImage(image);
    return pixels;
}

std::vector<int> WebProcesses()
{
    std::vector<int> pids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only the numeric entries of /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // "pid (comm) state ppid ..."
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        const std::string comm = line.substr(open + 1, close - open - 1);
        // close + 3 lands on the space before the parent id, which strtol skips: in "42 (x) S 7",
        // close is 5 and index 8 is the space before 7.
        const long parent = std::strtol(line.c_str() + close + 3, nullptr, 10);
        // The kernel keeps at most 15 characters of a command name, hence the cut prefix; only
        // direct children of this process count.
        if (parent == getpid() && comm.rfind("WebKitWebProces", 0) == 0)
            pids.push_back(std::stoi(name));
    }
    return pids;
}

void DoubleClickEntry(int index)
{
    // The selection is set first, so the double-click handler finds the row chosen, as after a
    // real click.
    SetProperty(PlaylistBox, Property::CurrentSelection, std::int32_t{index});
    auto* list = static_cast<wxListBox*>(NativeControl(PlaylistBox));
    wxCommandEvent event(wxEVT_LISTBOX_DCLICK, list->GetId());
    event.SetEventObject(list);
    event.SetInt(index);
    list->ProcessWindowEvent(event);
}

bool ClickOnDisplay(const wxWindow& control)
{
    const wxRect area = control.GetScreenRect();
    const wxPoint centre = area.GetPosition() + area.GetSize() / 2;
    // Without --sync to the edge, which would wait for a move that never comes when the pointer is already there;
    // the X server moves the pointer in the order asked, and the move to the middle differs from it.
    return Xdotool("mousemove " + std::to_string(area.x) + " " + std::to_string(centre.y)) &&
           Xdotool("mousemove --sync " + std::to_string(centre.x) + " " + std::to_string(centre.y)) &&
           Xdotool("click 1");
}

void ChooseSearchSeries()
{
    wxFrame* frame = NativeWindow(PlaylistWindow);
    // A failed ASSERT returns from this function only; the scenario goes on, and the recorded
    // failure ends the child once the scenario returns.
    ASSERT_NE(frame, nullptr);
    const int id = frame->GetMenuBar()->FindMenuItem(wxString::FromUTF8("搜索"), wxString::FromUTF8("搜索电视剧"));
    ASSERT_NE(id, wxNOT_FOUND);
    frame->ProcessCommand(id);
}

void RequestClose(const WindowDefinition& window)
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const auto id = static_cast<Window>(XWindowOf(window));
    ASSERT_NE(id, 0u);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    // A WM_PROTOCOLS message carrying WM_DELETE_WINDOW and a timestamp, as a window manager sends
    // it; format 32 makes data read as longs.
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the event goes only to the client that made the window; XFlush sends it
    // at once, since nothing here waits for a reply.
    XSendEvent(display, id, False, NoEventMask, &event);
    XFlush(display);
}
