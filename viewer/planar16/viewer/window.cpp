/*
 * Shows a script session in an SDL window and drives it from the keyboard and mouse. One loop
 * takes events and turns them into session steps, pointer moves and saves, then redraws the
 * picture if the session says the screen changed and the title if something marked it stale. The
 * picture goes from the adapter's pixels through a 16-entry palette into a streaming texture that
 * SDL scales to the window. Setup failures are thrown while the window is built and end as a
 * message and an exit status.
 */
#include "planar16/viewer/window.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "planar16/runner/screen_files.hpp"

namespace planar16::viewer {
namespace {

constexpr int kWidth = runner::kScreenWidth;
constexpr int kHeight = runner::kScreenHeight;
constexpr Uint32 kRunFrameMs = 16;  // a run makes one call per frame, about 60 a second

class SdlError : public std::runtime_error {
 public:
  // SDL_GetError holds only the latest message, so the exception must be built before cleanup
  // makes further SDL calls.
  explicit SdlError(const std::string& what) : std::runtime_error(what + ": " + SDL_GetError()) {}
};

// The screen's 16 colours as the window's ARGB pixels.
std::array<Uint32, 16> argb_palette() {
  std::array<Uint32, 16> argb{};
  for (size_t i = 0; i < argb.size(); ++i) {
    const runner::Rgb c = runner::DefaultPalette[i];
    // Opaque alpha in the top byte, then red, green and blue: a colour of AA, 55, 00 becomes
    // FFAA5500.
    argb[i] = 0xFF000000u | (Uint32{c.red} << 16) | (Uint32{c.green} << 8) | c.blue;
  }
  return argb;
}

// The window at 1024 x 768 when the display has room, else as large as fits.
SDL_Rect window_size() {
  SDL_Rect usable{0, 0, kWidth, kHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {0, 0, kWidth, kHeight};
  // One factor for both sides keeps the 4:3 shape, and the 1.0 caps it at full size. With 1280 x
  // 720 usable the height decides: 720 / 768 = 0.9375, which gives 960 x 720.
  const double fit = std::min({1.0, usable.w / double{kWidth}, usable.h / double{kHeight}});
  return {0, 0, static_cast<int>(kWidth * fit), static_cast<int>(kHeight * fit)};
}

// Text for a one-line title: lines joined by " / ", blanks squeezed to one, the
// driver's CR left out.
std::string one_line(std::string_view text) {
  std::string line;
  bool blank = false, line_break = false;  // waiting to be written before the next character
  for (char c : text) {
    if (c == '\n') {
      line_break = true;
    } else if (c == ' ' || c == '\t') {
      blank = true;
    } else if (c != '\r') {
      // Separators are written only once another character follows, so none appear at either end,
      // and a line break wins over blanks around it: "a \r\n\n  b" becomes "a / b".
      if (!line.empty() && (line_break || blank)) line += line_break ? " / " : " ";
      blank = line_break = false;
      line += c;
    }
  }
  return line;
}

// No display to show a window on: SDL's video would not start, or found only a driver
// whose windows nobody sees.
class NoDisplay : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Without a display SDL falls back to video drivers that draw into memory; a window
// there runs unseen, so they count as no display unless SDL_VIDEODRIVER names one.
bool draws_nowhere(std::string_view driver) { return driver == "offscreen" || driver == "dummy" || driver == "evdev"; }

// SDL's video subsystem for as long as the window lives.
struct SdlVideo {
  SdlVideo() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      throw NoDisplay(std::string("SDL's video did not start (") + SDL_GetError() + ")");
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr && driver != nullptr && draws_nowhere(driver)) {
      // A constructor that throws gets no destructor call, so SDL is shut down here.
      SDL_Quit();
      throw NoDisplay(std::string("SDL found only its '") + driver +
                      "' video driver (is DISPLAY or WAYLAND_DISPLAY set?)");
    }
  }
  ~SdlVideo() { SDL_Quit(); }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
};

// The destroy function is part of the type, so a handle is no larger than a pointer and cannot be
// paired with the wrong function.
template <class T, void (*Destroy)(T*)>
struct Destroyer {
  void operator()(T* p) const { Destroy(p); }
};
using WindowHandle = std::unique_ptr<SDL_Window, Destroyer<SDL_Window, SDL_DestroyWindow>>;
using RendererHandle = std::unique_ptr<SDL_Renderer, Destroyer<SDL_Renderer, SDL_DestroyRenderer>>;
using TextureHandle = std::unique_ptr<SDL_Texture, Destroyer<SDL_Texture, SDL_DestroyTexture>>;

// Passes ownership through, or throws with SDL's reason when the creation call returned null.
template <class Handle>
Handle checked(Handle handle, const char* what) {
  if (!handle) throw SdlError(what);
  return handle;
}

WindowHandle open_window() {
  const SDL_Rect size = window_size();
  return checked(WindowHandle(SDL_CreateWindow("planar16 view", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                               size.w, size.h, SDL_WINDOW_RESIZABLE)),
                 "cannot open a window");
}

class Window {
 public:
  Window(Session& session, const WindowOptions& options, std::ostream& err)
      : session_(session),
        options_(options),
        err_(err),
        window_(open_window()),
        renderer_(checked(RendererHandle(SDL_CreateRenderer(window_.get(), -1, 0)), "cannot draw in the window")),
        texture_(checked(TextureHandle(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                                         SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)),
                         "cannot make the screen's texture")),
        running_(options.start_running) {
    // Letterboxed to the screen's shape; mouse positions arrive in screen pixels.
    SDL_RenderSetLogicalSize(renderer_.get(), kWidth, kHeight);
    choose_scale_mode();
  }

  int run() {
    present();
    set_title();
    while (!quit_) {
      SDL_Event event;
      // Stepping blocks until an event comes, so an idle window takes no processor time; a run
      // only polls, so that it can go on to its next call.
      if (running_ ? SDL_PollEvent(&event) : SDL_WaitEvent(&event)) {
        handle(event);
        while (SDL_PollEvent(&event)) handle(event);
      }
      // Read again after the events, so a key that starts or pauses the run takes effect in this
      // same pass.
      if (running_) {
        step();
        // The pause comes on top of the time the call took, so 16 ms is the least a pass lasts.
        SDL_Delay(kRunFrameMs);
      }
      if (session_.take_screen_changed()) present();
      // After the picture, so that a title names a state the window already shows.
      if (title_changed_) set_title();
    }
    return session_.status();
  }

 private:
  bool active() const {
    return session_.state() == SessionState::before_start || session_.state() == SessionState::started;
  }

  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_KEYDOWN: on_key(event.key.keysym.sym); break;
      case SDL_MOUSEMOTION: on_pointer(event.motion.x, event.motion.y); break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) on_pointer_gone();
        // Chosen before the redraw below, which then already uses the filter for the new size.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) choose_scale_mode();
        // The window's contents may be lost here although the session's screen has not changed, so
        // the loop's own check would not redraw them.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          present();
        }
        break;
      default: break;
    }
  }

  void on_key(SDL_Keycode key) {
    switch (key) {
      case SDLK_SPACE:
      case SDLK_n:
      case SDLK_RIGHT:
        if (running_) {
          running_ = false;
          update_title();
        } else {
          step();
        }
        break;
      case SDLK_r:
        // Pauses a run, or starts one only while the script has lines left.
        running_ = !running_ && active();
        update_title();
        break;
      case SDLK_e:
        // The whole rest runs within this one key event: the picture is redrawn once afterwards,
        // and further input waits until then.
        running_ = false;
        while (active()) step();
        break;
      case SDLK_s: save(); break;
      case SDLK_q:
      case SDLK_ESCAPE: quit_ = true; break;
      default: break;
    }
  }

  void on_pointer(int x, int y) {
    // The bars beside the picture give points outside the screen. In a 1280 x 768 window they are
    // 128 wide, so window x 100 arrives as -28 and counts as having left.
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
      on_pointer_gone();
      return;
    }
    session_.move_pointer(DevicePoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    pointer_changed();
  }

  void on_pointer_gone() {
    session_.move_pointer(std::nullopt);
    pointer_changed();
  }

  // The driver's cursor stands for the mouse pointer while it is shown.
  void pointer_changed() {
    SDL_ShowCursor(session_.cursor() ? SDL_DISABLE : SDL_ENABLE);
    update_title();
  }

  // Both keys and runs come through here. Once the script has finished or stopped it only ends the
  // run, so the stop message is written a single time.
  void step() {
    if (!active()) {
      running_ = false;
      return;
    }
    last_ = session_.step();
    // The note about saved files described the screen before this step.
    saved_.clear();
    if (session_.state() == SessionState::stopped) err_ << session_.message() << '\n';
    if (!active()) running_ = false;
    // A step can make the driver's cursor appear or vanish without the mouse moving, so the system
    // pointer is set again here.
    SDL_ShowCursor(session_.cursor() ? SDL_DISABLE : SDL_ENABLE);
    update_title();
  }

  // A failed save is shown in the title and on the error stream, but the session goes on and its
  // exit status stays as it was.
  void save() {
    try {
      saved_.clear();
      for (const Session::SavedFile& file : session_.save()) {
        err_ << "planar16: wrote " << file.kind << " '" << file.path << "'\n";
        saved_ += (saved_.empty() ? "saved " : ", ") + file.path;
      }
    } catch (const runner::OutputFileError& e) {
      err_ << "planar16: " << e.what() << '\n';
      saved_ = e.what();
    }
    update_title();
  }

  // Only marks the title; the loop sets it once per pass, however many steps asked for it.
  void update_title() { title_changed_ = true; }

  void set_title() {
    title_changed_ = false;
    std::string title = "planar16 view " + options_.script_name;
    if (last_.line != 0) {
      title += " | line " + std::to_string(last_.line) + ": " + one_line(last_.text);
      if (const std::string printed = one_line(last_.printed); !printed.empty()) title += " -> " + printed;
    } else if (const std::string printed = one_line(last_.printed); !printed.empty()) {
      title += " | " + printed;
    }
    switch (session_.state()) {
      case SessionState::before_start:
      case SessionState::started:
        title += " | next: line " + std::to_string(session_.next_line());
        title += running_ ? " | running (space: pause)" : " | space: next call, r: run, e: to the end";
        break;
      case SessionState::finished: title += " | end of script"; break;
      case SessionState::stopped: title += " | stopped: " + session_.message(); break;
    }
    if (const std::optional<LogicalPoint> at = session_.cursor()) {
      title += " | cursor " + std::to_string(at->x) + "," + std::to_string(at->y);
    }
    if (!saved_.empty()) title += " | " + saved_;
    title += " | s: save, q: quit";
    SDL_SetWindowTitle(window_.get(), title.c_str());
  }

  // Nearest pixels when enlarged, so every pixel stays sharp; smoothed when shrunk, so
  // that one-pixel lines do not vanish.
  void choose_scale_mode() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
    // The picture's scale is the smaller of the two ratios, so one short side is enough to shrink
    // it: 1280 x 720 is smoothed although it is wider than the screen.
    const bool shrunk = w < kWidth || h < kHeight;
    SDL_SetTextureScaleMode(texture_.get(), shrunk ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }

  void present() {
    const std::vector<uint8_t> pixels = runner::screen_pixels(session_.adapter());
    // The mask keeps the index within the 16 palette entries. The buffer is sized once for the
    // full screen, so the pixels must not outnumber it.
    for (size_t i = 0; i < pixels.size(); ++i) argb_[i] = palette_[pixels[i] & 0x0F];
    SDL_UpdateTexture(texture_.get(), nullptr, argb_.data(), kWidth * static_cast<int>(sizeof(Uint32)));
    SDL_SetRenderDrawColor(renderer_.get(), 0x20, 0x20, 0x20, 0xFF);
    // Clearing also paints the bars around the picture; the whole frame is redrawn because SDL
    // does not keep the old one after presenting.
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer_.get());
  }

  Session& session_;
  WindowOptions options_;
  std::ostream& err_;
  // Members are built in this order and destroyed in reverse: SDL must be up before the window is
  // sized and opened, and must outlast the texture, renderer and window.
  SdlVideo video_;
  WindowHandle window_;
  RendererHandle renderer_;
  TextureHandle texture_;
  const std::array<Uint32, 16> palette_ = argb_palette();
  std::vector<Uint32> argb_ = std::vector<Uint32>(size_t{kWidth} * kHeight);
  bool running_;
  bool quit_ = false;
  bool title_changed_ = false;
  StepResult last_;
  std::string saved_;
};

}  // namespace

// The session must outlive the call, as the window keeps a reference to it. By the time a handler
// runs, whatever had been opened is closed again; exceptions of other types pass to the caller.
int show_window(Session& session, const WindowOptions& options, std::ostream& err) {
  try {
    Window window(session, options, err);
    return window.run();
  } catch (const NoDisplay& e) {
    err << "planar16 view: no display to show the window on: " << e.what()
        << "; 'planar16 run " << options.script_name << " --png FILE' draws the screen without one\n";
    return runner::kExitBadInput;
  } catch (const SdlError& e) {
    err << "planar16 view: " << e.what() << '\n';
    return runner::kExitFault;
  }
}

}  // namespace planar16::viewer
