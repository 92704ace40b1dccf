# The layers of Teldora's code, lowest first, and what each folder's code may
# include besides its own headers. This table is the one place that says so:
# tests/layers/check_layers.cmake reads it and fails on an include that
# points up the order or into an unrelated folder, and on a host header
# (SDL, FreeType, fontconfig, SQLite, POSIX, Linux, ...) anywhere above
# platform/. A new folder gets a line here before its first source file.
#
#   platform    the host: every SDL, FreeType, fontconfig, SQLite, sd-bus, libpng,
#               libjpeg, ICU, POSIX and Linux header is included here only
#   foundation  paths, settings, the log, files, active objects
#   skin        the compiled skin format
#   gfx         16-bit drawing, pictures, fonts and text
#   ui          the element tree and every element
#   shell       the application, windows, languages, catalogs
#   model       the contacts model (beside ui and shell, above gfx)
#   actions     calls, messages, mail, links and the photo chooser: the
#               hand-offs to the desktop's programs (above shell and model)
#   screens     the program's screens
set(TELDORA_LAYER_platform)
set(TELDORA_LAYER_foundation platform)
set(TELDORA_LAYER_skin       platform foundation)
set(TELDORA_LAYER_gfx        platform foundation skin)
set(TELDORA_LAYER_ui         platform foundation skin gfx)
set(TELDORA_LAYER_shell      platform foundation skin gfx ui)
set(TELDORA_LAYER_model      platform foundation skin gfx)
set(TELDORA_LAYER_actions    platform foundation skin gfx ui shell model)
set(TELDORA_LAYER_screens    platform foundation skin gfx ui shell model actions)
set(TELDORA_LAYERS platform foundation skin gfx ui shell model actions screens)

# Folders and files that may include anything: the tools, the tests, the
# benchmarks and the program's entry.
set(TELDORA_LAYER_FREE_FOLDERS tools tests bench)
set(TELDORA_LAYER_FREE_FILES screens/main.cpp)

# The headers of <...> that code above platform/ may include: the C++
# standard library and the C library headers it carries. Anything else in
# angle brackets is a host header.
set(TELDORA_PORTABLE_HEADERS
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv
  cfloat charconv chrono cinttypes climits clocale cmath codecvt compare
  complex concepts condition_variable coroutine csetjmp csignal cstdarg
  cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque
  exception execution filesystem format forward_list fstream functional
  future initializer_list iomanip ios iosfwd iostream istream iterator latch
  limits list locale map memory memory_resource mutex new numbers numeric
  optional ostream queue random ranges ratio regex scoped_allocator semaphore
  set shared_mutex source_location span sstream stack stdexcept stop_token
  streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray
  variant vector version
  assert.h ctype.h errno.h float.h inttypes.h limits.h locale.h math.h
  stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h
  wchar.h wctype.h)
