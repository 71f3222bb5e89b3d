#pragma once

#include "common/text.h"
#include "platform/window_layer.h"

#include <memory>

class wxWebView;
class wxWindow;
class wxWebViewEvent;

// The embedded HTML browser: a web view with text-only zoom in five levels, an offline mode and a silent mode.
class BrowserControl
{
public:
    // Null when the web view cannot be made.
    static std::unique_ptr<BrowserControl> Create(wxWindow* parent, const ControlDefinition& definition);

    ~BrowserControl();
    BrowserControl(const BrowserControl&) = delete;
    BrowserControl& operator=(const BrowserControl&) = delete;

    wxWindow* Widget() const;

    void Navigate(const Text& address);

    int FontSize() const { return fontSize_; }
    void SetFontSize(int level);
    bool Offline() const { return offline_; }
    void SetOffline(bool offline) { offline_ = offline; }
    bool Silent() const { return silent_; }
    void SetSilent(bool silent);
    Text Url() const;
    Text StatusText() const { return Text(); }
    Text PageCaption() const;

private:
    explicit BrowserControl(wxWebView* view) : view_(view) {}
    void OnNavigating(wxWebViewEvent& event);

    wxWebView* view_;
    int fontSize_ = 2;
    bool offline_ = false;
    bool silent_ = false;
};
