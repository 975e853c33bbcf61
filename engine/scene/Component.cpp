/*
 * Turns a component's own switches (enabled, asleep, its routines) into calls on the scene and the
 * routine scheduler, which do the actual work.
 */
#include "engine/scene/Component.h"

#include "engine/run/Routine.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace lk {

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Under an inactive node only the flag changes; PropagateActive hands the component to the
    // scene once the node becomes active.
    if (!node_ || destroyed_ || !node_->ActiveInHierarchy()) return;
    Scene& s = Ctx().GetScene();
    if (e)
        s.Enable(this);
    else
        s.Disable(this);
}

bool Component::IsActiveAndEnabled() const {
    return !destroyed_ && enabled_ && node_ && node_->ActiveInHierarchy();
}

void Component::SleepUpdates() {
    if (node_ && !destroyed_) Ctx().GetScene().SetAsleep(this, true);
}

void Component::WakeUpdates() {
    if (node_ && !destroyed_) Ctx().GetScene().SetAsleep(this, false);
}

uint64_t Component::StartRoutine(Routine r) {
    if (destroyed_ || !node_->ActiveInHierarchy()) return 0;  // an inactive object runs no routines
    return Ctx().Routines().Start(std::move(r), this);
}

void Component::StopRoutine(uint64_t id) {
    // The owner is not passed, so the id alone picks the routine.
    Ctx().Routines().Stop(id);
}
void Component::StopAllRoutines() {
    Ctx().Routines().StopAll(this);
}

}  // namespace lk
