/*
 * Checks that on a Wayland session with no X server the program starts and shows both windows. It
 * must also end with exit code 0 once Esc reaches its main window, and write nothing to standard
 * error but one note that PlaylistWindow cannot be docked. Standard error goes to a temporary file
 * so that the note can be compared as a whole.
 */
#include "gui/program_process.h"
#include "platform/ui/window_layer_native.h"
#include "shell/windows.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include <gdk/gdk.h>
#include <gdk/gdkwayland.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>

// Run by under_mutter.sh --no-x11: a Wayland desktop and no X server at all.

namespace {

// Esc as the compositor would deliver it to the main window's keyboard focus; no X server to fake it with.
void PressEscInMainWindow()
{
    GdkWindow* window = gtk_widget_get_window(static_cast<GtkWidget*>(NativeWindow(MainWindow)->GetHandle()));
    GdkDisplay* display = gdk_window_get_display(window);
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), GDK_KEY_Escape, &keys, &count);
    // Queues a press and a release, carrying the first keycode the keymap gives for Escape (or 0)
    // and the default seat's keyboard as device.
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        // Referenced because gdk_event_free drops the event's reference to its window.
        event->key.window = GDK_WINDOW(g_object_ref(window));
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = GDK_KEY_Escape;
        event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
        if (GdkSeat* seat = gdk_display_get_default_seat(display); seat && gdk_seat_get_keyboard(seat))
            gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
        gdk_event_put(event);
        gdk_event_free(event);
    }
    g_free(keys);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(NoXServerTest, StartsOnWaylandSaysOnceThatItCannotDockAndEndsOnEsc)
{
    ASSERT_NE(std::getenv("WAYLAND_DISPLAY"), nullptr) << "run through under_mutter.sh --no-x11";
    ASSERT_EQ(std::getenv("DISPLAY"), nullptr);
    // The file only has to exist; the before hook reopens it truncated as standard error.
    char console[] = "/tmp/series-player-console-XXXXXX";
    const int consoleFile = mkstemp(console);
    ASSERT_GE(consoleFile, 0);
    close(consoleFile);

    ProgramRun run;
    run.before = [&console] {
        const int file = open(console, O_WRONLY | O_TRUNC);
        dup2(file, STDERR_FILENO);
        close(file);
    };
    run.scenarioEndsChild = false;
    const ProgramOutcome outcome = RunProgram(
        [] {
            EXPECT_TRUE(GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default()));
            ASSERT_TRUE(WaitUntil([] {
                return IsWindowOpen(MainWindow) && IsWindowOpen(PlaylistWindow) &&
                       NativeWindow(MainWindow)->IsShown() && NativeWindow(PlaylistWindow)->IsShown();
            }));
            // Esc closes MainWindow, which ends the program with exit code 0.
            PressEscInMainWindow();
        },
        run);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0);

    const std::string note =
        "series-player: no X11 display: the playlist window is not docked beside the main window\n";
    // Equality, not a search: the note must appear once, and nothing else may be written.
    EXPECT_EQ(ReadFile(console), note);
    unlink(console);
}

} // namespace
