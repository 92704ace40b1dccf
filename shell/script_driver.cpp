/*
 * Parses a text script into commands and plays them against the main window. parse checks the
 * whole source before anything runs, so a bad line stops the script at load time. The message loop
 * then calls step at the top of each turn; it runs commands until one has to wait, and that one is
 * tried again on the next turn. Input commands only post messages, which the loop handles after
 * step returns, so a script uses idle or wait before it looks at their effect.
 */
#include "shell/script_driver.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/keys.h"
#include "platform/clock.h"
#include "platform/utf.h"
#include "shell/main_window.h"
#include "shell/single_instance.h"
#include "ui/element.h"
#include "ui/list_element.h"

namespace teldora {

namespace {

// One row of the command table; args picks the check that parse applies to the rest of the line.
struct Syntax {
  const char* word;
  ScriptDriver::Op op;
  enum Args { None, Number, Point, Size, KeyName, Text, File } args;
};

// Words match whole and in lower case only. A new Op needs a row here and a case in
// ScriptDriver::run.
constexpr Syntax kCommands[] = {
    {"wait", ScriptDriver::Op::Wait, Syntax::Number},
    {"idle", ScriptDriver::Op::Idle, Syntax::None},
    {"tap", ScriptDriver::Op::Tap, Syntax::Point},
    {"down", ScriptDriver::Op::Down, Syntax::Point},
    {"move", ScriptDriver::Op::Move, Syntax::Point},
    {"up", ScriptDriver::Op::Up, Syntax::Point},
    {"key", ScriptDriver::Op::Key, Syntax::KeyName},
    {"keydown", ScriptDriver::Op::KeyDown, Syntax::KeyName},
    {"keyup", ScriptDriver::Op::KeyUp, Syntax::KeyName},
    {"type", ScriptDriver::Op::Type, Syntax::Text},
    {"cmdline", ScriptDriver::Op::CommandLine, Syntax::Text},
    {"resize", ScriptDriver::Op::Resize, Syntax::Size},
    {"answer", ScriptDriver::Op::Answer, Syntax::Text},
    {"shot", ScriptDriver::Op::Shot, Syntax::File},
    {"dump", ScriptDriver::Op::Dump, Syntax::None},
    {"texts", ScriptDriver::Op::Texts, Syntax::None},
    {"quit", ScriptDriver::Op::Quit, Syntax::None},
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !is_blank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// A whole decimal integer within [low, high].
bool parse_number(const std::string& word, int low, int high, int& out) {
  // Nine characters at most keep the value within a 32-bit long, so strtol cannot overflow: the
  // largest is 999999999. A minus sign counts as one of the nine.
  if (word.empty() || word.size() > 9) return false;
  size_t i = word[0] == '-' ? 1 : 0;
  // A lone "-" has no digits.
  if (i == word.size()) return false;
  for (size_t k = i; k < word.size(); ++k)
    if (word[k] < '0' || word[k] > '9') return false;
  const long v = std::strtol(word.c_str(), nullptr, 10);
  if (v < low || v > high) return false;
  out = int(v);
  return true;
}

}  // namespace

std::optional<std::vector<ScriptDriver::Command>> ScriptDriver::parse(const std::string& name,
                                                                      const std::string& source,
                                                                      std::string& error) {
  std::vector<Command> commands;
  int line_number = 0;
  size_t pos = 0;
  // Stops at the first bad line and reports it as name:line: message. The nullopt it returns
  // becomes parse's own result.
  auto fail = [&](const std::string& message) {
    error = name + ":" + std::to_string(line_number) + ": " + message;
    return std::nullopt;
  };
  // pos may equal the size: after "quit\n" (5 characters) pos is 5, and one last empty line is
  // read, which ends the loop. An empty source goes the same way and gives no commands.
  while (pos <= source.size()) {
    size_t end = source.find('\n', pos);
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    // Scripts with CR LF line ends work too; a CR left in place would become part of the last word
    // or text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = 0;
    while (first < line.size() && is_blank(line[first])) ++first;
    if (first == line.size() || line[first] == '#') {
      if (end == source.size()) break;
      continue;
    }
    size_t word_end = first;
    while (word_end < line.size() && !is_blank(line[word_end])) ++word_end;
    const std::string word = line.substr(first, word_end - first);
    // The rest after one blank: texts keep their inner and trailing blanks.
    std::string rest = word_end < line.size() ? line.substr(word_end + 1) : std::string();
    const Syntax* syntax = nullptr;
    for (const Syntax& s : kCommands)
      if (word == s.word) syntax = &s;
    if (!syntax) return fail("unknown command \"" + word + "\"");
    Command c;
    c.op = syntax->op;
    c.line = line_number;
    const std::vector<std::string> args = split_words(rest);
    switch (syntax->args) {
      case Syntax::None:
        if (!args.empty()) return fail(word + " takes no arguments");
        break;
      case Syntax::Number:
        // The upper limit is one hour, far below the half range of the tick counter that run's
        // signed time comparison needs.
        if (args.size() != 1 || !parse_number(args[0], 0, 3600000, c.a))
          return fail(word + " needs one number of milliseconds");
        break;
      case Syntax::Point:
        if (args.size() != 2 || !parse_number(args[0], -32768, 32767, c.a) ||
            !parse_number(args[1], -32768, 32767, c.b))
          return fail(word + " needs two coordinates X Y");
        break;
      case Syntax::Size:
        if (args.size() != 2 || !parse_number(args[0], 16, 8192, c.a) ||
            !parse_number(args[1], 16, 8192, c.b))
          return fail(word + " needs a width and a height from 16 to 8192");
        break;
      case Syntax::KeyName: {
        if (args.size() != 1) return fail(word + " needs one key name");
        const std::optional<int> code = parse_key_name(from_utf8(args[0]));
        if (!code) return fail("unknown key name \"" + args[0] + "\"");
        // Esc is what the escape key is called; it arrives as Backspace.
        c.vk = *code == KeyEsc ? 0x1B : virtual_key_for_code(*code);
        // Zero means that no virtual key stands for this code, so there would be nothing to post.
        if (c.vk == 0) return fail("no key produces \"" + args[0] + "\"");
        break;
      }
      case Syntax::Text:
        if (c.op == Op::Type && rest.empty()) return fail("type needs a text");
        c.text = rest;
        break;
      case Syntax::File:
        if (args.size() != 1) return fail(word + " needs one file name");
        // Five characters demand at least one before ".png"; the ending must be in lower case.
        if (args[0].size() < 5 || args[0].compare(args[0].size() - 4, 4, ".png") != 0)
          return fail(word + " writes a .png file");
        c.text = args[0];
        break;
    }
    commands.push_back(std::move(c));
    if (end == source.size()) break;
  }
  return commands;
}

ScriptDriver::ScriptDriver(MainWindow& window, std::vector<Command> commands)
    : m_main_window(window), m_commands(std::move(commands)) {}

// Hands an answer out once. The reset is needed because a moved-from optional still counts as
// holding a value.
std::optional<std::u16string> ScriptDriver::take_answer() {
  std::optional<std::u16string> a = std::move(m_answer);
  m_answer.reset();
  return a;
}

// The first call decides the exit code; later ones do nothing. The quit is only posted, so the
// loop may still turn a few times, and m_finished keeps step from running commands meanwhile.
void ScriptDriver::finish(int exit_code) {
  if (m_finished) return;
  m_finished = true;
  m_exit_code = exit_code;
  m_main_window.quit(exit_code);
}

void ScriptDriver::post(Message message) { m_main_window.window().post(std::move(message)); }

// Quick commands run one after another within a single call. When run returns false, m_next stays
// put and the wait state is kept for the retry; both wait fields are cleared only after a command
// completes, so the next one starts fresh.
void ScriptDriver::step() {
  while (!m_finished) {
    if (m_next >= m_commands.size()) {
      finish(0);
      return;
    }
    if (!run(m_commands[m_next])) return;
    ++m_next;
    m_waiting = false;
    m_tap_stage = 0;
  }
}

bool ScriptDriver::run(const Command& c) {
  const uint32_t now = tick_count();
  switch (c.op) {
    case Op::Wait:
      if (!m_waiting) {
        m_waiting = true;
        m_until = now + uint32_t(c.a);
      }
      // The signed difference stays right when the tick counter wraps: with m_until at 0x10 after
      // a wrap, now at 0xFFFFFFF0 gives -32 and waits, now at 0x10 gives 0 and is done.
      return int32_t(now - m_until) >= 0;
    case Op::Idle: {
      if (!m_waiting) {
        m_waiting = true;
        m_until = now + kIdleLimitMs;
        return false;  // let at least one frame run first
      }
      WindowClient* host = m_main_window.host();
      // Paused (a phone or mail program took over), the program draws
      // nothing until the next input: nothing is due.
      const bool quiet = !host || host->is_idle() || m_main_window.paused();
      // Queued messages may still cause work, so a quiet host is not enough: the queue must be
      // empty as well.
      if (quiet && m_main_window.window().pending() == 0) return true;
      if (int32_t(now - m_until) >= 0) {
        std::fprintf(stderr, "script line %d: still busy after %u ms\n", c.line, kIdleLimitMs);
        finish(kExitIdleTimeout);
        return false;
      }
      return false;
    }
    case Op::Tap:
      // Press and release fall in separate turns, at least kTapGapMs apart, so the loop can handle
      // the press in between. m_tap_stage keeps a retry from posting a second press.
      if (m_tap_stage == 0) {
        post(Message(msg::PenDown{c.a, c.b}));
        m_tap_stage = 1;
        m_until = now + kTapGapMs;
        return false;
      }
      if (int32_t(now - m_until) < 0) return false;
      post(Message(msg::PenUp{c.a, c.b}));
      return true;
    case Op::Down:
      post(Message(msg::PenDown{c.a, c.b}));
      return true;
    case Op::Move:
      post(Message(msg::PenMove{c.a, c.b}));
      return true;
    case Op::Up:
      post(Message(msg::PenUp{c.a, c.b}));
      return true;
    // Keys and typed text take the way real ones do: the window procedure
    // hands them to the text field while one shows.
    case Op::Key:
      post(Message(msg::KeyDown{c.vk}));
      post(Message(msg::KeyUp{c.vk}));
      return true;
    case Op::KeyDown:
      post(Message(msg::KeyDown{c.vk}));
      return true;
    case Op::KeyUp:
      post(Message(msg::KeyUp{c.vk}));
      return true;
    case Op::Type: {
      const std::u16string text = from_utf8(c.text);
      // One message per character: "a" followed by an emoji has three units and posts two
      // messages, of one unit and of two. Posting the halves apart would split the character.
      for (size_t i = 0; i < text.size();) {
        // A surrogate pair is one character.
        const size_t n = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF ? 2 : 1;
        post(Message(msg::Char{text.substr(i, n)}));
        i += n;
      }
      return true;
    }
    // The empty line travels as kCommandLineEmpty, which MainWindow::on_command_line turns back
    // into an empty string.
    case Op::CommandLine:
      post(Message(msg::CommandLine{c.text.empty() ? std::u16string(kCommandLineEmpty)
                                                   : from_utf8(c.text)}));
      return true;
    // On a window that is not a ResizableWindow the command passes without effect.
    case Op::Resize:
      if (auto* resizable = dynamic_cast<ResizableWindow*>(&m_main_window.window()))
        resizable->resize_screen(c.a, c.b);
      return true;
    // The answer is kept until take_answer fetches it; another answer before that replaces it.
    case Op::Answer:
      // "answer cancel", like an empty answer, cancels the dialog.
      m_answer = c.text == "cancel" ? std::u16string() : from_utf8(c.text);
      return true;
    case Op::Shot: {
      int w = 0, h = 0;
      const std::vector<uint16_t> frame = m_main_window.window().last_frame(w, h);
      if (frame.empty()) {
        // Nothing shown yet: wait for the first frame.
        if (!m_waiting) {
          m_waiting = true;
          m_until = now + kIdleLimitMs;
        }
        if (int32_t(now - m_until) < 0) return false;
      }
      // The frame is still empty here only when the time limit ran out, which fails like a write
      // error. A row is w * 2 bytes, two per 16-bit pixel: 480 for a width of 240.
      if (frame.empty() || !write_png_565(c.text, frame.data(), w * 2, w, h)) {
        std::fprintf(stderr, "script line %d: cannot write %s\n", c.line, c.text.c_str());
        finish(kExitMalformed);
        return false;
      }
      return true;
    }
    case Op::Dump:
    case Op::Texts: {
      WindowClient* host = m_main_window.host();
      std::string text;
      if (host) text = to_utf8(c.op == Op::Dump ? host->dump() : host->texts());
      std::fwrite(text.data(), 1, text.size(), stdout);
      // Flushed at once, so a reader gets the text while the script is still running.
      std::fflush(stdout);
      return true;
    }
    // Commands after quit never run: false stops step here, and m_finished stops its later calls.
    case Op::Quit:
      finish(0);
      return false;
  }
  return true;
}

// Searches the tree for list items that still await drawing or layout. Only list items are tested
// themselves; other elements are just walked through to reach lists deeper down, so a dirty plain
// element does not make the result false. A hidden element ends the search of its whole branch.
bool list_items_drawn(const Element& element) {
  // Hidden elements are not drawn and stay dirty: they are not waited for.
  if (!element.shown()) return true;
  if (const auto* list = dynamic_cast<const ListElement*>(&element)) {
    for (const auto& item : list->items()) {
      if (item->dirty() || item->layout_pending() || !list_items_drawn(*item)) return false;
    }
  }
  for (const auto& child : element.children()) {
    if (!list_items_drawn(*child)) return false;
  }
  return true;
}

}  // namespace teldora
