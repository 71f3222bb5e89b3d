#pragma once

#include "common/text.h"
#include "platform/web/flash_content.h"
#include "platform/window_model/window_definition.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include <wx/string.h>
#include <wx/timer.h>

class wxWebView;
class wxWindow;
class wxWebViewEvent;

// The embedded HTML browser: a web view with text-only zoom in five levels, an offline mode and a silent mode.
// It follows only http and https addresses (see NavigableAddress), and about:blank: a page's own navigation, of its
// window or of a frame, to any other scheme is refused. Flash content, named by a .swf address or sent as
// application/x-shockwave-flash, is shown through the bundled emulator. Website data (cookies, caches, storage)
// stays in memory and ends with the program.
class BrowserControl
{
public:
    // Null when the web view cannot be made.
    static std::unique_ptr<BrowserControl> Create(wxWindow* parent, const ControlDefinition& definition);

    ~BrowserControl();
    BrowserControl(const BrowserControl&) = delete;
    BrowserControl& operator=(const BrowserControl&) = delete;

    wxWindow* Widget() const;

    // A plain navigation; an address that NavigableAddress refuses leaves the page as it is. title names what the
    // program means to show there, for screen readers while the page has no title of its own, and for the page
    // that plays Flash content.
    void Navigate(const Text& address, const Text& title = Text());

    // Makes the control ready to show the Flash movie at address, and the other movies of its site, sooner: while
    // the control shows nothing yet, the emulator page for that site is loaded and its emulator started out of
    // sight. The control looks as before, its address stays, and the history gains no entry the user can walk to;
    // the first movie of the site then plays in that page. Anything else changes nothing.
    void PrepareFor(const Text& address);

    // changed(title) when Back or Forward bring back a page that the program sent the control to, chosen under
    // another title than the one last shown.
    void WhenChosenPageShown(std::function<void(const Text& title)> changed) { chosenPageShown_ = std::move(changed); }

    int FontSize() const { return fontSize_; }
    void SetFontSize(int level);
    bool Offline() const { return offline_; }
    void SetOffline(bool offline) { offline_ = offline; }
    bool Silent() const { return silent_; }
    void SetSilent(bool silent);
    Text Url() const;
    Text StatusText() const { return Text(); }
    Text PageCaption() const;

    // The view's address has changed: by Back and Forward too.
    void OnAddressChanged();

private:
    explicit BrowserControl(wxWebView* view) : view_(view) {}
    void OnNavigating(wxWebViewEvent& event);
    void OnTitleChanged(wxWebViewEvent& event);
    void NameForScreenReaders();
    // Shows the Flash movie at address from the event loop, unless the program has sent the control elsewhere by
    // then: a navigation decided before a later choice must not replace it.
    void ShowFlashLater(const wxString& address);
    void ShowFlash(const wxString& address);
    void LoadFlashPage(const wxString& address);
    // What the program chose the address under; for an address it did not choose (a page's own link to a movie),
    // what it chose last.
    const std::string& TitleChosenFor(const wxString& address) const;
    void OnFlashNews(FlashNews news);
    void OnFlashStartStalled();
    void GrantSoundToPageAsked(const std::string& address);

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
    // The .swf address whose emulator page is being loaded: its own navigation is let through.
    wxString flashPageAddress_;
    // Counts the movies handed to an emulator page already shown: only the last one's answer counts.
    int handOverSerial_ = 0;
    // Counts the addresses the program sent the control to: what was meant for an earlier one is not done.
    int choiceSerial_ = 0;
    // Runs while the emulator page starts a movie; the page is stuck when it runs out.
    wxTimer flashStartWatch_;
    // The emulator page started afresh for the current choice, if one was: it gets no second restart.
    wxString restartedFlashPage_;
    // The address of the page the program last asked for: that page may play sound from its start.
    std::string soundGrant_;
    // The address of the emulator page made ready ahead, as the view names it, and what the control showed before:
    // while the view shows that page, the control still names the address it had.
    std::string readyAheadAddress_;
    wxString addressBeforeReadyAhead_;
    // What the program last sent the control to show, and the control's name when it shows nothing named.
    std::string chosenTitle_;
    std::string designedName_;
    // The title each address was chosen under, for Back and Forward.
    std::map<std::string, std::string> chosenTitles_;
    std::function<void(const Text&)> chosenPageShown_;
    // Outlives this object in calls queued on the web view, which may outlive it.
    std::shared_ptr<BrowserControl*> self_ = std::make_shared<BrowserControl*>(this);
    int fontSize_ = 2;
    bool offline_ = false;
    bool silent_ = false;
};
