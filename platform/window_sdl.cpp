// The real window: SDL2 with the software renderer, RGB565 frames through a
// streaming texture, mouse and touch as the pen, keys as virtual keys, and
// SDL's text input, input method and clipboard for the text field.

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/utf.h"
#include "platform/window_common.h"

namespace teldora {

namespace {

// The desktop entry's name without ".desktop".
constexpr char kApplicationId[] = "teldora";
// Both sizes are also the limit for a phone in make_sdl_window: a desktop of 360 by 640 fits and
// gives a full-screen window, one of 480 by 854 does not and gets an ordinary window.
constexpr int kDesktopWidth = 480;
constexpr int kDesktopHeight = 800;

// SDL key → the window system's virtual key (0: none).
uint32_t virtual_key(SDL_Keycode key) {
  // SDL's letter key codes are lower-case ASCII in a row, while the virtual keys are upper-case:
  // SDLK_c is 'A' + 2, that is 'C'.
  if (key >= SDLK_a && key <= SDLK_z) return uint32_t('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return uint32_t('0' + (key - SDLK_0));
  // SDL puts keypad 0 after keypad 9, outside this range, so it has its own case below.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return uint32_t('1' + (key - SDLK_KP_1));
  switch (key) {
    case SDLK_KP_0: return '0';
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN: case SDLK_KP_ENTER: return 13;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LALT: case SDLK_RALT: return 18;
    case SDLK_ESCAPE: case SDLK_AC_BACK: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_APPLICATION: case SDLK_MENU: return 93;
    case SDLK_F1: return 112;
    case SDLK_F2: return 113;
    case SDLK_F3: return 114;
    case SDLK_F4: return 115;
    case SDLK_F5: return 116;
    case SDLK_F6: case SDLK_VOLUMEUP: return 117;
    case SDLK_F7: case SDLK_VOLUMEDOWN: return 118;
    case SDLK_F8: case SDLK_KP_MULTIPLY: case SDLK_ASTERISK: return 119;
    case SDLK_F9: case SDLK_KP_HASH: case SDLK_HASH: return 120;
    // translate drops a key that maps to 0. Characters do not depend on this table, they arrive as
    // SDL_TEXTINPUT.
    default: return 0;
  }
}

class SdlWindow;

// Frames drawn straight into a streaming texture: begin_scene locks it and hands out its memory,
// swap unlocks and shows it. The texture belongs to the window's renderer, so a display has to be
// destroyed before its window.
class SdlDisplay : public Display {
 public:
  explicit SdlDisplay(SdlWindow& window) : m_window(window) {}
  ~SdlDisplay() override {
    if (m_texture) SDL_DestroyTexture(m_texture);
  }
  bool begin_scene(FrameBuffer& out) override;
  void swap() override;
  uint32_t refresh_period_us() const override;

 private:
  SdlWindow& m_window;
  SDL_Texture* m_texture = nullptr;
  int m_width = 0;
  int m_height = 0;
  // The frame between begin_scene and swap. Null pixels mean that no texture is locked.
  FrameBuffer m_locked;
};

// Turns SDL's events into messages: pump reads them, translate posts them to the queue, and take
// hands them out through peek, wait and wait_for. It owns the SDL window and renderer it is given
// and shuts SDL down with itself, so nothing may use SDL after it.
class SdlWindow : public WindowCommon, public ResizableWindow {
 public:
  SdlWindow(ScreenMetrics screen, SDL_Window* window, SDL_Renderer* renderer)
      : m_screen(screen), m_window(window), m_renderer(renderer) {
    // wait_for sleeps inside SDL and does not see the message queue while it does. The waker
    // therefore pushes an event of this private type, which ends the sleep; SDL_PushEvent may be
    // called from another thread.
    m_wake_event = SDL_RegisterEvents(1);
    m_queue.set_waker([this] {
      SDL_Event e{};
      e.type = m_wake_event;
      SDL_PushEvent(&e);
    });
  }
  ~SdlWindow() override {
    // The waker goes first, as it captures this object and pushes into SDL, which is shut down
    // below. The rest is released in order of dependence: texture, renderer, window, then SDL
    // itself.
    m_queue.set_waker(nullptr);
    stop_listening();
    SDL_StopTextInput();
    if (m_paint_texture) SDL_DestroyTexture(m_paint_texture);
    SDL_DestroyRenderer(m_renderer);
    SDL_DestroyWindow(m_window);
    SDL_Quit();
  }

  void show_window(const std::u16string& title) override {
    SDL_SetWindowTitle(m_window, to_utf8(title).c_str());
    SDL_ShowWindow(m_window);
    // Text input (and with it a phone's on-screen keyboard) is on only
    // while a text field shows.
    stop_text_input();
  }
  void hide_window() override { SDL_HideWindow(m_window); }
  // While captured, the mouse is still reported when it leaves the window, so a drag can end
  // outside it.
  void set_host_capture(bool on) override { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

  bool peek(Message& out) override {
    // Host events that are already waiting go into the queue first, so one look finds them too.
    pump();
    return take(out);
  }
  void wait(Message& out) override {
    // A round without a message just starts the next one, so this returns only with out filled.
    while (!wait_for(out, 1000)) {
    }
  }
  bool wait_for(Message& out, uint32_t ms) override {
    // Unsigned subtraction keeps the elapsed time right when the tick counter wraps: from
    // 0xFFFFFFF0 to 0x10 is 32 ms.
    const uint32_t start = SDL_GetTicks();
    for (;;) {
      pump();
      if (take(out)) return true;
      const uint32_t waited = SDL_GetTicks() - start;
      // Tested after the queue, so a call with ms of 0 still delivers what is waiting.
      if (waited >= ms) return false;
      // Sleeps no longer than the next timer allows: with 800 ms left and a timer due in 50, the
      // slice is 50, and the loop then looks at the queue again. A slice of 0 is raised to 1 ms
      // below.
      uint32_t slice = std::min<uint32_t>(ms - waited, m_queue.next_timer_in());
      SDL_Event e;
      // The event that ended the sleep is already out of SDL's queue, so it must be translated
      // here; pump would not see it again.
      if (SDL_WaitEventTimeout(&e, int(std::max<uint32_t>(slice, 1)))) translate(e);
    }
  }

  void start_text_input() override {
    WindowCommon::start_text_input();
    SDL_StartTextInput();
  }
  void stop_text_input() override {
    WindowCommon::stop_text_input();
    SDL_StopTextInput();
  }
  void set_text_input_rect(int x, int y, int width, int height) override {
    // Input methods and on-screen keyboards open beside the caret.
    SDL_Rect r{x, y, std::max(1, width), std::max(1, height)};
    // The rectangle is at least one pixel each way, even for a caret given with no width.
    SDL_SetTextInputRect(&r);
  }
  std::u16string clipboard_text() override {
    // SDL allocates this string, so it goes back through SDL_free, after the conversion has copied
    // it.
    char* text = SDL_GetClipboardText();
    std::u16string result = text ? from_utf8(text) : std::u16string();
    SDL_free(text);
    return result;
  }
  void set_clipboard_text(const std::u16string& text) override {
    SDL_SetClipboardText(to_utf8(text).c_str());
  }
  bool caret_blinks() const override { return true; }
  void present(const uint16_t* pixels, int pitch, int width, int height) override {
    // Comes before anything that can fail, so it runs even when no texture can be made and the
    // frame is not shown.
    painted();
    if (!m_paint_texture || width != m_paint_width || height != m_paint_height) {
      if (m_paint_texture) SDL_DestroyTexture(m_paint_texture);
      m_paint_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB565,
                                          SDL_TEXTUREACCESS_STREAMING, width, height);
      // Recorded even if the creation failed; the null test above makes the next frame try again.
      m_paint_width = width;
      m_paint_height = height;
    }
    if (!m_paint_texture) return;
    SDL_UpdateTexture(m_paint_texture, nullptr, pixels, pitch);
    present(m_paint_texture, width, height);
    keep_frame(pixels, pitch, width, height);
  }
  ScreenMetrics screen() const override { return m_screen; }
  void move(int, int, int width, int height) override {
    // The window always covers the emulated device screen; the client area
    // is drawn inside it.
    (void)width;
    (void)height;
  }
  void minimize() override { SDL_MinimizeWindow(m_window); }
  void bring_to_front() override {
    SDL_RestoreWindow(m_window);
    SDL_RaiseWindow(m_window);
  }
  void message_box(const std::u16string& caption, const std::u16string& text) override {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, to_utf8(caption).c_str(),
                                 to_utf8(text).c_str(), m_window) != 0) {
      std::fprintf(stderr, "message box: %s: %s\n", to_utf8(caption).c_str(),
                   to_utf8(text).c_str());
    }
  }
  std::unique_ptr<Display> create_display() override {
    return std::make_unique<SdlDisplay>(*this);
  }
  bool capture_screen(std::vector<uint16_t>& out, int& width, int& height) override {
    if (SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0) return false;
    // Sized before the read, because SDL writes straight into it. RGB565 takes two bytes a pixel,
    // so a row of 480 pixels has a pitch of 960.
    out.assign(size_t(width) * size_t(height), 0);
    return SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGB565, out.data(),
                                width * 2) == 0;
  }
  // m_screen is left alone here: SDL reports the new size as SDL_WINDOWEVENT_SIZE_CHANGED, and
  // translate then updates it and posts the setting change.
  void resize_screen(int width, int height) override { SDL_SetWindowSize(m_window, width, height); }

  SDL_Renderer* renderer() const { return m_renderer; }
  SDL_Window* sdl_window() const { return m_window; }
  // Draws at the top left without scaling, as source and target are the same rectangle. A frame of
  // 480 by 800 in a window of 600 by 900 leaves black strips 120 wide at the right and 100 high at
  // the bottom.
  void present(SDL_Texture* texture, int width, int height) {
    SDL_Rect r{0, 0, width, height};
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, texture, &r, &r);
    SDL_RenderPresent(m_renderer);
  }
  // A frame of the display covers the whole window: an asked-for paint is
  // done with it.
  void shown(const uint16_t* pixels, int pitch, int width, int height) {
    painted();
    keep_frame(pixels, pitch, width, height);
  }

 private:
  // Empties SDL's queue without waiting. SDL wants its events read on the thread that initialised
  // video.
  void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e);
  }

  void translate(const SDL_Event& e) {
    switch (e.type) {
      // SDL also sends this for an interrupt or termination signal, so those end in the same Close
      // message as the window's button.
      case SDL_QUIT:
        post(Message(msg::Close{}));
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            post(Message(msg::Close{}));
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            post(Message(msg::Activate{true}));
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // A press the window loses its focus in is a capture taken away.
            if (m_pen_down) {
              // Cleared before the loss is reported, so the button release that may still follow
              // posts no PenUp for this press.
              m_pen_down = false;
              capture_lost();
            }
            post(Message(msg::Activate{false}));
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // A size equal to the known one posts nothing. The new size is stored before the
            // message goes out, so its receiver already gets it from screen(); the dpi stays as it
            // was.
            if (e.window.data1 != m_screen.width || e.window.data2 != m_screen.height) {
              m_screen.width = e.window.data1;
              m_screen.height = e.window.data2;
              post(Message(msg::SettingChange{msg::SettingReason::WorkArea}));
            }
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            invalidate();
            break;
          default:
            break;
        }
        break;
      // By default SDL also reports touches as left-button mouse events, so a finger takes the
      // same path as the mouse.
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          m_pen_down = true;
          post(Message(msg::PenDown{e.button.x, e.button.y}));
        }
        break;
      case SDL_MOUSEMOTION:
        // A pen has no hover: motion without a press is dropped.
        if (m_pen_down) post(Message(msg::PenMove{e.motion.x, e.motion.y}));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && m_pen_down) {
          m_pen_down = false;
          post(Message(msg::PenUp{e.button.x, e.button.y}));
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // The key code follows the keyboard layout, while the scan code below names the physical
        // key.
        const uint32_t vk = virtual_key(e.key.keysym.sym);
        if (vk == 0) break;
        // Only the low byte is kept, so SDL's codes above 255 fold over: 270 becomes 14.
        const uint32_t scan = uint32_t(e.key.keysym.scancode & 0xFF);
        if (e.type == SDL_KEYDOWN)
          post(Message(msg::KeyDown{vk, e.key.repeat != 0, scan}));
        else
          post(Message(msg::KeyUp{vk, scan}));
        break;
      }
      case SDL_TEXTEDITING:
        // SDL counts the cursor in code points.
        post(Message(composition_from_host(e.edit.text, e.edit.start)));
        break;
      case SDL_TEXTINPUT:
        // One event can carry several characters, such as a word committed by an input method;
        // each becomes a message of its own, in order.
        for (msg::Char& c : chars_from_host(e.text.text)) post(Message(std::move(c)));
        break;
      default:
        break;  // the wake-up event only ends the wait
    }
  }

  // The window's current size and dpi. SdlDisplay compares it with its texture at the start of
  // each frame.
  ScreenMetrics m_screen;
  SDL_Window* m_window;
  SDL_Renderer* m_renderer;
  SDL_Texture* m_paint_texture = nullptr;
  int m_paint_width = 0;
  int m_paint_height = 0;
  uint32_t m_wake_event = 0;
  // True from a left press until its release or the loss of focus; moves and releases are posted
  // only while it is set.
  bool m_pen_down = false;
};

bool SdlDisplay::begin_scene(FrameBuffer& out) {
  const ScreenMetrics s = m_window.screen();
  // The texture is remade when the window's size has changed since the last frame, so a resize
  // takes effect at the next scene.
  if (!m_texture || s.width != m_width || s.height != m_height) {
    if (m_texture) SDL_DestroyTexture(m_texture);
    m_texture = SDL_CreateTexture(m_window.renderer(), SDL_PIXELFORMAT_RGB565,
                                  SDL_TEXTUREACCESS_STREAMING, s.width, s.height);
    m_width = s.width;
    m_height = s.height;
  }
  void* pixels = nullptr;
  int pitch = 0;
  // SDL does not promise the previous frame in locked memory, so the scene has to draw every
  // pixel. On false, out is untouched and swap has nothing to show.
  if (!m_texture || SDL_LockTexture(m_texture, nullptr, &pixels, &pitch) != 0) return false;
  // The pitch is in bytes and may be more than two per pixel of width.
  m_locked = FrameBuffer{static_cast<uint16_t*>(pixels), m_width, m_height, pitch};
  out = m_locked;
  return true;
}

uint32_t SdlDisplay::refresh_period_us() const {
  // The software renderer cannot wait for the vertical blank: frames are
  // paced to the refresh rate of the screen the window is on.
  SDL_DisplayMode mode;
  const int index = SDL_GetWindowDisplayIndex(m_window.sdl_window());
  // SDL gives a rate of 0 when it does not know it; the range check keeps that out of the
  // division. 60 Hz gives 16666 microseconds, and a rate outside 20 to 500 falls back to 16667.
  if (index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate >= 20 &&
      mode.refresh_rate <= 500)
    return uint32_t(1000000 / mode.refresh_rate);
  return 16667;
}

void SdlDisplay::swap() {
  // Does nothing without a begin_scene that succeeded, or when called twice for one frame.
  if (!m_locked.pixels) return;
  // The pixels have to be read before the unlock, which ends the right to use the pointer. The
  // unlock in turn comes before present, as it hands the drawn pixels to the texture.
  m_window.shown(m_locked.pixels, m_locked.pitch, m_locked.width, m_locked.height);
  SDL_UnlockTexture(m_texture);
  m_locked = FrameBuffer{};
  m_window.present(m_texture, m_width, m_height);
}

}  // namespace

// Returns null with the reason in message on failure, after undoing the SDL steps already taken.
// On success the returned window owns them.
std::unique_ptr<Window> make_sdl_window(ScreenMetrics* emulated, std::string& message) {
  // The software renderer starts in a tenth of the time of the GL one.
  setenv("SDL_RENDER_DRIVER", "software", 0);
  // The last argument of 0 leaves a value already in the environment alone. These are set before
  // SDL_Init so that SDL finds them when it starts.
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
  // The application id docks and phone shells group the window by and find
  // its desktop entry with (teldora.desktop): the X11 WM_CLASS and the
  // Wayland app id, whatever the executable is called. A value the user set
  // is kept.
  setenv("SDL_VIDEO_X11_WMCLASS", kApplicationId, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kApplicationId, 0);
  SDL_SetHintWithPriority(SDL_HINT_APP_NAME, "Teldora", SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    message = SDL_GetError();
    return nullptr;
  }
  // SDL falls back to drivers that show nothing; a window there is no window.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
      std::strcmp(driver, "evdev") == 0) {
    message = std::string("SDL found only the \"") + (driver ? driver : "none") +
              "\" video driver; set DISPLAY or WAYLAND_DISPLAY";
    SDL_Quit();
    return nullptr;
  }
  ScreenMetrics screen{kDesktopWidth, kDesktopHeight, 96};
  // Created hidden, so it first appears in show_window, with its title set.
  Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
  SDL_DisplayMode mode;
  float ddpi = 0, hdpi = 0, vdpi = 0;
  // Rounded to the nearest whole number: 264.6 becomes 265. Without a usable answer the 96 above
  // stays.
  if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) == 0 && vdpi > 0) screen.dpi = int(vdpi + 0.5f);
  // An emulated screen replaces the size and the measured dpi together, and its window is never
  // made full screen here.
  if (emulated) {
    screen = *emulated;
  } else if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w <= kDesktopWidth &&
             mode.h <= kDesktopHeight) {
    // A phone: the window is the whole screen.
    screen.width = mode.w;
    screen.height = mode.h;
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  SDL_Window* window = SDL_CreateWindow("Teldora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        screen.width, screen.height, flags);
  if (!window) {
    message = SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    // Read before the clean-up, whose own SDL calls could replace the error text.
    message = SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  return std::make_unique<SdlWindow>(screen, window, renderer);
}

}  // namespace teldora
