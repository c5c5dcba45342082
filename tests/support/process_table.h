#pragma once
// The system's processes as Linux's /proc shows them, for the tests and the
// benchmarks that watch what a program leaves running and how much memory
// it holds. Linux only.

#include <sys/types.h>

#include <string>
#include <vector>

namespace velunara::test_support {

// One process as /proc/<pid>/stat gives it.
struct Process {
  pid_t pid = 0;
  pid_t parent = 0;
  std::string name;   // the kernel keeps 15 bytes of it
  char state = '?';   // 'Z': ended, waiting to be reaped
  long cpuTicks = 0;  // user and system time so far
};

// Every process now running (or not yet reaped).
std::vector<Process> processes();

// The processes of `all` started by `root` or by one of those, however
// deep; `root` itself is not among them.
std::vector<Process> processesBelow(pid_t root, const std::vector<Process>& all = processes());

// A process's memory from /proc/<pid>/smaps_rollup, in KiB; 0 once it has
// gone. PSS counts each page shared with other processes in part, so it
// also moves when other programs map the same libraries or let them go;
// what the process itself allocated (PSS less its mapped files) does not.
struct Usage {
  long pss = 0;
  long allocated = 0;
};
Usage usageOf(pid_t pid);

// The "NAME=value" entries a process was started with; none once it has
// gone or when it is not ours to read.
std::vector<std::string> environmentOf(pid_t pid);

}  // namespace velunara::test_support
