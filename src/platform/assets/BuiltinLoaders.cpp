// The platform's own resource types and template components, registered in
// one place so a static link cannot drop them.

#include <fstream>

#include <nlohmann/json.hpp>

#include "assets/ComponentRegistry.h"
#include "assets/Resources.h"
#include "assets/SpriteAtlas.h"
#include "assets/Template.h"
#include "audio/AudioResources.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "render/Material.h"
#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "skeleton/SkeletonAnimation.h"
#include "skeleton/SkeletonData.h"

namespace engine {

namespace {

// Sets the resource's name to the last segment of the path it was asked by. A null pointer passes
// through untouched, so this can wrap a parser call directly and a failed parse still reaches the
// caller as null.
template <class T>
std::shared_ptr<T> Named(std::shared_ptr<T> p, const ResourceFile& f) {
    if (p)
        p->SetName(f.Name());
    return p;
}

// Reads the sorting keys shared by the SpriteRenderer, ParticleSystem and SkeletonAnimation
// binders below, each of which calls it before its own fields.
void BindRenderer(Renderer& r, TemplateFields& f) {
    // Read chooses its reader by the argument's type, so the layer name goes through a
    // std::string. The string starts as the current name, which means a missing key or a value of
    // the wrong kind writes back what was already there.
    std::string layer = r.sortingLayerName;
    f.Read("sortingLayerName", layer);
    r.sortingLayerName = std::move(layer);
    f.Read("sortingOrder", r.sortingOrder);
}

}  // namespace

// Run through EnsureBuiltins before the first lookup of a loader. Five types accept ".json", so
// the type asked for decides how a file is parsed, never its extension. A loader signals failure
// by returning null, and by then it should have logged the reason, because LoadErased adds none of
// its own.
void RegisterBuiltinResourceLoaders() {
    Resources::RegisterLoader<TextAsset>(
        "TextAsset", {".txt", ".json", ".bytes"}, [](const ResourceFile& f) {
            // ReadText gives an empty string both for an empty file and for one it can't open.
            // Opening the file here first tells them apart: an empty text file is a valid asset,
            // an unreadable one is a failure.
            std::ifstream probe(f.file, std::ios::binary);
            if (!probe) {
                LogError("Resources: cannot read text '" + f.file + "'");
                return std::shared_ptr<TextAsset>();
            }
            return std::make_shared<TextAsset>(TextAsset{f.Name(), f.ReadText()});
        });
    // The order of extensions is the search order: if one resource root holds both "icon.svg" and
    // "icon.png", asking for "icon" gives the SVG.
    Resources::RegisterLoader<Sprite>("Sprite", {".svg", ".png"}, [](const ResourceFile& f) {
        return Sprite::FromFile(f.file, f.Name());
    });
    Resources::RegisterLoader<SpriteAtlas>("SpriteAtlas", {".json"}, [](const ResourceFile& f) {
        return Named(SpriteAtlas::Parse(f.ReadText(), f.path), f);
    });
    Resources::RegisterLoader<Template>("Template", {".json"}, [](const ResourceFile& f) {
        return Template::Parse(f.ReadText(), f.path);
    });
    Resources::RegisterLoader<SkeletonDataAsset>(
        "SkeletonDataAsset", {".json"}, [](const ResourceFile& f) {
            return Named(SkeletonDataAsset::Parse(f.ReadText(), f.path), f);
        });
    Resources::RegisterLoader<Material>("Material", {".json"}, [](const ResourceFile& f) {
        // With exceptions turned off, malformed text yields a discarded value, which is not an
        // object. The single check below therefore covers broken JSON, an empty file and a
        // top-level array alike.
        const auto j = nlohmann::json::parse(f.ReadText(), nullptr, false);
        if (!j.is_object()) {
            LogError("Material '" + f.path + "': not a JSON object like {\"shader\": \"ui\"}");
            return std::shared_ptr<Material>();
        }
        auto m = std::make_shared<Material>();
        m->name = f.Name();
        // Borrows the template field reader, so materials accept the same value forms and report
        // errors in the same style as components. Keys left out keep the defaults of a new
        // Material.
        TemplateFields fields(j, "Material '" + f.path + "'");
        fields.Read("shader", m->shader);
        fields.Read("color", m->color);
        // Read collects errors instead of throwing. One bad field rejects the whole material, and
        // just the first error is logged.
        if (!fields.errors().empty()) {
            LogError(fields.errors().front());
            return std::shared_ptr<Material>();
        }
        return m;
    });
    Resources::RegisterLoader<AudioClip>("AudioClip", {".ogg"}, [](const ResourceFile& f) {
        auto clip = AudioClip::LoadDecoded(f.file);
        if (clip)
            clip->SetName(f.Name());
        return clip;
    });
}

// Every registry lookup calls this, so the flag makes repeat calls cheap. Since registering a name
// again replaces it, a custom binder for one of these names lasts only if it is registered after
// this has run once.
void RegisterBuiltinComponents() {
    static bool done = false;
    if (done)
        return;
    done = true;
    // In all these binders a missing key leaves the value the constructor set, and a key no binder
    // reads is ignored without an error.
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer",
                                                [](SpriteRenderer& r, TemplateFields& f) {
                                                    BindRenderer(r, f);
                                                    f.Read("sprite", r.sprite);
                                                    f.Read("color", r.color);
                                                    f.Read("flipX", r.flipX);
                                                    f.Read("flipY", r.flipY);
                                                });
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem",
                                                [](ParticleSystem& p, TemplateFields& f) {
                                                    BindRenderer(p, f);
                                                    f.Read("duration", p.duration);
                                                    f.Read("loop", p.loop);
                                                    f.Read("playOnAwake", p.playOnAwake);
                                                    f.Read("startColor", p.startColor);
                                                    f.Read("sprite", p.sprite);
                                                    f.Read("endScale", p.endScale);
                                                });
    ComponentRegistry::Register<Camera>("Camera", [](Camera& c, TemplateFields& f) {
        f.Read("orthographicSize", c.orthographicSize);
        f.Read("backgroundColor", c.backgroundColor);
        f.Read("depth", c.depth);
    });
    ComponentRegistry::Register<SkeletonAnimation>(
        "SkeletonAnimation", [](SkeletonAnimation& s, TemplateFields& f) {
            BindRenderer(s, f);
            f.Read("skeletonDataAsset", s.skeletonDataAsset);
            f.Read("initialSkinName", s.initialSkinName);
            // Keys match exactly, including case: "animationName" would count as missing and leave
            // the field alone.
            f.Read("AnimationName", s.AnimationName);
            f.Read("loop", s.loop);
            f.Read("timeScale", s.timeScale);
            f.Read("color", s.color);
        });
    // Doesn't go through BindRenderer, so sorting keys have no effect here. Its animation keys
    // also differ from SkeletonAnimation's: "startingAnimation" and "startingLoop" instead of
    // "AnimationName" and "loop".
    ComponentRegistry::Register<SkeletonGraphic>(
        "SkeletonGraphic", [](SkeletonGraphic& s, TemplateFields& f) {
            f.Read("skeletonDataAsset", s.skeletonDataAsset);
            f.Read("material", s.material);
            f.Read("initialSkinName", s.initialSkinName);
            f.Read("startingAnimation", s.startingAnimation);
            f.Read("startingLoop", s.startingLoop);
            f.Read("timeScale", s.timeScale);
            f.Read("color", s.color);
            f.Read("raycastTarget", s.raycastTarget);
            f.Read("unitsPerSkeletonUnit", s.unitsPerSkeletonUnit);
        });
}

}  // namespace engine
