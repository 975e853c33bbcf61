#pragma once
#include <string>
#include <vector>

namespace lk {

class Random;

// A reminder to schedule when the game goes to the background: shown after `seconds`.
struct Notification {
    std::string title;
    std::vector<std::string> allMessages;
    int seconds = 0;

    Notification() = default;
    Notification(std::string t, std::string message, int s)
        : title(std::move(t)), allMessages{std::move(message)}, seconds(s) {}
    // One of the messages, drawn evenly; empty when there are none.
    std::string GetMessage(Random& random) const;
};

// A part of the game that has reminders of its own to add when the game goes to the background.
class INotify {
  public:
    virtual ~INotify() = default;
    virtual void CompileNotifications(std::vector<Notification>& list) = 0;
};

}  // namespace lk
