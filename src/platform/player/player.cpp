#include "platform/player/player.h"

#include "platform/player/browser_address.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

namespace {

// The path and what follows it, "/" for an address without one.
std::string_view PathOf(std::string_view address)
{
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos)
        return address;
    const std::size_t path = address.find_first_of("/?#", scheme + 3);
    return path == std::string_view::npos ? std::string_view("/") : address.substr(path);
}

// The same address, however the engine spells its origin.
bool SameAddress(std::string_view first, std::string_view second)
{
    return SameOrigin(first, second) && PathOf(first) == PathOf(second);
}

bool IsNetworkAddress(std::string_view address)
{
    return !OriginOf(address).empty();
}

// Splits off the first word of rest.
std::string_view Word(std::string_view& rest)
{
    const std::size_t space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    return word;
}

} // namespace

std::optional<PageReport> ParsePageReport(std::string_view message)
{
    using Kind = PageReport::Kind;
    static constexpr std::pair<std::string_view, Kind> Kinds[] = {
        {"ready", Kind::Ready},     {"progress", Kind::Progress}, {"starting", Kind::Starting},
        {"playing", Kind::Playing}, {"failed", Kind::Failed},     {"history", Kind::History},
        {"served", Kind::Served},   {"length", Kind::Length},     {"ended", Kind::Ended},
    };
    std::string_view rest = message;
    const std::string_view kind = Word(rest);
    const std::string_view number = Word(rest);
    PageReport report;
    const auto* found =
        std::find_if(std::begin(Kinds), std::end(Kinds), [&](const auto& k) { return k.first == kind; });
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), report.choice);
    if (found == std::end(Kinds) || error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    report.kind = found->second;
    if (report.kind == Kind::Failed) {
        const std::string_view spent = Word(rest);
        if (spent != "spent" && spent != "usable")
            return std::nullopt;
        report.spent = spent == "spent";
    }
    if (report.kind == Kind::Served) {
        const std::string_view hex = Word(rest);
        if (hex != "-") {
            if (hex.size() % 2 != 0 || hex.size() > 6)
                return std::nullopt;
            for (std::size_t i = 0; i < hex.size(); i += 2) {
                unsigned byte = 0;
                const auto [at, failed] = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
                if (failed != std::errc() || at != hex.data() + i + 2)
                    return std::nullopt;
                report.firstBytes += static_cast<char>(byte);
            }
        }
    }
    if (report.kind == Kind::Length) {
        const std::string_view framesWord = Word(rest);
        const std::string_view rateWord = Word(rest);
        long long frames = 0;
        long long rate = 0; // in 1/256 frames a second, as the movie's header gives it
        const auto [framesEnd, framesError] =
            std::from_chars(framesWord.data(), framesWord.data() + framesWord.size(), frames);
        const auto [rateEnd, rateError] = std::from_chars(rateWord.data(), rateWord.data() + rateWord.size(), rate);
        if (framesError != std::errc() || framesEnd != framesWord.data() + framesWord.size() ||
            rateError != std::errc() || rateEnd != rateWord.data() + rateWord.size() || frames < 1 || frames > 65535 ||
            rate < 1 || rate > 65535)
            return std::nullopt;
        // Each frame stands for one frame time: the last one too.
        report.length = std::chrono::milliseconds(frames * 1000 * 256 / rate);
    }
    report.text = rest;
    return report;
}

Player::Telling::Telling(Player& player) : player_(player)
{
    if (player_.telling_++ == 0)
        player_.told_ = player_.Told();
}

Player::Telling::~Telling()
{
    if (--player_.telling_ == 0 && player_.Told() != player_.told_)
        player_.view_.PlaybackChanged();
}

void Player::Choose(const std::string& address, const std::string& title)
{
    const Telling telling(*this);
    titles_[address] = title;
    shownTitle_ = title;
    // An emulator still starting the movie before (one may keep it busy for good) takes no other: a fresh page does.
    shown_.busyStarting = phase_ == Phase::Starting;
    choice_ = NextChoice(address, title, playsFlash_ && IsFlashAddress(address));
    if (choice_.movie)
        view_.Announce(LoadingMessage);
    if (phase_ == Phase::Ending)
        return; // the choice goes on once the web process has gone
    // A view that does not answer (a script that never ends) would never take the choice.
    if (!responsive_) {
        EndProcess();
        return;
    }
    GoOn();
}

Player::Choice Player::NextChoice(const std::string& address, const std::string& title, bool movie)
{
    Choice next;
    next.id = choice_.id + 1;
    next.address = address;
    next.title = title;
    next.movie = movie;
    playingSince_ = view_.Now(); // the time the movie before played is not the new choice's
    return next;
}

void Player::Prepare(const std::string& address)
{
    const Telling telling(*this);
    // Never over anything the user has chosen, nor over a page made ready for the same site.
    if (!playsFlash_ || !IsFlashAddress(address) || choice_.id != 0 || shown_.kind == Shown::PlainPage ||
        (shown_.kind == Shown::PlayerPage && SameOrigin(shown_.origin, address)))
        return;
    shown_ = Shown{Shown::PlayerPage, OriginOf(address), true};
    pendingLoad_ = ++loads_;
    expected_ = shown_.origin + "/";
    view_.LoadPlayerPage(PlayerPageLoad{expected_, "", pendingLoad_, true, "", ""});
}

void Player::NavigationStarted(const std::string& address)
{
    if (navigations_.size() > 64)
        navigations_.clear();
    navigations_[address] = choice_.id;
}

int Player::ChoiceOf(const std::string& address) const
{
    const auto started = navigations_.find(address);
    return started != navigations_.end() ? started->second : choice_.id;
}

void Player::MovieFound(const std::string& address, int choice)
{
    const Telling telling(*this);
    // The engine decided about a navigation before a later choice: that choice is what the user wants to see. A
    // choice whose address answered with a page is shown as that page.
    if (!playsFlash_ || choice != choice_.id || phase_ == Phase::Ending || choice_.servedPage)
        return;
    const auto title = titles_.find(address);
    choice_.address = address;
    choice_.title = title != titles_.end() ? title->second : shownTitle_;
    choice_.movie = true;
    ShowMovie(HistoryStep::Push);
}

void Player::LoadCommitted(const std::string& address)
{
    const Telling telling(*this);
    if (!IsNetworkAddress(address))
        return;
    if (Expected(address)) {
        expected_.clear();
        return;
    }
    // The player page ordered will replace whatever commits before it.
    if (!expected_.empty())
        return;
    // Another document: a plain page, or a player page brought back from the history, which says so when it runs.
    shown_ = Shown{Shown::PlainPage, OriginOf(address)};
    pendingLoad_ = 0;
    // The plain page asked for has come, or another document has replaced the movie shown.
    if (phase_ == Phase::Navigating || phase_ == Phase::Playing || phase_ == Phase::Paused || phase_ == Phase::Ended)
        Settle(Phase::None);
    // Back or Forward to a page chosen before: its address was shown while the player page still was.
    ShowTitleOf(address);
}

void Player::LoadFailed(const std::string& address, bool pageKept)
{
    const Telling telling(*this);
    // Only the navigation of the current choice counts: the player page is the program's own, a web process that
    // ends under it is told by WebProcessEnded, and the engine gives up an earlier navigation for a later one.
    if (phase_ != Phase::Navigating || !SameAddress(address, choice_.address))
        return;
    Settle(Phase::None);
    // The navigation came to nothing (a download refused, a page that sends nothing): the movie shown goes on.
    if (pageKept && shown_.kind == Shown::PlayerPage && shown_.answering && !lastMovie_.address.empty()) {
        FollowHistory(lastMovie_.address);
        return;
    }
}

bool Player::Expected(const std::string& address) const
{
    return !expected_.empty() && SameAddress(address, expected_);
}

bool Player::Ordered(const std::string& address) const
{
    return Expected(address) || (choice_.servedPage && SameAddress(address, choice_.address));
}

void Player::AddressShown(const std::string& address)
{
    const Telling telling(*this);
    shownAddress_ = address;
    // The player page's own entries are told by its reports: an address it names late, as the next movie is handed
    // over, is the movie before's, and no Back.
    if (shown_.kind != Shown::PlayerPage)
        ShowTitleOf(address);
}

void Player::ShowTitleOf(const std::string& address)
{
    const auto title = titles_.find(address);
    if (title == titles_.end() || title->second == shownTitle_)
        return;
    shownTitle_ = title->second;
    view_.ShowTitle(shownTitle_);
}

void Player::WebProcessEnded(bool asked)
{
    const Telling telling(*this);
    PageFullscreen(false); // the page's fullscreen went with its process
    const bool ending = phase_ == Phase::Ending;
    responsive_ = true;
    shown_ = Shown{};
    pendingLoad_ = 0;
    expected_.clear();
    Settle(Phase::None);
    if (choice_.id == 0)
        return; // only a page made ready ahead has gone: the first choice loads a fresh one
    if (asked && ending) {
        GoOn();
        return;
    }
    if (asked)
        return;
    // A crash or the memory limit, while an episode was chosen: said at once, and the episode starts again once.
    if (!choice_.movie) {
        if (!std::exchange(choice_.restarted, true))
            GoOn();
        return;
    }
    if (!std::exchange(choice_.restarted, true))
        LoadFreshPage(CrashNotice);
    else
        LoadFreshPage("", CrashFailure);
}

void Player::ResponsivenessChanged(bool responsive)
{
    const Telling telling(*this);
    responsive_ = responsive;
    // The view holds up what the user chose: its web process goes, and the choice plays in a fresh one.
    if (!responsive && Pending())
        EndProcess();
}

void Player::Reported(const PageReport& report)
{
    const Telling telling(*this);
    using Kind = PageReport::Kind;
    if (report.kind == Kind::Ready) {
        if (pendingLoad_ != 0 && report.choice != pendingLoad_) {
            // A page that the one ordered since replaces; or that the engine shows instead of it, having dropped
            // the later load without a word: the page ordered has a while to come.
            if (phase_ == Phase::PageLoading && answeredLoads_.insert(report.choice).second)
                Watch(PageLimit);
            return;
        }
        if (pendingLoad_ == 0) {
            // A player page that the player did not just load: Back or Forward brought back one of its entries, or
            // a page given up before it ran.
            if (!answeredLoads_.contains(report.choice))
                return;
            shown_ = Shown{Shown::PlayerPage, OriginOf(report.text), false, true};
            FollowHistory(report.text);
            return;
        }
        pendingLoad_ = 0;
        answeredLoads_.insert(report.choice);
        shown_.answering = true;
        if (!pageFailure_.empty()) {
            pageFailure_.clear();
            shown_.spent = true;
            return;
        }
        if (phase_ == Phase::PageLoading)
            HandOver(HistoryStep::Replace);
        return;
    }
    if (report.kind == Kind::History) {
        FollowHistory(report.text);
        return;
    }
    if (report.kind == Kind::Failed && report.spent && shown_.kind == Shown::PlayerPage)
        shown_.spent = true;
    if (report.choice != choice_.id)
        return;
    switch (report.kind) {
    case Kind::Served:
        // Not a movie, whatever the address says: the view shows the page as a browser would.
        if ((phase_ == Phase::Handing || phase_ == Phase::Fetching) &&
            ServedAs(report.text, report.firstBytes) == ServedContent::Page) {
            choice_.movie = false;
            choice_.servedPage = true;
            GoOn();
        }
        break;
    case Kind::Progress:
        if (phase_ == Phase::Handing || phase_ == Phase::Fetching) {
            Enter(Phase::Fetching);
            Watch(StallLimit);
        }
        break;
    case Kind::Starting:
        if (phase_ == Phase::Handing || phase_ == Phase::Fetching) {
            Enter(Phase::Starting);
            Watch(StartLimit);
        }
        break;
    case Kind::Playing:
        // A movie given up on, whose page went on loading it, plays all the same once its first frame shows (a
        // slow machine).
        if (phase_ == Phase::Handing || phase_ == Phase::Fetching || phase_ == Phase::Starting ||
            (phase_ == Phase::None && choice_.startGivenUp)) {
            Settle(Phase::Playing);
            view_.Announce(PlayingBefore + choice_.title);
        }
        break;
    case Kind::Length:
        if (choice_.movie)
            choice_.length = report.length;
        break;
    case Kind::Ended:
        if (phase_ == Phase::Playing || phase_ == Phase::Paused)
            EndEpisode();
        break;
    case Kind::Failed:
        // Before the first frame, or after it: the movie on screen has gone, and the page says why.
        if (phase_ != Phase::None && phase_ != Phase::PageLoading && phase_ != Phase::Navigating &&
            phase_ != Phase::Ending) {
            Settle(Phase::None);
            view_.Announce(report.text);
        }
        break;
    default:
        break;
    }
}

void Player::PlayAnswered(int choice, PlayAnswer answer)
{
    const Telling telling(*this);
    if (choice != choice_.id || phase_ != Phase::Handing)
        return;
    switch (answer) {
    case PlayAnswer::Taken:
        Enter(Phase::Fetching);
        Watch(StallLimit);
        return;
    case PlayAnswer::Busy:
        // A fresh page takes the movie; nothing of this one may start meanwhile.
        view_.Stop(true);
        break;
    case PlayAnswer::NotOurs:
        shown_.answering = false;
        break;
    }
    LoadFreshPage();
}

void Player::WatchRanOut()
{
    const Telling telling(*this);
    switch (phase_) {
    case Phase::Handing:
        // The page is stuck in a script of its own.
        EndProcess();
        break;
    case Phase::PageLoading:
        // The engine ran an earlier page, and the one ordered since has not come: it is ordered again.
        LoadFreshPage();
        break;
    case Phase::Fetching:
        view_.Fail(choice_.id, StallMessage);
        view_.Announce(StallMessage);
        Settle(Phase::None);
        break;
    case Phase::Starting:
        // The emulator has shown nothing of the movie, nor said why: stuck in its script or its drawing. The movie
        // starts again once, in a fresh page and web process; after that the page shows that it still loads.
        if (!std::exchange(choice_.restarted, true)) {
            EndProcess();
        } else {
            choice_.startGivenUp = true;
            Settle(Phase::None);
        }
        break;
    case Phase::Ended:
        if (std::exchange(following_, false)) {
            view_.ShowNotice("");
            PlayNeighbour(1);
        }
        break;
    default:
        break;
    }
}

bool Player::Command(PlayerCommand command)
{
    const Telling telling(*this);
    switch (command) {
    case PlayerCommand::ToggleFullscreen:
        if (Fullscreen()) {
            LeaveFullscreen();
        } else if (!modal_) {
            screen_ = Screen::FullByUser;
            view_.FillScreen(true);
        }
        return true;
    case PlayerCommand::Escape:
        return StayOnEpisode() || LeaveFullscreen();
    case PlayerCommand::PlayPause:
        if (phase_ == Phase::Paused)
            Resume();
        else
            Pause();
        return true;
    case PlayerCommand::Play:
        Resume();
        return true;
    case PlayerCommand::Pause:
    case PlayerCommand::Stop:
        Pause();
        return true;
    case PlayerCommand::Next:
        PlayNeighbour(1);
        return true;
    case PlayerCommand::Previous:
        PlayNeighbour(-1);
        return true;
    case PlayerCommand::Raise:
        view_.Raise();
        return true;
    case PlayerCommand::Quit:
        view_.Quit();
        return true;
    }
    return false;
}

void Player::PlayRow(int row)
{
    const Telling telling(*this);
    const Playlist::Episode* episode = playlist_.At(row);
    if (episode == nullptr)
        return;
    const Playlist::Episode chosen = *episode; // the order may change the list
    view_.ShowEpisode(row, chosen.title);
    if (chosen.address) {
        playlist_.Played(row);
        Choose(*chosen.address, chosen.title);
    }
}

// Next and Previous go from the row playing or, before any has played, from the row selected.
int Player::RowToGoFrom() const
{
    const int playing = playlist_.Playing();
    return playing >= 0 ? playing : view_.SelectedRow();
}

std::optional<int> Player::Neighbour(int step) const
{
    return playlist_.Neighbour(RowToGoFrom(), step);
}

Player::Neighbours Player::NeighboursShown() const
{
    const int from = RowToGoFrom();
    return {playlist_.Playing(), playlist_.Neighbour(from, 1).has_value(), playlist_.Neighbour(from, -1).has_value()};
}

void Player::PlayNeighbour(int step)
{
    if (const std::optional<int> row = Neighbour(step))
        PlayRow(*row);
}

// A list fills by the thousand rows: only what it changes of what a media control shows is compared, not the title.
void Player::PlaylistCleared()
{
    const Neighbours before = NeighboursShown();
    playlist_.Clear();
    if (telling_ == 0 && NeighboursShown() != before)
        view_.PlaybackChanged();
}

void Player::PlaylistAppended(std::optional<Playlist::Episode> episode)
{
    const Neighbours before = NeighboursShown();
    playlist_.Append(std::move(episode));
    if (telling_ == 0 && NeighboursShown() != before)
        view_.PlaybackChanged();
}

void Player::ModalShown(bool shown)
{
    const Telling telling(*this);
    modal_ = shown;
    if (shown)
        LeaveFullscreen();
}

void Player::Pause()
{
    if (phase_ != Phase::Playing)
        return;
    Enter(Phase::Paused);
    view_.Pause();
}

void Player::Resume()
{
    if (phase_ != Phase::Paused)
        return;
    Enter(Phase::Playing);
    view_.Resume();
}

Player::Status Player::PlaybackStatus() const
{
    return phase_ == Phase::Playing ? Status::Playing : phase_ == Phase::Paused ? Status::Paused : Status::Stopped;
}

std::chrono::milliseconds Player::Position() const
{
    const std::chrono::milliseconds played =
        choice_.played + (phase_ == Phase::Playing ? view_.Now() - playingSince_ : std::chrono::milliseconds(0));
    return choice_.length ? std::min(played, *choice_.length) : played;
}

void Player::EndEpisode()
{
    Settle(Phase::Ended);
    if (choice_.length)
        choice_.played = *choice_.length;
    view_.Pause(); // the last frame stays, and the movie's sounds stop with it
    if (const std::optional<int> next = Neighbour(1)) {
        following_ = true;
        view_.ShowNotice(FollowingBefore + playlist_.At(*next)->title + FollowingAfter);
        Watch(FollowingNotice);
    }
}

bool Player::StayOnEpisode()
{
    if (!std::exchange(following_, false))
        return false;
    view_.StopWatch();
    view_.ShowNotice("");
    return true;
}

bool Player::LeaveFullscreen()
{
    if (!Fullscreen())
        return false;
    screen_ = Screen::Window;
    if (std::exchange(pageFullscreen_, false))
        view_.EndPageFullscreen();
    view_.FillScreen(false);
    return true;
}

void Player::PageFullscreen(bool full)
{
    const Telling telling(*this);
    if (std::exchange(pageFullscreen_, full) == full)
        return;
    if (full && modal_) {
        // Nothing may cover the modal window: the page's element goes back into the page.
        pageFullscreen_ = false;
        view_.EndPageFullscreen();
    } else if (full && !Fullscreen()) {
        screen_ = Screen::FullByPage;
        view_.FillScreen(true);
    } else if (!full && screen_ == Screen::FullByPage) {
        screen_ = Screen::Window;
        view_.FillScreen(false);
    }
}

void Player::ScreenTakenBack()
{
    const Telling telling(*this);
    if (!Fullscreen())
        return;
    screen_ = Screen::Window;
    if (std::exchange(pageFullscreen_, false))
        view_.EndPageFullscreen();
    view_.FillScreen(false);
}

void Player::GoOn()
{
    if (choice_.movie) {
        ShowMovie(HistoryStep::Push);
        return;
    }
    // Nothing of the player page may start or be heard while another page is on its way.
    if (shown_.kind == Shown::PlayerPage && shown_.answering)
        view_.Stop(false);
    // A player page still on its way is given up.
    expected_.clear();
    pendingLoad_ = 0;
    Settle(Phase::Navigating);
    view_.LoadAddress(choice_.address);
}

void Player::ShowMovie(HistoryStep step)
{
    const bool sameSite = shown_.kind == Shown::PlayerPage && SameOrigin(shown_.origin, choice_.address);
    if (sameSite && !shown_.spent && !shown_.busyStarting) {
        if (shown_.answering) {
            HandOver(shown_.readyAhead || choice_.address == shownAddress_ ? HistoryStep::Replace : step);
            return;
        }
        if (pendingLoad_ != 0 && shown_.readyAhead) {
            Settle(Phase::PageLoading); // the page made ready ahead is still loading: the movie waits for it
            return;
        }
    }
    if (shown_.kind == Shown::PlayerPage && shown_.answering)
        view_.Stop(true);
    LoadFreshPage();
}

void Player::HandOver(HistoryStep step)
{
    // A page made ready ahead may still be starting its emulator, which holds the page's answer for as long as the
    // start of a movie may take.
    const std::chrono::milliseconds answerLimit = shown_.readyAhead ? StartLimit : PlayAnswerLimit;
    shown_.readyAhead = false;
    shown_.busyStarting = false;
    lastMovie_ = choice_;
    Enter(Phase::Handing);
    view_.Play(choice_.id, choice_.address, choice_.title, step);
    Watch(answerLimit);
}

void Player::LoadFreshPage(const std::string& notice, const std::string& failure)
{
    shown_ = Shown{Shown::PlayerPage, OriginOf(choice_.address)};
    pendingLoad_ = ++loads_;
    pageFailure_ = failure;
    expected_ = choice_.address;
    Settle(failure.empty() ? Phase::PageLoading : Phase::None);
    view_.LoadPlayerPage(PlayerPageLoad{choice_.address, choice_.title, pendingLoad_, false, notice, failure});
    if (!failure.empty() || !notice.empty())
        view_.Announce(!failure.empty() ? failure : notice);
}

void Player::FollowHistory(const std::string& address)
{
    const auto title = titles_.find(address);
    shown_.busyStarting = phase_ == Phase::Starting;
    choice_ = NextChoice(address, title != titles_.end() ? title->second : shownTitle_, true);
    if (choice_.title != shownTitle_) {
        shownTitle_ = choice_.title;
        view_.ShowTitle(shownTitle_);
    }
    if (phase_ == Phase::Ending)
        return;
    ShowMovie(HistoryStep::Keep);
}

void Player::EndProcess()
{
    Settle(Phase::Ending);
    view_.EndWebProcess();
}

void Player::Watch(std::chrono::milliseconds time)
{
    view_.StartWatch(time);
}

void Player::Settle(Phase phase)
{
    Enter(phase);
    view_.StopWatch();
}

void Player::Enter(Phase phase)
{
    // Only the time the movie plays counts towards where it stands.
    if (phase_ == Phase::Playing && phase != Phase::Playing)
        choice_.played += view_.Now() - playingSince_;
    else if (phase_ != Phase::Playing && phase == Phase::Playing)
        playingSince_ = view_.Now();
    if (phase != Phase::Ended)
        following_ = false; // whatever comes instead of the episode that ended takes the next one's place
    phase_ = phase;
}

bool Player::Pending() const
{
    return phase_ == Phase::PageLoading || phase_ == Phase::Handing || phase_ == Phase::Navigating;
}
