// Links on the web open in a new tab of the browser the game runs in; under
// node there is none, and that is said once.
#include <emscripten.h>

#include "engine/DesktopBrowser.h"
#include "engine/Log.h"

namespace engine {

bool OpenInDesktopBrowser(const std::string& url, const std::string&) {
    const int opened = EM_ASM_INT(
        {
            if (typeof window === 'undefined' || !window.open)
                return 0;
            window.open(UTF8ToString($0), '_blank', 'noopener');
            return 1;
        },
        url.c_str());
    if (!opened)
        LogWarning("open link: no browser here to open " + url);
    return opened != 0;
}

void PollDesktopBrowsers() {}

}  // namespace engine
