#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "services/general/TypeName.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

namespace lk {

class GameContext;
class Group;

// The base of the framework's own screens (the loading screen): made on demand from their template
// in content/Vorn/, kept across scene loads.
class UiCanvas : public Component {
  public:
    // The screen's drawing surface (its group: opacity and input), looked up on first use.
    Group* Canvas();
    // Builds the screen's objects from its template; false with a reason when the template is bad.
    virtual bool BuildFromTemplate(const nlohmann::json& tpl, std::string& error) = 0;
    std::string TypeName() const override { return "UiCanvas"; }

  private:
    Group* canvas_ = nullptr;
};

struct UiControllerState {
    bool IsInitialized = false;
    std::map<std::string, UiCanvas*> UiCanvases;
    std::map<std::string, std::weak_ptr<void>> alive;
};

class UiController {
  public:
    static UiControllerState& State(GameContext& ctx);
    static void Initialize(GameContext& ctx);
    // The live screen of that class, or a new one from its template; none (and an error) without one.
    template <class T>
    static T* GetUiCanvas(GameContext& ctx) {
        const std::string name = ShortTypeName<T>();
        if (UiCanvas* live = Live(ctx, name)) return static_cast<T*>(live);
        nlohmann::json tpl;
        if (!LoadTemplateFor(ctx, name, tpl)) return nullptr;
        T* screen = MakeNode(ctx, name)->template AddComponent<T>();
        return static_cast<T*>(Keep(ctx, name, screen, tpl));
    }

  private:
    static UiCanvas* Live(GameContext& ctx, const std::string& name);
    static bool LoadTemplateFor(GameContext& ctx, const std::string& name, nlohmann::json& tpl);
    static Node* MakeNode(GameContext& ctx, const std::string& name);
    static UiCanvas* Keep(GameContext& ctx, const std::string& name, UiCanvas* screen,
                          const nlohmann::json& tpl);
};

// Covers the screen while a scene loads.
class LoadingScreen : public UiCanvas {
  public:
    Node* screenObject = nullptr;
    void Display(bool show) { OnDisplay(show); }
    bool BuildFromTemplate(const nlohmann::json& tpl, std::string& error) override;
    std::string TypeName() const override { return "LoadingScreen"; }

  protected:
    virtual void OnDisplay(bool show);
};

struct LoadingScreenController {
    // The live loading screen, made on first use; none when it has no template.
    static LoadingScreen* GetLoadingScreen(GameContext& ctx) {
        return UiController::GetUiCanvas<LoadingScreen>(ctx);
    }
    static void Display(GameContext& ctx, bool show);
};

}  // namespace lk
