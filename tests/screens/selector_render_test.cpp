// The contact selector of the shipped skins at every screen they support,
// over a small address book: the rows and the ruler fit the screen, with
// the keypad closed and open (its call button hidden here). The frames are
// written into the test's folder as renders/selector-SKIN-SIZE.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/active_scheduler.h"
#include "gfx/bitmap16.h"
#include "gfx/loaded_skin.h"
#include "gfx/render_surface.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "screens/contact_selector_form.h"
#include "screens_fixture.h"
#include "ui/list_element.h"

namespace teldora {
namespace {

// The form needs an owner to report choices to; this test chooses no contact.
struct Owner : ContactsListOwner {
  void contact_chosen(const ContactEntry&) override {}
};

// Gives these tests their own suite name while reusing the fixture's Document.
class SelectorRenderTest : public test::ScreensTest {};

// Two skins at four sizes give eight rounds of two pictures each, over 24 cards (eight last names
// with three first names). The Document is shared by the rounds, while the skin and form are built
// anew for each size.
TEST_F(SelectorRenderTest, FitsEveryScreenOfTheShippedSkins) {
  auto window = make_headless_window(ScreenMetrics{});
  ActiveScheduler scheduler(*window);
  std::vector<test::Card> cards;
  for (const char* last : {"Adams", "Baker", "Clark", "Davis", "Evans", "Fischer", "Garcia", "Hughes"})
    for (const char* first : {"Anna", "Ben", "Carla"}) cards.push_back({first, last, ""});
  start(cards);
  const std::filesystem::path out = std::filesystem::current_path() / "renders";
  std::filesystem::create_directories(out);
  struct Size {
    const char* name;
    int32_t w, h, dpi;
  };
  for (const char* skin_name : {"default", "night"}) {
    for (const Size& size : {Size{"240x320@96", 240, 320, 96}, Size{"320x240@96", 320, 240, 96},
                             Size{"480x800@192", 480, 800, 192}, Size{"720x1440@288", 720, 1440, 288}}) {
      SCOPED_TRACE(std::string(skin_name) + " " + size.name);
      LoadedSkin skin;
      ASSERT_TRUE(skin.load_skin(from_utf8(std::string(TELDORA_BIN_DIR) + "/skins/bin/" + skin_name + ".skin"),
                                 size.dpi));
      // Declared before the form that refers to it, so it is destroyed after the form; the same
      // holds for skin.
      Owner owner;
      ContactSelectorForm form(skin, *document, owner);
      form.open(false);
      RenderSurface frame;
      frame.recreate({size.w, size.h});
      // Ticks 30 times 0.02 s, 0.6 s in all, to let movement play out, and draws just the last
      // state. The state ends the file name, as in selector-night-480x800@192-keypad.png. An
      // ASSERT that fails in here leaves the lambda, not the test.
      auto draw = [&](const char* state) {
        for (int i = 0; i < 30; ++i) {
          form.tick(0.02);
          form.set_horizontal(0, size.w);
          form.set_vertical(0, size.h);
        }
        form.draw_element(frame, {0, 0});
        const Bitmap16* b = frame.target();
        ASSERT_TRUE(write_png_565((out / ("selector-" + std::string(skin_name) + "-" + size.name + state + ".png"))
                                      .string(),
                                  b->pixels(), b->pitch(), b->width(), b->height()));
      };
      draw("");
      // Read after draw(), because the positions checked below come from the layout done there.
      ListElement* list = form.contacts().list();
      ASSERT_FALSE(list->items().empty()) << "rows show";
      EXPECT_GT(list->y(), 0) << "below the title bar";
      EXPECT_LE(list->y() + list->h(), size.h);
      EXPECT_LE(list->x() + list->w(), size.w);
      const Element* ruler = form.find_descendant(u"ContactsListRuler");
      ASSERT_TRUE(ruler && ruler->visible());
      EXPECT_LE(ruler->x() + ruler->w(), size.w);

      form.open_keypad();
      draw("-keypad");
      const Element* panel = form.find_descendant(u"KeyboardContainer");
      ASSERT_TRUE(panel && panel->visible());
      EXPECT_LE(panel->y() + panel->h(), size.h);
      // list->y() is read again after the second draw(), so both positions belong to the layout
      // with the keypad open.
      EXPECT_GE(panel->y(), list->y());
      EXPECT_FALSE(form.find_descendant(u"button_call")->visible());
    }
  }
}

}  // namespace
}  // namespace teldora
