/*
 * Builds a table of sprites from atlas JSON and hands out renamed clones of them. Parse works
 * through the entries in order; each becomes either a region of the atlas texture or a picture of
 * its own, with the atlas-wide pixels per unit as the default. The first faulty entry logs one
 * line and drops the whole atlas, so callers hold a complete one or null. Sprites are made from
 * the file found for a picture path, not from the path itself.
 */
#include "assets/SpriteAtlas.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace engine {

namespace {

const std::vector<std::string> kPictureExtensions = {".svg", ".png"};

// Needs exactly n numbers. On false, out may already be partly overwritten, so callers must give
// up on its values.
bool ReadFloats(const nlohmann::json& j, size_t n, float* out) {
    if (!j.is_array() || j.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number())
            return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

// A value of the wrong kind counts as absent: "pixelsPerUnit": "50" gives the fallback without an
// error.
float Number(const nlohmann::json& j, const char* key, float fallback) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

}  // namespace

std::shared_ptr<SpriteAtlas> SpriteAtlas::Parse(const std::string& text,
                                                const std::string& source) {
    auto fail = [&](const std::string& what) {
        LogError("SpriteAtlas '" + source + "': " + what);
        return std::shared_ptr<SpriteAtlas>();
    };
    // The last argument turns off exceptions; broken text comes back as a discarded value.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded())
        return fail("not valid JSON (check the file for a syntax error)");
    if (!j.is_object() || !j.contains("sprites") || !j["sprites"].is_array())
        return fail(
            "needs a \"sprites\" array of {\"id\", \"rect\"} or {\"id\", \"file\"} entries");
    const float ppu = Number(j, "pixelsPerUnit", 100.f);
    std::string texture;
    if (j.contains("texture")) {
        if (!j["texture"].is_string())
            return fail("\"texture\" must be a resource path");
        const std::string path = j["texture"].get<std::string>();
        // Looked up even when no entry has a rect, so a wrong texture path fails the atlas
        // regardless.
        texture = Resources::Resolve(path, kPictureExtensions);
        if (texture.empty())
            return fail("texture '" + path + "' not found (.svg or .png in the resource folders)");
    }
    auto atlas = std::make_shared<SpriteAtlas>();
    for (size_t i = 0; i < j["sprites"].size(); ++i) {
        const auto& e = j["sprites"][i];
        const std::string where = "sprites[" + std::to_string(i) + "]";
        if (!e.is_object() || !e.contains("id") ||
            !(e["id"].is_string() || e["id"].is_number_integer()))
            return fail(where + " needs an \"id\" (string or integer)");
        // Integer ids become text, so 12 and "12" are the same id and the second is refused.
        const std::string id = e["id"].is_string() ? e["id"].get<std::string>()
                                                   : std::to_string(e["id"].get<long long>());
        if (atlas->m_Sprites.count(id))
            return fail(where + " repeats the id '" + id + "'");
        float pivot[2] = {0.5f, 0.5f};
        if (e.contains("pivot") && !ReadFloats(e["pivot"], 2, pivot))
            return fail(where + " \"pivot\" must be [x, y]");
        SpritePtr sprite;
        // An entry with both keys is read as a file and its rect is ignored.
        if (e.contains("file")) {
            if (!e["file"].is_string())
                return fail(where + " \"file\" must be a resource path");
            const std::string path = e["file"].get<std::string>();
            const std::string file = Resources::Resolve(path, kPictureExtensions);
            if (file.empty())
                return fail(where + " file '" + path +
                            "' not found (.svg or .png in the resource folders)");
            sprite = Sprite::FromFile(file, id, Number(e, "pixelsPerUnit", ppu));
            if (!sprite)
                return fail(where + " file '" + path + "' has no readable size");
            // FromFile is given no pivot, so its sprite serves only to supply the rect and pixels
            // per unit for this one.
            sprite = std::make_shared<Sprite>(id, file, sprite->rect(), Vector2{pivot[0], pivot[1]},
                                              sprite->pixelsPerUnit());
        } else {
            float r[4];
            // The order matters: r is unset until ReadFloats succeeds, so its width and height are
            // compared last.
            if (!e.contains("rect") || !ReadFloats(e["rect"], 4, r) || r[2] <= 0 || r[3] <= 0)
                return fail(where +
                            " needs \"rect\": [x, y, width, height] in pixels, or a \"file\"");
            if (texture.empty())
                return fail(where + " has a rect but the atlas has no \"texture\"");
            sprite = std::make_shared<Sprite>(id, texture, Rect{r[0], r[1], r[2], r[3]},
                                              Vector2{pivot[0], pivot[1]},
                                              Number(e, "pixelsPerUnit", ppu));
        }
        atlas->m_Sprites.emplace(id, std::move(sprite));
    }
    return atlas;
}

SpritePtr SpriteAtlas::GetSprite(const std::string& id) const {
    const auto it = m_Sprites.find(id);
    if (it == m_Sprites.end())
        return nullptr;
    return it->second->CloneAs(id + "(Clone)");
}

// Ids come in the map's text order, so "10" stands before "9".
std::vector<std::string> SpriteAtlas::SpriteIds() const {
    std::vector<std::string> ids;
    for (const auto& [id, s] : m_Sprites)
        ids.push_back(id);
    return ids;
}

}  // namespace engine
