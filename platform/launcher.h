#pragma once
// Starting other programs and handing documents and addresses to the
// desktop. Programs are started with posix_spawn and an argument vector,
// never through a shell; documents and addresses go to xdg-open. No argument
// from outside can become an option of the started program: open() refuses
// a target that begins with '-' (xdg-open knows no "--"), and spawn() puts
// "--" before its arguments when any of them begins with '-' (operands()),
// so that everything it passes is an operand.

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace teldora {

// The arguments as spawn() passes them: unchanged, or after "--" when one
// of them begins with '-' and could be read as an option.
std::vector<std::u16string> operands(const std::vector<std::u16string>& args);

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Starts the executable at path with operands(args). False when it is not
  // an executable file or cannot be started.
  virtual bool spawn(const std::u16string& path, const std::vector<std::u16string>& args) = 0;
  // Opens a document or address with the desktop's handler (xdg-open).
  // False when the handler cannot be started or the target begins with '-'.
  virtual bool open(const std::u16string& target) = 0;
  // Whether the desktop names a default handler for addresses of this URI
  // scheme ("tel", "sms", "mailto"; xdg-mime's x-scheme-handler/SCHEME).
  // False when it names none or cannot be asked. Takes as long as asking
  // takes (a few tens of milliseconds; at most a few seconds).
  virtual bool has_handler(const std::u16string& scheme) = 0;
};

Launcher& launcher();
void set_launcher(std::unique_ptr<Launcher> launcher);

std::unique_ptr<Launcher> make_posix_launcher();

// Headless: records what it would start (spawn's arguments as operands())
// and starts nothing.
class RecordingLauncher : public Launcher {
 public:
  struct Call {
    bool is_open = false;
    std::u16string target;
    std::vector<std::u16string> args;
  };
  bool spawn(const std::u16string& path, const std::vector<std::u16string>& args) override;
  bool open(const std::u16string& target) override;
  // Every scheme has a handler but those in without_handler.
  bool has_handler(const std::u16string& scheme) override;
  std::vector<Call> calls;
  bool result = true;
  std::set<std::u16string> without_handler;
};

}  // namespace teldora
