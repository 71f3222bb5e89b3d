#pragma once

#include "common/player_command.h"
#include "platform/player/playlist.h"

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

// The player: what a browser control does to show Flash movies, decided in one place.
//
// Words used throughout, here, in the player page and in the tests:
// - the view: the web view of a browser control, and the web process behind it;
// - the player page: the program's own page that plays movies, one site's movies per page; a page the site sends
//   is a plain page;
// - the module: the emulator's WebAssembly module, compiled once per player page;
// - an instance: the emulator made for one movie inside the player page;
// - a choice: an address the program sent the control to, numbered; only the latest one counts.
//
// The player page carries out orders (play this movie under this title; stop; show this failure) and reports what
// happened in PageReports. It decides nothing: whether a movie goes to the page shown or to a fresh one, when a
// page is given up, and every time limit are the Player's.

// One report of the player page, as it arrives: "<kind> <choice> <more>".
struct PageReport
{
    enum class Kind
    {
        Ready,    // the page runs and takes orders; more is the load it was made for
        Progress, // bytes of the movie arrived
        Starting, // the movie is fetched and the emulator starts it
        Playing,  // the movie's first frame is on screen
        Failed,   // more is "spent" or "usable", a space and the message shown
        History,  // Back or Forward brought the page's entry for the address in more
        Served,   // the movie's address answered: more is its first bytes in hex ("-" for none), a space and its type
        Length,   // the movie ends with its last frame: more is its frame count, and its frame rate in
                  // 1/256 frames a second
        Ended     // the movie's last frame is on screen, and the movie stands still there
    };
    Kind kind = Kind::Ready;
    int choice = 0;
    bool spent = false;                  // Failed: the page's emulator is of no further use
    std::string text;                    // History: the address; Failed: the message; Served: the content type
    std::string firstBytes;              // Served: the first bytes that arrived, at most three
    std::chrono::milliseconds length{0}; // Length: how long its frames play at its frame rate
};
std::optional<PageReport> ParsePageReport(std::string_view message);

// How the page shown answered a Play order.
enum class PlayAnswer
{
    Taken,
    Busy,   // its emulator is still starting the movie before (one may keep it busy for good): it took nothing
    NotOurs // a page that is not the player's
};

// How a movie handed to the page shown changes the view's history.
enum class HistoryStep
{
    Push,    // a new entry after the current one
    Replace, // the current entry becomes the movie's
    Keep     // Back or Forward has already moved to the movie's entry
};

// What the player page is made for when it is loaded.
struct PlayerPageLoad
{
    std::string address; // the page's own address: a movie's, or its site's root when made ready ahead
    std::string title;   // what the page shows, for its title and screen readers
    int load = 0;        // answered in the page's Ready report
    bool readyAhead = false;
    std::string notice;  // shown while the movie loads, instead of the usual words
    std::string failure; // shown as the page's failure; nothing is started
};

// Orders to the view. The control's web view carries them out; tests give a fake.
class PlayerOrders
{
public:
    virtual ~PlayerOrders() = default;
    virtual void LoadPlayerPage(const PlayerPageLoad& load) = 0;
    // A plain navigation of the view.
    virtual void LoadAddress(const std::string& address) = 0;
    // Hands the movie to the player page shown; answered by Player::PlayAnswered(choice, answer).
    virtual void Play(int choice, const std::string& address, const std::string& title, HistoryStep step) = 0;
    // The player page stops its movie and its download and shows that something else loads; discard: its emulator
    // goes too, as the page is about to be replaced.
    virtual void Stop(bool discard) = 0;
    virtual void Fail(int choice, const std::string& message) = 0;
    // The movie on screen stops where it is, its picture and its sound, and goes on from there.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // The view fills the screen, alone, or goes back into its window as it was.
    virtual void FillScreen(bool fill) = 0;
    // The page leaves the fullscreen it asked for itself.
    virtual void EndPageFullscreen() = 0;
    // What a media control shows of the player changed: its status, its fullscreen, the title shown, the row playing
    // or whether the playlist has a next or a previous episode.
    virtual void PlaybackChanged() = 0;
    // Ends the web process, whatever it is busy with; answered by Player::WebProcessEnded(true).
    virtual void EndWebProcess() = 0;
    // What the view shows changed from the last choice's title (Back or Forward): the window's caption follows.
    virtual void ShowTitle(const std::string& title) = 0;
    // The one watch: Player::WatchRanOut() once the time has passed, unless stopped or started again first.
    virtual void StartWatch(std::chrono::milliseconds time) = 0;
    virtual void StopWatch() = 0;
    // The time on a clock that only goes forward.
    virtual std::chrono::milliseconds Now() = 0;
    // The player page shows the line over its movie; an empty one takes it away. A movie handed over, a stop and
    // a failure take it away too.
    virtual void ShowNotice(const std::string& text) = 0;
    // Says the text to a screen reader, wherever the user's focus is: what the player page shows of its own accord
    // (the loading display, a movie's start, why it cannot play) is seen on the screen, but read only in the page.
    virtual void Announce(const std::string& text) = 0;
    // The row of the playlist the user has selected, -1 for none.
    virtual int SelectedRow() = 0;
    // A row of the playlist is chosen to play (by the user, or as the one after an episode that ended): the window's
    // caption shows its title, and the list's selection moves to it.
    virtual void ShowEpisode(int row, const std::string& title) = 0;
    // The window that holds the view comes forward, or what holds that window (a modal window open over it).
    virtual void Raise() = 0;
    // The window that holds the view closes as the user closes it, and with the main window the program ends.
    virtual void Quit() = 0;
};

class Player
{
public:
    // How long each step may take where no signal of the engine tells that it will never end.
    static constexpr std::chrono::milliseconds PlayAnswerLimit{4000}; // the page answers a hand-over at once
    static constexpr std::chrono::milliseconds StallLimit{30000};     // without a byte of the movie
    // From the fetched movie to its first frame. The first movie of a page waits for the emulator's own start as
    // well, in one piece that tells nothing of its progress: 4-6 s on a slow two-core machine, three times that
    // while the machine is busy with something else.
    static constexpr std::chrono::milliseconds StartLimit{30000};
    // From an earlier player page running to the one ordered since running: the engine may drop a page ordered
    // right after another one and show the earlier, without a word.
    static constexpr std::chrono::milliseconds PageLimit{10000};
    // How long the next episode is announced before it plays by itself, once an episode has ended.
    static constexpr std::chrono::milliseconds FollowingNotice{5000};

    // The messages the player shows of its own.
    static constexpr const char* StallMessage = "视频服务器 30 秒没有送来影片的数据，这一集暂时不能播放。";
    static constexpr const char* CrashNotice = "播放器意外停止，正在重新播放这一集…";
    static constexpr const char* CrashFailure = "播放器再次意外停止，这一集无法播放。";
    // What the page shows while a movie loads, and what a screen reader is told before a title that starts.
    static constexpr const char* LoadingMessage = "正在加载视频…";
    static constexpr const char* PlayingBefore = "正在播放：";
    // The notice of the episode that follows one that ended, before its title, and after it.
    static constexpr const char* FollowingBefore = "下一集：";
    static constexpr const char* FollowingAfter = "（按 Esc 留在这一集）";

    // playsFlash: without it, a movie's address is navigated to as any other.
    explicit Player(PlayerOrders& view, bool playsFlash = true) : view_(view), playsFlash_(playsFlash) {}

    // The program sends the control to address (a navigable one), chosen under title.
    void Choose(const std::string& address, const std::string& title);
    // Makes the player page for the site of the movie at address ready out of sight, while nothing has been chosen.
    void Prepare(const std::string& address);

    // The engine's news of the view.
    void NavigationStarted(const std::string& address); // the engine began a navigation to address
    // The choice current when the engine began its latest navigation to address; the current one for another.
    int ChoiceOf(const std::string& address) const;
    void MovieFound(const std::string& address, int choice); // a navigation of choice turned out to be a movie
    void LoadCommitted(const std::string& address);
    void LoadFailed(const std::string& address, bool pageKept); // pageKept: the page before stays shown
    void AddressShown(const std::string& address);
    void WebProcessEnded(bool asked);
    void ResponsivenessChanged(bool responsive);
    void Reported(const PageReport& report);
    void PlayAnswered(int choice, PlayAnswer answer);
    void WatchRanOut();

    // The user's commands, from keys, menus and a media control alike: fullscreen (never while a modal window is
    // open), and pause and go on (only a movie on screen pauses, not the loading display or a message). Esc first
    // stays on an episode that ended, while the next one is announced; else it leaves fullscreen. Next and Previous
    // play the neighbour of the row playing (see Playlist::Neighbour); at either end nothing happens. Raise and
    // Quit are orders to the window. False when the command did nothing and the key that stood for it may mean
    // something else there (Esc with nothing to do).
    bool Command(PlayerCommand command);
    // A double-click or Enter on a row: an episode's row shows its title in the caption and, when it has an address,
    // plays it there; a row without an episode does nothing.
    void PlayRow(int row);

    // What the playlist holds, as it fills.
    void PlaylistCleared();
    void PlaylistAppended(std::optional<Playlist::Episode> episode);
    // The row playing (-1 for none, or once the list has been filled anew), and whether Next and Previous would play
    // anything.
    int RowPlaying() const { return playlist_.Playing(); }
    bool HasNextEpisode() const { return Neighbour(1).has_value(); }
    bool HasPreviousEpisode() const { return Neighbour(-1).has_value(); }
    // A modal window opens over the player's window, or has gone: the player leaves fullscreen first, and does not
    // fill the screen while one is open, lest the modal window be hidden behind it.
    void ModalShown(bool shown);

    // What a media control shows of the player.
    enum class Status
    {
        Stopped, // nothing on screen to pause: nothing chosen, loading, failed or a plain page
        Playing,
        Paused
    };
    Status PlaybackStatus() const;
    // How long the movie on screen plays, when it ends by itself: a movie whose own frames carry the episode.
    std::optional<std::chrono::milliseconds> Length() const { return choice_.length; }
    // How long it has played: a pause does not count.
    std::chrono::milliseconds Position() const;

    // Fullscreen: the user's command, or a page's own request (a movie asks its page for it). The fullscreen a
    // page asked for ends with the page's; the user's lasts until the user leaves it.
    void PageFullscreen(bool full);
    // The desktop took the screen back (its own key, another program): the view goes back into its window.
    void ScreenTakenBack();
    bool Fullscreen() const { return screen_ != Screen::Window; }

    // A navigation of the view to address that the player ordered: let through as it is, whatever its name says.
    bool Ordered(const std::string& address) const;
    // The view shows the player page made ready ahead: the control names what it named before.
    bool ShowsReadyAhead() const { return shown_.kind == Shown::PlayerPage && shown_.readyAhead; }
    const std::string& ShownTitle() const { return shownTitle_; }

private:
    // Tells the view once, when the outermost event has been handled, if what a media control shows changed.
    class Telling
    {
    public:
        explicit Telling(Player& player);
        ~Telling();
        Telling(const Telling&) = delete;
        Telling& operator=(const Telling&) = delete;

    private:
        Player& player_;
    };
    // What a media control shows of the playlist: the row playing, and whether Next and Previous lead anywhere.
    using Neighbours = std::tuple<int, bool, bool>;
    Neighbours NeighboursShown() const;
    using Shows = std::tuple<Status, bool, std::string, std::optional<std::chrono::milliseconds>, Neighbours>;
    Shows Told() const { return {PlaybackStatus(), Fullscreen(), shownTitle_, choice_.length, NeighboursShown()}; }

    enum class Phase
    {
        None,        // nothing chosen, or the choice is settled without a movie on screen: failed, a plain page
        Playing,     // the current choice's movie is on screen
        Paused,      // ... and stands still where the user paused it
        PageLoading, // waiting for the player page ordered to report Ready
        Handing,     // waiting for the page's answer to a Play order
        Fetching,
        Starting,
        Navigating, // a plain page is on its way
        Ending,     // the web process is being ended; the choice goes on in a fresh one
        Ended       // the movie stands still at its last frame; the next episode may be announced
    };
    struct Shown
    {
        enum Kind
        {
            Nothing,
            PlainPage,
            PlayerPage
        } kind = Nothing;
        std::string origin;
        bool readyAhead = false;
        bool answering = false; // reported Ready: takes orders
        bool spent = false;     // its emulator is of no further use
        bool busyStarting = false;
    };
    struct Choice
    {
        int id = 0;
        std::string address;
        std::string title;
        bool movie = false;
        bool restarted = false;    // once a choice, the player starts it afresh after its page failed it
        bool startGivenUp = false; // its emulator showed nothing in time, twice: its page is left showing it loads
        bool servedPage = false;   // its address answered with a page, which the view shows as it is
        std::optional<std::chrono::milliseconds> length; // the movie's, once the page has found it ends
        std::chrono::milliseconds played{0};             // until the movie last left Playing
    };

    void Pause();
    void Resume();
    std::optional<int> Neighbour(int step) const;
    int RowToGoFrom() const;
    void PlayNeighbour(int step);
    bool LeaveFullscreen();
    void ShowMovie(HistoryStep step);
    void HandOver(HistoryStep step);
    void LoadFreshPage(const std::string& notice = std::string(), const std::string& failure = std::string());
    void FollowHistory(const std::string& address);
    void ShowTitleOf(const std::string& address);
    void GoOn();
    void EndProcess();
    void Watch(std::chrono::milliseconds time);
    Choice NextChoice(const std::string& address, const std::string& title, bool movie);
    void Settle(Phase phase);
    void Enter(Phase phase);
    void EndEpisode();
    bool StayOnEpisode();
    bool Pending() const;
    bool Expected(const std::string& address) const;

    PlayerOrders& view_;
    bool playsFlash_;
    Playlist playlist_;
    Shown shown_;
    Choice choice_;
    Phase phase_ = Phase::None;
    int loads_ = 0;
    int pendingLoad_ = 0;  // the player page load awaited, by its number
    std::string expected_; // the address of the page ordered, until the view has committed to it
    bool responsive_ = true;
    bool modal_ = false; // a modal window is open over the view's window
    enum class Screen
    {
        Window,
        FullByUser,
        FullByPage
    } screen_ = Screen::Window;
    bool pageFullscreen_ = false;               // the page shown holds its own fullscreen
    std::chrono::milliseconds playingSince_{0}; // when the movie last began playing
    bool following_ = false;                    // the next episode is announced and plays when the watch runs out
    int telling_ = 0;
    Shows told_;
    std::string shownTitle_;
    std::string shownAddress_;
    std::string pageFailure_;                   // the failure that the player page ordered shows
    Choice lastMovie_;                          // the movie handed over last
    std::set<int> answeredLoads_;               // player page loads that have run, by their number
    std::map<std::string, std::string> titles_; // the title each address was chosen under, for Back and Forward
    std::map<std::string, int> navigations_;    // the choice current when the engine began navigating to each
};
