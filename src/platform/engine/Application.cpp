#include "engine/Application.h"

#include <filesystem>

#include <nlohmann/json.hpp>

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
    std::vector<std::string> resourceRoots;
    std::string version = "1.0.0";
    std::function<void(const std::string&)> openUrl;
    std::string lastUrl;
    bool quit = false;
    bool focused = true;
    bool paused = false;
};

AppState g_App;

}  // namespace

int Application::TargetFrameRate() {
    return g_App.targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    g_App.targetFrameRate = fps;
}
int Application::VSyncCount() {
    return g_App.vSyncCount;
}
void Application::SetVSyncCount(int count) {
    g_App.vSyncCount = count;
}

const std::string& Application::PersistentDataPath() {
    return g_App.persistentDataPath;
}
void Application::SetPersistentDataPath(std::string path) {
    g_App.persistentDataPath = std::move(path);
}
const std::string& Application::StreamingAssetsPath() {
    return g_App.streamingAssetsPath;
}
void Application::SetStreamingAssetsPath(std::string path) {
    g_App.streamingAssetsPath = std::move(path);
}

const std::vector<std::string>& Application::ResourceRoots() {
    if (g_App.resourceRoots.empty()) {
        g_App.resourceRoots = {CATGAME_RESOURCE_DIR,
                               std::string(CATGAME_GENERATED_DIR) + "/resources"};
    }
    return g_App.resourceRoots;
}
void Application::SetResourceRoots(std::vector<std::string> roots) {
    g_App.resourceRoots = std::move(roots);
}

std::string Application::FindResourceFile(const std::string& relativePath) {
    // Only paths inside a resource folder: no "..", no absolute or drive paths.
    const std::filesystem::path rel(relativePath);
    if (relativePath.empty() || relativePath.find("..") != std::string::npos ||
        rel.has_root_path() || relativePath.front() == '\\' ||
        relativePath.find('\0') != std::string::npos)
        return {};
    for (const auto& root : ResourceRoots()) {
        std::error_code ec;
        const auto p = std::filesystem::path(root) / relativePath;
        if (std::filesystem::is_regular_file(p, ec))
            return p.string();
    }
    return {};
}

std::string Application::Version() {
    return g_App.version;
}
void Application::SetVersion(std::string version) {
    g_App.version = std::move(version);
}

bool Application::IsWebAddress(const std::string& url) {
    const auto hasPrefix = [&](const char* p) { return url.rfind(p, 0) == 0; };
    const std::size_t scheme = hasPrefix("https://") ? 8 : hasPrefix("http://") ? 7 : 0;
    if (scheme == 0 || url.size() == scheme)
        return false;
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
    g_App.lastUrl = url;
    Log("Application.OpenURL: " + url);
    Trace::Write("url", {{"url", url}});
    if (g_App.openUrl)
        Guarded("OpenURL handler", [&] { g_App.openUrl(url); });
}
void Application::SetOpenURLHandler(std::function<void(const std::string&)> handler) {
    g_App.openUrl = std::move(handler);
}
const std::string& Application::LastOpenedURL() {
    return g_App.lastUrl;
}

void Application::Quit() {
    g_App.quit = true;
}
bool Application::QuitRequested() {
    return g_App.quit;
}
void Application::ClearQuit() {
    g_App.quit = false;
}

bool Application::IsFocused() {
    return g_App.focused;
}
bool Application::IsPaused() {
    return g_App.paused;
}

void Application::NotifyFocus(bool focused) {
    if (g_App.focused == focused)
        return;
    g_App.focused = focused;
    Scene::Current().SendApplicationFocus(focused);
}

void Application::NotifyPause(bool paused) {
    if (g_App.paused == paused)
        return;
    g_App.paused = paused;
    Scene::Current().SendApplicationPause(paused);
}

void Application::Reset() {
    auto roots = std::move(g_App.resourceRoots);
    g_App = AppState{};
    g_App.resourceRoots = std::move(roots);
}

}  // namespace engine
