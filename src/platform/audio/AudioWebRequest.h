#pragma once
// The local-file web loader: "file://" + path yields a streamed clip a frame later.

#include <memory>
#include <string>

#include "audio/AudioClip.h"
#include "engine/Action.h"

namespace engine {

/// One request for an Ogg Vorbis clip by address. Only "file://" addresses
/// are served, and only when they name a local regular file; the clip is
/// streamed from it. A request never completes inside `Get`: it completes at
/// the first `PumpAll` after it (the frame loop pumps once per frame, at the
/// start of the frame), so the result arrives in a later frame. Failures
/// (another scheme, a missing, empty or non-Ogg-Vorbis file) write one
/// engine log line. Poll the handle (`isDone`, `clip`) or set `completed`
/// before the next pump. Main thread only. The pending list holds requests
/// until they complete, so dropping the handle early is safe.
class AudioWebRequest {
  public:
    enum class Result { InProgress, Success, Failure };

    /// Starts loading `url`; completes in a later `PumpAll`.
    static std::shared_ptr<AudioWebRequest> Get(const std::string& url);
    /// Completes every request started before this call (requests started by
    /// the callbacks wait for the next pump), calling their `completed` callbacks.
    static void PumpAll();
    /// Requests started and not yet completed.
    static int PendingCount();
    /// Forgets requests not yet completed; they never complete (a new world starts clean).
    static void DropPending();

    const std::string& url() const { return m_Url; }
    bool isDone() const { return m_Result != Result::InProgress; }
    Result result() const { return m_Result; }
    bool succeeded() const { return m_Result == Result::Success; }
    /// Why it failed; empty otherwise.
    const std::string& error() const { return m_Error; }
    /// The streamed clip once succeeded; null before and on failure.
    const std::shared_ptr<AudioClip>& clip() const { return m_Clip; }

    /// Called once when the request completes (success or failure); a
    /// throwing handler is logged and the pump goes on.
    Action<const AudioWebRequest&> completed;

    explicit AudioWebRequest(std::string url) : m_Url(std::move(url)) {}

  private:
    void Complete();

    std::string m_Url;
    Result m_Result = Result::InProgress;
    std::string m_Error;
    std::shared_ptr<AudioClip> m_Clip;
};

}  // namespace engine
