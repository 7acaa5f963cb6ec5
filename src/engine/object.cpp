#include "engine/object.h"

namespace engine::detail {
namespace {
thread_local CloneContext* tlsContext = nullptr;
}

CloneContext* activeCloneContext() { return tlsContext; }
void recordClonedRef(CloneContext& context, RefBase& ref) { context.recordRef(ref); }
void forgetClonedRef(CloneContext& context, RefBase& ref) { context.forgetRef(ref); }

CloneContext::CloneContext() : previous_(tlsContext) { tlsContext = this; }
CloneContext::~CloneContext() { tlsContext = previous_; }

void CloneContext::remapRefs() {
  for (RefBase* ref : refs_) {
    if (!ref->object_) continue;
    auto it = map_.find(ref->object_);
    if (it == map_.end()) continue;
    // The copy has the same dynamic type as the original, so the Ref's typed
    // view sits at the same offset from the Object base in both.
    auto offset = static_cast<char*>(ref->typed_) - reinterpret_cast<char*>(ref->object_);
    Object* copy = it->second;
    ref->object_ = copy;
    ref->typed_ = reinterpret_cast<char*>(copy) + offset;
    ref->token_ = copy->alive_;
  }
  refs_.clear();
}

}  // namespace engine::detail
