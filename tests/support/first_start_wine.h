#pragma once
// A stand-in Wine, a shell script, that makes a new prefix as Wine 8 does,
// in the same order of lines and files (measured with Wine 8.0 on two
// loaded cores): "wine: created the configuration directory" at once,
// .update-timestamp at 0.4 s, "wine: configuration in L"…" has been
// updated." once the prefix is made (after 11 s), the game under way right
// after, and the registry, system.reg, only at the server's periodic save
// 30 s after Wine started. In a prefix that has its registry it goes
// straight to the game.

#include <chrono>
#include <filesystem>
#include <string>

namespace velunara::test_support {

struct FirstStartWine {
  // How long making the prefix takes (at least the 0.4 s before
  // .update-timestamp).
  std::chrono::milliseconds making{11000};
  // Shell run just before Wine would say the prefix is made: a failure
  // there ("echo …; exit 1") is one while the prefix is made.
  std::string whileMaking;
  // Shell run as the game once the prefix is made; empty: a game that runs
  // until the stop file exists and then appends "gameEnded=yes" to the
  // record.
  std::string game;
  // When the registry is saved, from Wine's start.
  std::chrono::milliseconds save{30000};
};

// The script: the prefix it makes is Wine's (WINEPREFIX, else ~/.wine).
// Once it says the prefix is made it appends "saidMade=<nanoseconds since
// the epoch>" to `record`; every loop of its own ends once `stop` exists.
// Neither path may hold a single quote.
inline std::string firstStartWineScript(const FirstStartWine& wine,
                                        const std::filesystem::path& record,
                                        const std::filesystem::path& stop) {
  const auto seconds = [](std::chrono::milliseconds time) {
    const std::string thousandths = std::to_string(1000 + time.count() % 1000).substr(1);
    return std::to_string(time.count() / 1000) + "." + thousandths;
  };
  const std::string game = wine.game.empty() ? "while [ ! -e \"$stop\" ]; do sleep 0.1; done\n"
                                               "echo gameEnded=yes >>\"$record\"\n"
                                             : wine.game + "\n";
  return "#!/bin/sh\n"
         "prefix=${WINEPREFIX:-$HOME/.wine}\n"
         "record='" +
         record.string() + "'\nstop='" + stop.string() +
         "'\n"
         "if [ ! -e \"$prefix/system.reg\" ]; then\n"
         "  mkdir -p \"$prefix\"\n"
         "  echo \"wine: created the configuration directory '$prefix'\" >&2\n"
         "  (\n"
         "    ticks=0\n"
         "    while [ $ticks -lt " +
         std::to_string(wine.save.count() / 100) +
         " ] && [ ! -e \"$stop\" ]; do sleep 0.1; ticks=$((ticks + 1)); done\n"
         "    [ -e \"$stop\" ] || echo 'WINE REGISTRY Version 2' >\"$prefix/system.reg\"\n"
         "  ) >/dev/null 2>&1 &\n"
         "  sleep 0.4\n"
         "  : >\"$prefix/.update-timestamp\"\n"
         "  sleep " +
         seconds(wine.making - std::chrono::milliseconds(400)) + "\n" + wine.whileMaking +
         "\n"
         "  echo \"wine: configuration in L\\\"$prefix\\\" has been updated.\" >&2\n"
         "  echo \"saidMade=$(date +%s%N)\" >>\"$record\"\n"
         "fi\n" +
         game;
}

// When the script said the prefix was made, as `saidMade` holds it.
inline std::chrono::system_clock::time_point saidAt(const std::string& saidMade) {
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::nanoseconds(std::stoll(saidMade))));
}

}  // namespace velunara::test_support
