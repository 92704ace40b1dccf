// teldora-skin: makes and inspects Teldora's skin files.
//
//   teldora-skin compile SOURCE OUT.skin   source text -> binary skin
//   teldora-skin dump FILE.skin            binary skin -> source text on stdout
//   teldora-skin check FILE.skin           exit 0 when the file obeys every rule
//   teldora-skin picture [--plain] IN.png OUT.bmp
//
// Errors go to stderr as FILE:LINE: message (or FILE: message) with exit 1.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "skin/skin_check.h"
#include "skin/skin_file.h"
#include "tools/skin-render/render_command.h"
#include "tools/skinc/picture_converter.h"
#include "tools/skinc/skin_dumper.h"
#include "tools/skinc/skin_source.h"
#include "tools/skinc/skin_writer.h"

using namespace teldora;
using namespace teldora::skinc;

namespace {

// Binary mode keeps every byte as it is, line ends included. Reaching the end of the file is
// normal, so only bad(), a real read error, counts as failure once the file is open.
bool read_file(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream buffers, so a full disk may show only when flushed. A file that did not open fails
  // here as well, since the stream stays in its failed state.
  return static_cast<bool>(out.flush());
}

// Returns the exit code 1, so a caller can report and leave in one statement.
int error(const std::string& where, const std::string& message) {
  std::cerr << where << ": " << message << "\n";
  return 1;
}

int usage() {
  std::cerr << "usage: teldora-skin compile SOURCE OUT.skin\n"
               "       teldora-skin dump FILE.skin\n"
               "       teldora-skin check FILE.skin\n"
               "       teldora-skin picture [--plain] IN.png OUT.bmp\n"
               "       teldora-skin render FILE.skin NODE WxH@DPI OUT.png\n";
  // Wrong usage exits with 2, apart from the 1 of a command that failed.
  return 2;
}

// Runs from text to document to bytes to check, and touches the output file only at the end. An
// error in the source therefore leaves an earlier output as it was.
int compile(const std::string& source, const std::string& output) {
  std::vector<uint8_t> text;
  if (!read_file(source, text)) return error(source, "cannot read the file");
  auto parsed = parse_skin_source(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  auto report = [&](const SourceError& e) {
    return error(e.line ? source + ":" + std::to_string(e.line) : source, e.message);
  };
  // The result holds either an error or a document, so the error must be ruled out before std::get
  // takes the document below. The writer's result is handled the same way.
  if (auto* e = std::get_if<SourceError>(&parsed)) return report(*e);
  auto written = write_skin(std::get<SkinDocument>(parsed));
  if (auto* e = std::get_if<SourceError>(&written)) return report(*e);
  const auto& bytes = std::get<std::vector<uint8_t>>(written);
  // The fresh bytes must pass the same rules as the check command. The source was accepted by
  // then, so a failure here is reported as internal.
  if (const SkinCheckResult check = check_skin(bytes); !check.ok) {
    return error(source, "internal error: the written skin breaks a rule: " + check.problem);
  }
  if (!write_file(output, bytes)) return error(output, "cannot write the file");
  return 0;
}

int check(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!read_file(path, bytes)) return error(path, "cannot read the file");
  const SkinCheckResult result = check_skin(bytes);
  if (!result.ok) return error(path, result.problem);
  std::cout << path << ": valid skin\n";
  return 0;
}

int dump(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!read_file(path, bytes)) return error(path, "cannot read the file");
  // The rules are checked while bytes still holds the file; the next step moves it into the skin,
  // and bytes must not be used after that.
  if (const SkinCheckResult result = check_skin(bytes); !result.ok) return error(path, result.problem);
  const auto skin = SkinFile::open(std::move(bytes));
  std::cout << format_skin_source(document_from_skin(*skin));
  // Output that could not be written, such as to a full disk, ends in exit code 1.
  return std::cout.flush() ? 0 : 1;
}

int picture(bool plain, const std::string& input, const std::string& output) {
  std::vector<uint8_t> png;
  if (!read_file(input, png)) return error(input, "cannot read the file");
  // Filled in by the converter to say why there is no picture.
  std::string message;
  const auto bmp = convert_png(png, plain ? PictureMode::Plain : PictureMode::Marked, &message);
  if (!bmp) return error(input, "not a readable PNG: " + message);
  if (!write_file(output, *bmp)) return error(output, "cannot write the file");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The number of arguments must fit as well as the name, so "compile" with one path falls through
  // to the usage text. args leaves out the program's own name, which makes args[0] the command.
  if (args.size() == 3 && args[0] == "compile") return compile(args[1], args[2]);
  if (args.size() == 2 && args[0] == "dump") return dump(args[1]);
  if (args.size() == 2 && args[0] == "check") return check(args[1]);
  if (args.size() == 3 && args[0] == "picture") return picture(false, args[1], args[2]);
  // The option counts as an argument, so the paths move up by one, to args[2] and args[3].
  if (args.size() == 4 && args[0] == "picture" && args[1] == "--plain") return picture(true, args[2], args[3]);
  if (args.size() == 5 && args[0] == "render")
    return teldora::render_command(args[1], args[2], args[3], args[4]);
  return usage();
}
