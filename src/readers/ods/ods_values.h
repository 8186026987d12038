#pragma once
// The values of an OpenDocument cell as its attributes store them: numbers as decimals
// ("2.5", "1E+020"), dates as ISO 8601 dates, times as ISO 8601 durations; and the texts
// that a spreadsheet shows for error values.

#include <cstdint>
#include <string_view>

namespace korvane {

// The number `text` stores ("2.5", "-3", "1E+020"); false when it is none, or not finite.
bool odsNumberValue(std::string_view text, double& value);

// The number of days from 1899-12-30 to the date `text` ("2024-01-15", or with a time after
// it: "2024-01-15T10:30:00"), and the seconds into that day; false when it is no such date.
bool odsDateValue(std::string_view text, int64_t& days, double& seconds);

// The seconds of the duration `text` ("PT10H30M00S", "P1DT2H", "-PT0.5S"); false when it
// is no such duration.
bool odsDurationValue(std::string_view text, double& seconds);

// Whether `text` is what a spreadsheet shows for an error value: "#N/A", "#DIV/0!",
// "Err:502".
bool odsLooksLikeError(std::string_view text);

}  // namespace korvane
