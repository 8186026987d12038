#pragma once
// The program's identity as the version line shows it.

namespace korvane {

extern const char kToolName[];
extern const char kToolVersion[];
// The compiler's build date ("Feb 27 2023") and time ("04:21:49"); fixed by
// SOURCE_DATE_EPOCH when that is set, so that builds are reproducible.
extern const char kBuildDate[];
extern const char kBuildTime[];

}  // namespace korvane
