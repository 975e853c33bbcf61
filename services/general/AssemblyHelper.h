#pragma once
#include "engine/scene/GameContext.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lk {

// The classes of the framework that share a base, listed explicitly: C++ cannot look classes up, and
// nothing here is ever found by a name read from a file. Each concrete class joins the list of its
// base once at start-up (RegisterServiceTypes does it for ours; tests add their own fakes).
template <class Base>
struct TypeRegistry {
    struct Entry {
        std::string name;        // the class name, for ordering settings and messages
        std::string directBase;  // the class it derives from directly (the base's own name when direct)
        bool isComponent = false;
        std::function<std::unique_ptr<Base>()> make;  // empty for an abstract class
    };
    std::vector<Entry> entries;
};

struct AssemblyHelper {
    enum class RetrievalOptions { None = 0, TypesWithNoSubClasses = 1, NonComponent = 2 };

    // Adds Derived to Base's list (once; a second registration of the same name is ignored).
    template <class Base, class Derived>
    static void Register(GameContext& ctx, const std::string& name, const std::string& directBase = "",
                         bool isComponent = false) {
        auto& reg = ctx.Statics<TypeRegistry<Base>>();
        for (const auto& e : reg.entries)
            if (e.name == name) return;
        reg.entries.push_back({name, directBase, isComponent, [] { return std::make_unique<Derived>(); }});
    }
    // An abstract class in the chain, so that TypesWithNoSubClasses can see who has subclasses.
    template <class Base>
    static void RegisterAbstract(GameContext& ctx, const std::string& name,
                                 const std::string& directBase = "") {
        auto& reg = ctx.Statics<TypeRegistry<Base>>();
        for (const auto& e : reg.entries)
            if (e.name == name) return;
        reg.entries.push_back({name, directBase, false, nullptr});
    }

    // Every concrete class of Base's list, in the order they joined.
    template <class Base>
    static std::vector<std::string> GetConcreteDerivedTypes(
        GameContext& ctx, RetrievalOptions options = RetrievalOptions::None) {
        std::vector<std::string> out;
        for (const auto* e : Concrete<Base>(ctx, options)) out.push_back(e->name);
        return out;
    }
    // Some class of Base's list names `name` as its direct base.
    template <class Base>
    static bool TypeHasSubClass(GameContext& ctx, const std::string& name) {
        for (const auto& e : ctx.Statics<TypeRegistry<Base>>().entries)
            if (e.directBase == name) return true;
        return false;
    }
    // One new instance of each concrete class, scene components left out (they belong to objects).
    template <class Base>
    static std::vector<std::unique_ptr<Base>> CreateInstancesOf(
        GameContext& ctx, RetrievalOptions options = RetrievalOptions::None) {
        std::vector<std::unique_ptr<Base>> out;
        for (const auto* e : Concrete<Base>(ctx, options))
            if (!e->isComponent) out.push_back(e->make());
        return out;
    }
    // The class names of what CreateInstancesOf made, in the same order.
    template <class Base>
    static std::vector<std::string> InstanceNames(GameContext& ctx,
                                                  RetrievalOptions options = RetrievalOptions::None) {
        std::vector<std::string> out;
        for (const auto* e : Concrete<Base>(ctx, options))
            if (!e->isComponent) out.push_back(e->name);
        return out;
    }

  private:
    template <class Base>
    static std::vector<const typename TypeRegistry<Base>::Entry*> Concrete(GameContext& ctx,
                                                                           RetrievalOptions o) {
        std::vector<const typename TypeRegistry<Base>::Entry*> out;
        for (const auto& e : ctx.Statics<TypeRegistry<Base>>().entries) {
            if (!e.make) continue;
            if (o == RetrievalOptions::TypesWithNoSubClasses && TypeHasSubClass<Base>(ctx, e.name)) continue;
            if (o == RetrievalOptions::NonComponent && e.isComponent) continue;
            out.push_back(&e);
        }
        return out;
    }
};

}  // namespace lk
