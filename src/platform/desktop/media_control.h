#pragma once

#include <functional>
#include <memory>
#include <string>

// The program's media control on the desktop: an MPRIS 2 player on the session bus, which the desktop's panels, a
// phone through KDE Connect and the keyboard's media keys (through the desktop) drive. Without a session bus
// nothing is published and nothing else changes.

// What the control shows.
struct MediaControlState
{
    enum class Status
    {
        Stopped,
        Playing,
        Paused
    } status = Status::Stopped;
    std::string title;    // the episode's, or empty when nothing is chosen
    int track = 0;        // numbers each episode shown; 0: none
    bool canPlay = false; // each: the action would do something now
    bool canPause = false;
    bool canGoNext = false;
    bool canGoPrevious = false;

    friend bool operator==(const MediaControlState&, const MediaControlState&) = default;
};

// What the desktop asks of the program.
struct MediaControlActions
{
    std::function<void()> raise;
    std::function<void()> quit;
    std::function<void()> playPause;
    std::function<void()> play;
    std::function<void()> pause;
    std::function<void()> stop;
    std::function<void()> next;
    std::function<void()> previous;
};

class MediaControl
{
public:
    // identity: the program's name for people; desktopEntry: its desktop entry's name without ".desktop".
    MediaControl(std::string identity, std::string desktopEntry, MediaControlActions actions);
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
