#include "engine/ui/Sprites.h"

#include "engine/ui/DrawList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace lk {

using icons::Mesh;
using icons::SpriteMesh;

namespace {

// An icon, painted the first time it is drawn: most are not on the first screens, and all of them
// together are megabytes of mesh.
class LazyMesh {
  public:
    explicit LazyMesh(icons::Painter paint) : paint_(paint) {}
    const SpriteMesh& Get() const {
        std::call_once(once_, [this] { mesh_ = icons::Paint(paint_); });
        return mesh_;
    }

  private:
    icons::Painter paint_;
    mutable std::once_flag once_;
    mutable SpriteMesh mesh_;
};

// Every registered icon, as one read-only snapshot. Registering makes a new snapshot and keeps
// the old ones alive, so a draw on any thread reads without a lock. The snapshots share the
// meshes themselves; only the index is copied.
struct Library {
    std::map<std::string, std::shared_ptr<const LazyMesh>> meshes;
    std::vector<std::string> names;        // in registration order
    std::vector<std::string> inlineNames;  // by index
};

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::unique_ptr<const Library>>& Snapshots() {
    static std::vector<std::unique_ptr<const Library>> all;
    return all;
}
std::atomic<const Library*>& Current() {
    static const Library empty;
    static std::atomic<const Library*> current{&empty};
    return current;
}

const Library& Lib() {
    return *Current().load(std::memory_order_acquire);
}

void Publish(std::unique_ptr<Library> next) {
    Current().store(next.get(), std::memory_order_release);
    Snapshots().push_back(std::move(next));
}

const LazyMesh* FindEntry(const std::string& name) {
    const Library& lib = Lib();
    auto it = lib.meshes.find(name);
    return it == lib.meshes.end() ? nullptr : it->second.get();
}

const SpriteMesh* Find(const std::string& name) {
    const LazyMesh* entry = FindEntry(name);
    return entry ? &entry->Get() : nullptr;
}

// Below this many screen pixels across, the coarser tracing looks the same.
constexpr float kSmallIconPixels = 80;

void Emit(DrawList& dl, const std::string& name, const SpriteMesh& sm, bool silhouette, const Affine& m,
          Rect r, const Color* tint, const Color* flat) {
    float s = std::min(r.w, r.h) / 100.0f;
    if (s <= 0) return;
    Affine fit = m * Affine{s, 0, 0, s, r.x + (r.w - 100 * s) / 2, r.y + (r.h - 100 * s) / 2};
    // Upright and unmirrored: a backend that keeps rendered icons draws it from there.
    if (dl.DeferSprites() && std::fabs(fit.b) < 1e-5f && std::fabs(fit.c) < 1e-5f && fit.a > 0 &&
        std::fabs(fit.a - fit.d) < 1e-4f * fit.a) {
        dl.AddSprite({name, {fit.tx, fit.ty, 100 * fit.a, 100 * fit.a}, flat ? *flat : *tint, silhouette});
        return;
    }
    float sf = std::sqrt(std::fabs(fit.a * fit.d - fit.b * fit.c));
    bool small = sf * 100 / dl.PixelSize() < kSmallIconPixels;
    const Mesh& mesh =
        silhouette ? (small ? sm.silhouetteSmall : sm.silhouette) : (small ? sm.fullSmall : sm.full);
    if (mesh.i.empty()) return;
    float k = sf > 1e-6f ? dl.PixelSize() / sf : 0;
    thread_local std::vector<DrawVertex> verts;
    verts.clear();
    verts.reserve(mesh.v.size());
    for (auto& v : mesh.v) {
        Color c = flat ? Color{flat->r, flat->g, flat->b, flat->a * v.color.a} : v.color * *tint;
        verts.push_back({fit.Apply(v.pos + v.extrude * k), c});
    }
    dl.AddMesh(verts, mesh.i);
}

}  // namespace

void RegisterSprites(const std::vector<SpriteRecipe>& recipes) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto next = std::make_unique<Library>(Lib());
    for (const SpriteRecipe& r : recipes) {
        if (!r.paint || next->meshes.count(r.name)) continue;
        next->meshes.emplace(r.name, std::make_shared<const LazyMesh>(r.paint));
        next->names.push_back(r.name);
    }
    Publish(std::move(next));
}

void RegisterInlineSprites(const std::vector<std::string>& byIndex) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto next = std::make_unique<Library>(Lib());
    next->inlineNames = byIndex;
    Publish(std::move(next));
}

bool DrawSprite(DrawList& dl, const std::string& name, const Affine& m, Rect localRect, Color tint) {
    const SpriteMesh* s = Find(name);
    if (!s) return false;
    if (tint.a * dl.Alpha() > 0.002f) Emit(dl, name, *s, false, m, localRect, &tint, nullptr);
    return true;
}

bool DrawSpriteSilhouette(DrawList& dl, const std::string& name, const Affine& m, Rect localRect, Color col) {
    const SpriteMesh* s = Find(name);
    if (!s) return false;
    if (col.a * dl.Alpha() > 0.002f) Emit(dl, name, *s, true, m, localRect, nullptr, &col);
    return true;
}

bool HasSprite(const std::string& name) {
    return FindEntry(name) != nullptr;
}

const std::vector<std::string>& SpriteNames() {
    return Lib().names;
}

const std::string& InlineSpriteName(int index) {
    static const std::string kNone;
    const std::vector<std::string>& names = Lib().inlineNames;
    if (index < 0 || index >= static_cast<int>(names.size())) return kNone;
    return names[static_cast<size_t>(index)];
}

int InlineSpriteIndex(const std::string& name) {
    const std::vector<std::string>& names = Lib().inlineNames;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace lk
