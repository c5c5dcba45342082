// A stand-in for the game: appends to the file named by the environment
// variable VELUNARA_STAND_IN_RECORD how it was started, one "key=value"
// line each, so tests can check what the launcher's services did. It ends
// through endProgram, and notes it if that ever returns.

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "system_services.h"
#include "test_system.h"
#ifdef _WIN32
#include "windows/wide.h"
#endif

namespace {

class StandInServices final : public velunara::SystemServices {
  void showMessage(const std::string&, velunara::MessageStyle, const std::string&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  using velunara::testing::utf8Of;
#ifdef _WIN32
  const wchar_t* recordName = _wgetenv(L"VELUNARA_STAND_IN_RECORD");
#else
  const char* recordName = std::getenv("VELUNARA_STAND_IN_RECORD");
#endif
  if (recordName == nullptr) return 0;

  StandInServices services;
  std::ofstream record(std::filesystem::path(recordName), std::ios::app | std::ios::binary);
  record << "program=" << utf8Of(velunara::testing::runningProgram()) << '\n'
         << "folder=" << services.executableFolder() << '\n'
         << "cwd=" << utf8Of(std::filesystem::current_path()) << '\n'
         << "arguments=" << argc - 1 << '\n';
#ifdef _WIN32
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  ::GetStartupInfoW(&startup);
  record << "commandLine=" << velunara::narrow(::GetCommandLineW()) << '\n'
         << "show="
         << ((startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? std::to_string(startup.wShowWindow)
                                                           : std::string("none"))
         << '\n';
  (void)argv;
#else
  for (int i = 1; i < argc; ++i) record << "argument" << i << '=' << argv[i] << '\n';
#endif
  record.close();  // endProgram runs no destructors

  services.endProgram();
  std::ofstream(std::filesystem::path(recordName), std::ios::app) << "endProgram=returned\n";
  return 1;
}
