#pragma once

#include "common/player_command.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The program's media control on the desktop: an MPRIS 2 player on the session bus, which the desktop's panels, a
// phone through KDE Connect, playerctl and the keyboard's media keys (through the desktop) drive. Without a session
// bus nothing is published and nothing else changes; a bus that goes away later takes the control with it, and the
// program goes on.

// What the player shows, as the control maps it onto its properties.
struct MediaControlState
{
    enum class Status
    {
        Stopped, // nothing on screen that pauses: nothing chosen, loading, failed
        Playing,
        Paused
    } status = Status::Stopped;
    std::string title; // as the caption shows it; empty when no episode is current
    int row = -1;      // the playlist row of the episode current, or -1
    bool canGoNext = false;
    bool canGoPrevious = false;
    // In microseconds: the episode's length, 0 when it has none it ends at; where it stood at positionAt, on the
    // clock of MediaControlNow(), from which it goes on while it plays.
    std::int64_t length = 0;
    std::int64_t position = 0;
    std::int64_t positionAt = 0;

    friend bool operator==(const MediaControlState&, const MediaControlState&) = default;
};

// Microseconds on a clock that only goes forward, the one positions are taken at.
std::int64_t MediaControlNow();

// A property of the control's two interfaces, its value printed as D-Bus values are (GVariant text format), for
// state, read at now on the clock of MediaControlNow() (at state.positionAt without it); empty for a name that is none
// of them.
std::string MediaControlProperty(const MediaControlState& state, const std::string& name);
std::string MediaControlProperty(const MediaControlState& state, const std::string& name, std::int64_t now);
// The properties of the player interface whose values differ between the two states: what PropertiesChanged names.
// Position is never among them: a client reads it when it wants it, as MPRIS has it.
std::vector<std::string> ChangedMediaControlProperties(const MediaControlState& before, const MediaControlState& after);
// The command a method of the control asks for; none for a method that commands nothing (Seek, OpenUri...).
bool MediaControlCommand(const std::string& method, PlayerCommand& command);

class MediaControl
{
public:
    // identity: the program's name for people; desktopEntry: its desktop entry's name without ".desktop";
    // commanded: a method call's command, as the desktop asks it.
    MediaControl(std::string identity, std::string desktopEntry, std::function<void(PlayerCommand)> commanded);
    ~MediaControl();
    MediaControl(const MediaControl&) = delete;
    MediaControl& operator=(const MediaControl&) = delete;

    // Shows the state; the desktop is told of each property that changed.
    void Show(const MediaControlState& state);

    // The bus name taken, org.mpris.MediaPlayer2.<program>.instance<pid>.
    static std::string BusName();

    struct Bus;

private:
    std::unique_ptr<Bus> bus_;
};
