#include "screens/splash_form.h"

#include <cstdio>

#include "foundation/active_scheduler.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "gfx/loaded_skin.h"
#include "model/document.h"
#include "platform/call_log_source.h"
#include "platform/contact_folder.h"
#include "platform/clock.h"
#include "platform/utf.h"
#include "screens/main_form.h"
#include "shell/application.h"
#include "shell/catalog_skin.h"
#include "shell/language_text.h"
#include "skin/node_exceptions.h"
#include "ui/multi_node_element.h"

namespace teldora {

namespace {

constexpr double kFramePeriod = 0.25;  // four frames a second
constexpr double kSlowDownAfter = 0.5;
constexpr uint32_t kLoaderPauseMs = 500;
constexpr uint32_t kYieldMs = 100;
constexpr uint32_t kYieldSliceMs = 1;

void log_timed(std::u16string_view text) { log() << tick_count() << text; }

}  // namespace

SplashForm::SplashForm(Application& app, LoadedSkin* splash_skin, LoadedSkin& main_skin,
                       std::u16string command_line)
    : m_app(app),
      m_splash_skin(splash_skin),
      m_main_skin(main_skin),
      m_command_line(std::move(command_line)),
      m_screen(app.client_area()) {
  set_id(u"Splash");
  build_picture();
  if (m_splash_skin) m_splash_skin->add_listener(this);
  // Everything that could fail is done: from here the splash is the one
  // that hears the window until the main form takes over.
  m_app.set_listener(this);
  m_app.main_window().set_message_hook(this);
  m_app.push(this, Push::overlay | Push::animate);
  m_loader.start();
}

SplashForm::~SplashForm() {
  // The thread may still be building the main form or loading the
  // Document (the window was closed during the splash).
  m_loader.wait();
  if (m_app.listener() == this || m_app.listener() == m_main_form.get()) m_app.set_listener(nullptr);
  m_app.main_window().set_message_hook(nullptr);
  m_app.pop(this, false);
  if (m_main_form) m_app.pop(m_main_form.get(), false);
  m_main_form.reset();
  m_document.reset();
  if (m_splash_skin) m_splash_skin->remove_listener(this);
}

std::unique_ptr<StartupScreens> SplashForm::start(LoadedSkin& splash_skin, LoadedSkin& main_skin,
                                                  const std::u16string& command_line) {
  Application& app = *Application::instance();
  try {
    return std::make_unique<SplashForm>(app, &splash_skin, main_skin, command_line);
  } catch (const NodeException& e) {
    // A broken splash picture need not keep the program from starting.
    log() << u"Splash: " << from_utf8(e.what()) << u"\n";
  }
  return std::make_unique<SplashForm>(app, nullptr, main_skin, command_line);
}

void SplashForm::build_picture() {
  m_frames = nullptr;
  if (!m_splash_skin) return;
  build(*m_splash_skin, u"Splash");
  Element* frames = bind_child(u"frames", nullptr);
  m_frames = dynamic_cast<MultiNodeElement*>(frames);
  if (!m_frames) throw NodeNotFound(id(), u"frames");
  // It turns only when told.
  m_frames->set_handler(nullptr);
  m_frames->set_observer(nullptr);
}

void SplashForm::reload_skin(LoadedSkin&) {
  try {
    build_picture();
  } catch (const NodeException& e) {
    delete_children();
    m_frames = nullptr;
    log() << u"Splash: " << from_utf8(e.what()) << u"\n";
  }
}

void SplashForm::animate(double seconds) {
  m_total_time += seconds;
  m_frame_time += seconds;
  // Exactly a quarter of a second waits for the next frame.
  while (m_frame_time > kFramePeriod) {
    m_frame_time -= kFramePeriod;
    if (m_frames) m_frames->next(false);
  }
}

void SplashForm::tick(double seconds) {
  Element::tick(seconds);
  animate(seconds);
  if (m_handed_over) return;
  if (m_loader.is_running() && m_total_time > kSlowDownAfter) {
    // Let the loader have the processor once the splash has been seen, in
    // slices, so that the main form is not up to a whole yield late.
    for (uint32_t slept = 0; slept < kYieldMs && m_loader.is_running(); slept += kYieldSliceMs) {
      sleep_ms(kYieldSliceMs);
    }
  }
  if (m_loader.is_running()) {
    // Start-up is not over (a script's idle waits for the main form).
    mark_dirty_up();
    return;
  }
  // The loader may have ended during the yield: the main form takes over in
  // this frame rather than one frame (and the loop's pause) later.
  hand_over();
}

void SplashForm::hand_over() {
  m_loader.wait();
  m_handed_over = true;
  log_timed(u" WinMain 10\n");
  if (m_main_form) {
    m_app.set_listener(m_main_form.get());
    m_main_form->on_resolution_changed();
    m_app.push(m_main_form.get(), Push::animate);
    if (!m_command_line.empty()) m_main_form->on_command_line(m_command_line);
    for (const std::u16string& line : m_held_command_lines) m_main_form->on_command_line(line);
    if (m_activate_held) m_main_form->on_activate();
    // Due at once, the timer still runs only from the scheduler's wake-up
    // message, which the loop handles after this frame has been presented.
    if (ActiveScheduler::instance()) m_shown.start(0.0);
  }
  m_held_command_lines.clear();
  m_app.pop(this, true);
  if (m_exit_code != 0) {
    m_app.quit();
    return;
  }
  if (m_close_held && (!m_main_form || m_main_form->on_close())) m_app.main_window().window().destroy();
}

void SplashForm::run_loader() {
  m_document = std::make_unique<Document>(DocumentSetup::from_settings());
  // The folder is watched from here, so that its cards can be read during
  // the splash's pause and while the main skin and the main form are made;
  // a change made meanwhile comes as a message, which the Document holds
  // until its load has ended.
  if (m_window) m_document->hook_window(*m_window);
  m_hooked.store(m_document.get());
  m_document->start_reading();
  sleep_ms(kLoaderPauseMs);
  if (!load_main_skin(m_main_skin, u"Teldora", u"", m_screen)) {
    m_hooked.store(nullptr);
    m_app.main_window().window().message_box(u"Teldora", text(u"NoSkins"));
    return;
  }
  log_timed(u" start: run: 2\n");
  if (!build_main_form()) {
    m_hooked.store(nullptr);
    return;
  }
  log_timed(u" start: run: 3\n");
  // The main form becomes the Application's listener at the hand-over;
  // until then the splash holds what arrives for it.
  log_timed(u" start: run: 4\n");
  m_document->load();
  log_timed(u" start: run: 5\n");
}

bool SplashForm::build_main_form() {
  try {
    m_main_form = std::make_unique<MainForm>(m_main_skin, *m_document);
    return true;
  } catch (const NodeException& e) {
    m_main_form.reset();
    report(u"The skin " + expand_path(m_main_skin.path()) + u" cannot show Teldora's screens: " +
           from_utf8(e.what()) + u".\nPlease choose or reinstall another skin.");
  }
  m_exit_code = kExitSkinIncomplete;
  return false;
}

void SplashForm::report(const std::u16string& message) {
  log() << u"Splash: " << message << u"\n";
  std::fprintf(stderr, "teldora: %s\n", to_utf8(message).c_str());
  m_app.main_window().window().message_box(u"Teldora", message);
}

void SplashForm::on_command_line(const std::u16string& text) {
  if (!m_handed_over) {
    m_held_command_lines.push_back(text);
    return;
  }
  ApplicationListener::on_command_line(text);
}

bool SplashForm::on_close() {
  if (m_handed_over) return true;
  m_close_held = true;
  return false;
}

void SplashForm::on_activate() {
  if (!m_handed_over) m_activate_held = true;
}

void SplashForm::on_resolution_changed() {
  m_app.set_fullscreen(m_app.main_window().device_screen().orientation);
}

void SplashForm::on_timer(Timer&) { log_timed(u" start: main form shown\n"); }

void SplashForm::hook_window(Window& window) { m_window = &window; }

void SplashForm::on_window_message(const Message& message) {
  if (Document* document = m_hooked.load()) document->on_window_message(message);
}

}  // namespace teldora
