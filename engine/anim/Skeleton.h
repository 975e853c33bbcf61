#pragma once
#include "engine/anim/Ease.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/DrawList.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lk {

// One joint of a rig. Parents come before their children in SkeletonData::bones.
struct Bone {
    std::string name;
    int parent = -1;     // -1: hangs from the figure's origin
    Vec2 position;       // rest pose, in the parent's space (canvas pixels, y down)
    float rotation = 0;  // degrees clockwise
    Vec2 scale{1, 1};
    float length = 0;
};

enum class PartKind { Ellipse, Polygon, Capsule, Polyline };
enum class GradientKind { None, Linear, Radial };

// A vector shape carried by a bone, in the bone's space.
//  Ellipse:  centre, radii, rotation.
//  Polygon:  points, a simple outline (concave is fine, either winding).
//  Capsule:  points[0] and points[1] are the two ends, radii.x and radii.y their radii (tapers).
//  Polyline: points, stroked with `width` in the fill colour; `closed` joins the ends.
struct Part {
    std::string name;
    PartKind kind = PartKind::Ellipse;
    int bone = 0;
    std::vector<Vec2> points;
    Vec2 centre;
    Vec2 radii{10, 10};
    float rotation = 0;
    float width = 4;
    bool closed = false;

    Color fill = colors::White;
    // Linear: fill at gradientStart to gradientColor at gradientEnd. Radial: fill at
    // gradientStart to gradientColor at the distance |gradientEnd - gradientStart|.
    GradientKind gradient = GradientKind::None;
    Color gradientColor = colors::White;
    Vec2 gradientStart, gradientEnd{0, 1};

    Color outlineColor = colors::Clear;
    float outlineWidth = 0;  // drawn outside the shape; 0 for none

    float drawOrder = 0;   // lower first; ties keep the list order
    std::string slot;      // skins replace every part of a slot at once
    bool tintable = true;  // takes the figure's tint and flash (shadows and glows opt out)

    // Fill triangles of a polygon, indices into points; SkeletonData::Prepare fills them.
    std::vector<uint32_t> triangles;
    // How far in the polygon reaches everywhere: the least distance from a corner straight in
    // to the far side, found with its triangles; 0 when unknown. Drawing uses it to tell what the
    // fill is sure to cover.
    float clearance = 0;
};

struct FloatKey {
    float time = 0;
    float value = 0;
    Ease ease = Ease::Linear;  // shapes the way to the next key
};
struct Vec2Key {
    float time = 0;
    Vec2 value;
    Ease ease = Ease::Linear;
};
struct ColorKey {
    float time = 0;
    Color value;
    Ease ease = Ease::Linear;
};

// Offsets from a bone's rest pose: rotation and translation add, scale multiplies.
struct BoneTrack {
    int bone = 0;
    std::vector<FloatKey> rotation;
    std::vector<Vec2Key> translation;
    std::vector<Vec2Key> scale;
};

// Multipliers of every part with this name (skin pieces included).
struct PartTrack {
    std::string part;
    std::vector<FloatKey> alpha;
    std::vector<ColorKey> color;
};

struct AnimationEvent {
    float time = 0;
    std::string name;
};

struct Animation {
    std::string name;
    float duration = 1;
    bool loop = false;  // what Play does when asked for the animation's own default
    std::vector<BoneTrack> bones;
    std::vector<PartTrack> parts;
    std::vector<FloatKey> alpha;  // the whole figure's opacity
    std::vector<ColorKey> color;  // multiplies the whole figure's tintable parts
    std::vector<AnimationEvent> events;

    // The track of a bone, made on first use.
    BoneTrack& Track(int bone);
    PartTrack& PartTrackFor(const std::string& part);
    void AddEvent(float time, const std::string& eventName) { events.push_back({time, eventName}); }
};

// The shared, read-only description of a figure.
struct SkeletonData {
    std::string name;
    std::vector<Bone> bones;
    std::vector<Part> parts;
    std::vector<Animation> animations;
    std::string defaultAnimation;  // looped as soon as a figure gets this data; empty: rest pose

    int FindBone(const std::string& boneName) const;
    const Animation* FindAnimation(const std::string& animName) const;
    // Sorts keys and events by time and triangulates polygons; call once when building.
    void Prepare();
};

// Fill triangles for a simple polygon (either winding); empty when it is degenerate.
std::vector<uint32_t> TriangulatePolygon(const std::vector<Vec2>& pts);
void PreparePart(Part& part);

// A posed, playing skeletal figure. Playback is a single track with a queue behind it; events
// and completions are raised from Advance, so they run the same with or without a screen.
class Figure : public Component, public IDrawable {
  public:
    Figure();
    explicit Figure(std::shared_ptr<const SkeletonData> data);
    ~Figure() override;

    void SetData(std::shared_ptr<const SkeletonData> data);
    const SkeletonData* Data() const { return data_.get(); }
    std::shared_ptr<const SkeletonData> SharedData() const { return data_; }

    // Starts an animation now, dropping the queue. False (and nothing changes) when the
    // figure has no animation of that name.
    bool Play(const std::string& animName, bool loop);
    // Plays after the current one has finished its pass (a looping one: its current loop),
    // once `delay` more seconds have gone by. Plays at once when nothing is playing.
    bool AddToQueue(const std::string& animName, bool loop, float delay = 0);
    void ClearQueue() { queue_.clear(); }
    size_t QueueLength() const { return queue_.size(); }
    // Back to the rest pose with nothing playing.
    void Stop();

    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    float TimeScale() const { return timeScale_; }

    // The animation now playing or holding its last pose; empty when none.
    const std::string& CurrentAnimation() const;
    float CurrentTime() const { return time_; }
    bool IsLooping() const { return loop_; }
    // A non-looping animation has reached its end.
    bool IsComplete() const { return complete_; }
    // Puts the playhead at t (clamped to the animation) without raising anything.
    void SetTime(float t);
    // Shows the end pose of the current animation at once, silently (a knocked-out figure).
    void JumpToEnd();

    // Raised with the event's name as playback passes its time: once per pass, in time order,
    // however large the step.
    Event<const std::string&> OnEvent;
    // Raised with the animation's name at the end of a non-looping animation and at the end
    // of every loop.
    Event<const std::string&> OnComplete;

    // Multiplies every tintable part (and the alpha of every part): the hit flash, fades, the
    // locked silhouette.
    void SetTint(Color c) {
        tint_ = c;
        ++look_;
    }
    Color Tint() const { return tint_; }
    // Blends tintable parts toward a colour, fading back over the given seconds.
    void Flash(Color c, float seconds);
    float FlashStrength() const;

    // A skin replaces the parts of each named slot; an empty list hides the slot.
    void SetSkin(const std::map<std::string, std::vector<Part>>& skin);
    void SetSlotParts(const std::string& slot, std::vector<Part> slotParts);
    void ClearSlot(const std::string& slot);
    bool HasSlotOverride(const std::string& slot);
    // A skin made only when its parts are first needed (drawing, bounds, a slot asked after):
    // a figure that is never drawn, as in a headless run, never builds it. It replaces the
    // skin as SetSkin would; `make` may run on a drawing worker, so it reads nothing shared that
    // changes. Whether one is still waiting to be made:
    void SetSkinSource(std::function<std::map<std::string, std::vector<Part>>()> make);
    bool SkinPending() const { return static_cast<bool>(skinSource_); }

    void SetFlipX(bool flip) {
        flipX_ = flip;
        ++look_;
    }
    bool FlipX() const { return flipX_; }
    void SetAlpha(float a) {
        alpha_ = Clamp01(a);
        ++look_;
    }
    float Alpha() const { return alpha_; }

    // Moves playback on by dt seconds times the time scale.
    void Advance(float dt);
    void Draw(DrawList& dl, const Affine& world) override;
    // Builds the mesh the coming Draw needs; safe alongside other figures' on other threads.
    void Prepare(const Affine& world, float pixelSize, float opacity, uint64_t generation) override;
    // Its look counter: its mesh is made again exactly when that moves.
    bool StampDraw(DrawStamp& stamp, const Affine& world, float pixelSize) const override;
    // A looping animation (an idle) without a flash is slow motion; anything played once is not.
    bool MovesSlowly() const override { return loop_ && flashLeft_ <= 0; }

    // Posed bone transforms in figure space (origin at the feet, before the flip).
    const std::vector<Affine>& BoneMatrices();
    // Where a bone's origin is in figure space (flip included); the origin when unknown.
    Vec2 BonePosition(const std::string& boneName);
    // The box of the posed parts in figure space (flip included).
    Rect Bounds();
    // Opacity and colour from the current animation's figure-wide tracks.
    float AnimationAlpha();
    Color AnimationColor();

    std::string TypeName() const override { return "Figure"; }

  protected:
    void Update(float dt) override { Advance(dt); }

  private:
    struct QueueEntry {
        const Animation* anim;
        bool loop;
        float delay;
    };
    struct PartState {
        float alpha = 1;
        Color color = colors::White;
    };
    void BeginAnimation(const Animation* anim, bool loop);
    void Pose();
    PartState PartStateFor(const std::string& partName) const;
    // Parts in draw order, slot overrides applied.
    std::vector<const Part*> DrawnParts() const;

    std::shared_ptr<const SkeletonData> data_;
    const Animation* anim_ = nullptr;
    bool loop_ = false;
    float time_ = 0;
    size_t nextEvent_ = 0;
    bool complete_ = false;
    float waited_ = 0;
    std::deque<QueueEntry> queue_;
    uint64_t generation_ = 0;
    float timeScale_ = 1;

    Color tint_ = colors::White;
    Color flashColor_ = colors::White;
    float flashLeft_ = 0, flashDuration_ = 0;
    bool flipX_ = false;
    float alpha_ = 1;
    std::map<std::string, std::vector<Part>> skin_;
    std::function<std::map<std::string, std::vector<Part>>()> skinSource_;
    void MakePendingSkin();

    bool poseDirty_ = true;
    uint64_t look_ = 0;  // changes with anything a drawing of the figure shows
    std::vector<Affine> boneWorld_;
    std::vector<Vec2> posePos_, poseScale_;  // posing scratch
    std::vector<float> poseRot_;
    std::shared_ptr<bool> alive_;

    // What drawing keeps between frames: the parts in draw order, each with its outline in its
    // bone's space at the level of detail it was last drawn with (and a polygon's triangles when
    // that left corners out).
    struct DrawnPart {
        const Part* part = nullptr;
        int detail = -1;
        std::vector<Vec2> outline;
        std::vector<uint32_t> triangles;
        Vec2 centre;
    };
    void PrepareDrawnParts();
    std::vector<DrawnPart> drawn_;
    bool drawnDirty_ = true;  // the data or a skin changed: parts and their order are redone
    // The figure's mesh as last built (by Draw itself, or ahead by Prepare), kept while nothing
    // it shows changes.
    struct DrawMesh;
    // Fills `out` for drawing at this world matrix into a list of this pixel size and opacity.
    void BuildMesh(const Affine& world, float pixelSize, float opacity, DrawMesh& out);
    // The mesh for such a drawing: the kept one if it still serves, else built anew.
    const DrawMesh& MeshFor(const Affine& world, float pixelSize, float opacity);
    std::unique_ptr<DrawMesh> mesh_;
};

}  // namespace lk
