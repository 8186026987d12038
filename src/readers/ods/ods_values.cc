#include "readers/ods/ods_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace korvane {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Digits from `text` at `at`, at least `least` of them; false when there are fewer.
bool readDigits(std::string_view text, size_t& at, size_t least, int64_t& value) {
  const size_t from = at;
  value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - from < 12) {
    value = value * 10 + (text[at++] - '0');
  }
  return at - from >= least;
}

// How many days 1970-01-01 lies after the day of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

bool odsNumberValue(std::string_view text, double& value) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const std::from_chars_result read =
      std::from_chars(text.data(), text.data() + text.size(), value);
  return read.ec == std::errc() && read.ptr == text.data() + text.size() && std::isfinite(value);
}

bool odsDurationValue(std::string_view text, double& seconds) {
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++at;
  if (at >= text.size() || text[at++] != 'P') return false;
  seconds = 0;
  bool inTime = false;
  bool any = false;
  while (at < text.size()) {
    if (text[at] == 'T' && !inTime) {
      inTime = true;
      ++at;
      continue;
    }
    const size_t from = at;
    while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == '.')) ++at;
    double amount = 0;
    if (at == from || at >= text.size() || !odsNumberValue(text.substr(from, at - from), amount)) {
      return false;
    }
    const char unit = text[at++];
    const double scale = !inTime && unit == 'D'  ? 86400
                         : inTime && unit == 'H' ? 3600
                         : inTime && unit == 'M' ? 60
                         : inTime && unit == 'S' ? 1
                                                 : 0;
    if (scale == 0) return false;
    seconds += amount * scale;
    any = true;
  }
  if (negative) seconds = -seconds;
  return any;
}

bool odsDateValue(std::string_view text, int64_t& days, double& seconds) {
  size_t at = 0;
  int64_t year = 0, month = 0, day = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++at;
  if (!readDigits(text, at, 4, year) || at >= text.size() || text[at++] != '-' ||
      !readDigits(text, at, 2, month) || at >= text.size() || text[at++] != '-' ||
      !readDigits(text, at, 2, day) || month < 1 || month > 12 || day < 1 || day > 31) {
    return false;
  }
  days = daysFromCivil(negative ? -year : year, month, day) - daysFromCivil(1899, 12, 30);
  seconds = 0;
  if (at == text.size()) return true;
  int64_t hours = 0, minutes = 0;
  double second = 0;
  if (text[at++] != 'T' || !readDigits(text, at, 2, hours) || at >= text.size() ||
      text[at++] != ':' || !readDigits(text, at, 2, minutes) || at >= text.size() ||
      text[at++] != ':') {
    return false;
  }
  // Seconds, with a fraction or not; a time zone after them changes no serial number.
  const size_t from = at;
  while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == '.')) ++at;
  if (!odsNumberValue(text.substr(from, at - from), second)) return false;
  seconds = static_cast<double>(hours * 3600 + minutes * 60) + second;
  return true;
}

bool odsLooksLikeError(std::string_view text) {
  static const char* const kErrors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                        "#NAME?", "#NUM!",   "#N/A"};
  for (const char* error : kErrors) {
    if (text == error) return true;
  }
  return text.size() == 7 && text.compare(0, 4, "Err:") == 0 &&
         std::all_of(text.begin() + 4, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace korvane
