/*
 * Delivers messages to the attached sinks and searches captured lines. Log::Write counts a warning
 * or error, then passes one LogLine to the sinks in the order they were added.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace lk {

void StderrSink::Write(const LogLine& line) {
    if (line.level < min_) return;
    // Indexed by the numeric value of LogLevel, so a new level needs a name here too.
    static const char* names[] = {"info", "warning", "error"};
    std::fprintf(stderr, "[%s] %s\n", names[static_cast<int>(line.level)], line.text.c_str());
}

bool CapturingSink::Contains(const std::string& fragment, LogLevel level) const {
    std::lock_guard<std::mutex> g(m_);
    for (auto& l : lines)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool CapturingSink::Contains(const std::string& fragment) const {
    std::lock_guard<std::mutex> g(m_);
    for (auto& l : lines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

size_t CapturingSink::Count(LogLevel level) const {
    std::lock_guard<std::mutex> g(m_);
    size_t n = 0;
    for (auto& l : lines) n += l.level == level;
    return n;
}

void Log::Write(LogLevel level, const std::string& s) {
    // Held while the sinks run, so a sink must not log to the same Log: std::mutex is not
    // recursive.
    std::lock_guard<std::mutex> g(m_);
    if (level == LogLevel::Error) ++errors_;
    if (level == LogLevel::Warning) ++warnings_;
    LogLine line{level, s};
    for (auto& sink : sinks_) sink->Write(line);
}

}  // namespace lk
