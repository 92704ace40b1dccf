// The teldora program: the command line is the arguments joined by blanks.

#include <string>

#include "platform/utf.h"
#include "screens/splash_form.h"
#include "shell/entry.h"

int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return teldora::teldora_main(teldora::from_utf8(line), &teldora::SplashForm::start);
}
