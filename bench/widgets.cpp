// The widgets beside a plain fill of the same 480 x 800 frame: a list of
// 100,000 rows kept flinging, per tick and per drawn frame; opening a menu
// of 10 entries (building, the panel's entrance, one frame); one typed
// character in a focused edit box, from the text change to the redrawn
// frame. Compare each to BM_FillFrame.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "gfx/fill_op.h"
#include "gfx/font_rep.h"
#include "gfx/loaded_skin.h"
#include "gfx/rect_ops.h"
#include "gfx/render_surface.h"
#include "ui/text_element.h"
#include "ui/app_services.h"
#include "ui/color_element.h"
#include "ui/edit_element.h"
#include "ui/element_types.h"
#include "ui/list_adapter.h"
#include "ui/list_element.h"
#include "ui/list_item.h"
#include "ui/menu.h"
#include "ui/menu_provider.h"

namespace teldora {
namespace {

constexpr int kW = 480;
constexpr int kH = 800;

FontRef bench_font() {
  FontSpec font_spec;
  font_spec.size = 12;
  font_spec.face = u"DejaVu Sans";
  static FontRef font = make_font(font_spec);
  return font;
}

// What the widgets ask of the application, and nothing more.
class BenchServices : public AppServices {
 public:
  void push(Element* screen, Push) override {
    lay_out(*screen);
    screen->set_visible(true);
  }
  bool pop(Element* screen, bool) override {
    screen->set_visible(false);
    return true;
  }
  void lay_out(Element& screen) override {
    screen.set_horizontal(0, kW);
    screen.set_vertical(0, kH);
  }
  ScreenInfo client_area() const override {
    ScreenInfo info;
    info.width = info.client_width = kW;
    info.height = info.client_height = kH;
    return info;
  }
  void set_native_edit(NativeEditClient* edit, bool) override { m_edit = edit; }
  NativeEditClient* native_edit() const override { return m_edit; }

 private:
  NativeEditClient* m_edit = nullptr;
};

// A row: a fill and a one-line text, 40 pixels high.
class BenchRow : public ListItem {
 public:
  BenchRow() {
    set_design_size({0, 40});
    auto fill = std::make_unique<ColorElement>();
    fill->set_color(Rgba{248, 248, 240, 255});
    insert_child(std::move(fill), 0);
    auto text = std::make_unique<TextElement>();
    text->set_font(bench_font());
    text->set_halign(HAlign::Left);
    m_text = text.get();
    insert_child(std::move(text), 1);
  }
  void bind(ListElement&, const ListBindInfo&) override {
    m_text->set_own_text(u"Row " + format_int(index() + 1));
  }

 private:
  TextElement* m_text = nullptr;
};

class BenchAdapter : public ListAdapter {
 public:
  void on_item_click(ListElement&, const ListItemClick&) override {}
  std::unique_ptr<ListItem> create_item(ListElement&, int32_t) override {
    return std::make_unique<BenchRow>();
  }
};

struct FlingingList {
  BenchAdapter adapter;
  ListElement list;
  RenderSurface frame{Point{kW, kH}};
  FlingingList() {
    list.set_horizontal(0, kW);
    list.set_vertical(0, kH);
    list.set_adapter(&adapter);
    list.set_count(100000);
    list.tick(0.016);
  }
  // Keeps the list flinging, turning round near the ends.
  void step() {
    if (list.velocity() > -200 && list.velocity() < 200) {
      const bool down = list.first_index() > 90000;
      list.set_velocity(down ? 1000 : -1000);
    }
    list.tick(0.016);
  }
};

void BM_FillFrame(benchmark::State& state) {
  RenderSurface frame({kW, kH});
  uint16_t pixel = 0;
  for (auto _ : state) {
    apply_rect(frame, {0, 0}, {kW, kH}, FillOp::with_pixel(++pixel));
    benchmark::DoNotOptimize(frame.target()->pixels());
  }
}
BENCHMARK(BM_FillFrame);

void BM_ListFlingTick(benchmark::State& state) {
  FlingingList f;
  for (auto _ : state) f.step();
  state.counters["items"] = double(f.list.items().size());
}
BENCHMARK(BM_ListFlingTick);

void BM_ListFlingFrame(benchmark::State& state) {
  FlingingList f;
  for (auto _ : state) {
    f.step();
    f.list.draw_element(f.frame, {0, 0});
    benchmark::DoNotOptimize(f.frame.target()->pixels());
  }
}
BENCHMARK(BM_ListFlingFrame);

class TenEntries : public MenuProvider {
 public:
  void get_menu(intptr_t, const std::u16string& name, std::u16string&,
                std::vector<MenuEntry>& entries) override {
    if (name != u"Main") return;
    for (int i = 0; i < 10; ++i) {
      MenuEntry e;
      e.name = u"Entry" + format_int(i);
      e.caption = u"Entry " + format_int(i + 1);
      e.checked = i == 3;
      entries.push_back(e);
    }
  }
};

void BM_MenuOpen10(benchmark::State& state) {
  register_element_types();
  {
    BenchServices services;
    LoadedSkin skin;
    // The gallery skin the build makes, beside the benchmarks' folder.
    if (!skin.load_skin(app_path() + u"/../bin/gallery/gallery.skin", 96)) {
      state.SkipWithError("no gallery skin (build skin_gallery)");
    } else {
      TenEntries provider;
      Menu menu(skin, 0, &provider);
      RenderSurface frame({kW, kH});
      for (auto _ : state) {
        menu.open(u"Main", u"", MenuOpen::Push);
        menu.root().tick(0.5);  // the panel's entrance ends
        menu.root().draw_element(frame, {0, 0});
        benchmark::DoNotOptimize(frame.target()->pixels());
        menu.close();
      }
    }
  }
  unregister_element_types();
}
BENCHMARK(BM_MenuOpen10);

void BM_TypeOneCharacter(benchmark::State& state) {
  BenchServices services;
  Element root;
  auto ground = std::make_unique<ColorElement>();
  ground->set_color(Rgba{248, 248, 240, 255});
  root.add_child(std::move(ground), 0, LoadedSkin(), SkinNode(), u"color");
  auto box = std::make_unique<EditElement>();
  box->set_font(bench_font());
  box->set_anchor_y(Anchor::MinSide);
  box->set_design_size({0, 40});
  box->set_halign(HAlign::Left);
  EditElement* edit = box.get();
  root.add_child(std::move(box), 1, LoadedSkin(), SkinNode(), u"edit");
  services.lay_out(root);
  edit->focus();
  RenderSurface frame({kW, kH});
  std::u16string text = u"Anna";
  for (auto _ : state) {
    text += u'a';
    if (text.size() > 30) text = u"Anna";
    edit->set_own_text(text);  // as the text field reports the change
    services.lay_out(root);
    root.draw_element(frame, {0, 0});
    benchmark::DoNotOptimize(frame.target()->pixels());
  }
}
BENCHMARK(BM_TypeOneCharacter);

}  // namespace
}  // namespace teldora
