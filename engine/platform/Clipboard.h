#pragma once
#include <string>

namespace lk {

// The system clipboard's text. The desktop build uses SDL's; tests and headless runs one in memory.
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string GetText() = 0;
};

class MemoryClipboard : public Clipboard {
  public:
    void SetText(const std::string& t) override { text = t; }
    std::string GetText() override { return text; }
    std::string text;
};

}  // namespace lk
