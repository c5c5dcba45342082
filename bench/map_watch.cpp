// Starts a program and reports how long it takes until its first window is
// mapped on the X server, watched from outside as a window manager would
// see it; optionally waits for a result file, lets the program settle and
// adds up the proportional set size of its whole process tree. Then ends
// the tree. Or, with --until-unmapped, times how long after the after-map
// command starts (a key that starts the game, say) that window leaves the
// screen. One run per call; the bench driver repeats and compares.
//
//   velunara_bench_map_watch [--wait-file PATH] [--after-map COMMAND]
//                            [--until-unmapped] [--settle MS] [--pss] -- PROGRAM [ARG...]
//
// Prints key=value lines: map_ms, gone_ms, result (the wait file's first
// line), pss_kib, processes.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "poll_until.h"
#include "process_table.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kGiveUpAfter = std::chrono::seconds(30);

struct Options {
  std::string waitFile;
  std::string afterMap;
  int settleMs = 0;
  bool pss = false;
  bool untilUnmapped = false;
  std::vector<char*> program;
};

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: velunara_bench_map_watch [--wait-file PATH] [--after-map COMMAND]\n"
               "         [--until-unmapped] [--settle MS] [--pss] -- PROGRAM [ARG...]\n");
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options options;
  int at = 1;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
    const std::string name = argv[at];
    const bool hasValue = at + 1 < argc;
    if (name == "--wait-file" && hasValue) {
      options.waitFile = argv[++at];
    } else if (name == "--after-map" && hasValue) {
      options.afterMap = argv[++at];
    } else if (name == "--settle" && hasValue) {
      options.settleMs = std::atoi(argv[++at]);
    } else if (name == "--pss") {
      options.pss = true;
    } else if (name == "--until-unmapped") {
      options.untilUnmapped = true;
    } else {
      usage();
    }
  }
  for (++at; at < argc; ++at) options.program.push_back(argv[at]);
  if (options.program.empty()) usage();
  options.program.push_back(nullptr);
  return options;
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process that made `window`, from _NET_WM_PID, or 0 where the window
// does not say.
pid_t windowPid(Display* display, Window window) {
  const Atom property = XInternAtom(display, "_NET_WM_PID", True);
  if (property == None) return 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  pid_t pid = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_CARDINAL && format == 32 && count == 1) {
      pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    XFree(data);
  }
  return pid;
}

std::vector<pid_t> processTree(pid_t root);

// The next event from the X server, waiting for one until `deadline`;
// false when none came by then.
bool nextEvent(Display* display, Clock::time_point deadline, XEvent& event) {
  const int fd = ConnectionNumber(display);
  while (XPending(display) == 0) {
    if (Clock::now() >= deadline) return false;
    // Wakes as soon as the server writes; the timeout only bounds the wait.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    timeval wait{0, 5000};
    select(fd + 1, &readable, nullptr, nullptr, &wait);
  }
  XNextEvent(display, &event);
  return true;
}

// Waits for the first ordinary (not override-redirect) toplevel window of
// the program to be mapped. Menus and tooltips are override-redirect; a
// window that names another process (a helper of some other program on the
// display) does not count; one that names none does. A frame of a window
// manager would count, but the bench runs without one. The window, or None.
Window waitForMap(Display* display, pid_t program, Clock::time_point deadline) {
  for (XEvent event{}; nextEvent(display, deadline, event);) {
    if (event.type != MapNotify || event.xmap.override_redirect != False) continue;
    const pid_t owner = windowPid(display, event.xmap.window);
    const std::vector<pid_t> tree = owner == 0 ? std::vector<pid_t>{} : processTree(program);
    if (owner == 0 || std::find(tree.begin(), tree.end(), owner) != tree.end()) {
      return event.xmap.window;
    }
  }
  return None;
}

// Waits for `window` to leave the screen.
bool waitForUnmap(Display* display, Window window, Clock::time_point deadline) {
  for (XEvent event{}; nextEvent(display, deadline, event);) {
    if ((event.type == UnmapNotify && event.xunmap.window == window) ||
        (event.type == DestroyNotify && event.xdestroywindow.window == window)) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> waitForFile(const std::string& path, Clock::time_point deadline) {
  std::string line;
  const bool written = velunara::test_support::pollUntil(
      deadline - Clock::now(),
      [&] {
        std::ifstream file(path);
        return file && std::getline(file, line) && !line.empty();
      },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
  if (!written) return std::nullopt;
  return line;
}

// `root` and every process below it.
std::vector<pid_t> processTree(pid_t root) {
  std::vector<pid_t> tree{root};
  for (const velunara::test_support::Process& process :
       velunara::test_support::processesBelow(root)) {
    tree.push_back(process.pid);
  }
  return tree;
}

void endTree(pid_t root) {
  const std::vector<pid_t> tree = processTree(root);
  for (const pid_t pid : tree) kill(pid, SIGTERM);
  velunara::test_support::pollUntil(std::chrono::seconds(2),
                                    [root] { return waitpid(root, nullptr, WNOHANG) == root; });
  for (const pid_t pid : tree) kill(pid, SIGKILL);
  kill(-root, SIGKILL);  // and whatever left the tree but kept the group
  waitpid(root, nullptr, WNOHANG);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  Display* const display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "map_watch: cannot open the display\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  if (!options.waitFile.empty()) std::remove(options.waitFile.c_str());

  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    close(ConnectionNumber(display));
    execvp(options.program[0], options.program.data());
    std::perror("map_watch: exec");
    _exit(127);
  }
  const Clock::time_point deadline = start + kGiveUpAfter;
  int status = 0;
  const Window mapped = waitForMap(display, child, deadline);
  if (mapped == None) {
    std::fprintf(stderr, "map_watch: no window was mapped\n");
    endTree(child);
    return 1;
  }
  std::printf("map_ms=%.1f\n", millisecondsSince(start));
  std::fflush(stdout);

  const Clock::time_point acted = Clock::now();
  if (!options.afterMap.empty() && std::system(options.afterMap.c_str()) != 0) {
    std::fprintf(stderr, "map_watch: the after-map command failed\n");
  }
  if (options.untilUnmapped) {
    if (!waitForUnmap(display, mapped, deadline)) {
      std::fprintf(stderr, "map_watch: the window stayed\n");
      endTree(child);
      return 1;
    }
    std::printf("gone_ms=%.1f\n", millisecondsSince(acted));
    endTree(child);  // and what the program left running
    XCloseDisplay(display);
    return 0;
  }
  if (!options.waitFile.empty()) {
    const std::optional<std::string> result = waitForFile(options.waitFile, deadline);
    if (!result) {
      std::fprintf(stderr, "map_watch: no result in %s\n", options.waitFile.c_str());
      endTree(child);
      return 1;
    }
    std::printf("result=%s\n", result->c_str());
  }
  if (options.settleMs > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(options.settleMs));
  if (options.pss) {
    long total = 0;
    const std::vector<pid_t> tree = processTree(child);
    for (const pid_t pid : tree) total += velunara::test_support::usageOf(pid).pss;
    std::printf("pss_kib=%ld\nprocesses=%zu\n", total, tree.size());
  }
  if (waitpid(child, &status, WNOHANG) == child) {
    std::fprintf(stderr, "map_watch: the program ended early\n");
    kill(-child, SIGKILL);  // what it started
    return 1;
  }
  endTree(child);
  XCloseDisplay(display);
  return 0;
}
