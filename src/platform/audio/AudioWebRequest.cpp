/*
 * Queues requests for local files and completes them in PumpAll. The pending list and the caller
 * share each request; Complete sets the clip or the error, derives the result from whether there
 * is a clip, and calls the handler last so that it sees the final state.
 */
#include "audio/AudioWebRequest.h"

#include <string_view>
#include <vector>

#include "engine/Log.h"

namespace engine {

namespace {

constexpr std::string_view kFileScheme = "file://";

std::vector<std::shared_ptr<AudioWebRequest>>& Pending() {
    static std::vector<std::shared_ptr<AudioWebRequest>> pending;
    return pending;
}

}  // namespace

std::shared_ptr<AudioWebRequest> AudioWebRequest::Get(const std::string& url) {
    auto request = std::make_shared<AudioWebRequest>(url);
    Pending().push_back(request);
    return request;
}

int AudioWebRequest::PendingCount() {
    return static_cast<int>(Pending().size());
}

void AudioWebRequest::DropPending() {
    Pending().clear();
}

void AudioWebRequest::PumpAll() {
    std::vector<std::shared_ptr<AudioWebRequest>> batch;
    // The swap keeps a Get made inside a handler out of the batch being walked.
    batch.swap(Pending());
    for (const auto& request : batch)
        request->Complete();
}

void AudioWebRequest::Complete() {
    if (!m_Url.starts_with(kFileScheme)) {
        m_Error = "only file:// addresses are served";
        LogError("AudioWebRequest: refused '" + m_Url + "': " + m_Error);
    } else {
        m_Clip = AudioClip::LoadStreamed(m_Url.substr(kFileScheme.size()), m_Error);
    }
    m_Result = m_Clip ? Result::Success : Result::Failure;
    if (completed) {
        Guarded("AudioWebRequest completion of '" + m_Url + "'", [&] { completed(*this); });
    }
}

}  // namespace engine
