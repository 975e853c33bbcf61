#pragma once
#include <functional>
#include <string>
#include <vector>

namespace lk {

class GameContext;
class Node;

// Alert dialogs with one to three buttons. In a window they are the system's own alert; where
// none can open (headless, tests) they are an in-game card over everything else. A press closes
// the dialog, forgetting every action, and then runs its own.
struct NativePopup {
    struct State {
        Node* open = nullptr;
        int opened = 0;        // dialogs opened this run
        int systemAlerts = 0;  // of which the system showed
    };
    static State& Of(GameContext& ctx);

    static void OpenDialog(GameContext& ctx, const std::string& title, const std::string& message,
                           const std::string& ok, std::function<void()> okAction);
    static void OpenDialog(GameContext& ctx, const std::string& title, const std::string& message,
                           const std::string& yes, const std::string& no, std::function<void()> yesAction,
                           std::function<void()> noAction);
    static void OpenDialog(GameContext& ctx, const std::string& title, const std::string& message,
                           const std::string& accept, const std::string& neutral, const std::string& decline,
                           std::function<void()> acceptAction, std::function<void()> neutralAction,
                           std::function<void()> declineAction);
    static void DisplayGenericSomethingWentWrongCheckInternetDialog(GameContext& ctx);

    // The dialog on screen, or null; its buttons are "Button0", "Button1", ... under "Card/Buttons".
    static Node* OpenNode(GameContext& ctx);
    static bool IsOpen(GameContext& ctx) { return OpenNode(ctx) != nullptr; }
    static void Close(GameContext& ctx);

  private:
    static void Open(GameContext& ctx, const std::string& title, const std::string& message,
                     std::vector<std::pair<std::string, std::function<void()>>> buttons);
};

}  // namespace lk
