#pragma once

#include "common/playlist_episode.h"
#include "common/text.h"
#include "platform/player/player.h"
#include "platform/web/engine_watch.h"
#include "platform/window_model/window_definition.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <wx/string.h>

class wxWebView;
class wxWindow;
class wxWebViewEvent;

// The embedded HTML browser: a web view with text-only zoom in five levels, an offline mode and a silent mode.
// It follows only http and https addresses (see NavigableAddress), and about:blank; what its pages may do is decided
// in page_policies.h. Flash content, named by a .swf address or sent as application/x-shockwave-flash, is shown
// by the player (platform/player/player.h), which decides, by what the address serves, whether it plays as a movie
// or shows as the page it is; this control only tells it what the engine reports and carries out its orders. Website
// data (cookies, caches, storage) stays in memory and ends with the program.
class BrowserControl : private PlayerOrders
{
public:
    // Null when the web view cannot be made.
    static std::unique_ptr<BrowserControl> Create(wxWindow* parent, const ControlDefinition& definition);

    ~BrowserControl() override;
    BrowserControl(const BrowserControl&) = delete;
    BrowserControl& operator=(const BrowserControl&) = delete;

    wxWindow* Widget() const;

    // A plain navigation; an address that NavigableAddress refuses leaves the page as it is. title names what the
    // program means to show there, for screen readers while the page has no title of its own, and for the player.
    void Navigate(const Text& address, const Text& title = Text());

    // Makes the control ready to show the Flash movie at address, and the other movies of its site, sooner: while
    // nothing has been chosen, the player page for that site is loaded and its emulator started out of sight. The
    // control looks as before, its address stays, and the history gains no entry the user can walk to. Anything
    // else changes nothing.
    void PrepareFor(const Text& address);

    // changed(title) when Back or Forward bring back a page that the program sent the control to, chosen under
    // another title than the one last shown.
    void WhenChosenPageShown(std::function<void(const Text& title)> changed) { chosenPageShown_ = std::move(changed); }

    // The user's commands for the player, as the window's keys, its context menu and a media control give them
    // (see Player::Command), and the playlist as it fills and as the user chooses a row.
    bool Command(PlayerCommand command) { return player_.Command(command); }
    void PlayRow(int row) { player_.PlayRow(row); }
    void PlaylistCleared() { player_.PlaylistCleared(); }
    // An address that NavigableAddress refuses plays nothing: its row shows its title and is passed over.
    void PlaylistAppended(const std::optional<PlaylistEpisode>& episode);
    // A modal window opens over the control's window, or has gone.
    void ModalShown(bool shown) { player_.ModalShown(shown); }

    // What the player shows, for a media control.
    struct Playback
    {
        Player::Status status = Player::Status::Stopped;
        std::string title; // of the choice shown; empty before any
        bool fullscreen = false;
        std::optional<std::chrono::milliseconds> length; // of a movie that ends by itself
        std::chrono::milliseconds position{0};           // how long it has played
        int row = -1;                                    // of the playlist, playing
        bool canGoNext = false;
        bool canGoPrevious = false;
    };
    Playback Shows() const
    {
        return {player_.PlaybackStatus(), player_.ShownTitle(), player_.Fullscreen(),     player_.Length(),
                player_.Position(),       player_.RowPlaying(), player_.HasNextEpisode(), player_.HasPreviousEpisode()};
    }

    // What the player orders of the window that holds the control (see PlayerOrders): fill the screen or go back
    // into the window (which answers with ScreenTakenBack() when the desktop ends its fullscreen first), show the
    // episode of a row, come forward, close; and the row the user has selected in the playlist.
    struct WindowOrders
    {
        std::function<void(bool fill)> fillScreen;
        std::function<int()> selectedRow;
        std::function<void(int row, const Text& title)> showEpisode;
        std::function<void()> raise;
        std::function<void()> quit;
    };
    void WhenWindowOrdered(WindowOrders orders) { windowOrders_ = std::move(orders); }
    void ScreenTakenBack() { player_.ScreenTakenBack(); }
    // changed() when what the player shows changed: see PlayerOrders::PlaybackChanged.
    void WhenPlaybackChanged(std::function<void()> changed) { playbackChanged_ = std::move(changed); }

    // The player's entries in the menu of a right-click on the page.
    struct MenuEntry
    {
        const char* name;
        const char* label;
        bool enabled;
        std::function<void()> chosen; // hands the entry's command on
    };
    std::vector<MenuEntry> PlayerMenuEntries();

    int FontSize() const { return fontSize_; }
    void SetFontSize(int level);
    bool Offline() const { return offline_; }
    void SetOffline(bool offline) { offline_ = offline; }
    bool Silent() const { return silent_; }
    void SetSilent(bool silent) { silent_ = silent; }
    Text Url() const;
    Text StatusText() const { return Text(); }
    Text PageCaption() const;

private:
    explicit BrowserControl(wxWebView* view);
    void ConnectEngineSignals();
    void OnTitleChanged(wxWebViewEvent& event);
    void NameForScreenReaders();
    void GrantSoundToPageAsked(const std::string& address);

    // The player's orders.
    void LoadPlayerPage(const PlayerPageLoad& load) override;
    void LoadAddress(const std::string& address) override;
    void Play(int choice, const std::string& address, const std::string& title, HistoryStep step) override;
    void Stop(bool discard) override;
    void Fail(int choice, const std::string& message) override;
    void Pause() override;
    void Resume() override;
    void FillScreen(bool fill) override;
    void EndPageFullscreen() override;
    void PlaybackChanged() override;
    void EndWebProcess() override;
    void ShowTitle(const std::string& title) override;
    void StartWatch(std::chrono::milliseconds time) override;
    void StopWatch() override;
    std::chrono::milliseconds Now() override;
    void ShowNotice(const std::string& text) override;
    void Announce(const std::string& text) override;
    int SelectedRow() override;
    void ShowEpisode(int row, const std::string& title) override;
    void Raise() override;
    void Quit() override;
    void OrderHold(bool held);
    void SendHold();
    void ForgetHold();

public:
    // The engine's news, from its signals.
    void OnAddressChanged(const std::string& address);
    void OnLoadCommitted(const std::string& address);
    void OnLoadFailed(const std::string& address, bool pageKept);
    void OnWebProcessEnded(bool asked);
    void OnResponsivenessChanged(bool responsive);
    void OnPageFullscreen(bool full);

private:
    // f(*this, arguments...) for as long as this control lives; a call after that does nothing and gives a
    // default result. For calls queued on the web view and handlers of its signals, which may outlive the control.
    template <typename F>
    auto WhileAlive(F f) const
    {
        return [self = std::weak_ptr<BrowserControl*>(self_), f = std::move(f)](auto&&... arguments) {
            using Result = std::invoke_result_t<F&, BrowserControl&, decltype(arguments)...>;
            if (const auto control = self.lock())
                return f(**control, std::forward<decltype(arguments)>(arguments)...);
            if constexpr (!std::is_void_v<Result>)
                return Result{};
        };
    }

    wxWebView* view_;
    Player player_;
    EngineWatch watch_{[this] { player_.WatchRanOut(); }};
    // The address of the page the program last asked for: that page may play sound from its start.
    std::string soundGrant_;
    // What the control named before the player page made ready ahead was loaded: it names it still.
    wxString addressBeforeReadyAhead_;
    // The control's name when it shows nothing named.
    std::string designedName_;
    std::function<void(const Text&)> chosenPageShown_;
    WindowOrders windowOrders_;
    std::function<void()> playbackChanged_;
    // Outlives this object in calls queued on the web view, which may outlive it.
    std::shared_ptr<BrowserControl*> self_ = std::make_shared<BrowserControl*>(this);
    // The movie's hold (paused or going on) the player ordered last, and whether an order is on its way to the page.
    std::optional<bool> holdWanted_;
    bool holdOnItsWay_ = false;
    int fontSize_ = 2;
    bool offline_ = false;
    bool silent_ = false;
};
