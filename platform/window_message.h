#pragma once
// The messages that cross from the window to the shell: one payload struct
// per kind, held in a variant whose index is the kind. Nothing is packed:
// positions, keys, flags and texts are fields of their own.
//
// Keys are the window system's virtual keys (foundation/keys.h translates
// them); positions are screen pixels; texts are UTF-16.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

namespace teldora {

namespace msg {

// The window was destroyed.
struct Destroy {};
// The window became active (it has the keyboard focus) or inactive.
struct Activate {
  bool active = false;
};
// The window must draw itself again.
struct Paint {};
// The user asked to close the window.
struct Close {};
// Ends the message loop.
struct Quit {
  int exit_code = 0;
};
// Why a setting change was reported. Only the first three can move the
// screen; the rest is Other.
enum class SettingReason { WorkArea, Reset, InputPanel, Other };
struct SettingChange {
  SettingReason reason = SettingReason::Other;
};
// The command line of a later start of the program, as it was handed over
// (the empty command line arrives as "%CommandLineEmpty%").
struct CommandLine {
  std::u16string text;
};
// A queued command line is due to be handed to the shell.
struct CommandLineDue {};
struct Help {};
// A key pressed; repeat is set for an auto-repeat. scan_code is the host's
// key position, kept for the log only.
struct KeyDown {
  uint32_t key = 0;
  bool repeat = false;
  uint32_t scan_code = 0;
};
struct KeyUp {
  uint32_t key = 0;
  uint32_t scan_code = 0;
};
// A registered hot key (id) of the virtual key, pressed or released.
struct HotKey {
  uint32_t id = 0;
  uint32_t key = 0;
  bool released = false;
};
// One typed character: one code point, so one UTF-16 unit or a surrogate
// pair, already composed.
struct Char {
  std::u16string text;
};
// The input method's text being composed at the caret, with its own caret
// (in UTF-16 units of text, never inside a surrogate pair). An empty text
// ends the composition.
struct Composition {
  std::u16string text;
  size_t cursor = 0;
};
// A window timer of this id is due.
struct Timer {
  uint32_t id = 0;
};
// The text field's text changed by the user's hand; text is the field's
// text at the time of the change.
struct TextChange {
  std::u16string text;
};
struct PenDown {
  int x = 0;
  int y = 0;
};
struct PenMove {
  int x = 0;
  int y = 0;
};
struct PenUp {
  int x = 0;
  int y = 0;
};
// The pen capture ended: released, or taken away by the system.
struct CaptureLost {};
// The active scheduler has completions to run.
struct SchedulerWake {};
// The contacts folder or its book changed. For the cards, what changed is
// the folder's report (see platform/contact_folder.h); for the favourites
// only that the book's favorites.dat was replaced.
struct StoreChange {
  enum class Source { Cards, Favorites };
  Source source = Source::Cards;
  std::u16string change;
};

}  // namespace msg

// The kinds, in the order of the payload variant below.
enum class MessageKind {
  Destroy, Activate, Paint, Close, Quit, SettingChange, CommandLine, CommandLineDue, Help,
  KeyDown, KeyUp, HotKey, Char, Composition, Timer, TextChange, PenDown, PenMove, PenUp,
  CaptureLost, SchedulerWake, StoreChange,
};

using MessagePayload =
    std::variant<msg::Destroy, msg::Activate, msg::Paint, msg::Close, msg::Quit,
                 msg::SettingChange, msg::CommandLine, msg::CommandLineDue, msg::Help,
                 msg::KeyDown, msg::KeyUp, msg::HotKey, msg::Char, msg::Composition, msg::Timer,
                 msg::TextChange, msg::PenDown, msg::PenMove, msg::PenUp, msg::CaptureLost,
                 msg::SchedulerWake, msg::StoreChange>;

static_assert(std::variant_size_v<MessagePayload> == size_t(MessageKind::StoreChange) + 1,
              "one payload per message kind");
static_assert(std::is_same_v<std::variant_alternative_t<size_t(MessageKind::PenDown),
                                                        MessagePayload>,
                             msg::PenDown>,
              "payloads in the order of the kinds");

struct Message {
  // Only a place to take a message into (it reads as a Destroy).
  Message() = default;
  template <class Payload,
            class = std::enable_if_t<!std::is_same_v<std::decay_t<Payload>, Message>>>
  Message(Payload p) : payload(std::move(p)) {}  // NOLINT: a payload is a message

  MessageKind kind() const { return MessageKind(payload.index()); }
  bool is(MessageKind k) const { return kind() == k; }
  // The payload of kind T; null when the message is of another kind.
  template <class T>
  const T* as() const {
    return std::get_if<T>(&payload);
  }
  // The payload, which must be of kind T.
  template <class T>
  const T& get() const {
    return std::get<T>(payload);
  }

  MessagePayload payload;
  uint32_t time = 0;  // tick count when it was queued
};

}  // namespace teldora
