#pragma once

#include "common/playlist_episode.h"
#include "common/text.h"
#include "platform/window_model/window_definition.h"

#include <chrono>
#include <cstdint>
#include <optional>

// The window layer: windows built from fixed definitions, reached by identity and numbered properties.
//
// Handlers are plain routines without arguments. A property write raises the window's position-changed or
// size-changed event synchronously, inside the write, and never for a write that changes nothing. While any
// window is being built no event reaches a handler; after building, a window's created, position-changed and
// size-changed events follow in that order, each only while the window still exists.

// Opens a window from its definition. An open window is restored or activated instead, giving true. An owner
// that is not open, or a window that cannot be built, gives false. Modal: the owner is not used; every other
// open window not owned by another window is disabled while events are dispatched in a nested loop until the
// window is destroyed, then each gets back its noted state.
bool OpenWindow(const WindowDefinition& window, const WindowDefinition* owner = nullptr, bool modal = false);

bool IsWindowOpen(const WindowDefinition& window);
bool AnyWindowOpen();

// Destroys an open window: its will-be-destroyed event, then the window and its controls.
void DestroyWindow(const WindowDefinition& window);
// Asks an open window to close as its close button does: at once, or, while a dialog or busy work holds the
// program, once they have ended.
void RequestWindowClose(const WindowDefinition& window);

// Properties by number. Reading a property the target does not have, or of a window that is not open, gives
// an empty value of the property's type; writing one changes nothing.
PropertyValue GetProperty(const WindowDefinition& window, int property);
PropertyValue GetProperty(const ControlRef& control, int property);
void SetProperty(const WindowDefinition& window, int property, const PropertyValue& value);
void SetProperty(const ControlRef& control, int property, const PropertyValue& value);

std::int32_t GetIntProperty(const WindowDefinition& window, int property);
std::int32_t GetIntProperty(const ControlRef& control, int property);
Text GetTextProperty(const WindowDefinition& window, int property);
Text GetTextProperty(const ControlRef& control, int property);

void DestroyControl(const ControlRef& control);

// Activates the control's window and gives the control the keyboard focus; what the control shows or has
// selected stays as it is.
void FocusControl(const ControlRef& control);

// List box operations.
void ListBoxClear(const ControlRef& listBox);
void ListBoxAppend(const ControlRef& listBox, const Text& entry);
int ListBoxCount(const ControlRef& listBox);
// The entry's text; the empty text for an index outside the entries.
Text ListBoxEntry(const ControlRef& listBox, int index);

// Browser operations: a plain navigation, nothing waited for; title names what the program means to show there
// (see BrowserControl::Navigate).
void BrowserNavigate(const ControlRef& browser, const Text& address, const Text& title = Text());
// Makes the browser ready to show address sooner once it is sent there, out of sight (see BrowserControl::PrepareFor).
void BrowserPrepare(const ControlRef& browser, const Text& address);

// The player of a browser control: a command of the user's for it (see Player::Command), false when it did nothing;
// and what it shows, for a media control of the desktop.
bool BrowserCommand(const ControlRef& browser, PlayerCommand command);
// The playlist the player plays, as it fills and as the user chooses a row (see Player::PlayRow): each entry in the
// list's order, as the episode it names or nothing.
void BrowserPlaylistCleared(const ControlRef& browser);
void BrowserPlaylistAppended(const ControlRef& browser, const std::optional<PlaylistEpisode>& episode);
void BrowserPlayRow(const ControlRef& browser, int row);
enum class PlaybackStatus
{
    Stopped, // nothing on screen that pauses
    Playing,
    Paused
};
struct BrowserPlayback
{
    PlaybackStatus status = PlaybackStatus::Stopped;
    Text title;                                      // of the choice shown; empty before any
    std::optional<std::chrono::milliseconds> length; // of a movie that ends by itself
    std::chrono::milliseconds position{0};           // how long it has played, pauses left out
    int row = -1;                                    // of the playlist, playing; -1 for none
    bool canGoNext = false;                          // Next and Previous would play an episode
    bool canGoPrevious = false;
};
BrowserPlayback BrowserShows(const ControlRef& browser);

// Brings the window forward and activates it, its focus where it was; while a modal window holds it (disabled), the
// modal window instead, which is what the user can use.
void ActivateWindow(const WindowDefinition& window);

// Ends event delivery for good: used by the end sequence while it tears the windows down.
void StopWindowEvents();
