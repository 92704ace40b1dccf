#include "platform/date_format.h"

#include <unicode/udat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace teldora {

namespace {

constexpr int64_t kUnitsPerMs = 10000;
constexpr int64_t kUnixEpochUnits = 11644473600LL * 10000000LL;
// The times are local already: ICU must not move them again.
constexpr UChar kNoZone[] = u"GMT";

// "de_DE.UTF-8" and "sr_RS@latin" as ICU names them; the C locale is
// ICU's POSIX English.
std::string icu_locale(std::string name) {
  if (name.empty()) {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value && *value) {
        name = value;
        break;
      }
    }
  }
  const size_t cut = name.find_first_of(".@");
  if (cut != std::string::npos) name.erase(cut);
  if (name.empty() || name == "C" || name == "POSIX") return "en_US_POSIX";
  return name;
}

struct Closer {
  void operator()(UDateFormat* format) const { udat_close(format); }
};
using Format = std::unique_ptr<UDateFormat, Closer>;

class IcuDateFormat : public DateFormat {
 public:
  IcuDateFormat(const std::string& locale, int64_t now) : m_locale(icu_locale(locale)), m_now(now) {
    m_short_date = open(UDAT_NONE, UDAT_SHORT);
    m_time = open(UDAT_SHORT, UDAT_NONE);
    m_day_month = open_pattern(u"dd MMMM");
    m_month_day = open_pattern(u"MMMM dd");
  }

  int64_t now() const override { return m_now != 0 ? m_now : local_time_now(); }

  std::u16string short_date(int64_t local) const override { return format(m_short_date, local); }

  std::u16string day_and_month(int64_t local, bool month_first) const override {
    return format(month_first ? m_month_day : m_day_month, local);
  }

  std::u16string time_of_day(int64_t local) const override { return format(m_time, local); }

 private:
  Format open(UDateFormatStyle time, UDateFormatStyle date) const {
    UErrorCode status = U_ZERO_ERROR;
    Format format(udat_open(time, date, m_locale.c_str(), kNoZone, -1, nullptr, 0, &status));
    if (U_FAILURE(status)) format.reset();
    return format;
  }

  Format open_pattern(const char16_t* pattern) const {
    UErrorCode status = U_ZERO_ERROR;
    Format format(udat_open(UDAT_PATTERN, UDAT_PATTERN, m_locale.c_str(), kNoZone, -1,
                            reinterpret_cast<const UChar*>(pattern), -1, &status));
    if (U_FAILURE(status)) format.reset();
    return format;
  }

  // Empty when the locale gave no format (ICU without its data).
  static std::u16string format(const Format& format, int64_t local) {
    if (!format) return {};
    const UDate at = UDate((local - kUnixEpochUnits) / kUnitsPerMs);
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = udat_format(format.get(), at, buffer, 128, nullptr, &status);
    if (U_FAILURE(status) || length < 0) return {};
    std::u16string text(reinterpret_cast<const char16_t*>(buffer), size_t(std::min(length, int32_t(127))));
    // Newer locale data puts a narrow no-break space before "AM"; fonts
    // of small devices lack it, and it means no more than a blank.
    for (char16_t& c : text)
      if (c == u'\u202F' || c == u'\u00A0') c = u' ';
    return text;
  }

  std::string m_locale;
  int64_t m_now;
  Format m_short_date;
  Format m_time;
  Format m_day_month;
  Format m_month_day;
};

}  // namespace

std::unique_ptr<DateFormat> make_icu_date_format(const std::string& locale, int64_t now_local) {
  return std::make_unique<IcuDateFormat>(locale, now_local);
}

}  // namespace teldora
