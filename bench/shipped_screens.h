#pragma once
// Every screen of the shipped skin over a made-up book, each brought into a
// state worth showing, for the screen benchmarks and the tests that draw
// them: the main form's three pages (the keypad open over the contacts),
// its open menu, the contact selector, the card in view and edit mode (a
// photo and many fields), the field editor, the name editor and the field
// chooser.
//
// The screens are built by a MainForm as the program builds them; a stand-in
// for the application lays each pushed screen out and shows it. One screen
// is shown at a time: show(i) brings screen i into its state and returns
// its root, which the caller lays out (lay_out) and draws.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/loaded_document.h"
#include "bench/photo_bytes.h"
#include "foundation/keys.h"
#include "foundation/paths.h"
#include "foundation/screen_info.h"
#include "gfx/loaded_skin.h"
#include "gfx/render_surface.h"
#include "model/document.h"
#include "platform/call_log_source.h"
#include "platform/contact_folder.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "screens/contact_form.h"
#include "screens/contact_selector_form.h"
#include "screens/edit_contact_header_form.h"
#include "screens/edit_field_form.h"
#include "screens/main_form.h"
#include "screens/select_field_form.h"
#include "ui/app_services.h"
#include "ui/element.h"
#include "ui/menu.h"

namespace teldora::bench {

// What the screens ask of the application: pushed screens are laid out
// over the frame and shown; nothing is stacked.
class ScreenServices : public AppServices {
 public:
  ScreenServices(int w, int h) : m_w(w), m_h(h) {}
  void push(Element* screen, Push) override {
    lay_out(*screen);
    screen->set_visible(true);
  }
  bool pop(Element* screen, bool) override {
    screen->set_visible(false);
    return true;
  }
  void lay_out(Element& screen) override {
    screen.set_horizontal(0, m_w);
    screen.set_vertical(0, m_h);
  }
  ScreenInfo client_area() const override {
    ScreenInfo info;
    info.width = info.client_width = m_w;
    info.height = info.client_height = m_h;
    return info;
  }
  void set_native_edit(NativeEditClient* edit, bool) override { m_edit = edit; }
  NativeEditClient* native_edit() const override { return m_edit; }

 private:
  int m_w;
  int m_h;
  NativeEditClient* m_edit = nullptr;
};

// A colour ramp, side x side, as a PNG file's bytes.
inline std::string ramp_png(int side) {
  std::vector<uint16_t> pixels(size_t(side) * size_t(side));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      pixels[size_t(y) * size_t(side) + size_t(x)] = uint16_t((x * 31 / side) << 11 | (y * 63 / side) << 5 | 12);
  return png_bytes(pixels, side);
}

// count calls of a minute each, an hour apart, to numbers of the demo
// book's "+49 30 1000000 + i" kind, in turn received, made and missed.
inline std::unique_ptr<MemoryCallLog> hourly_calls(int count) {
  auto calls = std::make_unique<MemoryCallLog>();
  for (int i = 0; i < count; ++i) {
    CallLogEntry entry;
    entry.number = u"+49 30 " + from_utf8(std::to_string(1000000 + i * 7));
    entry.has_number = true;
    entry.start = 1766000000 - i * 3600;
    entry.end = entry.start + 60;
    entry.kind = i % 3;
    calls->entries.push_back(entry);
  }
  return calls;
}

struct ShippedScreens {
  struct Screen {
    const char* name;
    // Brings the screen into its state; returns its root.
    std::function<Element*()> show;
  };

  ScreenServices services;
  LoadedSkin skin;
  std::unique_ptr<Document> document;
  std::unique_ptr<MainForm> form;
  std::vector<Screen> screens;
  int w;
  int h;
  bool ready = false;

  // skin_name: "default" or "night"; the build's skins beside the program.
  ShippedScreens(int w_, int h_, int dpi, const char* skin_name = "default", int contacts = 2000)
      : services(w_, h_), w(w_), h(h_) {
    if (!skin.load_skin(app_path() + u"/../bin/skins/bin/" + from_utf8(skin_name) + u".skin", dpi)) return;
    set_settings_store(make_memory_settings_store());
    auto folder = std::make_unique<MemoryContactFolder>();
    static const char* first[] = {"Anna", "Boris", "Clara", "Dmitri", "Eva", "Fjodor", "Greta", "Hugo"};
    static const char* last[] = {"Albers", "Brandt", "Christensen", "Dahl", "Engel", "Fischer", "Gross"};
    for (int i = 0; i < contacts; ++i) {
      const std::string uid = "m" + std::to_string(i);
      folder->put(from_utf8(uid + ".vcf"),
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + last[i % 7] + std::to_string(i) +
                      ";" + first[i % 8] + ";;;\r\n" + (i % 3 == 0 ? "ORG:Teldora Test Works\r\n" : "") +
                      "TEL;TYPE=CELL:+49 30 " + std::to_string(1000000 + i) + "\r\nEND:VCARD\r\n");
    }
    // The card shown: a photo and a field of many kinds.
    const std::string photo = ramp_png(96);
    folder->put(u"aaa.vcf",
                "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:aaa\r\nN:Aalto;Aino;;;\r\nFN:Aino Aalto\r\nORG:Aalto Design\r\n"
                "TEL;TYPE=CELL:+358 40 5550101\r\nTEL;TYPE=HOME:+358 9 5550102\r\nTEL;TYPE=WORK:+358 9 5550103\r\n"
                "TEL;TYPE=FAX:+358 9 5550104\r\nEMAIL;TYPE=HOME:aino@example.org\r\n"
                "EMAIL;TYPE=WORK:aino.aalto@example.com\r\nURL:https://example.org/aino\r\n"
                "TEL;TYPE=PAGER:+358 9 5550105\r\nTITLE:Architect\r\nNICKNAME:Aino\r\nX-ASSISTANT:Elissa\r\n"
                "ADR;TYPE=HOME:;;Mannerheimintie 1;Helsinki;;00100;Finland\r\n" +
                    (photo.empty() ? std::string() : "PHOTO;ENCODING=b;TYPE=PNG:" + base64_of(photo) + "\r\n") +
                    "END:VCARD\r\n");
    auto calls = hourly_calls(30);
    document = loaded_document(std::move(folder), std::move(calls));
    form = std::make_unique<MainForm>(skin, *document);
    services.push(form.get(), Push::plain);

    auto page = [this](const char16_t* tab) {
      return [this, tab]() -> Element* {
        form->on_command_line(tab);
        return form.get();
      };
    };
    screens.push_back({"contacts", page(u"contacts")});
    screens.push_back({"favorites", page(u"favorites")});
    screens.push_back({"recents", page(u"recents")});
    screens.push_back({"menu", [this]() -> Element* {
                         form->on_command_line(u"contacts");
                         form->menu().open(u"MainMenu", u"", MenuOpen::Push);
                         return &form->menu().root();
                       }});
    screens.push_back({"selector", [this]() -> Element* {
                         form->selector().open(false);
                         return &form->selector();
                       }});
    screens.push_back({"card", [this]() -> Element* { return &open_card(false); }});
    screens.push_back({"card_edit", [this]() -> Element* { return &open_card(true); }});
    screens.push_back({"field_editor", [this]() -> Element* {
                         ContactForm& card = open_card(true);
                         card.field_action(FieldKind::Email1);
                         return &card.field_editor();
                       }});
    screens.push_back({"name_editor", [this]() -> Element* {
                         ContactForm& card = open_card(true);
                         card.edit_header();
                         return &card.header_editor();
                       }});
    screens.push_back({"field_chooser", [this]() -> Element* {
                         ContactForm& card = open_card(true);
                         card.new_field();
                         return &card.field_chooser();
                       }});
    ready = true;
  }

  ContactForm& open_card(bool edit) {
    ContactForm& card = form->card();
    // The card with the most fields: the one made above.
    const ContactEntry* shown = nullptr;
    for (const ContactEntry* entry : document->sorted())
      if (!shown || entry->contact.fields.size() > shown->contact.fields.size()) shown = entry;
    if (shown) {
      card.open(*shown, false);
      if (edit) card.set_edit_mode(true);
    }
    return card;
  }

  // Shows screen i and lets its transitions end; returns its root.
  Element* show(size_t i) {
    Element* root = screens[i].show();
    for (int k = 0; k < 60; ++k) {
      lay_out(*root);
      root->tick(0.05);
    }
    lay_out(*root);
    return root;
  }

  void lay_out(Element& root) {
    root.set_horizontal(0, w);
    root.set_vertical(0, h);
  }
};

}  // namespace teldora::bench
