#include "common/code_page.h"
#include "common/site_configuration.h"
#include "gui/program_actions.h"
#include "gui/program_process.h"
#include "gui/sound_server.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window_layer.h"
#include "platform/ui/window_layer_native.h"
#include "platform/web/flash_content.h"
#include "playback/mobile_video.h"
#include "sample_site.h"
#include "search/search_command.h"
#include "shell/playlist.h"
#include "shell/program_state.h"
#include "shell/windows.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/webview.h>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

wxDialog* ModalDialog(const char* name)
{
    auto* dialog = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName(name));
    return dialog != nullptr && dialog->IsModal() && dialog->IsShown() ? dialog : nullptr;
}

// Runs action on the dialog once it shows modally. A timer, not a queued call, because it must fire inside
// the dialog's own loop, which starts only after the code that shows the dialog has been entered.
class WhenModal : public wxTimer
{
public:
    WhenModal(const char* name, std::function<void(wxDialog&)> action)
        : name_(name), action_(std::move(action)), deadline_(wxGetLocalTimeMillis() + 10'000)
    {
        StartOnce(20);
    }

    void Notify() override
    {
        wxDialog* dialog = ModalDialog(name_);
        if (dialog == nullptr) {
            if (wxGetLocalTimeMillis() > deadline_) {
                ADD_FAILURE() << name_ << " did not show";
                EndScenario();
            }
            StartOnce(20);
            return;
        }
        action_(*dialog);
        // A box left open would hold the scenario until the time limit.
        if (::testing::Test::HasFailure())
            EndScenario();
        delete this;
    }

private:
    const char* name_;
    std::function<void(wxDialog&)> action_;
    wxLongLong deadline_;
};

void ClickOn(wxWindow& control)
{
    ASSERT_TRUE(ClickOnDisplay(control));
}

wxTextCtrl* FieldOf(wxDialog& box)
{
    for (wxWindow* child : box.GetChildren()) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child))
            return field;
    }
    return nullptr;
}

// The texts of the box's labels, and of its buttons too when asked.
std::vector<std::string> LabelsOf(wxDialog& box, bool withButtons = true)
{
    std::vector<std::string> labels;
    for (wxWindow* child : box.GetChildren()) {
        if (dynamic_cast<wxStaticText*>(child) != nullptr || (withButtons && dynamic_cast<wxButton*>(child) != nullptr))
            labels.push_back(Utf8(child->GetLabel()));
    }
    return labels;
}

// Types into the input box on the display, as the user would.
void TypeInto(wxDialog& box, const std::string& text)
{
    wxTextCtrl* field = FieldOf(box);
    ASSERT_NE(field, nullptr);
    // The toolkit places the box on the display a moment after it reports it shown.
    Pump(std::chrono::milliseconds(300));
    const std::string title = Utf8(box.GetTitle());
    ASSERT_TRUE(Xdotool("search --sync --name '^" + title + "$' windowfocus --sync"));
    ASSERT_TRUE(Xdotool("type --delay 50 '" + text + "'"));
    EXPECT_TRUE(WaitUntil([&] { return Utf8(field->GetValue()) == text; })) << Utf8(field->GetValue());
}

std::vector<std::string> PlaylistEntries()
{
    std::vector<std::string> entries;
    for (int i = 0; i < ListBoxCount(PlaylistBox); ++i)
        entries.push_back(TextToUtf8(ListBoxEntry(PlaylistBox, i)));
    return entries;
}

class SearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        ASSERT_TRUE(site.Start());
        sites.searchSiteHost = Text(site.Host());
        sites.videoSiteHost = Text(site.Host());
        sites.playerHost = Text(site.Host());
        // The child is a copy of this process: sites is at the same address there.
        run.before = [this] { UseSearchSitesForTests(&sites); };
    }

    SampleSite site;
    SiteConfiguration sites;
    ProgramRun run;
};

TEST_F(SearchTest, TypedNameConfirmedInTheInputBoxFillsThePlaylist)
{
    const ProgramOutcome outcome = RunProgram(
        [port = std::to_string(site.Port())] {
            new WhenModal(InputBoxName, [](wxDialog& box) {
                EXPECT_EQ(Utf8(box.GetTitle()), "搜索");
                EXPECT_THAT(LabelsOf(box), ElementsAre("输入您想看的电视剧的名字", "确认输入(&O)", "取消(&C)"));
                wxTextCtrl* field = FieldOf(box);
                ASSERT_NE(field, nullptr);
                EXPECT_TRUE(field->IsEmpty());
                EXPECT_TRUE(field->IsSingleLine());
                EXPECT_FALSE(field->HasFlag(wxTE_PASSWORD));
                // Modal for the whole program.
                EXPECT_FALSE(NativeWindow(MainWindow)->IsEnabled());
                EXPECT_FALSE(NativeWindow(PlaylistWindow)->IsEnabled());
                TypeInto(box, "24");
                ClickOn(*box.FindWindow(wxID_OK));
            });
            ChooseSearchSeries();

            // "24小时": a show of 24 episodes, then one without any.
            const std::vector<std::string> entries = PlaylistEntries();
            ASSERT_EQ(entries.size(), 26u);
            EXPECT_EQ(entries[0],
                      "24小时 第1集| |播放地址| |http://127.0.0.1:" + port + "/player.php/sid/hours1e001/v.swf");
            EXPECT_THAT(entries[23], testing::StartsWith("24小时 第24集| |播放地址| |"));
            EXPECT_EQ(entries[24], "\r\n");
            EXPECT_EQ(entries[25], "\r\n");
            EXPECT_EQ(TextToUtf8(SearchTerm), "24");
            EXPECT_THAT(TextToUtf8(PageText), testing::HasSubstr("24小时 第二季 详情"));
            EXPECT_FALSE(wxIsBusy());
            EXPECT_TRUE(NativeWindow(PlaylistWindow)->IsEnabled());
        },
        run);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_THAT(site.RequestLog(),
                ElementsAre("/search_video/q_24", "/show_page/id_hours1.html", "/show_detail/id_hours1.html",
                            "/show_page/id_hours2.html", "/show_detail/id_hours2.html"));
}

// The window manager's close request of the main window ends the program whenever it comes: while the input box
// is open, right after Return in it (before the search begins), and while the not-found box shows. SIGTERM, as the
// session ending sends it, closes the main window the same way.
TEST_F(SearchTest, ACloseRequestWhileABoxHoldsTheProgramEndsIt)
{
    struct Way
    {
        const char* name;
        void (*ask)();
    };
    const Way ways[] = {
        {"the window manager's close request", [] { RequestClose(MainWindow); }},
        {"SIGTERM", [] { std::raise(SIGTERM); }},
    };
    struct Moment
    {
        const char* name;
        std::function<void(void (*)())> scenario;
    };
    const Moment moments[] = {
        {"while the input box is open",
         [](void (*ask)()) {
             new WhenModal(InputBoxName, [ask](wxDialog& box) {
                 TypeInto(box, "24");
                 ask();
             });
             ChooseSearchSeries();
         }},
        {"right after Return in the input box",
         [](void (*ask)()) {
             new WhenModal(InputBoxName, [ask](wxDialog& box) {
                 TypeInto(box, "24");
                 ASSERT_TRUE(Xdotool("key Return"));
                 ask();
             });
             ChooseSearchSeries();
         }},
        {"while the not-found box shows",
         [](void (*ask)()) {
             new WhenModal(InputBoxName, [](wxDialog& box) {
                 TypeInto(box, "zzz");
                 ASSERT_TRUE(Xdotool("key Return"));
             });
             new WhenModal(MessageBoxName, [ask](wxDialog&) { ask(); });
             ChooseSearchSeries();
         }},
    };
    run.scenarioEndsChild = false;
    run.limit = std::chrono::seconds(30);
    for (const Way& way : ways) {
        for (const Moment& moment : moments) {
            SCOPED_TRACE(std::string(way.name) + " " + moment.name);
            const ProgramOutcome outcome = RunProgram([&] { moment.scenario(way.ask); }, run);
            EXPECT_TRUE(outcome.exited) << "signal " << outcome.signal;
            EXPECT_EQ(outcome.exitCode, 0);
        }
    }
}

TEST_F(SearchTest, CancellingOrClosingTheInputBoxChangesNothing)
{
    const std::function<void(wxDialog&)> dismissals[] = {
        [](wxDialog& box) { ClickOn(*box.FindWindow(wxID_CANCEL)); },
        // As the window manager's close request would.
        [](wxDialog& box) { box.Close(); },
    };
    for (const auto& dismiss : dismissals) {
        const ProgramOutcome outcome = RunProgram(
            [&dismiss] {
                AppendToPlaylist(Text("earlier entry"));
                SearchTerm = Text("earlier name");
                PageText = Text("earlier page");
                new WhenModal(InputBoxName, [&dismiss](wxDialog& box) {
                    // The last name is not offered again.
                    EXPECT_TRUE(FieldOf(box)->IsEmpty());
                    TypeInto(box, "24");
                    dismiss(box);
                });
                ChooseSearchSeries();
                EXPECT_EQ(ModalDialog(InputBoxName), nullptr);
                EXPECT_THAT(PlaylistEntries(), ElementsAre("earlier entry"));
                EXPECT_EQ(SearchTerm, Text("earlier name"));
                EXPECT_EQ(PageText, Text("earlier page"));
            },
            run);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_THAT(site.RequestLog(), IsEmpty());
    }
}

TEST_F(SearchTest, NameNotFoundEmptiesTheListThenShowsTheMessageUnderTheNormalCursor)
{
    const ProgramOutcome outcome = RunProgram(
        [] {
            AppendToPlaylist(Text("earlier entry"));
            new WhenModal(InputBoxName, [](wxDialog& box) {
                TypeInto(box, "zz");
                ClickOn(*box.FindWindow(wxID_OK));
            });
            bool boxShown = false;
            new WhenModal(MessageBoxName, [&boxShown](wxDialog& box) {
                boxShown = true;
                EXPECT_EQ(Utf8(box.GetTitle()), "信息：");
                EXPECT_THAT(LabelsOf(box, false), ElementsAre("对不起，没有找到此电视剧"));
                for (wxWindow* child : box.GetChildren())
                    EXPECT_EQ(dynamic_cast<wxStaticBitmap*>(child), nullptr) << "the box shows an icon";
                EXPECT_EQ(box.GetParent(), nullptr);
                EXPECT_FALSE(NativeWindow(PlaylistWindow)->IsEnabled());
                EXPECT_THAT(PlaylistEntries(), IsEmpty());
                EXPECT_FALSE(wxIsBusy());
                box.EndModal(wxID_OK);
            });
            ChooseSearchSeries();
            EXPECT_TRUE(boxShown);
            EXPECT_EQ(TextToUtf8(SearchTerm), "zz");
        },
        run);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_THAT(site.RequestLog(), ElementsAre("/search_video/q_zz"));
}

// The paths under folder whose name holds one of the names.
std::vector<std::string> PathsNamed(const std::filesystem::path& folder, const std::vector<std::string>& names)
{
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        for (const std::string& programName : names) {
            if (name.find(programName) != std::string::npos)
                found.push_back(it->path().string());
        }
    }
    return found;
}

// Once a search begins, the player starts the emulator for the site's movies out of sight: until an episode is
// chosen the window looks exactly as before, pixel for pixel, and the player's address and the caption stay. The
// first episode then plays in that emulator with its sound, chosen at once or later, and the history holds no entry
// of the page made ready.
TEST_F(SearchTest, AFilledPlaylistGetsThePlayerReadyOutOfSight)
{
    if (!FlashSupportBuilt())
        GTEST_SKIP() << "built without Flash support";
    for (const bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "the first episode chosen at once" : "the first episode chosen once ready");
        SoundServer sound;
        ASSERT_TRUE(sound.Running()) << "pulseaudio did not start";
        run.before = [this, &sound] {
            UseSearchSitesForTests(&sites);
            setenv("PULSE_SERVER", sound.Address().c_str(), 1);
        };
        const ProgramOutcome outcome = RunProgram(
            [&sound, atOnce, root = "http://" + site.Host() + "/"] {
                // The empty player, once painted: loaded, its blank page (white) on the screen rather than the
                // window's background behind the view (a busy machine may paint a loaded page seconds late), and
                // the same for a second.
                ASSERT_TRUE(WaitUntil([] { return !PlayerView()->IsBusy(); }));
                std::vector<unsigned> empty = PlayerScreenPixels();
                int steadyLooks = 0;
                ASSERT_TRUE(WaitUntil(
                    [&empty, &steadyLooks] {
                        Pump(std::chrono::milliseconds(250));
                        std::vector<unsigned> now = PlayerScreenPixels();
                        const bool painted =
                            std::count(now.begin(), now.end(), 0xFFFFFFu) > static_cast<long>(now.size() / 2);
                        steadyLooks = painted && now == empty ? steadyLooks + 1 : 0;
                        empty = std::move(now);
                        return steadyLooks >= 4;
                    },
                    std::chrono::seconds(20)));
                ASSERT_FALSE(empty.empty());
                const std::string address = PlayerUrl();
                const std::string caption = Caption();
                new WhenModal(InputBoxName, [](wxDialog& box) {
                    TypeInto(box, "24");
                    ASSERT_TRUE(Xdotool("key Return"));
                });
                EXPECT_EQ(FlashModulesServed(), 0);
                ChooseSearchSeries();
                ASSERT_GE(ListBoxCount(PlaylistBox), 2);
                if (!atOnce) {
                    // The emulator starts meanwhile, in a page that shows nothing and says it is there to nobody.
                    EXPECT_TRUE(WaitUntil([] { return FlashModulesServed() == 1; }, std::chrono::seconds(20)));
                    for (int look = 0; look < 20; ++look) {
                        Pump(std::chrono::milliseconds(250));
                        const std::vector<unsigned> now = PlayerScreenPixels();
                        const auto differing = std::inner_product(now.begin(), now.end(), empty.begin(), 0L,
                                                                  std::plus<>(), std::not_equal_to<>());
                        EXPECT_EQ(differing, 0) << "pixels differ from the empty player, look " << look;
                        EXPECT_EQ(PlayerUrl(), address);
                        EXPECT_EQ(Caption(), caption);
                    }
                    EXPECT_THAT(FlashState(), testing::StartsWith(root + " ready-ahead|"));
                }
                DoubleClickEntry(0);
                const std::string entry = TextToUtf8(ListBoxEntry(PlaylistBox, 0));
                const std::string episode = entry.substr(entry.rfind("| |") + 3);
                EXPECT_TRUE(WaitUntil([&] { return FlashState().rfind(episode + " playing|", 0) == 0; },
                                      std::chrono::seconds(60)))
                    << FlashState();
                ExpectHeard(sound, std::chrono::seconds(3), true);
                EXPECT_EQ(FlashModulesServed(), 1);
                EXPECT_EQ(PlayerUrl(), episode);
                EXPECT_EQ(Caption(), entry.substr(0, entry.find("| |")));
                for (const auto& item : PlayerView()->GetBackwardHistory())
                    EXPECT_NE(item->GetUrl().utf8_string(), root);
            },
            run);
        EXPECT_EQ(outcome.exitCode, 0);
    }
}

// A whole run (a search, two episodes, the mobile window) keeps nothing: the browsers' website data stays in
// memory, and no file or folder of the program's name is left in the user's folders.
TEST_F(SearchTest, ARunLeavesNoFilesOfItsOwn)
{
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("player-run-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    run.before = [this, home] {
        UseSearchSitesForTests(&sites);
        setenv("HOME", home.c_str(), 1);
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            unsetenv(variable);
        setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
        std::filesystem::create_directories(home / "run");
        std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    };
    run.scenarioEndsChild = false;
    const ProgramOutcome outcome = RunProgram(
        [] {
            new WhenModal(InputBoxName, [](wxDialog& box) {
                TypeInto(box, "24");
                ClickOn(*box.FindWindow(wxID_OK));
            });
            ChooseSearchSeries();
            ASSERT_GE(ListBoxCount(PlaylistBox), 2);
            for (int episode = 0; episode < 2; ++episode) {
                DoubleClickEntry(episode);
                const std::string entry = TextToUtf8(ListBoxEntry(PlaylistBox, episode));
                const std::string address = entry.substr(entry.rfind("| |") + 3);
                EXPECT_TRUE(WaitUntil([&] { return FlashState().rfind(address + " playing|", 0) == 0; },
                                      std::chrono::seconds(60)))
                    << FlashState();
            }
            wxTheApp->CallAfter([] { NativeWindow(MobileVideoWindow)->Close(); });
            OpenMobileVideoWindow();
            EXPECT_FALSE(IsWindowOpen(MobileVideoWindow));
            NativeWindow(MainWindow)->Close();
        },
        run);
    EXPECT_EQ(outcome.exitCode, 0);
    char program[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", program, sizeof program - 1), 0);
    // The program's own name, and this test's, which the program runs as here.
    EXPECT_EQ(PathsNamed(home, {"series-player", std::filesystem::path(program).filename().string()}),
              std::vector<std::string>());
    std::filesystem::remove_all(home);
}

} // namespace
