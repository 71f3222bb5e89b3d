#include "platform/toolkit/toolkit.h"

#include <array>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <utility>

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

namespace {

bool loopStarted = false;

constexpr std::array<int, 3> EndSignals = {SIGTERM, SIGINT, SIGHUP};
std::array<guint, EndSignals.size()> endSignalSources{};
void (*endAsked)() = nullptr;

gboolean OnEndSignal(gpointer index)
{
    // Once the sources are gone, GLib gives the signals back their default action.
    for (std::size_t i = 0; i < endSignalSources.size(); ++i) {
        if (const guint source = std::exchange(endSignalSources[i], 0); source != 0 && i != GPOINTER_TO_SIZE(index))
            g_source_remove(source);
    }
    if (endAsked != nullptr)
        endAsked();
    return G_SOURCE_REMOVE;
}

class ProgramApp : public wxApp
{
public:
    bool OnInit() override
    {
        // The program ends when its own windows say so, not when the last frame closes.
        SetExitOnFrameDelete(false);
        wxInitAllImageHandlers();
        return true;
    }
};

// Only an X server lets a program place its own top-level windows, which docking needs; Wayland is the fallback
// when there is none. GDK_BACKEND set by the user still decides, and the children's environment is left alone.
void PreferX11Backend()
{
    gdk_set_allowed_backends("x11,*");
}

void NoteWhenNotOnX11()
{
    GdkDisplay* display = gdk_display_get_default();
    if (display != nullptr && !GDK_IS_X11_DISPLAY(display))
        std::fputs("series-player: no X11 display: the playlist window is not docked beside the main window\n", stderr);
}

} // namespace

bool InitializeToolkit()
{
    if (IsToolkitInitialized())
        return true;
    wxApp::SetInstance(new ProgramApp);
    static char programName[] = "series-player";
    static char* argv[] = {programName, nullptr};
    int argc = 1;
    PreferX11Backend();
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return false;
    // The toolkit leaves the "C" locale in place; without the user's locale, Chinese window titles lose their
    // legacy title property and input methods misbehave.
    std::setlocale(LC_ALL, "");
    NoteWhenNotOnX11();
    return true;
}

bool IsToolkitInitialized()
{
    return wxTheApp != nullptr;
}

void RunMessageLoop()
{
    loopStarted = true;
    wxTheApp->MainLoop();
}

void QuitMessageLoop()
{
    if (loopStarted && wxTheApp)
        wxTheApp->ExitMainLoop();
}

void OnEndAsked(void (*asked)())
{
    endAsked = asked;
    for (std::size_t i = 0; i < EndSignals.size(); ++i) {
        if (endSignalSources[i] == 0)
            endSignalSources[i] = g_unix_signal_add(EndSignals[i], OnEndSignal, GSIZE_TO_POINTER(i));
    }
}
