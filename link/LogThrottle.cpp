/*
 * Passes up to the limit in each one-second window and counts the rest for one summary line.
 */
#include "link/LogThrottle.h"

namespace {

constexpr std::int64_t kWindowMs = 1000;

} // namespace

LogThrottle::LogThrottle(std::size_t linesPerSecond) : m_limit(linesPerSecond) {}

std::vector<std::string> LogThrottle::take(std::string line, std::int64_t nowMs)
{
    std::vector<std::string> lines;
    // A window starts at the first take and at any take a second or more later. With a limit of 2,
    // lines at 0, 10 and 20 ms pass two; a line at 1000 ms comes after "... 1 line suppressed".
    if (!m_started || nowMs - m_windowStartMs >= kWindowMs) {
        if (std::optional<std::string> summary = flush(nowMs, true))
            lines.push_back(std::move(*summary));
        m_started = true;
        m_windowStartMs = nowMs;
        m_taken = 0;
    }
    if (m_taken < m_limit) {
        ++m_taken;
        lines.push_back(std::move(line));
    } else {
        ++m_suppressed;
    }
    return lines;
}

std::optional<std::string> LogThrottle::flush(std::int64_t nowMs, bool final)
{
    if (m_suppressed == 0 || (!final && nowMs - m_windowStartMs < kWindowMs))
        return std::nullopt;
    std::string summary =
        "... " + std::to_string(m_suppressed) + (m_suppressed == 1 ? " line" : " lines") + " suppressed";
    m_suppressed = 0;
    return summary;
}
