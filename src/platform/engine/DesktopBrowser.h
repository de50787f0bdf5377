#pragma once
// Opening a web address in the desktop's browser: the opener program is run
// directly (no shell), with the address as its one argument, and is not
// waited for.

#include <string>

namespace engine {

/// Starts `opener` (looked up on PATH) with `url` as its only argument.
/// Returns false, with one warning logged, when it cannot be started.
bool OpenInDesktopBrowser(const std::string& url, const std::string& opener = "xdg-open");

/// Reaps the openers that have ended, with one warning for each that failed
/// (it found no browser, or the browser refused the address). Cheap: the
/// window calls it every frame.
void PollDesktopBrowsers();

}  // namespace engine
