/*
 * Follows each offered renderer from frame to frame and gathers those that stop changing into
 * shared GPU buffers. take compares a renderer with what was remembered of it: a change sends it
 * back to being drawn alone, long stillness puts it on settling_, and a batch member in sight has
 * an index range queued. settle does the joining, drops members long unseen and rebuilds changed
 * batches. Within a view the order is beginView, take, appendInstances, draw. settling_ points
 * into members_, so no entry may be erased while it is listed there.
 */
#include "desktop/scene_batches.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "desktop/scene_renderer.h"

namespace desktop::scene {

namespace {

// Compares ownership rather than addresses, so a new mesh that happens to reuse a freed one's
// address is not mistaken for it. A null mesh never matches.
bool sameSource(const std::weak_ptr<const engine::MeshData>& kept,
                const std::shared_ptr<const engine::MeshData>& now) {
  return now && !kept.owner_before(now) && !now.owner_before(kept) && !kept.expired();
}

// Compares bytes, so 0.0 and -0.0 count as different; that merely makes the renderer settle anew.
bool sameInstance(const Instance& a, const Instance& b) {
  return std::memcmp(&a, &b, sizeof(Instance)) == 0;
}

}  // namespace

// Only the queues are emptied; membership and buffers carry over from view to view.
void StaticBatches::beginView() {
  for (Batch& batch : batches_) batch.visible.clear();
}

bool StaticBatches::same(const Member& member, const engine::MeshRenderer& renderer,
                         const Instance& instance, bool mirrored) const {
  if (member.mirrored != mirrored || !sameInstance(member.instance, instance)) return false;
  // One look for the mesh itself plus one per coarser mesh. A newly made Member has no looks and
  // so can never pass as the same.
  if (member.looks.size() != renderer.lods.size() + 1) return false;
  const Look& own = member.looks[0];
  // sameSource fails on a null mesh, which is what allows the revision to be read after it.
  if (!sameSource(own.source, renderer.mesh) || own.revision != renderer.mesh->revision) {
    return false;
  }
  for (std::size_t i = 0; i < renderer.lods.size(); ++i) {
    const engine::MeshRenderer::Lod& lod = renderer.lods[i];
    const Look& look = member.looks[i + 1];
    if (look.from != lod.from || !sameSource(look.source, lod.mesh) ||
        look.revision != lod.mesh->revision) {
      return false;
    }
  }
  return true;
}

void StaticBatches::remember(Member& member, const engine::MeshRenderer& renderer,
                             const Instance& instance, bool mirrored, std::uint64_t frame) {
  member.instance = instance;
  member.mirrored = mirrored;
  member.looks.clear();
  member.looks.push_back({renderer.mesh, renderer.mesh ? renderer.mesh->revision : 0, 0});
  for (const engine::MeshRenderer::Lod& lod : renderer.lods) {
    member.looks.push_back({lod.mesh, lod.mesh ? lod.mesh->revision : 0, lod.from});
  }
  // The wait starts over, and a refusal is lifted because the change may have removed its cause.
  member.since = frame;
  member.refused = false;
}

// The buffer is left as it is: the member's triangles stay in it, but with its ranges gone nothing
// queues them. Once the count reaches 0, settle frees the buffer or gives the slot to another
// placement.
void StaticBatches::leave(Member& member) {
  if (member.batch < 0) return;
  Batch& batch = batches_[static_cast<std::size_t>(member.batch)];
  --batch.members;
  member.batch = -1;
  member.ranges.clear();
}

bool StaticBatches::take(const engine::MeshRenderer& renderer, const Instance& instance,
                         bool mirrored, const View& view, float lodDistanceScale,
                         std::uint64_t frame, SceneDrawStats& stats) {
  // Adds an entry on first sight. The entry's address stays valid as the map grows, so settling_
  // can hold pointers to it.
  Member& member = members_[&renderer];
  member.lastSeen = frame;
  if (!same(member, renderer, instance, mirrored)) {
    leave(member);
    remember(member, renderer, instance, mirrored, frame);
    return false;
  }
  if (member.batch < 0) {
    // With a wait of 30, a renderer unchanged since frame 100 is put forward from frame 130. It is
    // still drawn alone now, as its triangles are not in a buffer until settle has run.
    if (!member.refused && frame - member.since >= kSettleFrames) settling_.push_back(&member);
    return false;
  }

  Mat4 model;
  std::copy(std::begin(instance.model), std::end(instance.model), model.m.begin());
  const auto [centre, radius] = placedSphere(model, member.centre, member.radius);
  if (!view.frustum.mayContain(centre, radius)) {
    ++stats.culled;
    // Out of sight still counts as handled; false would make the caller draw it.
    return true;
  }
  const float distance = Vec3::distance(centre, view.position);
  // The coarsest look meant for the distance, as for a renderer drawn alone.
  std::size_t look = 0;
  // The last match wins, so the looks are expected in rising distance. With looks from 0, 50 and
  // 120, a distance of 80 picks the second; a scale of 2 moves the limits to 100 and 240 and picks
  // the first.
  for (std::size_t i = 1; i < member.looks.size(); ++i) {
    if (distance >= member.looks[i].from * lodDistanceScale) look = i;
  }
  if (look > 0) ++stats.coarse;
  Batch& batch = batches_[static_cast<std::size_t>(member.batch)];
  // The range refers to the batch's present index buffer, so the batch must not be rebuilt between
  // here and draw.
  batch.visible.emplace_back(distance, member.ranges[look]);
  ++stats.batched;
  return true;
}

// Whether the member can be drawn from a batch: every look valid, with
// triangles, and its own mesh small enough to be drawn whole.
bool StaticBatches::canJoin(const Member& member) {
  for (const Look& look : member.looks) {
    const auto data = look.source.lock();
    if (!data || !data->valid() || data->indices.empty()) return false;
  }
  // Cannot be null here: the loop above has just locked this same look.
  const auto own = member.looks[0].source.lock();
  return own->indices.size() / 3 <= kChunkTriangles;
}

void StaticBatches::settle(std::uint64_t frame, GLuint instanceBuffer) {
  for (Member* member : settling_) {
    if (member->batch >= 0) continue;  // seen twice this frame (a camera's picture)
    if (!canJoin(*member)) {
      // Spares testing it again every frame; remember clears the mark when something changes.
      member->refused = true;
      continue;
    }
    std::size_t slot = 0;
    while (slot < batches_.size() &&
           !(batches_[slot].mirrored == member->mirrored &&
             sameInstance(batches_[slot].instance, member->instance))) {
      ++slot;
    }
    if (slot == batches_.size()) {
      // A new placement and paint, in a slot an empty batch left if there is one.
      slot = 0;
      while (slot < batches_.size() && batches_[slot].members > 0) ++slot;
      // Members keep their batch as an index into this list, so slots are reused and never erased
      // one by one.
      if (slot == batches_.size()) batches_.emplace_back();
      Batch& fresh = batches_[slot];
      fresh.instance = member->instance;
      fresh.mirrored = member->mirrored;
    }
    member->batch = static_cast<int>(slot);
    ++batches_[slot].members;
    // Only marked here, so that many renderers joining in one frame cost a single upload.
    batches_[slot].dirty = true;
  }
  // Must come before the erasing below, which would leave dangling pointers in the list.
  settling_.clear();

  // Renderers no longer drawn (gone, hidden or long out of the queue) are let go.
  for (auto it = members_.begin(); it != members_.end();) {
    // Unsigned arithmetic: lastSeen must not be ahead of `frame`, or the difference wraps round
    // and the member is dropped.
    if (frame - it->second.lastSeen > kUnusedMeshFrames) {
      leave(it->second);
      it = members_.erase(it);
    } else {
      ++it;
    }
  }
  for (std::size_t b = 0; b < batches_.size(); ++b) {
    Batch& batch = batches_[b];
    if (batch.members == 0 && batch.gpu.vao) {
      batch.gpu.release();
    } else if (batch.dirty) {
      rebuild(static_cast<int>(b), instanceBuffer);
    }
    batch.dirty = false;
  }
}

// Merges every member's looks into the batch's buffers, in the members' own
// space, each look a run of indices.
void StaticBatches::rebuild(int b, GLuint instanceBuffer) {
  // Sized first: a level's terrain is some hundred thousand vertices.
  std::size_t vertices = 0, indices = 0;
  for (const auto& [renderer, member] : members_) {
    if (member.batch != b) continue;
    for (const Look& look : member.looks) {
      const auto data = look.source.lock();
      indices += data->indices.size();
      // Only an estimate for reserving: one vertex per index for a mesh without normals, else one
      // per position.
      vertices += data->normals.empty() ? data->indices.size() : data->positions.size();
    }
  }
  SceneMesh merged;
  merged.vertices.reserve(vertices);
  merged.indices.reserve(indices);
  for (auto& [renderer, member] : members_) {
    if (member.batch != b) continue;
    member.ranges.clear();
    for (std::size_t i = 0; i < member.looks.size(); ++i) {
      const auto data = member.looks[i].source.lock();
      SceneMesh mesh = meshFromData(*data);
      // The sphere comes from the mesh itself and serves all its looks, so the distance take
      // measures does not jump when the look changes.
      if (i == 0) {
        MeshChunk whole{0, static_cast<std::uint32_t>(mesh.indices.size()), {}, 0};
        boundChunk(mesh, whole);
        member.centre = whole.centre;
        member.radius = whole.radius;
      }
      // Read before this look's vertices are appended: with 100 already merged, its index 5
      // becomes 105. The range's start below is likewise taken before its indices go in.
      const auto base = static_cast<std::uint32_t>(merged.vertices.size());
      member.ranges.push_back({static_cast<std::uint32_t>(merged.indices.size()),
                               static_cast<std::uint32_t>(mesh.indices.size())});
      merged.vertices.insert(merged.vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
      for (std::uint32_t index : mesh.indices) merged.indices.push_back(base + index);
    }
  }
  batches_[static_cast<std::size_t>(b)].gpu.uploadBuffers(merged, instanceBuffer);
}

bool StaticBatches::anyVisible() const {
  return std::any_of(batches_.begin(), batches_.end(),
                     [](const Batch& b) { return !b.visible.empty(); });
}

void StaticBatches::appendInstances(std::vector<Instance>& instances) {
  for (Batch& batch : batches_) {
    if (batch.visible.empty()) continue;
    // One instance serves all the batch's members, since they share it. The position counts from
    // the start of the whole list, so whatever the caller put there earlier must stay in front.
    batch.instanceIndex = instances.size();
    instances.push_back(batch.instance);
  }
}

void StaticBatches::draw(SceneDrawStats& stats) {
  for (Batch& batch : batches_) {
    if (batch.visible.empty()) continue;
    // Nearest first, as the rest of the opaque pass, and neighbouring runs
    // of indices joined.
    std::sort(batch.visible.begin(), batch.visible.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    counts_.clear();
    offsets_.clear();
    std::uint32_t runFirst = 0, runCount = 0;
    for (const auto& [distance, range] : batch.visible) {
      stats.triangles += static_cast<int>(range.indexCount / 3);
      // Ranges (0, 300), (300, 60) and (900, 30) come out as two runs, of 360 and 30 indices. Only
      // ranges that also follow each other in distance order are joined.
      if (runCount > 0 && runFirst + runCount == range.firstIndex) {
        runCount += range.indexCount;
        continue;
      }
      if (runCount > 0) {
        counts_.push_back(static_cast<GLsizei>(runCount));
        // OpenGL wants the start in bytes: index 360 is byte 1440.
        offsets_.push_back(reinterpret_cast<const void*>(runFirst * sizeof(std::uint32_t)));
      }
      runFirst = range.firstIndex;
      runCount = range.indexCount;
    }
    // The loop stores a run only when the next one begins, so the last is added here. There always
    // is one, as empty queues were skipped.
    counts_.push_back(static_cast<GLsizei>(runCount));
    offsets_.push_back(reinterpret_cast<const void*>(runFirst * sizeof(std::uint32_t)));
    // Mirroring reverses the winding of the triangles, so the front side is switched with it.
    glFrontFace(batch.mirrored ? GL_CCW : GL_CW);
    glBindVertexArray(batch.gpu.vao);
    // Needs the batch's vertex array bound first, as attribute pointers are stored in it.
    GpuMesh::pointInstances(batch.instanceIndex);
    glMultiDrawElements(GL_TRIANGLES, counts_.data(), GL_UNSIGNED_INT, offsets_.data(),
                        static_cast<GLsizei>(counts_.size()));
    ++stats.drawCalls;
    stats.objects += static_cast<int>(batch.visible.size());
  }
}

void StaticBatches::release() {
  for (Batch& batch : batches_) batch.gpu.release();
  forget();
}

// All three go together: settling_ points into members_, and members hold indices into batches_.
void StaticBatches::forget() {
  members_.clear();
  batches_.clear();
  settling_.clear();
}

}  // namespace desktop::scene
