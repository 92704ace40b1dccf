#pragma once
// SplashForm: what the user sees while Teldora starts, the splash skin's
// "Splash" with its multi-node "frames" turning at four frames a second,
// over a dimmed picture of the screen before. It owns the start-up loader
// thread and, for the rest of the run, what that thread makes: the
// Document and the MainForm.
//
// The loader (its own thread) waits half a second, makes the Document,
// hands it the window for the store's folder messages and starts reading
// the cards, loads the main skin into the main skin object and builds the
// MainForm while they are read, then runs the rest of the Document's load.
// The splash, ticked on the UI thread, hands over once
// the thread has ended: the main form is pushed, the start-up command line
// passed to it, and the splash popped.
//
// Until that hand-over the splash is the Application's listener and the
// window's message hook: command lines of later starts, a close request
// and activation wait (in order) until the main form is on screen, so no
// event reaches objects the loader thread is still building or loading.
// The store's folder messages go to the Document as soon as the loader has
// hooked it; the Document itself holds them until its load has ended.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "foundation/screen_info.h"
#include "foundation/thread.h"
#include "foundation/timer.h"
#include "foundation/timer_listener.h"
#include "gfx/skin_listener.h"
#include "platform/window.h"
#include "shell/application_listener.h"
#include "shell/entry.h"
#include "ui/form.h"

namespace teldora {

class Application;
class Document;
class MainForm;
class MultiNodeElement;

// The exit code of a start whose main skin lacks a node the main form needs.
inline constexpr int kExitSkinIncomplete = 3;

class SplashForm : public Form,
                   public StartupScreens,
                   public ApplicationListener,
                   public MessageHook,
                   public SkinListener,
                   public TimerListener {
 public:
  // Builds from splash_skin's "Splash" (NodeNotFoundInSkin) and its
  // "frames" (NodeNotFound), or shows nothing of its own when splash_skin
  // is null; pushes itself as an overlay and starts the loader. Neither
  // skin is owned; both outlive the splash.
  SplashForm(Application& app, LoadedSkin* splash_skin, LoadedSkin& main_skin,
             std::u16string command_line);
  // Waits for the loader thread before deleting what it made.
  ~SplashForm() override;

  // The program's factory (shell/entry.h): a splash skin that cannot show
  // the splash is logged and the start-up goes on without its picture.
  static std::unique_ptr<StartupScreens> start(LoadedSkin& splash_skin, LoadedSkin& main_skin,
                                               const std::u16string& command_line);

  // The animation, then the hand-over once the loader has ended.
  void tick(double seconds) override;

  int exit_code() const override { return m_exit_code; }
  bool handed_over() const { return m_handed_over; }
  MainForm* main_form() const { return m_main_form.get(); }
  Document* document() const { return m_document.get(); }
  MultiNodeElement* frames() const { return m_frames; }
  double frame_time() const { return m_frame_time; }
  double total_time() const { return m_total_time; }

  // Animation only (for tests): advances "frames" as tick does, without
  // the hand-over.
  void animate(double seconds);

  // ApplicationListener, until the hand-over (and afterwards when there is
  // no main form).
  void on_command_line(const std::u16string& text) override;
  bool on_close() override;
  void on_activate() override;
  void on_resolution_changed() override;

  // MessageHook: the store's messages, to the Document once it is hooked.
  void hook_window(Window& window) override;
  void on_window_message(const Message& message) override;

  void reload_skin(LoadedSkin& skin) override;

  // The main form's first frame has been presented: logged, for timing
  // the start-up from outside.
  void on_timer(Timer& timer) override;

 private:
  class Loader : public Thread {
   public:
    explicit Loader(SplashForm& splash) : m_splash(splash) {}

   protected:
    void run() override { m_splash.run_loader(); }

   private:
    SplashForm& m_splash;
  };

  void build_picture();
  // The loader thread's work.
  void run_loader();
  bool build_main_form();
  void hand_over();
  void report(const std::u16string& message);

  Application& m_app;
  LoadedSkin* m_splash_skin;
  LoadedSkin& m_main_skin;
  std::u16string m_command_line;
  ScreenInfo m_screen;  // the screen the main skin is loaded for
  Window* m_window = nullptr;

  // Written by the loader thread, read on the UI thread only after it has
  // ended (m_loader.is_running() false, then joined).
  std::unique_ptr<Document> m_document;
  std::unique_ptr<MainForm> m_main_form;
  int m_exit_code = 0;

  // The Document once the loader gave it the window; the UI thread's
  // messages reach it from then on.
  std::atomic<Document*> m_hooked{nullptr};

  MultiNodeElement* m_frames = nullptr;
  double m_frame_time = 0.0;
  double m_total_time = 0.0;

  // Events held until the hand-over.
  bool m_handed_over = false;
  std::vector<std::u16string> m_held_command_lines;
  bool m_close_held = false;
  bool m_activate_held = false;

  Timer m_shown{this};

  Loader m_loader{*this};  // last: its thread may use every member above
};

}  // namespace teldora
