#pragma once
// Resource folders, the save file's name, and the two policy addresses the
// settings screen opens (settings, so a config can replace them).

#include <string>

namespace DemoLogic {

struct PathConfig {
    /// Folder of music and sound clips: "Audio/" + id, e.g. "Audio/1005".
    static constexpr const char* AUDIOCONFIG = "Audio/";
    /// Save file name, appended to the persistent data folder.
    static constexpr const char* DATAFILENAME = "/VantleGame.json";
    /// Folder of skeleton materials.
    static constexpr const char* SPINEASSETS = "SpineRes/";

    /// Privacy-policy address (Android).
    static const std::string& AndroidPolicyUrl();
    /// Terms-of-use address (Android).
    static const std::string& AndroidAboutUsUrl();

    /// Replaces both addresses. Each must be an http:// or https:// address;
    /// one that is not is refused with a log line and the old one stays.
    static void SetPolicyUrls(const std::string& policyUrl, const std::string& aboutUsUrl);
    /// Back to the built-in addresses.
    static void ResetPolicyUrls();
};

}  // namespace DemoLogic
