/*
 * Holds the two policy addresses in one shared Urls object. The built-in text is the starting
 * value, and an environment variable or a setter can replace it through SetOne, which leaves the
 * old value in place when the new one fails the check.
 */
#include "core/PathConfig.h"

#include <cstdlib>

#include "engine/Log.h"

namespace DemoLogic {
namespace {

constexpr const char* kDefaultPolicyUrl = "https://www.example.com/whiskerbeat/privacy-policy.html";
constexpr const char* kDefaultAboutUsUrl = "https://www.example.com/whiskerbeat/terms-of-use.html";
constexpr const char* kPolicyEnv = "CATGAME_POLICY_URL";
constexpr const char* kAboutUsEnv = "CATGAME_ABOUT_US_URL";

// These go straight to the system browser, so only web addresses are taken.
bool IsWebUrl(const std::string& url) {
    const auto hasPrefix = [&](const char* p) { return url.rfind(p, 0) == 0; };
    const std::size_t schemeLength = hasPrefix("https://") ? 8 : hasPrefix("http://") ? 7 : 0;
    return schemeLength > 0 && url.size() > schemeLength &&
           url.find_first_of(" \t\r\n") == std::string::npos;
}

void SetOne(std::string& slot, const std::string& url, const char* what) {
    if (!IsWebUrl(url)) {
        engine::LogWarning(std::string("PathConfig: ") + what + " '" + url +
                           "' is not an http(s) address; keeping '" + slot + "'");
        return;
    }
    slot = url;
}

std::string DefaultFor(const char* envName, const char* builtIn, const char* what) {
    std::string url = builtIn;
    // An empty variable counts as unset; a malformed one is logged and the built-in address stays.
    if (const char* env = std::getenv(envName); env && *env)
        SetOne(url, env, what);
    return url;
}

struct Urls {
    std::string policy = DefaultFor(kPolicyEnv, kDefaultPolicyUrl, "AndroidPolicyUrl");
    std::string aboutUs = DefaultFor(kAboutUsEnv, kDefaultAboutUsUrl, "AndroidAboutUsUrl");
};

Urls& State() {
    // Built on first use, so the environment is read then.
    static Urls urls;
    return urls;
}

}  // namespace

// The reference points at the stored string, so it shows later changes made by a setter or the
// reset.
const std::string& PathConfig::AndroidPolicyUrl() {
    return State().policy;
}
const std::string& PathConfig::AndroidAboutUsUrl() {
    return State().aboutUs;
}

void PathConfig::SetAndroidPolicyUrl(const std::string& url) {
    SetOne(State().policy, url, "AndroidPolicyUrl");
}

void PathConfig::SetAndroidAboutUsUrl(const std::string& url) {
    SetOne(State().aboutUs, url, "AndroidAboutUsUrl");
}

void PathConfig::SetPolicyUrls(const std::string& policyUrl, const std::string& aboutUsUrl) {
    SetAndroidPolicyUrl(policyUrl);
    SetAndroidAboutUsUrl(aboutUsUrl);
}

void PathConfig::ResetPolicyUrls() {
    // A new Urls runs DefaultFor again, so the environment variables are read afresh.
    State() = Urls{};
}

}  // namespace DemoLogic
