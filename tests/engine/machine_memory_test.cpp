#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/app_services.h"

namespace {

// The figure a window reports is this machine's, as the kernel counts it.
TEST(MachineMemoryTest, IsTheKernelsTotalInMegabytes) {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long long kilobytes = 0;
  while (meminfo >> key >> kilobytes && key != "MemTotal:") meminfo.ignore(1 << 10, '\n');
  ASSERT_EQ(key, "MemTotal:") << "no /proc/meminfo to compare with";
  const long long expected = kilobytes / 1024;
  const int read = engine::machineMemoryMb();
  EXPECT_LE(std::llabs(read - expected), expected / 100 + 1) << "MemTotal " << expected << " MB";
}

}  // namespace
