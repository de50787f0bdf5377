/*
 * Gives the program static access to an AppState that belongs to the current scene, so making
 * another scene current changes which values are read and written. The resource roots are kept
 * apart in one vector for the whole process. Changes of focus and pause are stored and then passed
 * to the scene's hooks, while a quit is only a flag that the frame loop polls. An address has to
 * pass IsWebAddress before it is recorded, logged, traced and given to the installed handler.
 */
#include "engine/Application.h"

#include <filesystem>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Trace.h"

namespace engine {
namespace {

struct AppState {
    int targetFrameRate = -1;
    int vSyncCount = 0;
    std::string persistentDataPath;
    std::string streamingAssetsPath;
    std::string version = "1.0.0";
    std::function<void(const std::string&)> openUrl;
    std::string lastUrl;
    bool quit = false;
    bool focused = true;
    bool paused = false;
};

/// The world's application state, kept by the scene.
AppState& App() {
    // Looked up afresh on every call, so no accessor holds on to the state of a scene that is no
    // longer current.
    return Scene::Current().State<AppState>();
}

/// Where built-in resources are found: the process's, set before the world is made.
std::vector<std::string> g_ResourceRoots;

}  // namespace

int Application::TargetFrameRate() {
    return App().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    App().targetFrameRate = fps;
}
int Application::VSyncCount() {
    return App().vSyncCount;
}
void Application::SetVSyncCount(int count) {
    App().vSyncCount = count;
}

// The reference points into the current scene's state: copy the string if it must outlast that
// scene or the next set.
const std::string& Application::PersistentDataPath() {
    return App().persistentDataPath;
}
void Application::SetPersistentDataPath(std::string path) {
    App().persistentDataPath = std::move(path);
}
const std::string& Application::StreamingAssetsPath() {
    return App().streamingAssetsPath;
}
void Application::SetStreamingAssetsPath(std::string path) {
    App().streamingAssetsPath = std::move(path);
}

const std::vector<std::string>& Application::ResourceRoots() {
    // An empty list counts as unset, so setting an empty list brings these defaults back on the
    // next call.
    if (g_ResourceRoots.empty()) {
        g_ResourceRoots = {CATGAME_RESOURCE_DIR, std::string(CATGAME_GENERATED_DIR) + "/resources"};
    }
    return g_ResourceRoots;
}
void Application::SetResourceRoots(std::vector<std::string> roots) {
    g_ResourceRoots = std::move(roots);
}

std::string Application::FindResourceFile(const std::string& relativePath) {
    // Only paths inside a resource folder: no "..", no absolute or drive paths.
    const std::filesystem::path rel(relativePath);
    // The ".." test looks at the plain text, so a name such as "a..b.png" is refused too. The
    // leading backslash is tested by hand because POSIX paths treat it as an ordinary character.
    // An embedded NUL would cut the name short once it reaches the system as a C string.
    if (relativePath.empty() || relativePath.find("..") != std::string::npos ||
        rel.has_root_path() || relativePath.front() == '\\' ||
        relativePath.find('\0') != std::string::npos)
        return {};
    // The first root that has the file wins, so an earlier root hides a file of the same name in a
    // later one. With the error code, a root that cannot be examined counts as a miss and does not
    // throw.
    for (const auto& root : ResourceRoots()) {
        std::error_code ec;
        const auto p = std::filesystem::path(root) / relativePath;
        if (std::filesystem::is_regular_file(p, ec))
            return p.string();
    }
    return {};
}

std::string Application::Version() {
    return App().version;
}
void Application::SetVersion(std::string version) {
    App().version = std::move(version);
}

bool Application::IsWebAddress(const std::string& url) {
    const auto hasPrefix = [&](const char* p) { return url.rfind(p, 0) == 0; };
    const std::size_t scheme = hasPrefix("https://") ? 8 : hasPrefix("http://") ? 7 : 0;
    if (scheme == 0 || url.size() == scheme)
        return false;
    // Unsigned, so that UTF-8 bytes of 0x80 and above do not turn negative and count as control
    // characters.
    for (const unsigned char c : url)
        if (c <= ' ' || c == 0x7F)
            return false;
    return true;
}

void Application::OpenURL(const std::string& url) {
    // The address goes to the system's browser: nothing but a web page.
    if (!IsWebAddress(url)) {
        LogWarning("Application.OpenURL: refused '" + url + "': not an http or https address");
        return;
    }
    App().lastUrl = url;
    Log("Application.OpenURL: " + url);
    Trace::WriteFields("url", {{"url", url}});
    // With no handler set the address has still been recorded and traced, but nothing opens it.
    if (App().openUrl)
        Guarded("OpenURL handler", [&] { App().openUrl(url); });
}
void Application::SetOpenURLHandler(std::function<void(const std::string&)> handler) {
    App().openUrl = std::move(handler);
}
const std::string& Application::LastOpenedURL() {
    return App().lastUrl;
}

void Application::Quit() {
    // Stays set until ClearQuit; Engine::Run tests it before each frame, so a flag left over ends
    // the next run with no frame.
    App().quit = true;
}
bool Application::QuitRequested() {
    return App().quit;
}
void Application::ClearQuit() {
    App().quit = false;
}

bool Application::IsFocused() {
    return App().focused;
}
bool Application::IsPaused() {
    return App().paused;
}

void Application::NotifyFocus(bool focused) {
    // Hooks hear only of changes. A world starts focused, so a first report of true sends nothing.
    if (App().focused == focused)
        return;
    // Stored before sending, so a hook that asks IsFocused gets the new value.
    App().focused = focused;
    Scene::Current().SendApplicationFocus(focused);
}

void Application::NotifyPause(bool paused) {
    if (App().paused == paused)
        return;
    // Same order as for focus: a hook that reports the same state again returns above and does not
    // recurse.
    App().paused = paused;
    Scene::Current().SendApplicationPause(paused);
}

}  // namespace engine
