// The program itself beside its references, in one run:
//   startup:  exec of bin/teldora (headless, scripted) until its main form's
//             first frame has been presented / the Document's load of the
//             same folder in this process
//   at rest:  the program's resident memory once the start-up is over / the
//             size of the cards on disk
//
// Each address book is made once per run by teldora-demo-data, in a private
// home (the XDG folders, TMPDIR, the runtime folder, HOME) that is removed
// when the run ends. The programs are taken from TELDORA_BIN_DIR, else from
// bin/ beside this program's bench/ folder in the build tree.
//
// The program's times come from its diagnostic log (switched on in the
// private home): tick counts in milliseconds of the same monotonic clock as
// tick_count(), so they compare with the moment of the exec here.
//   start: 1                the program runs (its first line)
//   start: run: 4 .. 5      its own load of the contacts
//   WinMain 10              the splash hands over to the main form
//   start: main form shown  the hand-over's frame has been presented (logged
//                           from the next turn of the message loop, so it
//                           includes the loop's 10 ms pause after a frame)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/document.h"
#include "bench/private_home.h"
#include "platform/call_log_source.h"
#include "platform/clock.h"
#include "platform/contact_folder.h"
#include "platform/settings_store.h"
#include "platform/utf.h"

extern char** environ;

namespace teldora {
namespace {

namespace fsys = std::filesystem;

// The goal: the main form costs at most the loader's deliberate pause plus
// this much of the load alone.
constexpr double kLoaderPause = 0.5;
constexpr double kLoadFactor = 1.2;
// A program that runs longer than this is killed and reported.
constexpr int kProgramLimitMs = 180000;
// How long the memory script rests after its idle, and when it is sampled.
constexpr int kRestMs = 3000;
constexpr int kSampleFromMs = 500;
constexpr int kSampleUntilMs = 2500;
constexpr int kSampleEveryMs = 250;

double seconds_since(uint64_t start_us) { return double(tick_count_us() - start_us) / 1e6; }

fsys::path bin_dir() {
  if (const char* dir = getenv("TELDORA_BIN_DIR"); dir && *dir) return dir;
  std::error_code ec;
  const fsys::path self = fsys::read_symlink("/proc/self/exe", ec);
  return ec ? fsys::path("bin") : self.parent_path().parent_path() / "bin";
}

// Empty when the program is there and can run, else why not.
std::string missing_program(const std::string& name) {
  const fsys::path program = bin_dir() / name;
  if (access(program.c_str(), X_OK) == 0) return {};
  return program.string() + " is missing or cannot run: build it first (ninja -C build " + name +
         "), or name its folder in TELDORA_BIN_DIR";
}

std::string slurp(const fsys::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A private home: everything the programs read or write lives below it.
class StartupHome : public bench::PrivateHome {
 public:
  StartupHome() : PrivateHome("startup", {"data/teldora/contacts", "cache", "tmp", "run", "home"}) {}

  fsys::path contacts() const { return root() / "data/teldora/contacts"; }
  fsys::path books() const { return root() / "data/teldora/books"; }
  fsys::path errors() const { return root() / "stderr.txt"; }

  fsys::path write_script(const std::string& text) const {
    const fsys::path path = root() / "script.txt";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // This process's environment with the private folders in place of the
  // user's, the headless backend, English, and the script when one is named.
  std::vector<std::string> environment(const fsys::path& script = {}) const {
    static const char* const kReplaced[] = {
        "HOME",   "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR",
        "TMPDIR", "TELDORA_SCRIPT",  "TELDORA_VIDEO", "TELDORA_SCREEN", "LANG",           "LANGUAGE",
        "LC_ALL", "LC_MESSAGES"};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (std::none_of(std::begin(kReplaced), std::end(kReplaced), [&](const char* r) { return name == r; }))
        env.push_back(entry);
    }
    const std::string root = this->root().string();
    for (const std::string& own :
         {"HOME=" + root + "/home", "XDG_CONFIG_HOME=" + root + "/config", "XDG_DATA_HOME=" + root + "/data",
          "XDG_CACHE_HOME=" + root + "/cache", "XDG_STATE_HOME=" + root + "/cache",
          "XDG_RUNTIME_DIR=" + root + "/run", "TMPDIR=" + root + "/tmp", std::string("LANG=C")})
      env.push_back(own);
    if (!script.empty()) env.push_back("TELDORA_SCRIPT=" + script.string());
    return env;
  }
};

// A started program with its standard output in a pipe. One that is still
// running when this ends is killed: a benchmark never leaves one behind.
class Running {
 public:
  Running(const std::string& name, const std::vector<std::string>& args, const std::vector<std::string>& env,
          const fsys::path& errors) {
    // Everything the child needs is made before the fork.
    std::string program = (bin_dir() / name).string();
    std::vector<std::string> arg_copies = args;
    std::vector<std::string> env_copies = env;
    std::vector<char*> argv{program.data()};
    for (std::string& a : arg_copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env_copies) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string errors_path = errors.string();
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    m_started_us = tick_count_us();
    m_pid = fork();
    if (m_pid == 0) {
      const int null_in = open("/dev/null", O_RDONLY);
      const int err = open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (null_in < 0 || err < 0 || dup2(null_in, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err, 2) < 0)
        _exit(127);
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    close(out[1]);
    if (m_pid < 0) {
      close(out[0]);
      return;
    }
    m_out = out[0];
  }
  ~Running() {
    if (m_pid > 0 && !m_exited) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) close(m_out);
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  bool started() const { return m_pid > 0 && m_out >= 0; }
  pid_t pid() const { return m_pid; }
  uint64_t started_us() const { return m_started_us; }
  // When the first output arrived (0: none yet).
  uint64_t first_output_us() const { return m_first_output_us; }
  const std::string& output() const { return m_output; }

  // Waits until the program has written something; false when it ended or
  // ran out of time first.
  bool await_output() {
    while (m_output.empty() && !m_eof && !out_of_time()) read_some(50);
    return !m_output.empty();
  }

  // Reads the output to its end and waits for the exit: the exit code, 128
  // + the signal that ended it, or -1 when it ran out of time (and was
  // killed).
  int finish() {
    while (!m_eof && !out_of_time()) read_some(50);
    if (!m_eof) kill(m_pid, SIGKILL);
    int status = 0;
    const pid_t waited = waitpid(m_pid, &status, 0);
    m_exited = true;
    if (waited != m_pid || !m_eof) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  bool out_of_time() const { return tick_count_us() - m_started_us > uint64_t(kProgramLimitMs) * 1000u; }

  void read_some(int timeout_ms) {
    pollfd p{m_out, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return;
    char buffer[4096];
    const ssize_t n = read(m_out, buffer, sizeof buffer);
    if (n <= 0) {
      m_eof = n == 0 || errno != EINTR;
      return;
    }
    if (m_output.empty()) m_first_output_us = tick_count_us();
    m_output.append(buffer, size_t(n));
  }

  pid_t m_pid = -1;
  int m_out = -1;
  bool m_eof = false;
  bool m_exited = false;
  uint64_t m_started_us = 0;
  uint64_t m_first_output_us = 0;
  std::string m_output;
};

std::string failure(const std::string& what, int code, const fsys::path& errors) {
  std::string text = what + (code < 0 ? " ran out of time" : " ended with exit code " + std::to_string(code));
  const std::string err = slurp(errors);
  if (!err.empty()) text += ": " + err.substr(0, 400);
  return text;
}

// An address book of demo cards in a private home, made once per run.
struct Book {
  int count = 0;
  std::unique_ptr<StartupHome> home;
  uintmax_t card_bytes = 0;  // the cards' file sizes, summed
  std::string error;         // why there is none
};

// Writes count demo cards into home's contacts folder. The tool syncs every
// card it writes; several writers at once overlap those waits, so the cards
// are made in shards of their own (each its own seed) and moved together.
std::string make_cards(const StartupHome& home, int count) {
  if (std::string why = missing_program("teldora-demo-data"); !why.empty()) return why;
  const int shards = std::clamp(count / 500, 1, 16);
  std::vector<std::unique_ptr<Running>> writers;
  for (int k = 0; k < shards; ++k) {
    const int n = count / shards + (k < count % shards ? 1 : 0);
    const fsys::path folder = home.root() / "shards" / std::to_string(k);
    writers.push_back(
        std::make_unique<Running>("teldora-demo-data",
                                  std::vector<std::string>{folder.string(), "--contacts", std::to_string(n),
                                                           "--seed", std::to_string(k + 1)},
                                  home.environment(), home.root() / ("shard-" + std::to_string(k) + ".txt")));
  }
  for (size_t k = 0; k < writers.size(); ++k) {
    const int code = writers[k]->started() ? writers[k]->finish() : 127;
    if (code != 0)
      return failure("teldora-demo-data", code, home.root() / ("shard-" + std::to_string(k) + ".txt"));
  }
  std::error_code ec;
  for (const auto& shard : fsys::directory_iterator(home.root() / "shards", ec)) {
    for (const auto& card : fsys::directory_iterator(shard.path(), ec)) {
      if (card.path().extension() == ".vcf")
        fsys::rename(card.path(), home.contacts() / card.path().filename(), ec);
      if (ec) return "cannot move " + card.path().string() + ": " + ec.message();
    }
  }
  fsys::remove_all(home.root() / "shards", ec);
  return {};
}

const Book& book(int count) {
  static std::map<int, Book> made;
  if (auto it = made.find(count); it != made.end()) return it->second;
  Book& b = made[count];
  b.count = count;
  b.home = std::make_unique<StartupHome>();
  if (!b.home->made()) {
    b.error = "cannot make a private folder in " + fsys::temp_directory_path().string();
    return b;
  }
  const uint64_t start = tick_count_us();
  b.error = make_cards(*b.home, count);
  if (!b.error.empty()) return b;
  int cards = 0;
  for (const auto& card : fsys::directory_iterator(b.home->contacts())) {
    if (card.path().extension() != ".vcf") continue;
    b.card_bytes += card.file_size();
    ++cards;
  }
  if (cards != count)
    b.error = std::to_string(cards) + " cards were made instead of " + std::to_string(count);
  std::fprintf(stderr, "%d demo cards (%.1f MiB) made in %.1f s\n", cards, double(b.card_bytes) / 1048576.0,
               seconds_since(start));
  return b;
}

// The first tick count of every timed line of the program's diagnostic log
// (UTF-16LE), by the text after the tick count (" WinMain 10").
std::map<std::string, uint32_t> timed_lines(const fsys::path& log) {
  const std::string raw = slurp(log);
  std::u16string text;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) text += char16_t(uint8_t(raw[i]) | uint8_t(raw[i + 1]) << 8);
  if (!text.empty() && text[0] == u'\xFEFF') text.erase(0, 1);
  std::map<std::string, uint32_t> lines;
  std::istringstream in(to_utf8(text));
  std::string line;
  while (std::getline(in, line)) {
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits == 0 || digits > 10 || digits == line.size() || line[digits] != ' ') continue;
    lines.emplace(line.substr(digits), uint32_t(std::stoull(line.substr(0, digits))));
  }
  return lines;
}

// One scripted start, in seconds from the exec; the spans add up to shown.
struct Start {
  double up = 0;        // the program's first log line
  double to_load = 0;   // its load begins (after the loader's pause, the
                        // main skin and the main form)
  double own_load = 0;  // its own load of the contacts, a span
  double handover = 0;  // from the load's end to the splash's hand-over, a span
  double frame = 0;     // from the hand-over to the frame presented, a span
  double shown = 0;     // the main form's first frame has been presented
  double idle = 0;      // the script's idle has returned
  double rss = 0;       // at rest, in bytes (only when sampled)
  double peak = 0;      // the resident peak (VmHWM) at rest, in bytes
  std::string error;

  void add(const Start& s) {
    up += s.up;
    to_load += s.to_load;
    own_load += s.own_load;
    handover += s.handover;
    frame += s.frame;
    shown += s.shown;
    idle += s.idle;
  }
};

// VmRSS and VmHWM of a running process, in bytes (0 when unreadable).
std::pair<double, double> resident(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  double rss = 0, peak = 0;
  while (std::getline(in, line)) {
    const auto kb = [&line] { return std::strtod(line.c_str() + line.find(':') + 1, nullptr) * 1024.0; };
    if (line.rfind("VmRSS:", 0) == 0) rss = kb();
    if (line.rfind("VmHWM:", 0) == 0) peak = kb();
  }
  return {rss, peak};
}

// Starts the program on the book with script, whose texts after its idle
// mark when the idle returned; with sample, reads the resident memory
// during the script's rest after that.
Start run_program(const Book& b, const std::string& script, bool sample) {
  Start s;
  const StartupHome& home = *b.home;
  std::error_code ignored;
  fsys::remove(home.log(), ignored);
  Running program("teldora", {}, home.environment(home.write_script(script)), home.errors());
  if (!program.started()) {
    s.error = "cannot start " + (bin_dir() / "teldora").string();
    return s;
  }
  if (program.await_output()) {
    s.idle = double(program.first_output_us() - program.started_us()) / 1e6;
    if (sample) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kSampleFromMs));
      for (int at = kSampleFromMs; at <= kSampleUntilMs; at += kSampleEveryMs) {
        const auto [rss, peak] = resident(program.pid());
        s.rss = std::max(s.rss, rss);
        s.peak = std::max(s.peak, peak);
        std::this_thread::sleep_for(std::chrono::milliseconds(kSampleEveryMs));
      }
    }
  }
  const int code = program.finish();
  if (code != 0 || program.output().empty()) {
    s.error = failure("teldora", code, home.errors());
    if (code == 0) s.error += " (it showed no texts)";
    return s;
  }
  const std::map<std::string, uint32_t> lines = timed_lines(home.log());
  const uint32_t exec_ms = uint32_t(program.started_us() / 1000u);
  const auto since_exec = [&](const char* text) {
    auto it = lines.find(text);
    if (it != lines.end()) return int32_t(it->second - exec_ms) / 1000.0;
    if (s.error.empty()) s.error = "the log " + home.log().string() + " lacks \"" + text + "\"";
    return 0.0;
  };
  s.up = since_exec(" start: 1");
  s.to_load = since_exec(" start: run: 4");
  const double load_end = since_exec(" start: run: 5");
  const double handover = since_exec(" WinMain 10");
  s.shown = since_exec(" start: main form shown");
  s.own_load = load_end - s.to_load;
  s.handover = handover - load_end;
  s.frame = s.shown - handover;
  if (sample && s.rss == 0 && s.error.empty()) s.error = "no resident memory could be read during the rest";
  return s;
}

void quiet_settings() {
  static bool done = false;
  if (!done) set_settings_store(make_memory_settings_store());
  done = true;
}

// The Document made and loaded as the program's loader does it, in this
// process, on the same folder and book: seconds, or nullopt when it did
// not see the book's cards.
std::optional<double> load_alone(const Book& b) {
  quiet_settings();
  const uint64_t start = tick_count_us();
  DocumentSetup setup;
  setup.folder =
      make_posix_contact_folder(from_utf8(b.home->contacts().string()), from_utf8(b.home->books().string()));
  setup.call_log = std::make_unique<MemoryCallLog>();
  setup.keyboard_path = from_utf8((bin_dir() / "keyboard.txt").string());
  if (const std::u16string book_path = setup.folder->book_path(); !book_path.empty())
    setup.favorites_path = book_path + u"/favorites.dat";
  Document doc(std::move(setup));
  doc.load();
  const double seconds = seconds_since(start);
  if (doc.sorted().size() != size_t(b.count)) return std::nullopt;
  return seconds;
}

// Empty, or why the benchmark cannot run on count cards.
std::string prepare(int count) {
  if (std::string why = missing_program("teldora"); !why.empty()) return why;
  return book(count).error;
}

void BM_Startup(benchmark::State& state) {
  if (std::string why = prepare(int(state.range(0))); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  const Book& b = book(int(state.range(0)));
  const std::string script = "idle\ntexts\nquit\n";
  // Not timed: the first start makes the folder's book and fills the file
  // cache, for both sides alike.
  if (Start warm = run_program(b, script, false); !warm.error.empty()) {
    state.SkipWithError(warm.error.c_str());
    return;
  }
  load_alone(b);
  Start sum;
  double load_sum = 0;
  for (auto _ : state) {
    const Start s = run_program(b, script, false);
    const std::optional<double> load = load_alone(b);
    if (!s.error.empty() || !load) {
      state.SkipWithError(!s.error.empty() ? s.error.c_str() : "the load alone did not see every card");
      break;
    }
    state.SetIterationTime(s.shown);
    sum.add(s);
    load_sum += *load;
  }
  if (state.error_occurred() || state.iterations() == 0) return;
  const double n = double(state.iterations());
  const double shown = sum.shown / n, load = load_sum / n;
  const double budget = kLoaderPause + kLoadFactor * load;
  state.counters["up_s"] = sum.up / n;
  state.counters["to_load_s"] = sum.to_load / n;
  state.counters["own_load_s"] = sum.own_load / n;
  state.counters["handover_s"] = sum.handover / n;
  state.counters["frame_s"] = sum.frame / n;
  state.counters["shown_s"] = shown;
  state.counters["idle_s"] = sum.idle / n;
  state.counters["load_alone_s"] = load;
  state.counters["shown/load"] = shown / load;
  state.counters["budget_s"] = budget;
  state.counters["goal_met"] = shown <= budget ? 1 : 0;
  std::fprintf(stderr,
               "start-up with %d cards: main form shown after %.3f s, the load alone %.3f s (ratio %.2f); "
               "goal %.3f s <= %.1f s + %.1f x %.3f s = %.3f s: %s\n",
               b.count, shown, load, shown / load, shown, kLoaderPause, kLoadFactor, load, budget,
               shown <= budget ? "holds" : "FAILS");
}
BENCHMARK(BM_Startup)->Arg(10000)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The iteration time is the start-up to the main form's first frame; the
// memory is sampled while the script rests after its idle. The script
// first waits about twice what the load of the cards takes here, so that
// its idle, which gives up after 10 s, has only the end of the start-up
// to wait for.
void BM_MemoryAtRest(benchmark::State& state) {
  const int count = int(state.range(0));
  if (std::string why = prepare(count); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  const Book& b = book(count);
  const std::string script = "wait " + std::to_string(count * 15 / 100) + "\nidle\ntexts\nwait " +
                             std::to_string(kRestMs) + "\nquit\n";
  Start s;
  for (auto _ : state) {
    s = run_program(b, script, true);
    if (!s.error.empty()) {
      state.SkipWithError(s.error.c_str());
      break;
    }
    state.SetIterationTime(s.shown);
  }
  if (state.error_occurred()) return;
  const double mib = 1048576.0, cards = double(b.card_bytes);
  state.counters["rss_MiB"] = s.rss / mib;
  state.counters["peak_MiB"] = s.peak / mib;
  state.counters["cards_MiB"] = cards / mib;
  state.counters["rss/cards"] = s.rss / cards;
  state.counters["peak/cards"] = s.peak / cards;
  state.counters["rss_KiB_per_card"] = s.rss / 1024.0 / count;
}
BENCHMARK(BM_MemoryAtRest)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace teldora
