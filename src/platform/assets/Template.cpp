/*
 * Turns JSON object trees into live GameObjects in two stages. Template::Parse checks the shape of
 * the JSON and copies it into TemplateNodeDef trees, which can then be built many times.
 * Template::Build looks up the type names in ComponentRegistry before it creates an object, then
 * creates the inactive roots with their subtrees, runs the binders, resolves references between
 * objects and activates the roots last. Binding and reference errors gather in one BuildState, so
 * a failed build destroys its roots and reports everything in a single log line.
 */
#include "assets/Template.h"

#include <nlohmann/json.hpp>

#include "assets/ComponentRegistry.h"
#include "assets/Resources.h"
#include "engine/Log.h"

namespace engine {

struct TemplateComponentDef {
    std::string type;
    nlohmann::json fields;  ///< the whole component object, "type" included
};

// Holds copies of the JSON it needs, so a node does not depend on the parsed document, which is
// gone once Parse returns.
struct TemplateNodeDef {
    std::string name = "GameObject";
    bool active = true;
    int layer = 0;
    std::string tag;
    std::string transformType;  ///< empty: a plain Transform
    nlohmann::json transformFields = nlohmann::json::object();
    Vector3 position;
    Vector3 euler;
    Vector3 scale{1, 1, 1};
    std::vector<TemplateComponentDef> components;
    std::vector<TemplateNodeDef> children;
};

// Defined here because the header only forward-declares TemplateNodeDef, and destroying m_Roots
// needs the complete type.
Template::Template() = default;
Template::~Template() = default;

namespace {

// Carries a fault out of the recursion in ParseNode to Parse, which adds the source name and logs
// it.
struct ParseError {
    std::string what;
};

Vector3 ReadVector(const nlohmann::json& j, const char* key, Vector3 fallback,
                   const std::string& where) {
    if (!j.contains(key))
        return fallback;
    const auto& v = j[key];
    if (v.is_number()) {
        // A single number: z rotation, or uniform scale.
        const float f = v.get<float>();
        // The key decides the meaning: "euler": 90 gives (0, 0, 90), while "scale": 2 gives (2, 2,
        // 2) and "position": 3 gives (3, 3, 3).
        return std::string(key) == "euler" ? Vector3{0, 0, f} : Vector3{f, f, f};
    }
    float out[3] = {fallback.x, fallback.y, fallback.z};
    if (!assets_detail::ReadNumbers(TemplateValueRef(v), 2, 3, out))
        throw ParseError{where + " \"" + key + "\" must be [x, y] or [x, y, z]"};
    // Two numbers leave z at the fallback, so "scale": [2, 3] becomes (2, 3, 1) and "position":
    // [4, 5] becomes (4, 5, 0).
    return {out[0], out[1], v.size() == 3 ? out[2] : fallback.z};
}

// Parses one node and recurses into its children, throwing ParseError at the first fault. Optional
// keys that are missing keep the defaults of TemplateNodeDef, and keys not read here are ignored.
// Type names are only checked to be strings; whether they are registered is decided at build time.
TemplateNodeDef ParseNode(const nlohmann::json& j, const std::string& parentPath) {
    if (!j.is_object())
        throw ParseError{"an object under '" + parentPath + "' must be a JSON object"};
    TemplateNodeDef node;
    if (j.contains("name")) {
        if (!j["name"].is_string())
            throw ParseError{"an object under '" + parentPath + "' has a non-string \"name\""};
        node.name = j["name"].get<std::string>();
    }
    // The path serves the error messages: a child "Icon" of the root "Note" is reported as
    // 'Note/Icon'.
    const std::string path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
    const std::string where = "object '" + path + "'";
    if (j.contains("active")) {
        if (!j["active"].is_boolean())
            throw ParseError{where + " \"active\" must be true or false"};
        node.active = j["active"].get<bool>();
    }
    if (j.contains("layer")) {
        if (!j["layer"].is_number_integer())
            throw ParseError{where + " \"layer\" must be an integer"};
        node.layer = j["layer"].get<int>();
    }
    if (j.contains("tag")) {
        if (!j["tag"].is_string())
            throw ParseError{where + " \"tag\" must be a string"};
        node.tag = j["tag"].get<std::string>();
    }
    if (j.contains("transform")) {
        const auto& t = j["transform"];
        if (!t.is_object())
            throw ParseError{where + " \"transform\" must be an object"};
        node.position = ReadVector(t, "position", {}, where + " transform");
        node.euler = ReadVector(t, "euler", {}, where + " transform");
        node.scale = ReadVector(t, "scale", {1, 1, 1}, where + " transform");
        if (t.contains("type")) {
            if (!t["type"].is_string())
                throw ParseError{where + " transform \"type\" must be a string"};
            node.transformType = t["type"].get<std::string>();
        }
        // The whole object is kept, position and "type" included, so that the binder of a
        // registered transform type can read its own keys from it in BuildNode.
        node.transformFields = t;
    }
    if (j.contains("components")) {
        const auto& cs = j["components"];
        if (!cs.is_array())
            throw ParseError{where + " \"components\" must be an array"};
        for (size_t i = 0; i < cs.size(); ++i) {
            if (!cs[i].is_object() || !cs[i].contains("type") || !cs[i]["type"].is_string())
                throw ParseError{where + " components[" + std::to_string(i) +
                                 "] needs a \"type\" naming a registered component"};
            node.components.push_back({cs[i]["type"].get<std::string>(), cs[i]});
        }
    }
    if (j.contains("children")) {
        const auto& ch = j["children"];
        if (!ch.is_array())
            throw ParseError{where + " \"children\" must be an array"};
        for (const auto& c : ch)
            node.children.push_back(ParseNode(c, path));
    }
    return node;
}

// Walks the whole tree instead of stopping at the first unknown name, so one log line can list
// them all. BuildNode relies on this pass: it uses the registry entries it finds without a null
// check.
void CollectUnknownTypes(const TemplateNodeDef& node, const std::string& path,
                         std::vector<std::string>& errors) {
    if (!node.transformType.empty() &&
        !ComponentRegistry::IsTransformRegistered(node.transformType))
        errors.push_back("object '" + path + "' asks for unknown transform type '" +
                         node.transformType + "'");
    for (const auto& c : node.components)
        if (!ComponentRegistry::IsRegistered(c.type))
            errors.push_back("object '" + path + "' has unknown component type '" + c.type +
                             "' (register it with ComponentRegistry::Register)");
    for (const auto& child : node.children)
        CollectUnknownTypes(child, path + "/" + child.name, errors);
}

// The TemplateFields outlive the binding of their component, because references can be resolved
// only after every object exists.
struct BuildState {
    std::vector<std::unique_ptr<TemplateFields>> fields;
    std::vector<std::string> errors;
};

// Runs one binder and collects its errors without stopping the build, so faults in later
// components are reported too. An exception from the binder becomes an ordinary error entry. The
// fields are stored even when there is no binder or it failed, and Build later asks them to
// resolve their references.
void BindInto(const std::function<void(TemplateFields&)>& bind, const nlohmann::json& json,
              std::string where, BuildState& state) {
    auto fields = std::make_unique<TemplateFields>(json, std::move(where));
    if (bind) {
        try {
            bind(*fields);
        } catch (...) {
            fields->Fail("binder threw: " + DescribeException(std::current_exception()));
        }
    }
    state.errors.insert(state.errors.end(), fields->errors().begin(), fields->errors().end());
    state.fields.push_back(std::move(fields));
}

// Creates a node, then its components in file order, then its children, so a parent transform
// exists before a child is attached to it. The type names must have passed CollectUnknownTypes.
// `path` is used for error messages only; `objectName` is what the live object is called.
GameObject* BuildNode(const TemplateNodeDef& node, Transform* parent, const std::string& path,
                      bool isRoot, std::string objectName, BuildState& state) {
    GameObject* go = nullptr;
    if (node.transformType.empty()) {
        go = GameObject::Create(std::move(objectName), parent);
    } else {
        go = ComponentRegistry::FindTransform(node.transformType)
                 ->create(std::move(objectName), parent);
    }
    // Roots wait inactive so no hook runs before fields and references are in place.
    go->SetActive(isRoot ? false : node.active);
    go->layer = node.layer;
    go->tag = node.tag;
    Transform* t = go->transform();
    // These values are set before the transform's binder runs, so a registered type can still
    // change them from its own fields.
    t->SetLocalPosition(node.position);
    t->SetLocalEulerAngles(node.euler);
    t->SetLocalScale(node.scale);
    if (!node.transformType.empty()) {
        const auto* entry = ComponentRegistry::FindTransform(node.transformType);
        // A transform type may be registered without a binder; the empty function then makes
        // BindInto skip the call.
        BindInto(entry->bind ? [&](TemplateFields& f) { entry->bind(*t, f); }
                             : std::function<void(TemplateFields&)>(),
                 node.transformFields, "'" + path + "' " + node.transformType, state);
    }
    for (const auto& def : node.components) {
        const auto* entry = ComponentRegistry::Find(def.type);
        Component* c = go->AddComponentInstance(entry->create());
        const std::string where = "'" + path + "' " + def.type;
        BindInto(
            [&](TemplateFields& f) {
                // "enabled" is handled here for all component types, starting from true, and is
                // applied before the component's own binder runs.
                bool enabled = true;
                f.Read("enabled", enabled);
                c->SetEnabled(enabled);
                if (entry->bind)
                    entry->bind(*c, f);
            },
            def.fields, where, state);
    }
    for (const auto& child : node.children)
        BuildNode(child, t, path + "/" + child.name, false, child.name, state);
    return go;
}

// An empty path or "." means the root itself. Other paths are looked up from the root's transform,
// so they do not start with the root's own name.
GameObject* FindUnder(GameObject* root, const std::string& path) {
    if (path.empty() || path == ".")
        return root;
    Transform* t = root->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

}  // namespace

std::shared_ptr<Template> Template::Parse(const std::string& text, const std::string& source) {
    // With exceptions switched off, malformed text yields a discarded value instead of a throw.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        LogError("Template '" + source + "': not valid JSON (check the file for a syntax error)");
        return nullptr;
    }
    auto tmpl = std::make_shared<Template>();
    tmpl->m_Source = source;
    try {
        // Only an object with a "roots" key is a scene. Anything else is taken as a single node,
        // so a top-level array is refused by ParseNode.
        if (j.is_object() && j.contains("roots")) {
            if (!j["roots"].is_array())
                throw ParseError{"\"roots\" must be an array of objects"};
            tmpl->m_IsScene = true;
            for (const auto& r : j["roots"])
                tmpl->m_Roots.push_back(ParseNode(r, ""));
        } else {
            tmpl->m_Roots.push_back(ParseNode(j, ""));
        }
    } catch (const ParseError& e) {
        LogError("Template '" + source + "': " + e.what);
        return nullptr;
    }
    return tmpl;
}

const std::string& Template::name() const {
    // Gives the returned reference something lasting to refer to when there are no roots, as after
    // parsing {"roots": []}.
    static const std::string kNone;
    return m_Roots.empty() ? kNone : m_Roots.front().name;
}

std::vector<GameObject*> Template::Build(Transform* parent, bool cloneSuffix) const {
    // Needs at least one error. Errors a, b and c are logged as "a (and 2 more: b; c)", and the
    // empty vector returned is the caller's failure result.
    auto fail = [&](const std::vector<std::string>& errors) {
        std::string line = "Template '" + m_Source + "': " + errors.front();
        if (errors.size() > 1) {
            line += " (and " + std::to_string(errors.size() - 1) + " more:";
            for (size_t i = 1; i < errors.size(); ++i)
                line += (i > 1 ? "; " : " ") + errors[i];
            line += ")";
        }
        LogError(line);
        return std::vector<GameObject*>{};
    };
    std::vector<std::string> unknown;
    for (const auto& r : m_Roots)
        CollectUnknownTypes(r, r.name, unknown);
    // No object has been created yet, so there is nothing to destroy on this path.
    if (!unknown.empty())
        return fail(unknown);

    BuildState state;
    std::vector<GameObject*> built;
    for (const auto& r : m_Roots)
        built.push_back(
            BuildNode(r, parent, r.name, true, cloneSuffix ? r.name + "(Clone)" : r.name, state));

    // In a plain template a path is relative to its root. In a scene the first part selects the
    // root: "Canvas/Panel" looks for "Panel" under "Canvas", and "Canvas" alone is that root.
    // Names are compared with m_Roots, whose indexes match `built`; when two roots share a name,
    // the first one wins.
    const TemplatePathResolver resolve = [&](const std::string& path) -> GameObject* {
        if (!m_IsScene)
            return FindUnder(built.front(), path);
        const auto slash = path.find('/');
        const std::string head = path.substr(0, slash);
        for (size_t i = 0; i < built.size(); ++i)
            if (m_Roots[i].name == head)
                return FindUnder(built[i],
                                 slash == std::string::npos ? "" : path.substr(slash + 1));
        return nullptr;
    };
    // Waiting until all roots are built lets a reference point to a later sibling or to another
    // root.
    for (const auto& f : state.fields)
        f->ResolveReferences(resolve, state.errors);
    // A build succeeds as a whole or not at all: one bad field or reference destroys every root,
    // while they are still inactive.
    if (!state.errors.empty()) {
        for (GameObject* go : built)
            Destroy(go);
        return fail(state.errors);
    }
    // Must stay the last step, since activation lets hooks run. A root written as inactive remains
    // inactive.
    for (size_t i = 0; i < built.size(); ++i)
        built[i]->SetActive(m_Roots[i].active);
    return built;
}

GameObject* Template::Instantiate(Transform* parent) const {
    // A scene is refused even when it has just one root, because its reference paths and object
    // naming follow the scene rules.
    if (m_IsScene || m_Roots.size() != 1) {
        LogError("Template '" + m_Source +
                 "': a scene file cannot be instantiated as one object (use InstantiateScene)");
        return nullptr;
    }
    auto built = Build(parent, true);
    return built.empty() ? nullptr : built.front();
}

std::vector<GameObject*> Template::InstantiateScene() const {
    return Build(nullptr, false);
}

GameObject* Instantiate(const Template& tmpl, Transform* parent) {
    return tmpl.Instantiate(parent);
}

std::vector<GameObject*> LoadScene(const std::string& path) {
    // Resources caches the parsed template, so loading the same scene again builds new objects
    // without parsing the file twice.
    const auto tmpl = Resources::Load<Template>(path);
    if (!tmpl)
        return {};
    return tmpl->InstantiateScene();
}

}  // namespace engine
