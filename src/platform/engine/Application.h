#pragma once
// The application object: frame-rate target, data folders, URLs, quit, and the
// focus/background state that backends report. All of it belongs to the current
// world (kept by its scene) except the resource roots, which the process sets
// before it makes a world.

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Application {
  public:
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    /// Vertical-sync count (0 off, 1 every refresh); the backend reports it.
    static int VSyncCount();
    static void SetVSyncCount(int count);

    /// The app's private writable folder (the save file lives here).
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(std::string path);
    /// The read-only folder shipped with the app.
    static const std::string& StreamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);
    /// The built-in resources folders, searched in order.
    static const std::vector<std::string>& ResourceRoots();
    static void SetResourceRoots(std::vector<std::string> roots);
    /// Resolves a file under the resource roots; empty when absent.
    static std::string FindResourceFile(const std::string& relativePath);

    static std::string Version();
    static void SetVersion(std::string version);

    /// Opens an http or https address in the system's browser (the backend
    /// decides how) and writes a "url" trace line; any other address is
    /// refused with one warning.
    static void OpenURL(const std::string& url);
    /// An http:// or https:// address with no spaces or control characters.
    static bool IsWebAddress(const std::string& url);
    static void SetOpenURLHandler(std::function<void(const std::string&)> handler);
    static const std::string& LastOpenedURL();

    /// Asks the frame loop to end after this frame; the quit hooks run first.
    static void Quit();
    static bool QuitRequested();
    static void ClearQuit();

    static bool IsFocused();
    static bool IsPaused();
    // Backends call these; they dispatch the app hooks to the scene.
    static void NotifyFocus(bool focused);
    static void NotifyPause(bool paused);

    /// A request for a full garbage collection: nothing to collect here.
    static void RequestGarbageCollection() {}
};

}  // namespace engine
