#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lk {

class GameContext;

// The receivers that content binds to boost, spirit, reward and tutorial events by name
// ("GameManager.SetSpawnMult"). Content naming an unknown receiver is refused at start-up.
class Bindings {
  public:
    using Receiver = std::function<void(GameContext&, float)>;

    static const Bindings& Game();
    bool Has(const std::string& name) const { return receivers_.count(name) > 0; }
    // False when there is no such receiver.
    bool Invoke(GameContext& ctx, const std::string& name, float value) const;
    std::vector<std::string> Names() const;
    void Register(const std::string& name, Receiver r) { receivers_[name] = std::move(r); }

  private:
    std::map<std::string, Receiver> receivers_;
};

}  // namespace lk
