#pragma once
// Templates (prefabs) as data: a JSON object tree that Instantiate turns into
// live objects. One node:
//   {"name": "Note", "active": true, "layer": 0, "tag": "",
//    "transform": {"position": [0, 1, 0], "euler": [0, 0, 90], "scale": [1, 1, 1]},
//    "components": [{"type": "SpriteRenderer", "sprite": "Art/Apple", "sortingOrder": 2}],
//    "children": [ ...nodes... ]}
// A scene file is {"roots": [ ...nodes... ]}, instantiated at the scene root;
// its reference paths start with a root's name.
// "transform": {"type": "RectTransform", ...} makes a registered transform type.

#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

/// One object of a template, checked when the file is parsed (Template.cpp).
struct TemplateNodeDef;

class Template {
  public:
    Template();
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    /// Parses a template or scene file; null with one log line naming
    /// `source` and the fault. Allocates; done once per file (Resources caches it).
    static std::shared_ptr<Template> Parse(const std::string& text, const std::string& source);

    /// The file it came from, for log lines.
    const std::string& source() const { return m_Source; }
    /// The root's name (the first root of a scene).
    const std::string& name() const;
    bool isScene() const { return m_IsScene; }
    const std::vector<TemplateNodeDef>& roots() const { return m_Roots; }

    /// A new object tree under `parent` (or at the scene root), its root named
    /// "<name>(Clone)". Hooks run once the whole tree and its references
    /// exist. Null, with one log line naming the template and what is wrong
    /// (unknown component type, bad field, unresolved reference), on failure.
    GameObject* Instantiate(Transform* parent = nullptr) const;
    /// Every root at the scene root, named as written. Empty on failure (one log line).
    std::vector<GameObject*> InstantiateScene() const;

  private:
    std::vector<GameObject*> Build(Transform* parent, bool cloneSuffix) const;
    std::string m_Source;
    bool m_IsScene = false;
    std::vector<TemplateNodeDef> m_Roots;
};

/// `tmpl.Instantiate(parent)`.
GameObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);

/// Loads the scene file at the resource path (e.g. "Scenes/Game") and
/// instantiates it. Empty, with a log line, when it cannot.
std::vector<GameObject*> LoadScene(const std::string& path);

}  // namespace engine
