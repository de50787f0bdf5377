#pragma once
// Resource folders, the save file's name, and the two policy addresses the
// settings screen opens. The addresses are settings: the environment variables
// CATGAME_POLICY_URL and CATGAME_ABOUT_US_URL replace the built-in defaults, and
// the setters below replace either at run time.

#include <string>

namespace DemoLogic {

struct PathConfig {
    /// Folder of music and sound clips: "Audio/" + id, e.g. "Audio/1005".
    static constexpr const char* AUDIOCONFIG = "Audio/";
    /// Save file name, appended to the persistent data folder.
    static constexpr const char* DATAFILENAME = "/VantleGame.json";
    /// Folder of skeleton materials.
    static constexpr const char* SPINEASSETS = "SpineRes/";

    /// The game's store identifier, handed to the tools bridge when a rating
    /// leads to the store page (the native side opens the game's page).
    static constexpr const char* StoreAppId = "com.whiskerbeat.game";

    /// Privacy-policy address (Android).
    static const std::string& AndroidPolicyUrl();
    /// Terms-of-use address (Android).
    static const std::string& AndroidAboutUsUrl();

    /// Each address must be http:// or https://; anything else is refused with a
    /// log line and the old address stays.
    static void SetAndroidPolicyUrl(const std::string& url);
    static void SetAndroidAboutUsUrl(const std::string& url);
    /// Both at once, with the same checks.
    static void SetPolicyUrls(const std::string& policyUrl, const std::string& aboutUsUrl);
    /// Back to the defaults: the environment variables when set, else the built-in addresses.
    static void ResetPolicyUrls();
};

}  // namespace DemoLogic
