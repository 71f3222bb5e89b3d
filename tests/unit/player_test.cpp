/*
 * Drives Player through scripted stories and checks what it orders of the view. FakeView
 * implements PlayerOrders by writing each order as a short line of text, and keeps its own
 * millisecond clock and the single watch the player may set. Happen parses one event line into
 * either a call on Player or a check of its state. Tell runs a story's steps on a fresh player and
 * compares, after each step, the orders that step caused with the expected list. Stories are built
 * by appending steps to shared openings such as FirstTwoPlay, so later steps depend on the choice
 * and load numbers those openings leave behind.
 */
#include "platform/player/player.h"

#include <chrono>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Short names for the addresses of the tables: episodes m1..m3 of one site, a plain page of it, a movie of another
// site, and the site's root where a page made ready ahead lives.
const std::map<std::string, std::string> Addresses = {
    {"m1", "http://video.test/sid/1/v.swf"},    {"m2", "http://video.test/sid/2/v.swf"},
    {"m3", "http://video.test/sid/3/v.swf"},    {"page", "http://video.test/show/1.html"},
    {"other", "http://other.test/sid/9/v.swf"}, {"root", "http://video.test:80/"},
};

// Maps a table name to its address and passes any other text through unchanged, so stories can
// also use full addresses or names outside the table such as p1.
std::string Long(const std::string& name)
{
    const auto found = Addresses.find(name);
    return found != Addresses.end() ? found->second : name;
}

// The reverse of Long, by linear search over the table; an address not in the table is printed as
// it is.
std::string Short(const std::string& address)
{
    for (const auto& [name, full] : Addresses) {
        if (full == address)
            return name;
    }
    return address;
}

const char* StepName(HistoryStep step)
{
    // Any step other than Push and Replace prints as keep.
    return step == HistoryStep::Push ? "push" : step == HistoryStep::Replace ? "replace" : "keep";
}

// The view as the player sees it, writing down each order, with a clock of its own for the one watch.
class FakeView : public PlayerOrders
{
public:
    std::vector<std::string> orders;
    // The deadline of the one watch the player may have running, empty when none runs; StartWatch
    // replaces any earlier deadline.
    std::optional<std::chrono::milliseconds> watchEnds;
    // Starts at 0 and moves only in Advance.
    std::chrono::milliseconds now{0};
    // Set by the test right after the Player is built, because the Player takes the view in its
    // constructor.
    Player* player = nullptr;
    // When set, EndWebProcess reports the end back into the player before returning, so the player
    // sees the end while its own call is still running.
    bool endSynchronously = false;
    int changes = 0; // PlaybackChanged told

    void LoadPlayerPage(const PlayerPageLoad& load) override
    {
        // Short turns the address back into its table name, and the load number follows '#'. For
        // example, a reload after a crash prints as "page m2 #2 notice".
        std::string order = "page " + Short(load.address) + " #" + std::to_string(load.load);
        if (load.readyAhead)
            order += " ahead";
        if (!load.notice.empty())
            order += " notice";
        if (!load.failure.empty())
            order += " failure";
        orders.push_back(order);
    }
    // A plain navigation, which is told apart from a player page load by the word "navigate".
    void LoadAddress(const std::string& address) override { orders.push_back("navigate " + Short(address)); }
    // Prints the choice number, short address, quoted title and history step, e.g. "play 2 m2
    // 'two' push".
    void Play(int choice, const std::string& address, const std::string& title, HistoryStep step) override
    {
        orders.push_back("play " + std::to_string(choice) + " " + Short(address) + " '" + title + "' " +
                         StepName(step));
    }
    // "stop discard" is what the stories expect right before the player orders a fresh page, and a
    // plain "stop" is what they expect before a plain navigation.
    void Stop(bool discard) override { orders.push_back(discard ? "stop discard" : "stop"); }
    // Only the choice is recorded; what a screen reader hears of the failure is checked through
    // Announce.
    void Fail(int choice, const std::string&) override { orders.push_back("fail " + std::to_string(choice)); }
    void Pause() override { orders.push_back("pause"); }
    void Resume() override { orders.push_back("resume"); }
    void FillScreen(bool fill) override { orders.push_back(fill ? "fill screen" : "back in window"); }
    void EndPageFullscreen() override { orders.push_back("page leaves fullscreen"); }
    void PlaybackChanged() override { ++changes; }
    // Recorded as "end". With endSynchronously, the end is reported back at once through player,
    // which must be set by then.
    void EndWebProcess() override
    {
        orders.push_back("end");
        if (endSynchronously)
            player->WebProcessEnded(true);
    }
    void ShowTitle(const std::string& title) override { orders.push_back("title '" + title + "'"); }
    // The deadline is measured on the fake clock and fires only from Advance, never by itself.
    void StartWatch(std::chrono::milliseconds time) override { watchEnds = now + time; }
    void StopWatch() override { watchEnds.reset(); }
    std::chrono::milliseconds Now() override { return now; }
    void ShowNotice(const std::string& text) override
    {
        orders.push_back(text.empty() ? "notice off" : "notice '" + text + "'");
    }
    void Announce(const std::string& text) override { said.push_back(text); }
    int SelectedRow() override { return selected; }
    void ShowEpisode(int row, const std::string& title) override
    {
        selected = row; // the list's selection follows, as the window's does
        orders.push_back("episode " + std::to_string(row) + " '" + title + "'");
    }
    void Raise() override { orders.push_back("raise"); }
    void Quit() override { orders.push_back("quit"); }
    std::vector<std::string> said; // told to a screen reader
    int selected = -1;             // the playlist's row the user selected

    // Moves the clock in one jump and fires the watch at most once, after the whole jump.
    // WatchRanOut already sees the new time, and any watch it starts is first checked on the next
    // Advance. This is why one long wait causes a single timeout.
    void Advance(std::chrono::milliseconds time)
    {
        now += time;
        // <= makes the watch fire when the clock reaches its deadline exactly, which is what the
        // stories' split waits test: 29,999 ms give nothing, and 1 more ms fires a 30 s watch.
        if (watchEnds && *watchEnds <= now) {
            watchEnds.reset();
            player->WatchRanOut();
        }
    }
};

// One event for the player, in words: "choose m1 title", "prepare m1", "found m1 CHOICE", "commit page",
// "load-failed page kept|replaced", "shown m1", "ended asked|crash", "unresponsive", "responsive",
// "report <the page's words>", "answer CHOICE taken|busy|declined", "wait MILLISECONDS", "pause" (the user's
// play/pause), "play", "hold" (a pause only), "stop", "modal open|closed",
// "status playing|paused|stopped" (checked, not an event), "f11", "esc", "page-fullscreen on|off", "screen-taken",
// "fullscreen yes|no" (checked, not an event), "told yes|no" (checked: whether a media control was told of a
// change since the check before), "said WORDS|nothing" (checked: what a screen reader was told in answer to the
// event before), "position MS" and "length MS|none" (checked); the playlist: "rows ROW ROW..." (filled anew, each
// row "m1:title" for an episode, "title" for a title without an address, "-" for a separator), "select ROW" (the
// user moves the selection), "row ROW" (a double-click on it), "next", "previous", "raise", "quit", and
// "neighbours yes|no yes|no" (checked: whether Next and Previous would play something).
void Happen(Player& player, FakeView& view, const std::string& event)
{
    // Only the first three words are split off. Events whose text holds more spaces (rows, said,
    // report) take their rest from the event string by offset instead.
    std::istringstream words(event);
    std::string what, a, b;
    words >> what >> a >> b;
    // Event words call the player, and check words compare its answers, with any unknown word
    // failing at the end of the chain. Esc expects true only for "taken", so "passed" and "not"
    // both expect the key to be left to the window.
    if (what == "choose")
        player.Choose(Long(a), b);
    else if (what == "prepare")
        player.Prepare(Long(a));
    else if (what == "found")
        player.MovieFound(Long(a), std::stoi(b));
    else if (what == "commit")
        player.LoadCommitted(Long(a));
    else if (what == "load-failed")
        player.LoadFailed(Long(a), b == "kept");
    else if (what == "shown")
        player.AddressShown(Long(a));
    else if (what == "ended")
        player.WebProcessEnded(a == "asked");
    else if (what == "unresponsive" || what == "responsive")
        player.ResponsivenessChanged(what == "responsive");
    else if (what == "answer")
        player.PlayAnswered(std::stoi(a), b == "taken"  ? PlayAnswer::Taken
                                          : b == "busy" ? PlayAnswer::Busy
                                                        : PlayAnswer::NotOurs);
    else if (what == "pause")
        player.Command(PlayerCommand::PlayPause);
    else if (what == "f11")
        player.Command(PlayerCommand::ToggleFullscreen);
    else if (what == "esc")
        EXPECT_EQ(player.Command(PlayerCommand::Escape), a == "taken") << "esc " << a;
    else if (what == "modal")
        player.ModalShown(a == "open");
    else if (what == "play")
        player.Command(PlayerCommand::Play);
    else if (what == "hold")
        player.Command(PlayerCommand::Pause);
    else if (what == "stop")
        player.Command(PlayerCommand::Stop);
    else if (what == "ordered")
        EXPECT_EQ(player.Ordered(Long(a)), b == "yes") << "ordered " << a;
    else if (what == "rows") {
        // Clears the list and resets the fake selection to -1, so filling the list anew also
        // forgets the row the user had selected.
        player.PlaylistCleared();
        view.selected = -1;
        std::istringstream rows(event.substr(5));
        for (std::string row; rows >> row;) {
            // "-" becomes a separator, a word without a colon becomes a title without an address,
            // and "m1:one" becomes an episode titled "one" whose address is Long("m1").
            const std::size_t colon = row.find(':');
            if (row == "-")
                player.PlaylistAppended(std::nullopt);
            else if (colon == std::string::npos)
                player.PlaylistAppended(Playlist::Episode{row, std::nullopt});
            else
                player.PlaylistAppended(Playlist::Episode{row.substr(colon + 1), Long(row.substr(0, colon))});
        }
    } else if (what == "select")
        view.selected = std::stoi(a);
    else if (what == "row")
        player.PlayRow(std::stoi(a));
    else if (what == "next" || what == "previous" || what == "raise" || what == "quit") {
        // Next, Previous, Raise and Quit must each return true, even where no order follows, as
        // for Previous at the first row.
        const PlayerCommand command = what == "next"       ? PlayerCommand::Next
                                      : what == "previous" ? PlayerCommand::Previous
                                      : what == "raise"    ? PlayerCommand::Raise
                                                           : PlayerCommand::Quit;
        EXPECT_TRUE(player.Command(command)) << what;
    } else if (what == "neighbours") {
        EXPECT_EQ(player.HasNextEpisode(), a == "yes") << "next";
        EXPECT_EQ(player.HasPreviousEpisode(), b == "yes") << "previous";
    } else if (what == "page-fullscreen")
        player.PageFullscreen(a == "on");
    else if (what == "screen-taken")
        player.ScreenTakenBack();
    else if (what == "fullscreen")
        EXPECT_EQ(player.Fullscreen(), a == "yes");
    else if (what == "told") {
        // std::exchange reads the counter and zeroes it, so each "told" covers only the steps
        // since the previous one.
        EXPECT_EQ(std::exchange(view.changes, 0) > 0, a == "yes");
    } else if (what == "status") {
        const Player::Status status = player.PlaybackStatus();
        EXPECT_EQ(a, status == Player::Status::Playing  ? "playing"
                     : status == Player::Status::Paused ? "paused"
                                                        : "stopped");
    } else if (what == "position")
        EXPECT_EQ(player.Position(), std::chrono::milliseconds(std::stoi(a)));
    else if (what == "length") {
        EXPECT_EQ(player.Length(), a == "none" ? std::nullopt : std::optional(std::chrono::milliseconds(std::stoi(a))));
    } else if (what == "wait")
        view.Advance(std::chrono::milliseconds(std::stoi(a)));
    else if (what == "said") {
        // The whole list of announcements must equal the one given. Tell clears the list before
        // every other step, so this check sees only what the step just before announced.
        const std::string words = event.substr(5);
        EXPECT_EQ(std::exchange(view.said, {}),
                  words == "nothing" ? std::vector<std::string>{} : std::vector<std::string>{words});
    } else if (what == "report") {
        std::string words = event.substr(7);
        // The page names addresses in full.
        for (const auto& [name, full] : Addresses) {
            const std::string tail = " " + name;
            if (words.size() > tail.size() && words.ends_with(tail))
                words = words.substr(0, words.size() - tail.size()) + " " + full;
        }
        const std::optional<PageReport> report = ParsePageReport(words);
        // A report that does not parse stops the test here; there is no report to pass on to the
        // player.
        ASSERT_TRUE(report) << words;
        player.Reported(*report);
    } else
        FAIL() << "no such event: " << event;
}

struct Step
{
    std::string event;
    std::vector<std::string> orders; // what the player orders in answer, in order
};

struct Story
{
    std::string name;
    std::vector<Step> steps;
};

// Each step starts with an empty order list, so each expected list holds exactly what that one
// event caused, and an empty list asserts that the event ordered nothing.
void Tell(const Story& story)
{
    SCOPED_TRACE(story.name);
    FakeView view;
    Player player(view);
    view.player = &player;
    for (const Step& step : story.steps) {
        SCOPED_TRACE(step.event);
        // The announcements are kept across a "said" check only, so that check sees what the step
        // before announced.
        view.orders.clear();
        if (!step.event.starts_with("said "))
            view.said.clear();
        Happen(player, view, step.event);
        EXPECT_EQ(view.orders, step.orders);
    }
}

using Orders = std::vector<std::string>;

// A fresh player page for the first movie, then every later one of its site handed to it.
const std::vector<Step> FirstTwoPlay = {
    {"choose m1 one", {"page m1 #1"}},
    {"commit m1", {}},
    {"report ready 1 m1", {"play 1 m1 'one' replace"}},
    {"answer 1 taken", {}},
    {"report progress 1", {}},
    {"report starting 1", {}},
    {"report playing 1", {}},
    {"choose m2 two", {"play 2 m2 'two' push"}},
    {"answer 2 taken", {}},
    {"report starting 2", {}},
    {"report playing 2", {}},
};

// Takes the opening by value and appends to the copy, so each story owns its steps and the shared
// openings stay as they are.
std::vector<Step> After(std::vector<Step> first, const std::vector<Step>& then)
{
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Choice numbers count every Choose, plain pages included, while the number after '#' counts
// player-page loads. A "ready" report names the load, and the "play" order names the choice. For
// example, after FirstTwoPlay the intro page is choice 3, so m3 in a fresh page is "page m3 #2"
// and then "play 4 m3 'three' replace". Another movie of the page's site is handed to the same
// page with push. A movie of another site, or a page that declined, broke, or is still starting
// the movie before, gets a fresh page. A page the player did not order never gets a movie.
TEST(Player, DecidesWhereEachChoicePlays)
{
    const std::vector<Story> stories = {
        {"episodes of one site play in one page", FirstTwoPlay},
        {"a page of the site replaces the player page, and the next episode brings a fresh one",
         After(FirstTwoPlay,
               {
                   {"choose page intro", {"stop", "navigate page"}},
                   {"commit page", {}},
                   {"choose m3 three", {"page m3 #2"}},
                   {"report ready 2 m3", {"play 4 m3 'three' replace"}},
               })},
        {"a movie of another site gets a page of its own",
         After(FirstTwoPlay,
               {
                   {"choose other nine", {"stop discard", "page other #2"}},
               })},
        {"an address that turns out to be a movie, by its type, is handed over",
         After(FirstTwoPlay,
               {
                   {"choose page intro", {"stop", "navigate page"}},
                   {"found page 3", {"play 3 page 'intro' push"}},
               })},
        {"the engine's decision about an earlier choice is dropped",
         After(FirstTwoPlay,
               {
                   {"choose page intro", {"stop", "navigate page"}},
                   {"choose m3 three", {"play 4 m3 'three' push"}},
                   {"found page 3", {}},
               })},
        {"of quick choices only the last is handed over and watched",
         After(FirstTwoPlay,
               {
                   {"choose m1 one", {"play 3 m1 'one' push"}},
                   {"choose m3 three", {"play 4 m3 'three' push"}},
                   {"answer 3 taken", {}},
                   {"report starting 3", {}},
                   {"answer 4 taken", {}},
                   {"report playing 3", {}},
                   {"wait 29000", {}},
                   {"report progress 4", {}},
                   {"wait 29000", {}},
                   {"report starting 4", {}},
                   {"report playing 4", {}},
                   {"wait 60000", {}},
               })},
        {"a choice made while the emulator starts the movie before goes to a fresh page",
         After(FirstTwoPlay,
               {
                   {"choose m3 three", {"play 3 m3 'three' push"}},
                   {"answer 3 taken", {}},
                   {"report starting 3", {}},
                   {"choose m1 one", {"stop discard", "page m1 #2"}},
               })},
        {"a page still starting the movie before when the next is handed over says so, and a fresh page takes it",
         After(FirstTwoPlay,
               {
                   {"choose m3 three", {"play 3 m3 'three' push"}},
                   {"choose m1 one", {"play 4 m1 'one' push"}},
                   {"answer 3 taken", {}},
                   {"answer 4 busy", {"stop discard", "page m1 #2"}},
                   {"report ready 2 m1", {"play 4 m1 'one' replace"}},
               })},
        {"a page that declines the movie is not the player's",
         After(FirstTwoPlay,
               {
                   {"choose m3 three", {"play 3 m3 'three' push"}},
                   {"answer 3 declined", {"page m3 #2"}},
               })},
        {"a page whose emulator broke, or which refused a movie for its size, gets no other movie",
         After(FirstTwoPlay,
               {
                   {"choose m3 three", {"play 3 m3 'three' push"}},
                   {"report failed 3 spent 这部影片的内容无法播放。", {}},
                   {"choose m1 one", {"stop discard", "page m1 #2"}},
               })},
        {"a movie that failed for want of its server leaves the page usable",
         After(FirstTwoPlay,
               {
                   {"choose m3 three", {"play 3 m3 'three' push"}},
                   {"report failed 3 usable 无法连接到视频服务器，这一集暂时不能播放。", {}},
                   {"choose m1 one", {"play 4 m1 'one' push"}},
               })},
        {"a page that answers the hand-over without the program's word is not the player's",
         {
             {"choose page intro", {"navigate page"}},
             {"commit page", {}},
             {"choose m1 one", {"page m1 #1"}},
         }},
    };
    for (const Story& story : stories)
        Tell(story);
}

// Prepare loads the site's root as a hidden page, and the first choice of that site is played in
// it with replace, once it reports ready. A choice made before the page is ready waits for it
// without a time limit. The hand-over to this page is given 30 s to be answered (29,999 ms gives
// nothing, 1 more ends the web process), and the hand-over into the fresh page that follows gets 4
// s. Prepare does nothing once a page is prepared or a choice was made.
TEST(Player, MakesThePageReadyAheadOutOfSightAndPlaysTheFirstChoiceInIt)
{
    const std::vector<Story> stories = {
        {"chosen once ready",
         {
             {"prepare m1", {"page root #1 ahead"}},
             {"commit root", {}},
             {"report ready 1 root", {}},
             {"choose m2 two", {"play 1 m2 'two' replace"}},
             {"answer 1 taken", {}},
         }},
        {"chosen while the page still loads: the choice waits for it",
         {
             {"prepare m1", {"page root #1 ahead"}},
             {"choose m2 two", {}},
             {"wait 60000", {}},
             {"report ready 1 root", {"play 1 m2 'two' replace"}},
         }},
        {"its emulator may still be starting: the answer may take as long as a start, and no longer",
         {
             {"prepare m1", {"page root #1 ahead"}},
             {"report ready 1 root", {}},
             {"choose m2 two", {"play 1 m2 'two' replace"}},
             {"wait 29999", {}},
             {"wait 1", {"end"}},
             {"ended asked", {"page m2 #2"}},
             {"report ready 2 m2", {"play 1 m2 'two' replace"}},
             {"wait 4000", {"end"}},
         }},
        {"a movie of another site does not wait for it",
         {
             {"prepare m1", {"page root #1 ahead"}},
             {"choose other nine", {"page other #2"}},
             {"report ready 1 root", {}},
             {"report ready 2 other", {"play 1 other 'nine' replace"}},
         }},
        {"never over a choice, nor twice for one site",
         {
             {"prepare m1", {"page root #1 ahead"}},
             {"prepare m2", {}},
             {"prepare page", {}},
             {"choose page intro", {"navigate page"}},
             {"commit page", {}},
             {"prepare other", {}},
         }},
    };
    for (const Story& story : stories)
        Tell(story);
}

// The split waits show each limit. A hand-over unanswered for 4 s ends the web process and replays
// the choice in a fresh page. 30 s after the last progress report, the choice fails once. 30 s
// after "starting" without "playing", the process is ended once, and the second time the status is
// merely left stopped. When an older page reports ready and the newest one ordered does not within
// 10 s, the newest is ordered again. A lone slow page is waited for.
TEST(Player, GivesUpWhatNoSignalEnds)
{
    const std::vector<Story> stories = {
        {"a hand-over never answered ends the web process, and the movie plays in a fresh one",
         After(FirstTwoPlay,
               {
                   {"choose m3 three", {"play 3 m3 'three' push"}},
                   {"wait 3999", {}},
                   {"wait 1", {"end"}},
                   {"ended asked", {"page m3 #2"}},
                   {"report ready 2 m3", {"play 3 m3 'three' replace"}},
               })},
        {"a download without a byte for 30 s fails with the player's message",
         After(FirstTwoPlay,
               {
                   {"choose m3 three", {"play 3 m3 'three' push"}},
                   {"answer 3 taken", {}},
                   {"wait 20000", {}},
                   {"report progress 3", {}},
                   {"wait 29999", {}},
                   {"wait 1", {"fail 3"}},
                   {"wait 60000", {}},
               })},
        {"an emulator that shows nothing 30 s after it got the movie starts afresh, once",
         After(FirstTwoPlay,
               {
                   {"choose m3 three", {"play 3 m3 'three' push"}},
                   {"report starting 3", {}},
                   {"wait 29999", {}},
                   {"wait 1", {"end"}},
                   {"ended asked", {"page m3 #2"}},
                   {"report ready 2 m3", {"play 3 m3 'three' replace"}},
                   {"report starting 3", {}},
                   {"wait 30000", {}},
                   {"wait 60000", {}},
                   {"status stopped", {}},
                   // On a slow machine the emulator shows the movie after all: it plays.
                   {"report playing 3", {}},
                   {"status playing", {}},
               })},
        {"the engine runs the player page ordered before and never the one ordered since: it is ordered again",
         {
             {"choose m1 one", {"page m1 #1"}},
             {"choose m2 two", {"page m2 #2"}},
             {"report ready 1 m1", {}},
             {"wait 9999", {}},
             {"wait 1", {"page m2 #3"}},
             {"wait 60000", {}},
             {"report ready 3 m2", {"play 2 m2 'two' replace"}},
         }},
        {"a page ordered that is slow to run, with none before it, is waited for",
         {
             {"choose m1 one", {"page m1 #1"}},
             {"wait 120000", {}},
             {"report ready 1 m1", {"play 1 m1 'one' replace"}},
         }},
        {"the page ordered before runs, then the one ordered since, in time",
         {
             {"choose m1 one", {"page m1 #1"}},
             {"choose m2 two", {"page m2 #2"}},
             {"report ready 1 m1", {}},
             {"wait 5000", {}},
             {"report ready 2 m2", {"play 2 m2 'two' replace"}},
             {"answer 2 taken", {}},
             {"wait 5000", {}},
         }},
    };
    for (const Story& story : stories)
        Tell(story);
}

// A crash while an episode plays reloads it with a notice. A second crash reloads with a failure
// and replays nothing, so its "ready" orders nothing. An unresponsive view is ended on the next
// choice, or at once when a choice is already waiting for a page. A choice made while an end is
// pending waits for "ended asked" and then loads. A hidden page made ready ahead is not reloaded
// after a crash.
TEST(Player, FollowsTheWebProcess)
{
    const std::vector<Story> stories = {
        {"a web process that dies while an episode plays: said at once, and the episode again, once",
         After(FirstTwoPlay,
               {
                   {"ended crash", {"page m2 #2 notice"}},
                   {"report ready 2 m2", {"play 2 m2 'two' replace"}},
                   {"report playing 2", {}},
                   {"ended crash", {"page m2 #3 failure"}},
                   {"report ready 3 m2", {}},
                   {"choose m1 one", {"stop discard", "page m1 #4"}},
               })},
        {"a view that no longer answers is ended when the user chooses", After(FirstTwoPlay,
                                                                               {
                                                                                   {"unresponsive", {}},
                                                                                   {"choose m3 three", {"end"}},
                                                                                   {"ended asked", {"page m3 #2"}},
                                                                               })},
        {"a page that loops forever: the navigation never arrives, the engine says so, and the next choice plays",
         After(FirstTwoPlay,
               {
                   {"choose page intro", {"stop", "navigate page"}},
                   {"commit page", {}},
                   {"choose m3 three", {"page m3 #2"}},
                   {"unresponsive", {"end"}},
                   {"choose m1 one", {}},
                   {"ended asked", {"page m1 #3"}},
                   {"responsive", {}},
                   {"report ready 3 m1", {"play 5 m1 'one' replace"}},
               })},
        {"a page made ready ahead that dies leaves nothing to restart",
         {
             {"prepare m1", {"page root #1 ahead"}},
             {"ended crash", {}},
             {"choose m1 one", {"page m1 #2"}},
         }},
        {"the web process ended while it was being ended for a choice made since",
         After(FirstTwoPlay,
               {
                   {"choose m3 three", {"play 3 m3 'three' push"}},
                   {"wait 4000", {"end"}},
                   {"choose m1 one", {}},
                   {"ended asked", {"page m1 #2"}},
               })},
    };
    for (const Story& story : stories)
        Tell(story);
}

// "history N address" is the page's own Back or Forward arriving at a movie, which sets the
// caption and plays the movie with keep under a fresh choice number. AddressShown orders nothing
// in these stories, and a plain page's caption is restored when it commits. A navigation that
// fails with the page kept resumes the movie shown. A failure for a navigation already replaced by
// a later choice is ignored. An engine error page leaves no player page, so the next movie gets a
// fresh one.
TEST(Player, BackAndForwardPlayTheEntryAndTheCaptionFollows)
{
    const std::vector<Story> stories = {
        {"within the player page", After(FirstTwoPlay,
                                         {
                                             {"report history 2 m1", {"title 'one'", "play 3 m1 'one' keep"}},
                                             {"shown m1", {}},
                                             {"report history 3 m2", {"title 'two'", "play 4 m2 'two' keep"}},
                                         })},
        {"the address of the movie before, named late as the next is handed over, is no Back",
         After(FirstTwoPlay,
               {
                   {"choose m3 three", {"play 3 m3 'three' push"}},
                   {"shown m2", {}},
                   {"shown m3", {}},
                   {"answer 3 taken", {}},
                   {"shown m2", {}},
               })},
        {"Back from the player page to a plain page chosen before: its title once it commits",
         {
             {"choose page intro", {"navigate page"}},
             {"commit page", {}},
             {"shown page", {}},
             {"choose m1 one", {"page m1 #1"}},
             {"commit m1", {}},
             {"report ready 1 m1", {"play 2 m1 'one' replace"}},
             {"shown page", {}},
             {"commit page", {"title 'intro'"}},
         }},
        {"to a plain page and back to a player page that loads anew",
         After(FirstTwoPlay,
               {
                   {"choose page intro", {"stop", "navigate page"}},
                   {"commit page", {}},
                   {"shown page", {}},
                   {"commit m2", {"title 'two'"}},
                   {"shown m2", {}},
                   {"report ready 1 m2", {"play 4 m2 'two' replace"}},
               })},
        {"a navigation that comes to nothing lets the movie shown go on",
         After(FirstTwoPlay,
               {
                   {"choose page intro", {"stop", "navigate page"}},
                   {"load-failed page kept", {"title 'two'", "play 4 m2 'two' keep"}},
               })},
        {"a navigation given up for the next choice's is not one that came to nothing",
         After(FirstTwoPlay,
               {
                   {"choose page intro", {"stop", "navigate page"}},
                   {"choose m3 three", {"play 4 m3 'three' push"}},
                   {"load-failed page kept", {}},
                   {"choose http://video.test/show/2.html outro", {"stop", "navigate http://video.test/show/2.html"}},
                   {"load-failed page kept", {}},
               })},
        {"a navigation that failed with the engine's error page",
         After(FirstTwoPlay,
               {
                   {"choose page intro", {"stop", "navigate page"}},
                   {"load-failed page replaced", {}},
                   {"commit page", {}},
                   {"choose m3 three", {"page m3 #2"}},
               })},
    };
    for (const Story& story : stories)
        Tell(story);
}

// In "report served CHOICE HEX TYPE", HEX is the start of the body, or "-" when there was none. A
// page by its type stops the movie and navigates to its address, and later failures or "found" for
// that choice order nothing. A movie type, or octet-stream with the bytes given, plays on. With an
// empty body, a movie type keeps the choice in the player page while no type at all navigates. A
// served report for a choice already replaced is ignored.
TEST(Player, ShowsWhatTheAddressServesAsAMovieOrAsThePageItIs)
{
    const std::vector<Story> stories = {
        {"a page at a movie's address is shown as the page; the engine's later word changes nothing",
         After(FirstTwoPlay,
               {
                   {"choose m3 three", {"play 3 m3 'three' push"}},
                   {"answer 3 taken", {}},
                   {"ordered m3 no", {}},
                   {"report served 3 3c6874 text/html; charset=utf-8", {"stop", "navigate m3"}},
                   {"ordered m3 yes", {}},
                   {"report failed 3 usable 这个地址给出的不是 Flash 影片，无法播放。", {}},
                   {"found m3 3", {}},
                   {"commit m3", {}},
                   {"status stopped", {}},
                   {"choose m1 one", {"page m1 #2"}},
                   {"ordered m3 no", {}},
               })},
        {"a movie by its type, or by its bytes without a usable type, plays on",
         After(FirstTwoPlay,
               {
                   {"choose m3 three", {"play 3 m3 'three' push"}},
                   {"answer 3 taken", {}},
                   {"report served 3 465753 application/octet-stream", {}},
                   {"report playing 3", {}},
                   {"choose m1 one", {"play 4 m1 'one' push"}},
                   {"answer 4 taken", {}},
                   {"report served 4 3c6874 application/x-shockwave-flash", {}},
                   {"report served 3 3c6874 text/html", {}},
                   {"status stopped", {}},
               })},
        {"the first movie of a fresh page, answered with nothing at all: a movie by its type stays the page's",
         {
             {"choose m1 one", {"page m1 #1"}},
             {"report ready 1 m1", {"play 1 m1 'one' replace"}},
             {"report served 1 - application/x-shockwave-flash", {}},
             {"answer 1 taken", {}},
             {"report failed 1 usable 这个地址给出的不是 Flash 影片，无法播放。", {}},
             {"status stopped", {}},
         }},
        {"nothing at all, untyped: shown as the page it is",
         {
             {"choose m1 one", {"page m1 #1"}},
             {"report ready 1 m1", {"play 1 m1 'one' replace"}},
             {"report served 1 - ", {"stop", "navigate m1"}},
         }},
    };
    for (const Story& story : stories)
        Tell(story);
}

// Only a movie that has reported "playing" can be paused. The loading display, a failure and a
// plain page ignore play/pause. Play and hold put the movie into their state and order nothing
// when it is already there; Stop pauses a playing movie, and PlayPause toggles. "told" checks
// PlaybackChanged: pausing, resuming and F11 tell, while a progress report does not.
TEST(Player, PausesOnlyAMovieOnScreen)
{
    const std::vector<Story> stories = {
        {"a movie on screen pauses and goes on, and a media control is told", After(FirstTwoPlay,
                                                                                    {
                                                                                        {"status playing", {}},
                                                                                        {"told yes", {}},
                                                                                        {"pause", {"pause"}},
                                                                                        {"status paused", {}},
                                                                                        {"told yes", {}},
                                                                                        {"report progress 2", {}},
                                                                                        {"told no", {}},
                                                                                        {"pause", {"resume"}},
                                                                                        {"status playing", {}},
                                                                                        {"told yes", {}},
                                                                                        {"f11", {"fill screen"}},
                                                                                        {"told yes", {}},
                                                                                    })},
        {"the loading display, a failure and a plain page do not pause",
         {
             {"choose m1 one", {"page m1 #1"}},
             {"pause", {}},
             {"report ready 1 m1", {"play 1 m1 'one' replace"}},
             {"report starting 1", {}},
             {"pause", {}},
             {"status stopped", {}},
             {"report failed 1 usable 无法连接", {}},
             {"pause", {}},
             {"choose page intro", {"stop", "navigate page"}},
             {"commit page", {}},
             {"pause", {}},
             {"status stopped", {}},
         }},
        {"play and pause put the movie into a state, whatever came before; stop pauses",
         After(FirstTwoPlay,
               {
                   {"play", {}},
                   {"hold", {"pause"}},
                   {"hold", {}},
                   {"stop", {}},
                   {"pause", {"resume"}},
                   {"play", {}},
                   {"stop", {"pause"}},
                   {"status paused", {}},
                   {"play", {"resume"}},
                   {"status playing", {}},
               })},
        {"nothing chosen, loading, failed: play and pause do nothing",
         {
             {"play", {}},
             {"hold", {}},
             {"choose m1 one", {"page m1 #1"}},
             {"hold", {}},
             {"play", {}},
             {"report ready 1 m1", {"play 1 m1 'one' replace"}},
             {"report failed 1 usable 无法连接", {}},
             {"stop", {}},
             {"status stopped", {}},
         }},
        {"a movie that fails while on screen, paused or not, is no longer playing",
         After(FirstTwoPlay,
               {
                   {"pause", {"pause"}},
                   {"report failed 2 spent 内容", {}},
                   {"status stopped", {}},
                   {"told yes", {}},
                   {"pause", {}},
               })},
        {"a burst of play/pause ends as its last says",
         After(FirstTwoPlay,
               [] {
                   // 3,000 toggles, an even count, so the burst ends playing, as it began, and one
                   // more toggle pauses.
                   std::vector<Step> burst;
                   for (int i = 0; i < 3000; ++i)
                       burst.push_back({"pause", {i % 2 == 0 ? "pause" : "resume"}});
                   burst.push_back({"status playing", {}});
                   burst.push_back({"pause", {"pause"}});
                   burst.push_back({"status paused", {}});
                   return burst;
               }())},
        {"the next choice plays, unpaused", After(FirstTwoPlay,
                                                  {
                                                      {"pause", {"pause"}},
                                                      {"choose m3 three", {"play 3 m3 'three' push"}},
                                                      {"status stopped", {}},
                                                      {"report playing 3", {}},
                                                      {"status playing", {}},
                                                      {"pause", {"pause"}},
                                                  })},
    };
    for (const Story& story : stories)
        Tell(story);
}

// The user's fullscreen (F11) and a page's fullscreen are kept apart. The window fills the screen
// while either is on, Esc and F11 end both, and the page's own exit ends only the page's. While a
// modal window is open, fullscreen is left and refused, a page asking for it is told to leave, and
// Esc passes to the window. The desktop taking the screen back or a crash ends fullscreen too,
// before any reload is ordered.
TEST(Player, FillsTheScreenForTheUserAndForAPage)
{
    const std::vector<Story> stories = {
        {"F11 in and out, Esc out; Esc in a window is not the player's",
         After(FirstTwoPlay,
               {
                   {"esc passed", {}},
                   {"f11", {"fill screen"}},
                   {"fullscreen yes", {}},
                   {"choose m3 three", {"play 3 m3 'three' push"}},
                   {"fullscreen yes", {}},
                   {"f11", {"back in window"}},
                   {"f11", {"fill screen"}},
                   {"esc taken", {"back in window"}},
                   {"esc passed", {}},
                   {"fullscreen no", {}},
               })},
        {"a page's fullscreen ends with the page's, and the user's ends it too",
         After(FirstTwoPlay,
               {
                   {"page-fullscreen on", {"fill screen"}},
                   {"page-fullscreen on", {}},
                   {"page-fullscreen off", {"back in window"}},
                   {"page-fullscreen on", {"fill screen"}},
                   {"esc taken", {"page leaves fullscreen", "back in window"}},
                   {"page-fullscreen off", {}},
                   {"fullscreen no", {}},
               })},
        {"the user's fullscreen outlasts a page's", After(FirstTwoPlay,
                                                          {
                                                              {"f11", {"fill screen"}},
                                                              {"page-fullscreen on", {}},
                                                              {"page-fullscreen off", {}},
                                                              {"fullscreen yes", {}},
                                                              {"page-fullscreen on", {}},
                                                              {"f11", {"page leaves fullscreen", "back in window"}},
                                                          })},
        {"a modal window: fullscreen is left before it shows and is not taken while it is open, Esc passes",
         After(FirstTwoPlay,
               {
                   {"f11", {"fill screen"}},
                   {"modal open", {"back in window"}},
                   {"fullscreen no", {}},
                   {"f11", {}},
                   {"fullscreen no", {}},
                   {"page-fullscreen on", {"page leaves fullscreen"}},
                   {"fullscreen no", {}},
                   {"esc passed", {}},
                   {"pause", {"pause"}},
                   {"modal closed", {}},
                   {"f11", {"fill screen"}},
                   {"page-fullscreen on", {}},
                   {"modal open", {"page leaves fullscreen", "back in window"}},
                   {"modal closed", {}},
                   {"page-fullscreen on", {"fill screen"}},
               })},
        {"the desktop takes the screen back, or the page's process ends",
         After(FirstTwoPlay,
               {
                   {"page-fullscreen on", {"fill screen"}},
                   {"screen-taken", {"page leaves fullscreen", "back in window"}},
                   {"fullscreen no", {}},
                   {"esc passed", {}},
                   {"page-fullscreen on", {"fill screen"}},
                   {"ended crash", {"back in window", "page m2 #2 notice"}},
                   {"fullscreen no", {}},
               })},
    };
    for (const Story& story : stories)
        Tell(story);
}

// Rows are numbered from 0, separators and titles without an address included. Next and Previous
// skip rows without an address and do nothing at the ends. They start from the playing row, or
// from the selected row when nothing has played since the list was last filled. Playing a row
// shows it with "episode" before loading it, and these rows' addresses are navigated to with
// LoadAddress.
TEST(Player, PlaysTheRowsOfThePlaylist)
{
    const std::vector<Story> stories = {
        {"Next and Previous go from the row playing, over rows that play nothing, and the ends stay ends",
         {
             {"neighbours no no", {}},
             {"rows p1:a1 p2:a2 - intro p3:b1 -", {}},
             {"told yes", {}},
             {"neighbours yes no", {}},
             {"previous", {}},
             {"next", {"episode 0 'a1'", "navigate p1"}},
             {"next", {"episode 1 'a2'", "navigate p2"}},
             {"next", {"episode 4 'b1'", "navigate p3"}},
             {"neighbours no yes", {}},
             {"next", {}},
             {"previous", {"episode 1 'a2'", "navigate p2"}},
         }},
        {"a double-click on a title without an address shows it and plays nothing; a separator does nothing",
         {
             {"rows p1:a1 - intro p2:b1", {}},
             {"row 2", {"episode 2 'intro'"}},
             {"row 1", {}},
             {"row 9", {}},
             {"neighbours yes yes", {}}, // from the row selected
             {"next", {"episode 3 'b1'", "navigate p2"}},
         }},
        {"before any row plays, and once the list is filled anew, Next goes from the row selected",
         {
             {"rows p1:a1 p2:a2 p3:a3", {}},
             {"select 1", {}},
             {"next", {"episode 2 'a3'", "navigate p3"}},
             {"rows p1:x p2:y", {}},
             {"told yes", {}},
             {"select 0", {}},
             {"previous", {}},
             {"next", {"episode 1 'y'", "navigate p2"}},
         }},
        {"Raise and Quit are the window's", {{"raise", {"raise"}}, {"quit", {"quit"}}}},
    };
    for (const Story& story : stories)
        Tell(story);
}

// The first two rows of a playlist of three episodes play, the first by a double-click, the second by Next.
const std::vector<Step> FirstTwoRowsPlay = {
    {"rows m1:one m2:two m3:three", {}},
    {"row 0", {"episode 0 'one'", "page m1 #1"}},
    {"commit m1", {}},
    {"report ready 1 m1", {"play 1 m1 'one' replace"}},
    {"answer 1 taken", {}},
    {"report starting 1", {}},
    {"report playing 1", {}},
    {"next", {"episode 1 'two'", "play 2 m2 'two' push"}},
    {"answer 2 taken", {}},
    {"report starting 2", {}},
    {"report playing 2", {}},
};

// The second episode, of 10 s (240 frames at 24 a second), plays from its first frame.
const std::vector<Step> SecondEndsAfterTenSeconds = After(FirstTwoRowsPlay, {
                                                                                {"length none", {}},
                                                                                {"report length 2 240 6144", {}},
                                                                                {"length 10000", {}},
                                                                                {"position 0", {}},
                                                                            });
// The announcement notice, made of the player's two text pieces around the next row's title,
// compared as one order.
const std::string FollowingThree =
    std::string("notice '") + Player::FollowingBefore + "three" + Player::FollowingAfter + "'";

// "report length CHOICE FRAMES RATE" gives the length: 240 frames at 6144/256 = 24 a second is
// 10,000 ms. Position counts only the time spent playing and stops at the length. "ended" is taken
// only for the current choice after it has reported playing; it pauses the movie and, when a later
// row has an address, shows the notice and plays that row 5 s later. Esc during the notice cancels
// it, and at the list's end nothing is announced.
TEST(Player, EndsAnEpisodeAtItsLastFrameAndAnnouncesTheNext)
{
    const std::vector<Story> stories = {
        {"only the time played counts, pauses left out, up to the end",
         After(SecondEndsAfterTenSeconds,
               {
                   {"wait 3000", {}},
                   {"position 3000", {}},
                   {"pause", {"pause"}},
                   {"wait 60000", {}},
                   {"position 3000", {}},
                   {"pause", {"resume"}},
                   {"wait 6500", {}},
                   {"position 9500", {}},
                   {"wait 2000", {}},
                   {"position 10000", {}}, // the page has not said yet that the last frame is on screen
                   {"status playing", {}},
                   {"report ended 2", {"pause", FollowingThree}},
                   {"status stopped", {}},
                   {"position 10000", {}},
                   {"told yes", {}},
                   {"wait 4999", {}},
                   {"wait 1", {"notice off", "episode 2 'three'", "play 3 m3 'three' push"}},
               })},
        {"Esc stays on the episode that ended, fullscreen kept; a second Esc leaves fullscreen",
         After(SecondEndsAfterTenSeconds,
               {
                   {"f11", {"fill screen"}},
                   {"report ended 2", {"pause", FollowingThree}},
                   {"esc taken", {"notice off"}},
                   {"fullscreen yes", {}},
                   {"wait 60000", {}},
                   {"esc taken", {"back in window"}},
                   {"esc not", {}},
               })},
        {"at the end of the list nothing is announced and nothing plays",
         After(SecondEndsAfterTenSeconds,
               {
                   {"next", {"episode 2 'three'", "play 3 m3 'three' push"}},
                   {"answer 3 taken", {}},
                   {"report starting 3", {}},
                   {"report playing 3", {}},
                   {"report length 3 240 6144", {}},
                   {"report ended 3", {"pause"}},
                   {"wait 60000", {}},
                   {"esc not", {}},
               })},
        {"another choice while the next is announced takes its place",
         After(SecondEndsAfterTenSeconds,
               {
                   {"report ended 2", {"pause", FollowingThree}},
                   {"choose m1 one", {"play 3 m1 'one' push"}},
                   {"length none", {}},
                   {"position 0", {}},
                   {"answer 3 taken", {}},
                   {"wait 60000", {"fail 3"}},
               })},
        {"an end told for an earlier choice, or before the first frame, is not this episode's",
         After(SecondEndsAfterTenSeconds,
               {
                   {"report ended 1", {}},
                   {"choose m3 three", {"play 3 m3 'three' push"}},
                   {"report length 3 240 6144", {}},
                   {"report ended 3", {}},
                   {"report ended 2", {}},
                   {"status stopped", {}},
               })},
        {"a movie of no known end plays on, as long as it plays", After(FirstTwoPlay,
                                                                        {
                                                                            {"length none", {}},
                                                                            {"wait 3600000", {}},
                                                                            {"status playing", {}},
                                                                            {"position 3600000", {}},
                                                                        })},
    };
    for (const Story& story : stories)
        Tell(story);
}

// What the page shows of its own accord is told to a screen reader as well, once, when it comes up.
TEST(Player, TellsAScreenReaderWhatThePageShowsOfItsOwnAccord)
{
    const std::string loading = Player::LoadingMessage;
    const std::string notFound = "视频服务器没有给出这一集（HTTP 404），无法播放。";
    // Announcements go to Announce, not to the order list. A movie choice announces the loading
    // message, and "playing" announces the playing prefix with the title. A page's failure text is
    // announced once, with a repeated report for a settled choice saying nothing. The player's own
    // stall and crash messages are announced, and a plain page announces nothing.
    const std::vector<Story> stories = {
        {"the loading display, the start, and a movie that cannot play",
         {
             {"choose m1 one", {"page m1 #1"}},
             {"said " + loading, {}},
             {"commit m1", {}},
             {"report ready 1 m1", {"play 1 m1 'one' replace"}},
             {"answer 1 taken", {}},
             {"report progress 1", {}},
             {"report starting 1", {}},
             {"said nothing", {}},
             {"report playing 1", {}},
             {"said " + std::string(Player::PlayingBefore) + "one", {}},
             {"choose m2 two", {"play 2 m2 'two' push"}},
             {"said " + loading, {}},
             {"answer 2 taken", {}},
             {"report failed 2 usable " + notFound, {}},
             {"said " + notFound, {}},
             // A report of a choice already settled tells nothing new.
             {"report failed 2 usable " + notFound, {}},
             {"said nothing", {}},
         }},
        {"the player's own failure, and a plain page, which is not the player's to tell",
         After(FirstTwoPlay,
               {
                   {"choose m3 three", {"play 3 m3 'three' push"}},
                   {"said " + loading, {}},
                   {"answer 3 taken", {}},
                   {"wait 30000", {"fail 3"}},
                   {"said " + std::string(Player::StallMessage), {}},
                   {"choose p1 page", {"stop", "navigate p1"}},
                   {"said nothing", {}},
               })},
        {"a web process that ends while a movie plays: the notice, and the failure the second time",
         After(FirstTwoPlay,
               {
                   {"ended crash", {"page m2 #2 notice"}},
                   {"said " + std::string(Player::CrashNotice), {}},
                   {"ended crash", {"page m2 #3 failure"}},
                   {"said " + std::string(Player::CrashFailure), {}},
               })},
    };
    for (const Story& story : stories)
        Tell(story);
}

TEST(Player, CarriesOutAWebProcessEndedWithinTheOrder)
{
    FakeView view;
    Player player(view);
    view.player = &player;
    // With this set, WebProcessEnded arrives while Choose is still inside EndWebProcess; the
    // player must still order the fresh page for m3, as load #2, right after "end".
    view.endSynchronously = true;
    for (const Step& step : FirstTwoPlay)
        Happen(player, view, step.event);
    view.orders.clear();
    player.ResponsivenessChanged(false);
    player.Choose(Long("m3"), "three");
    EXPECT_EQ(view.orders, (Orders{"end", "page m3 #2"}));
}

// ParsePageReport reads KIND CHOICE and, for some kinds, a rest. The rest is an address for ready
// and history, kept whole with its spaces, and spent or usable followed by text for failed. The
// kind is compared as its integer value, from ready 0 to history 5, and ended 8. A choice that is
// not a plain integer, an unknown kind, an unknown failure word or empty input gives no report.
TEST(PageReport, ReadsThePagesWords)
{
    struct Case
    {
        std::string said;
        std::optional<std::string> read; // kind, choice, spent and text
    };
    // Flattens a report into kind/choice/spent/text, so each case is a single string comparison.
    const auto Read = [](const PageReport& r) {
        return std::to_string(static_cast<int>(r.kind)) + "/" + std::to_string(r.choice) + "/" +
               (r.spent ? "spent" : "") + "/" + r.text;
    };
    const std::vector<Case> cases = {
        {"ready 3 http://a.test/x y.swf", "0/3//http://a.test/x y.swf"},
        {"progress 12", "1/12//"},
        {"starting 2", "2/2//"},
        {"playing 2", "3/2//"},
        {"failed 4 spent 这部影片的内容无法播放。", "4/4/spent/这部影片的内容无法播放。"},
        {"failed 4 usable 无法连接", "4/4//无法连接"},
        {"history 5 http://a.test/1.swf", "5/5//http://a.test/1.swf"},
        {"ended 6", "8/6//"},
        {"failed 4 broken text", std::nullopt},
        {"playing two", std::nullopt},
        {"playing 2x", std::nullopt},
        {"paused 2", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<PageReport> report = ParsePageReport(c.said);
        EXPECT_EQ(report ? std::optional<std::string>(Read(*report)) : std::nullopt, c.read) << c.said;
    }
    // A movie's length from its frame count and its frame rate in 1/256 frames a second, as its header has them.
    const std::vector<std::pair<std::string, std::optional<long>>> lengths = {
        {"length 1 240 6144", 10'000},         // 24 frames a second
        {"length 1 28800 6144", 1'200'000},    // an episode of 20 minutes
        {"length 1 65535 256", 65'535'000},    // the most frames, at one a second
        {"length 1 3 7680", 100},              // 30 frames a second
        {"length 1 100 6138", 4'170},          // 23.976, rounded down
        {"length 1 0 6144", std::nullopt},     // no frames
        {"length 1 240 0", std::nullopt},      // no frame rate
        {"length 1 65536 6144", std::nullopt}, // more than a header holds
        {"length 1 240", std::nullopt},
        {"length 1 240 24.0", std::nullopt},
    };
    // Each expected length equals frames × 256,000 / rate, rounded down, e.g. 100 frames at 6138
    // gives 25,600,000 / 6138 = 4,170.7, so 4,170 ms. Zero frames, a zero rate, more than 65,535
    // frames, or a missing or non-integer rate give no report at all, rather than a report with no
    // length.
    for (const auto& [said, milliseconds] : lengths) {
        const std::optional<PageReport> report = ParsePageReport(said);
        EXPECT_EQ(report ? std::optional<long>(report->length.count()) : std::nullopt, milliseconds) << said;
    }
}

} // namespace
