/*
 * Tells the caller when the next frame should start and how much game time it covers, both
 * measured from the due time that Advance last stored.
 */
#include "engine/FramePacer.h"

namespace engine {

FramePacer::Clock::duration FramePacer::Span(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

FramePacer::Clock::time_point FramePacer::WakeTime(Clock::time_point now, double period,
                                                   bool presentWaits) const {
    if (!m_Started)
        return now;
    const Clock::time_point due = m_Due + Span(period);
    if (presentWaits && now >= due - Span(period / 2))
        return now;
    return due;
}

double FramePacer::Advance(Clock::time_point now, double period) {
    const Clock::time_point due = m_Due + Span(period);
    const Clock::duration slack = Span(period / 2);
    if (m_Started && now >= due - slack && now <= due + slack) {
        // Storing `due` rather than `now` keeps lateness from adding up: with a 20 ms period, a
        // frame 3 ms late leaves the next one due 17 ms after it.
        m_Due = due;
        return period;
    }
    const double real = m_Started ? std::chrono::duration<double>(now - m_Due).count() : period;
    m_Started = true;
    m_Due = now;
    return real > 0 && !m_FixedStep ? real : period;
}

}  // namespace engine
