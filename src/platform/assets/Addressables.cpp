/*
 * Loads assets by address through handles that complete in a later Update. LoadErased resolves the
 * address and queues an operation; Update takes the queue, and Complete fetches the asset from the
 * store or from Resources, counts a reference and runs the callbacks. Release gives that reference
 * back, and the store drops its entry when the count reaches zero. Copies of a handle share one
 * operation, so releasing one invalidates them all. Queue, loaded assets and addresses belong to
 * the current scene's state.
 */
#include "assets/Addressables.h"

#include <filesystem>
#include <map>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

namespace assets_detail {

// `done` is set by success and failure alike, `valid` lasts until Release, and `holdsReference` is
// true only between a successful completion and the release, so a pending or failed operation has
// no count to give back.
struct AsyncOperation {
    std::type_index type = typeid(void);
    std::string address;
    std::string path;
    AsyncOperationStatus status = AsyncOperationStatus::None;
    bool done = false;
    bool valid = true;
    bool holdsReference = false;
    std::shared_ptr<void> result;
    std::string error;
    std::vector<std::function<void(const AsyncOperationHandleBase&)>> callbacks;
};

}  // namespace assets_detail

namespace {

using assets_detail::AsyncOperation;
using AssetKey = std::pair<std::type_index, std::string>;

struct Loaded {
    std::shared_ptr<void> asset;
    int references = 0;
};

struct StoreState {
    std::vector<std::shared_ptr<AsyncOperation>> pending;
    // Keyed by type and resolved path: two addresses for one path share an entry, while one path
    // loaded as two types has two.
    std::map<AssetKey, Loaded> loaded;
    std::unordered_map<std::string, std::string> addresses;
    bool catalogRead = false;
};

// The world's: a new one reads the catalogue again and has nothing loaded.
StoreState& Store() {
    return Scene::Current().State<StoreState>();
}

// The accessors return references, so a handle without an operation needs a string that outlives
// the call.
const std::string kEmpty;

void ReadCatalog() {
    auto& s = Store();
    if (s.catalogRead)
        return;
    // Set before reading, so a missing or malformed catalogue is not tried again on every resolve.
    s.catalogRead = true;
    for (const auto& root : Application::ResourceRoots()) {
        const auto file = std::filesystem::path(root) / "addressables.json";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            continue;
        const std::string text = ResourceFile{"addressables", file.string()}.ReadText();
        // Parsing without exceptions turns malformed text into a value that is not an object,
        // which the next check rejects.
        const auto j = nlohmann::json::parse(text, nullptr, false);
        if (!j.is_object()) {
            LogError("Addressables: " + file.string() +
                     " is not a JSON object of address to resource path; it was ignored");
            continue;
        }
        // Existing keys stay as they are, so an address given to SetAddress before the first
        // resolve also beats the catalogue.
        for (const auto& [address, path] : j.items()) {
            if (path.is_string())
                s.addresses.emplace(address, path.get<std::string>());  // an earlier root wins
        }
    }
}

}  // namespace

bool AsyncOperationHandleBase::IsValid() const {
    return m_Op && m_Op->valid;
}
// An operation released while pending is skipped by Update and never becomes done, so code that
// waits on this must check IsValid too.
bool AsyncOperationHandleBase::IsDone() const {
    return m_Op && m_Op->done;
}
AsyncOperationStatus AsyncOperationHandleBase::Status() const {
    return m_Op ? m_Op->status : AsyncOperationStatus::None;
}
const std::string& AsyncOperationHandleBase::address() const {
    return m_Op ? m_Op->address : kEmpty;
}
const std::string& AsyncOperationHandleBase::error() const {
    return m_Op ? m_Op->error : kEmpty;
}
// Null until completion, after a failure and after Release. A pointer taken earlier shares
// ownership and keeps the asset alive past the release.
std::shared_ptr<void> AsyncOperationHandleBase::ResultErased() const {
    return m_Op && m_Op->valid ? m_Op->result : nullptr;
}
bool AsyncOperationHandleBase::HoldsType(std::type_index type) const {
    return m_Op && m_Op->type == type;
}

// Reads m_Op unchecked, so the handle must have an operation.
void AsyncOperationHandleBase::LogConvertMismatch(std::type_index wanted) const {
    LogError("Addressables: the handle of address '" + m_Op->address + "' loads a " +
             Resources::TypeName(m_Op->type) + ", not a " + Resources::TypeName(wanted));
}

void AsyncOperationHandleBase::OnCompletedErased(
    std::function<void(const AsyncOperationHandleBase&)> fn) const {
    if (!fn)
        return;
    if (!IsValid()) {
        LogWarning(
            "Addressables: a completion callback was added to an invalid or released handle; it "
            "will not run");
        return;
    }
    // A finished operation runs the callback at once, inside this call; otherwise it waits for
    // Complete, which runs callbacks in the order they were added.
    if (m_Op->done) {
        Guarded("completion of address '" + m_Op->address + "'", [&] { fn(*this); });
        return;
    }
    m_Op->callbacks.push_back(std::move(fn));
}

AsyncOperationHandleBase Addressables::LoadErased(std::type_index type,
                                                  const std::string& address) {
    auto op = std::make_shared<AsyncOperation>();
    op->type = type;
    op->address = address;
    // Resolved now, so a later SetAddress does not redirect an operation already queued.
    op->path = ResolveAddress(address);
    Store().pending.push_back(op);
    return AsyncOperationHandleBase(op);
}

void Addressables::Release(const AsyncOperationHandleBase& handle) {
    if (!handle.IsValid()) {
        LogWarning("Addressables: Release of an invalid or already released handle (address '" +
                   handle.address() + "') was ignored");
        return;
    }
    auto& op = *handle.m_Op;
    op.valid = false;
    op.callbacks.clear();
    op.result.reset();
    if (op.holdsReference) {
        op.holdsReference = false;
        auto& s = Store();
        const AssetKey key{op.type, op.path};
        // Two references drop to one and the asset stays; one drops to zero and the entry goes.
        // The lookup allows for an entry that Reset has already removed.
        if (auto it = s.loaded.find(key); it != s.loaded.end() && --it->second.references <= 0)
            s.loaded.erase(it);
    }
}

void Addressables::SetAddress(const std::string& address, const std::string& resourcePath) {
    Store().addresses[address] = resourcePath;
}

std::string Addressables::ResolveAddress(const std::string& address) {
    ReadCatalog();
    const auto& a = Store().addresses;
    const auto it = a.find(address);
    // An address without an entry is itself taken as the resource path.
    return it == a.end() ? address : it->second;
}

void Addressables::Complete(const std::shared_ptr<assets_detail::AsyncOperation>& op) {
    auto& s = Store();
    const AssetKey key{op->type, op->path};
    if (auto it = s.loaded.find(key); it != s.loaded.end()) {
        op->result = it->second.asset;
    } else {
        op->result = Resources::LoadErased(op->type, op->path, false);
        // Only a successful load makes an entry, so a failed one is tried again by the next
        // operation. The count starts at 0 and is raised below: two operations for one key load
        // once and leave it at 2.
        if (op->result)
            s.loaded[key].asset = op->result;
    }
    op->done = true;
    if (op->result) {
        ++s.loaded[key].references;
        op->holdsReference = true;
        op->status = AsyncOperationStatus::Succeeded;
    } else {
        op->status = AsyncOperationStatus::Failed;
        op->error = "no " + Resources::TypeName(op->type) + " could be loaded for address '" +
                    op->address + "' (resource path '" + op->path + "')";
    }
    // Moved out first, because a callback may call Release, which clears the operation's own list
    // while this loop is running.
    auto callbacks = std::move(op->callbacks);
    op->callbacks.clear();
    const AsyncOperationHandleBase handle(op);
    for (auto& fn : callbacks) {
        if (!op->valid)
            break;  // a callback released the handle
        Guarded("completion of address '" + op->address + "'", [&] { fn(handle); });
    }
}

void Addressables::Update() {
    std::vector<std::shared_ptr<AsyncOperation>> batch;
    // Loads started by a callback go into the emptied queue and complete in the next Update, so
    // this batch does not grow while it is walked.
    batch.swap(Store().pending);
    // Validity is checked as each operation comes up, so one released by an earlier callback in
    // the batch is not loaded.
    for (const auto& op : batch)
        if (op->valid)
            Complete(op);
}

// Includes operations released since the last Update, which stay queued until it runs.
int Addressables::PendingCount() {
    return static_cast<int>(Store().pending.size());
}

int Addressables::LoadedCount() {
    return static_cast<int>(Store().loaded.size());
}

// Operations still queued are dropped and never complete, and the next resolve reads the catalogue
// again. Completed handles keep their results.
void Addressables::Reset() {
    Store() = StoreState{};
}

}  // namespace engine
