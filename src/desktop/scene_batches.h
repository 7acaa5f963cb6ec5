#pragma once
// Static scenery merged into few draw calls: the custom meshes of renderers
// that have stayed put, with their coarser looks, kept in one vertex and
// index buffer per placement and paint (terrain pieces share their
// terrain's), so that the pieces in sight go out in one multi-draw call
// instead of one call each.
//
// A renderer joins once its placement, paint and meshes have stayed the same
// for kSettleFrames frames; it is then drawn from its batch, culled and given
// its look for the distance just as alone. The moment any of those changes
// (it moves, is repainted, its MeshData is edited or replaced) it leaves and
// is drawn on its own again, so what the batch draws is always what the
// renderer would. A batch's vertices are the meshes' own (in the object's
// space, placed by the shared instance), so the picture is the same to the
// pixel. Vehicles and other shadow casters, see-through paint, big cut-up
// meshes and meshes that cannot be drawn never join.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "desktop/scene_gpu.h"
#include "desktop/scene_view.h"
#include "engine/render.h"

namespace desktop {
struct SceneDrawStats;
}

namespace desktop::scene {

// How long (frames) a renderer must stay the same before it joins a batch.
inline constexpr std::uint64_t kSettleFrames = 30;

class StaticBatches {
 public:
  StaticBatches() = default;
  StaticBatches(const StaticBatches&) = delete;
  StaticBatches& operator=(const StaticBatches&) = delete;

  // Starts the queue of a view: no batch has anything to draw yet.
  void beginView();

  // Called for each opaque custom-mesh renderer that is not a shadow caster,
  // with the instance and facing it would be drawn with. True when it is a
  // member of a batch, which then draws it (or culls it) in this view: the
  // caller queues nothing for it. False: the caller draws it alone.
  bool take(const engine::MeshRenderer& renderer, const Instance& instance, bool mirrored,
            const View& view, float lodDistanceScale, std::uint64_t frame,
            SceneDrawStats& stats);

  // Moves the renderers that have settled into their batches, uploading the
  // batches they change. Renderers unseen for kUnusedMeshFrames are let go.
  void settle(std::uint64_t frame, GLuint instanceBuffer);

  // Whether any batch has something in view.
  bool anyVisible() const;
  // Appends each batch with something in view to `instances`, remembering where.
  void appendInstances(std::vector<Instance>& instances);
  // Draws what each batch has in view, nearest pieces first, one call a
  // batch. The mesh program and the instance buffer that appendInstances
  // filled are bound.
  void draw(SceneDrawStats& stats);

  // Lets go of the GPU buffers (when their context is current).
  void release();
  // Forgets everything without touching the GPU (its context is gone).
  void forget();

 private:
  // A look (the mesh or one of its coarser looks) as it was when taken.
  struct Look {
    std::weak_ptr<const engine::MeshData> source;
    std::uint64_t revision = 0;
    float from = 0;  // metres, as in MeshRenderer::Lod (0 for the mesh itself)
  };
  struct Range {
    std::uint32_t firstIndex = 0, indexCount = 0;
  };
  struct Member {
    Instance instance{};
    bool mirrored = false;
    std::vector<Look> looks;
    std::uint64_t since = 0;     // the frame it has been the same since
    std::uint64_t lastSeen = 0;  // the last frame it was queued
    bool refused = false;        // it cannot join while it stays the same
    int batch = -1;              // its batch, or -1 while it is drawn alone
    std::vector<Range> ranges;   // one per look, in its batch's indices
    Vec3 centre;                 // the sphere round its own mesh, in its space
    float radius = 0;
  };
  struct Batch {
    Instance instance{};
    bool mirrored = false;
    GpuMesh gpu;
    int members = 0;
    bool dirty = false;
    // The view's queue: (distance, range) of the members in sight.
    std::vector<std::pair<float, Range>> visible;
    std::size_t instanceIndex = 0;
  };

  bool same(const Member& member, const engine::MeshRenderer& renderer,
            const Instance& instance, bool mirrored) const;
  // Notes the renderer as it is now, to stay the same from this frame on.
  void remember(Member& member, const engine::MeshRenderer& renderer, const Instance& instance,
                bool mirrored, std::uint64_t frame);
  void leave(Member& member);
  static bool canJoin(const Member& member);
  void rebuild(int batch, GLuint instanceBuffer);

  std::unordered_map<const engine::MeshRenderer*, Member> members_;
  std::vector<Batch> batches_;
  std::vector<Member*> settling_;  // this frame's members that may join
  std::vector<GLsizei> counts_;    // scratch for the multi-draw call
  std::vector<const void*> offsets_;
};

}  // namespace desktop::scene
