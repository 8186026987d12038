/*
 * Defines the identity strings, stamped with the compiler's date and time.
 */
#include "console/version.h"

namespace korvane {

const char kToolName[] = "qel-korvane";
const char kToolVersion[] = "1.2.0";
const char kBuildDate[] = __DATE__;
const char kBuildTime[] = __TIME__;

}  // namespace korvane
