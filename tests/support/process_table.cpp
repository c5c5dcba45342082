/*
 * Reads Linux's /proc to list processes, to find everything started below one process, and to read
 * one process's memory and environment. processes() takes a snapshot of the stat line of every
 * numeric /proc entry. processesBelow searches that snapshot, not the live system. usageOf and
 * environmentOf each read one file and give zeros or nothing when it cannot be read.
 */
#include "process_table.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

namespace velunara::test_support {

namespace fs = std::filesystem;

namespace {

fs::path procOf(pid_t pid) { return fs::path("/proc") / std::to_string(pid); }

}  // namespace

std::vector<Process> processes() {
  std::vector<Process> all;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    // Skips entries that are not processes, such as "self".
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream statFile(entry.path() / "stat");
    std::string stat;
    std::getline(statFile, stat);
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const std::size_t nameStart = stat.find('(');
    // The last ')' ends the name, so "12 (a) b) S 1" gives the name "a) b".
    const std::size_t nameEnd = stat.rfind(')');
    // A process that ended after the listing leaves an empty line and is skipped.
    if (nameStart == std::string::npos || nameEnd == std::string::npos) continue;
    Process process;
    process.pid = static_cast<pid_t>(std::stol(pid));
    process.name = stat.substr(nameStart + 1, nameEnd - nameStart - 1);
    std::istringstream rest(stat.substr(nameEnd + 1));
    rest >> process.state >> process.parent;
    std::string field;
    // After state and ppid, nine fields come before utime (field 14). utime and stime are in clock
    // ticks.
    for (int skip = 0; skip < 9; ++skip) rest >> field;  // up to utime
    long user = 0;
    long system = 0;
    rest >> user >> system;
    process.cpuTicks = user + system;
    all.push_back(std::move(process));
  }
  return all;
}

std::vector<Process> processesBelow(pid_t root, const std::vector<Process>& all) {
  std::vector<Process> below;
  // Each pid once: a pid reused while /proc was read could make a loop.
  std::set<pid_t> seen{root};
  std::vector<pid_t> parents{root};
  while (!parents.empty()) {
    const pid_t parent = parents.back();
    parents.pop_back();
    for (const Process& process : all) {
      // `seen` keeps each pid once. The stack makes the order depth-first, not by level.
      if (process.parent == parent && seen.insert(process.pid).second) {
        below.push_back(process);
        parents.push_back(process.pid);
      }
    }
  }
  return below;
}

Usage usageOf(pid_t pid) {
  Usage usage;
  long files = 0;
  std::ifstream rollup(procOf(pid) / "smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string_view field = std::string_view(line).substr(0, colon);
    // stol skips the leading blanks and stops at " kB", so "Pss:    1234 kB" gives 1234.
    if (field == "Pss") usage.pss = std::stol(line.substr(colon + 1));
    if (field == "Pss_File") files = std::stol(line.substr(colon + 1));
  }
  // Without smaps_rollup both values stay 0, so a gone process reports 0 for each.
  usage.allocated = usage.pss - files;
  return usage;
}

std::vector<std::string> environmentOf(pid_t pid) {
  std::vector<std::string> entries;
  std::ifstream file(procOf(pid) / "environ", std::ios::binary);
  for (std::string entry; std::getline(file, entry, '\0');) entries.push_back(std::move(entry));
  return entries;
}

}  // namespace velunara::test_support
