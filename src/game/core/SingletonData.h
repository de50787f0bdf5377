#pragma once
// Plain-object singleton: created on first use, alive for the whole process.
// Managers declare themselves as `class GameDataMgr : public SingletonData<GameDataMgr>`.

#include <atomic>
#include <mutex>

namespace DemoLogic {

template <class T>
class SingletonData {
  public:
    /// The process-wide instance, created on first use; never null.
    static T* Instance() {
        T* p = _instance.load(std::memory_order_acquire);
        if (!p) {
            std::lock_guard<std::mutex> guard(_synclock);
            p = _instance.load(std::memory_order_relaxed);
            if (!p) {
                p = new T();
                _instance.store(p, std::memory_order_release);
            }
        }
        return p;
    }

    /// Destroys the instance so the next Instance() builds a fresh one. For test
    /// fixtures only: the game never calls it, and any T* kept from before dangles.
    static void ResetForTests() {
        std::lock_guard<std::mutex> guard(_synclock);
        delete _instance.exchange(nullptr, std::memory_order_acq_rel);
    }

  protected:
    SingletonData() = default;
    ~SingletonData() = default;

  private:
    // Deliberately never freed by the game: managers outlive every scene and
    // must not be torn down in an arbitrary order at exit.
    static inline std::mutex _synclock;
    static inline std::atomic<T*> _instance{nullptr};
};

}  // namespace DemoLogic
