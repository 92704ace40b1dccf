// The element tree's costs beside plain references:
// - a full layout of a 500-element tree beside a plain loop that computes
//   the same anchored rectangles from an array;
// - the per-frame layout of an unchanged tree (the early return);
// - drawing the gallery screen beside one full-screen fill of the same
//   surface.

#include <benchmark/benchmark.h>

#include <vector>

#include "gfx/fill_op.h"
#include "gfx/font_engine.h"
#include "gfx/loaded_skin.h"
#include "gfx/rect_ops.h"
#include "gfx/render_surface.h"
#include "platform/host.h"
#include "ui/anchor.h"
#include "ui/element.h"
#include "ui/element_types.h"

namespace teldora {
namespace {

struct Placement {
  Anchor mode;
  Point border_min;
  Point design;
  Point border_max;
};

// 20 groups of 24 children (and 20 + 1 for the groups and the root: 501).
Placement placement_of(int i) {
  return Placement{static_cast<Anchor>(i % 5), {i % 7, i % 3}, {10 + i % 30, 8 + i % 12},
              {i % 4, i % 5}};
}

std::unique_ptr<Element> make_tree() {
  auto root = std::make_unique<Element>();
  static LoadedSkin none;
  int n = 0;
  for (int g = 0; g < 20; ++g) {
    auto group = std::make_unique<Element>();
    for (int c = 0; c < 24; ++c) {
      auto e = std::make_unique<Element>();
      const Placement s = placement_of(n++);
      e->set_anchor_x(s.mode);
      e->set_anchor_y(s.mode);
      e->set_border_min(s.border_min);
      e->set_design_size(s.design);
      e->set_border_max(s.border_max);
      group->add_child(std::move(e), group->child_count(), none, SkinNode(), u"node");
    }
    root->add_child(std::move(group), root->child_count(), none, SkinNode(), u"node");
  }
  return root;
}

void BM_LayoutTree(benchmark::State& state) {
  auto root = make_tree();
  int32_t width = 240;
  for (auto _ : state) {
    // A new width re-places every element on both axes.
    width = width == 240 ? 241 : 240;
    root->set_horizontal(0, width);
    root->set_vertical(0, 320);
    benchmark::DoNotOptimize(root->child(0)->child(0)->x());
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_LayoutTree);

// The reference: the same 480 rectangles by anchor math over an array.
void BM_LayoutReferenceLoop(benchmark::State& state) {
  std::vector<Placement> placements;
  for (int i = 0; i < 480; ++i) placements.push_back(placement_of(i));
  std::vector<Point> pos(placements.size());
  std::vector<Point> size(placements.size());
  int32_t width = 240;
  for (auto _ : state) {
    width = width == 240 ? 241 : 240;
    for (size_t i = 0; i < placements.size(); ++i) {
      const Placement& s = placements[i];
      size[i].x = anchor_size(s.mode, s.border_min.x, s.design.x, s.border_max.x, width);
      pos[i].x = anchor_pos(s.mode, s.border_min.x, size[i].x, s.border_max.x, width);
      size[i].y = anchor_size(s.mode, s.border_min.y, s.design.y, s.border_max.y, 320);
      pos[i].y = anchor_pos(s.mode, s.border_min.y, size[i].y, s.border_max.y, 320);
    }
    benchmark::DoNotOptimize(pos.data());
    benchmark::DoNotOptimize(size.data());
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_LayoutReferenceLoop);

void BM_LayoutUnchanged(benchmark::State& state) {
  auto root = make_tree();
  root->set_horizontal(0, 240);
  root->set_vertical(0, 320);
  for (auto _ : state) {
    root->set_horizontal(0, 240);
    root->set_vertical(0, 320);
    benchmark::DoNotOptimize(root->layout_pending());
  }
}
BENCHMARK(BM_LayoutUnchanged);

// The gallery skin built beside the benchmark program (bench/ and bin/ are
// siblings in the build folder).
std::u16string gallery_path() {
  std::u16string exe = host::executable_path();
  const size_t slash = exe.rfind(u'/');
  std::u16string folder = slash == std::u16string::npos ? u"." : exe.substr(0, slash);
  return folder + u"/../bin/gallery/gallery.skin";
}

void BM_DrawGallery(benchmark::State& state) {
  register_element_types();
  {
    LoadedSkin skin;
    if (!skin.load_skin(gallery_path(), 96)) {
      state.SkipWithError("gallery.skin not built");
      unregister_element_types();
      return;
    }
    Element root;
    root.load_from_named_node(skin, u"Gallery");
    root.set_horizontal(0, 240);
    root.set_vertical(0, 320);
    RenderSurface frame({240, 320});
    for (auto _ : state) {
      root.draw_element(frame, {0, 0});
      benchmark::DoNotOptimize(frame.target()->pixels());
    }
  }
  unregister_element_types();
}
BENCHMARK(BM_DrawGallery);

void BM_DrawReferenceFill(benchmark::State& state) {
  RenderSurface frame({240, 320});
  const FillOp fill(Rgba{248, 248, 240, 255});
  for (auto _ : state) {
    apply_rect(frame, {0, 0}, {240, 320}, fill);
    benchmark::DoNotOptimize(frame.target()->pixels());
  }
}
BENCHMARK(BM_DrawReferenceFill);

}  // namespace
}  // namespace teldora
