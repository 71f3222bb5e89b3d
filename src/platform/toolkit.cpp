#include "platform/toolkit.h"

#include "platform/window_layer.h"

#include <clocale>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

namespace {

bool loopStarted = false;

class ProgramApp : public wxApp
{
public:
    bool OnInit() override
    {
        // The program ends when its own windows say so, not when the last frame closes.
        SetExitOnFrameDelete(false);
        wxInitAllImageHandlers();
        return true;
    }
};

} // namespace

bool InitializeToolkit()
{
    if (IsToolkitInitialized())
        return true;
    wxApp::SetInstance(new ProgramApp);
    static char programName[] = "series-player";
    static char* argv[] = {programName, nullptr};
    int argc = 1;
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return false;
    // The toolkit leaves the "C" locale in place; without the user's locale, Chinese window titles lose their
    // legacy title property and input methods misbehave.
    std::setlocale(LC_ALL, "");
    return true;
}

bool IsToolkitInitialized()
{
    return wxTheApp != nullptr;
}

void RunMessageLoop()
{
    loopStarted = true;
    if (!AnyWindowOpen())
        return;
    wxTheApp->MainLoop();
}

void QuitMessageLoopIfNoWindowLeft()
{
    if (loopStarted && !AnyWindowOpen() && wxTheApp)
        wxTheApp->ExitMainLoop();
}
