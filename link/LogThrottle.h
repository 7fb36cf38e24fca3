#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Lets at most a given number of log lines through in each second; the rest are counted and
// told as one line, "... N lines suppressed", when the second is over. The time is given by the
// caller, in milliseconds from any fixed start.
class LogThrottle
{
public:
    explicit LogThrottle(std::size_t linesPerSecond);

    // The lines to write now: a count of those left out in an earlier second, then this one,
    // unless this second's share is used up.
    std::vector<std::string> take(std::string line, std::int64_t nowMs);
    // The count of lines left out, once their second is over (or at once when final), if any.
    std::optional<std::string> flush(std::int64_t nowMs, bool final = false);

private:
    std::size_t m_limit;
    std::int64_t m_windowStartMs = 0;
    std::size_t m_taken = 0;
    std::size_t m_suppressed = 0;
    bool m_started = false;
};
