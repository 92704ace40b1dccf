// The widgets beside a plain fill of the same 480 x 800 frame: a list of
// 100,000 rows kept flinging, per tick and per drawn frame; opening a menu
// of 10 entries (building, the panel's entrance, one frame); one typed
// character in a focused edit box, from the text change to the redrawn
// frame. Compare each to BM_FillFrame.
//
// The shipped screens redrawn whole (every element dirty, so every cache is
// painted again) at 480 x 800 and 720 x 1440, beside one memcpy of the same
// frame in the same run: the gallery's two sheets (their own skin), the
// widgets sheet while its list flings, and the main form's three pages on
// the default skin over 2,000 contacts, and every other screen of the
// shipped skin (bench/shipped_screens.h): the open menu, the contact
// selector, the card in view and edit mode with a photo and many fields,
// the field editor, the name editor and the field chooser. The "x_memcpy"
// counter is the ratio to BM_FrameMemcpy of the same size. Marking the
// tree dirty is done before each timed redraw, outside its time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/loaded_document.h"
#include "bench/shipped_screens.h"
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
#include "model/document.h"
#include "platform/call_log_source.h"
#include "platform/contact_folder.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "screens/main_form.h"
#include "tools/gallery/widget_gallery.h"

namespace teldora {
namespace {

constexpr int kW = 480;
constexpr int kH = 800;

FontRef bench_font() {
  FontDescription font_description;
  font_description.size = 12;
  font_description.face = u"DejaVu Sans";
  static FontRef font = make_font(font_description);
  return font;
}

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
    bench::ScreenServices services(kW, kH);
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
  bench::ScreenServices services(kW, kH);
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

// --- Whole screens redrawn ---

struct FrameSize {
  int w;
  int h;
  int dpi;
};
constexpr FrameSize kSizes[] = {{480, 800, 96}, {720, 1440, 192}};

// The median time of one full-frame memcpy per frame size, measured once in
// this run.
std::map<int, double>& memcpy_seconds() {
  static std::map<int, double> seconds;
  return seconds;
}

double median_of(std::vector<double> times) {
  if (times.empty()) return 0;
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

// The median time of one memcpy of a w x h frame.
double time_memcpy(int w, int h) {
  std::vector<uint16_t> from(size_t(w) * size_t(h), 0x1234);
  std::vector<uint16_t> to(from.size());
  std::vector<double> times;
  for (int round = 0; round < 301; ++round) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), to.size() * sizeof(uint16_t));
    benchmark::ClobberMemory();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count());
  }
  return median_of(std::move(times));
}

void BM_FrameMemcpy(benchmark::State& state) {
  const FrameSize size = kSizes[state.range(0)];
  std::vector<uint16_t> from(size_t(size.w) * size_t(size.h), 0x1234);
  std::vector<uint16_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size() * sizeof(uint16_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(size.w) + "x" + std::to_string(size.h));
}
BENCHMARK(BM_FrameMemcpy)->Arg(0)->Arg(1);

// Every element of the tree, list items included, needs painting again.
void mark_all_dirty(Element& element) {
  element.mark_dirty_up();
  for (const auto& child : element.children()) mark_all_dirty(*child);
  if (auto* list = dynamic_cast<ListElement*>(&element)) {
    for (const auto& item : list->items()) mark_all_dirty(*item);
  }
}

// The median time of an iteration over the median time of one memcpy of
// its frame, as a counter shown beside the time.
class RatioTimer {
 public:
  RatioTimer(benchmark::State& state, FrameSize size) : m_state(state), m_size(size) {}
  ~RatioTimer() {
    if (m_times.empty()) return;
    double& reference = memcpy_seconds()[m_size.w];
    if (reference == 0) reference = time_memcpy(m_size.w, m_size.h);
    m_state.counters["x_memcpy"] = median_of(m_times) / reference;
    m_state.SetLabel(m_name + std::to_string(m_size.w) + "x" + std::to_string(m_size.h));
  }
  template <typename Body>
  void run(Body body) {
    run([] {}, body);
  }
  // prepare runs before each timed body, outside the time.
  template <typename Prepare, typename Body>
  void run(Prepare prepare, Body body) {
    for (auto _ : m_state) {
      m_state.PauseTiming();
      prepare();
      m_state.ResumeTiming();
      const auto start = std::chrono::steady_clock::now();
      body();
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      m_times.push_back(took.count());
    }
  }
  // Shown before the frame size in the label.
  void set_name(std::string name) { m_name = std::move(name) + " "; }

 private:
  benchmark::State& m_state;
  FrameSize m_size;
  std::string m_name;
  std::vector<double> m_times;
};

struct GallerySheet {
  LoadedSkin skin;
  bench::ScreenServices services{kW, kH};
  Element screen;
  std::unique_ptr<WidgetGallery> gallery;
  RenderSurface frame;
  FrameSize size;
  bool ready = false;

  GallerySheet(const char16_t* node, FrameSize size_) : frame(Point{size_.w, size_.h}), size(size_) {
    if (!skin.load_skin(app_path() + u"/../bin/gallery/gallery.skin", size.dpi)) return;
    if (!screen.load_from_named_node(skin, node)) return;
    gallery = std::make_unique<WidgetGallery>(skin, screen);
    lay_out();
    screen.tick(0.016);
    screen.draw_element(frame, {0, 0});
    ready = true;
  }
  void lay_out() {
    screen.set_horizontal(0, size.w);
    screen.set_vertical(0, size.h);
  }
};

void BM_RedrawGallerySheet(benchmark::State& state) {
  register_element_types();
  {
    const char16_t* node = state.range(0) == 0 ? u"Gallery" : u"Widgets";
    GallerySheet sheet(node, kSizes[state.range(1)]);
    if (!sheet.ready) {
      state.SkipWithError("no gallery skin (build skin_gallery)");
    } else {
      RatioTimer timer(state, sheet.size);
      timer.run([&] { mark_all_dirty(sheet.screen); },
                [&] {
        sheet.screen.draw_element(sheet.frame, {0, 0});
        benchmark::DoNotOptimize(sheet.frame.target()->pixels());
      });
    }
  }
  unregister_element_types();
}
BENCHMARK(BM_RedrawGallerySheet)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"widgets", "size"});

// A frame of the widgets sheet while its list flings: what changes is
// drawn, the rest comes from the caches.
void BM_WidgetsSheetFlingFrame(benchmark::State& state) {
  register_element_types();
  {
    GallerySheet sheet(u"Widgets", kSizes[state.range(0)]);
    ListElement* rows = sheet.ready ? sheet.gallery->rows() : nullptr;
    if (!rows) {
      state.SkipWithError("no gallery skin (build skin_gallery)");
    } else {
      RatioTimer timer(state, sheet.size);
      timer.run([&] {
        if (rows->velocity() > -200 && rows->velocity() < 200)
          rows->set_velocity(rows->first_index() > WidgetGallery::kRows - 1000 ? 1000 : -1000);
        sheet.lay_out();
        sheet.screen.tick(0.016);
        sheet.screen.draw_element(sheet.frame, {0, 0});
        benchmark::DoNotOptimize(sheet.frame.target()->pixels());
      });
    }
  }
  unregister_element_types();
}
BENCHMARK(BM_WidgetsSheetFlingFrame)->Arg(0)->Arg(1)->ArgName("size");

// The main form on the shipped default skin over a made-up book.
struct MainScreens {
  LoadedSkin skin;
  std::unique_ptr<Document> document;
  std::unique_ptr<MainForm> form;
  RenderSurface frame;
  FrameSize size;
  bool ready = false;

  explicit MainScreens(FrameSize size_) : frame(Point{size_.w, size_.h}), size(size_) {
    if (!skin.load_skin(app_path() + u"/../bin/skins/bin/default.skin", size.dpi)) return;
    set_settings_store(make_memory_settings_store());
    auto folder = std::make_unique<MemoryContactFolder>();
    static const char* first[] = {"Anna", "Boris", "Clara", "Dmitri", "Eva", "Fjodor", "Greta", "Hugo"};
    static const char* last[] = {"Albers", "Brandt", "Christensen", "Dahl", "Engel", "Fischer", "Gross"};
    for (int i = 0; i < 2000; ++i) {
      const std::string uid = "m" + std::to_string(i);
      folder->put(from_utf8(uid + ".vcf"),
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + last[i % 7] + std::to_string(i) +
                      ";" + first[i % 8] + ";;;\r\nTEL;TYPE=CELL:+49 30 " + std::to_string(1000000 + i) +
                      "\r\nEND:VCARD\r\n");
    }
    auto calls = bench::hourly_calls(30);
    document = bench::loaded_document(std::move(folder), std::move(calls));
    form = std::make_unique<MainForm>(skin, *document);
    ready = true;
  }
  void show(const char16_t* tab) {
    form->on_command_line(tab);
    for (int i = 0; i < 60; ++i) draw(0.05);  // the page's transition ends
  }
  void draw(double seconds) {
    form->set_horizontal(0, size.w);
    form->set_vertical(0, size.h);
    form->tick(seconds);
    form->draw_element(frame, {0, 0});
  }
};

void BM_RedrawMainForm(benchmark::State& state) {
  register_element_types();
  {
    static const char16_t* tabs[] = {u"contacts", u"favorites", u"recents"};
    MainScreens screens(kSizes[state.range(1)]);
    if (!screens.ready) {
      state.SkipWithError("no default skin (build teldora_data)");
    } else {
      screens.show(tabs[state.range(0)]);
      RatioTimer timer(state, screens.size);
      timer.run([&] { mark_all_dirty(*screens.form); },
                [&] {
        screens.form->draw_element(screens.frame, {0, 0});
        benchmark::DoNotOptimize(screens.frame.target()->pixels());
      });
    }
  }
  unregister_element_types();
}
BENCHMARK(BM_RedrawMainForm)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"page", "size"});

}  // namespace
}  // namespace teldora

namespace teldora {
namespace {

// Every other screen of the shipped skin, redrawn whole.
void BM_RedrawScreen(benchmark::State& state) {
  register_element_types();
  {
    const FrameSize size = kSizes[state.range(1)];
    bench::ShippedScreens screens(size.w, size.h, size.dpi);
    const size_t index = size_t(state.range(0)) + 3;  // after the main form's pages
    if (!screens.ready) {
      state.SkipWithError("no default skin (build teldora_data)");
    } else {
      Element* root = screens.show(index);
      RenderSurface frame(Point{size.w, size.h});
      root->draw_element(frame, {0, 0});
      RatioTimer timer(state, size);
      timer.set_name(screens.screens[index].name);
      timer.run([&] { mark_all_dirty(*root); },
                [&] {
                  root->draw_element(frame, {0, 0});
                  benchmark::DoNotOptimize(frame.target()->pixels());
                });
    }
  }
  unregister_element_types();
}
BENCHMARK(BM_RedrawScreen)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1}})->ArgNames({"screen", "size"});

}  // namespace
}  // namespace teldora
