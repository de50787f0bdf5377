#pragma once
// The address store: assets loaded by address, asynchronously. A load started
// in one frame completes in a later one (FramePhase::PreUpdate), reports
// success or failure on its handle, and holds the asset until released.
//
// An address is a resource path ("UI/UiMainPanel"), or a name mapped to one
// by `SetAddress` or by "addressables.json" in a resource root
// ({"UiMainPanel": "UI/UiMainPanel"}).

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "assets/Resources.h"

namespace engine {

enum class AsyncOperationStatus { None, Succeeded, Failed };

namespace assets_detail {
struct AsyncOperation;
}

template <class T>
class AsyncOperationHandle;

/// A load handle of any type (copies share one operation). Default: invalid.
class AsyncOperationHandleBase {
  public:
    AsyncOperationHandleBase() = default;

    /// False for a default handle and after `Addressables::Release`.
    bool IsValid() const;
    bool IsDone() const;
    AsyncOperationStatus Status() const;
    const std::string& address() const;
    /// Why a failed load failed; empty otherwise.
    const std::string& error() const;
    /// The loaded asset (null until it succeeded, and after release).
    std::shared_ptr<void> ResultErased() const;

    /// The same operation seen as a load of T; an invalid handle (and a log
    /// line) when the operation loads another type.
    template <class T>
    AsyncOperationHandle<T> Convert() const;

    /// Runs `fn` when the load completes, or at once when it already has.
    /// Callbacks run in the order added; one that throws is logged.
    void OnCompletedErased(std::function<void(const AsyncOperationHandleBase&)> fn) const;

    friend bool operator==(const AsyncOperationHandleBase& a, const AsyncOperationHandleBase& b) {
        return a.m_Op == b.m_Op;
    }

  protected:
    friend class Addressables;
    explicit AsyncOperationHandleBase(std::shared_ptr<assets_detail::AsyncOperation> op)
        : m_Op(std::move(op)) {}
    bool HoldsType(std::type_index type) const;
    void LogConvertMismatch(std::type_index wanted) const;
    std::shared_ptr<assets_detail::AsyncOperation> m_Op;
};

template <class T>
class AsyncOperationHandle : public AsyncOperationHandleBase {
  public:
    AsyncOperationHandle() = default;
    explicit AsyncOperationHandle(const AsyncOperationHandleBase& base)
        : AsyncOperationHandleBase(base) {}

    std::shared_ptr<T> Result() const { return std::static_pointer_cast<T>(ResultErased()); }

    /// The handle's Completed event: `fn` gets this handle when the load is
    /// done (succeeded or failed); at once if it already is.
    void OnCompleted(std::function<void(const AsyncOperationHandle<T>&)> fn) const {
        OnCompletedErased([fn = std::move(fn)](const AsyncOperationHandleBase& h) {
            fn(AsyncOperationHandle<T>(h));
        });
    }
};

template <class T>
AsyncOperationHandle<T> AsyncOperationHandleBase::Convert() const {
    if (!m_Op || HoldsType(typeid(T)))
        return AsyncOperationHandle<T>(*this);
    LogConvertMismatch(typeid(T));
    return {};
}

class Addressables {
  public:
    /// Starts loading the T at `address`; completes at the next `Update`
    /// (the next frame). Loads of the same asset share one object until all
    /// their handles are released.
    template <class T>
    static AsyncOperationHandle<T> LoadAssetAsync(const std::string& address) {
        return AsyncOperationHandle<T>(LoadErased(typeid(T), address));
    }
    /// Drops what the handle holds; a pending load is cancelled and its
    /// callbacks never run. Releasing an invalid handle logs a warning.
    static void Release(const AsyncOperationHandleBase& handle);

    /// Maps an address to a resource path.
    static void SetAddress(const std::string& address, const std::string& resourcePath);
    /// The resource path an address names.
    static std::string ResolveAddress(const std::string& address);

    /// Completes the loads started before this call; the frame loop runs it in PreUpdate.
    static void Update();
    static int PendingCount();
    /// Assets held by unreleased handles.
    static int LoadedCount();
    /// Forgets every load and mapping (a new world starts clean).
    static void Reset();

    static AsyncOperationHandleBase LoadErased(std::type_index type, const std::string& address);

  private:
    static void Complete(const std::shared_ptr<assets_detail::AsyncOperation>& op);
};

}  // namespace engine
