/*
 * Fans each message out to interchangeable sinks. Info, Warning and Error all go through
 * Log::Write, which counts and forwards a LogLine; the sink then decides whether to print, filter
 * or store it.
 */
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lk {

// The order matters: StderrSink compares levels to drop those below its minimum, and uses the
// value as an array index.
enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
    LogLevel level;
    std::string text;
};

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Write(const LogLine& line) = 0;
};

// Plain text lines to stderr.
class StderrSink : public LogSink {
  public:
    explicit StderrSink(LogLevel min = LogLevel::Info) : min_(min) {}
    void Write(const LogLine& line) override;

  private:
    LogLevel min_;
};

// Keeps every line, for tests.
class CapturingSink : public LogSink {
  public:
    void Write(const LogLine& line) override {
        std::lock_guard<std::mutex> g(m_);
        lines.push_back(line);
    }
    bool Contains(const std::string& fragment, LogLevel level) const;
    bool Contains(const std::string& fragment) const;
    size_t Count(LogLevel level) const;
    std::vector<LogLine> lines;

  private:
    // Mutable so that the const queries can lock it too.
    mutable std::mutex m_;
};

class Log {
  public:
    void Info(const std::string& s) { Write(LogLevel::Info, s); }
    void Warning(const std::string& s) { Write(LogLevel::Warning, s); }
    void Error(const std::string& s) { Write(LogLevel::Error, s); }
    void Write(LogLevel level, const std::string& s);
    // Shared ownership lets a test keep its CapturingSink and query it after logging.
    void AddSink(std::shared_ptr<LogSink> sink) { sinks_.push_back(std::move(sink)); }
    int ErrorCount() const { return errors_; }
    int WarningCount() const { return warnings_; }

  private:
    std::vector<std::shared_ptr<LogSink>> sinks_;
    int errors_ = 0;
    int warnings_ = 0;
    std::mutex m_;
};

}  // namespace lk
