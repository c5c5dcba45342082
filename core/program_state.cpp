#include "program_state.h"

namespace velunara {

std::string installFolderPath(std::string_view installFolder, std::string_view name) {
  std::string path(installFolder);
  // In UTF-8 the byte 0x5C is always the separator itself, never part of
  // another character, so testing the last byte is exact.
  if (!path.ends_with('\\')) path += '\\';
  path += name;
  return path;
}

}  // namespace velunara
