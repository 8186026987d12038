// The processor count follows the affinity mask, as taskset or a container narrows it, not
// the machine's processors.
#include <gtest/gtest.h>
#include <sched.h>

#include "platform/cpus.h"

namespace korvane {
namespace {

TEST(CpusTest, CountsTheProcessorsOfTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(usableCpuCount(), static_cast<size_t>(CPU_COUNT(&saved)));

  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const size_t narrowed = usableCpuCount();
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(narrowed, 1u);
}

}  // namespace
}  // namespace korvane
