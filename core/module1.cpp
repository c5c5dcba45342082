#include "module1.h"

namespace velunara {

std::string appRelativePath(std::string_view appPath, std::string_view name) {
  std::string path(appPath);
  // In UTF-8 the byte 0x5C is always the separator itself, never part of
  // another character, so testing the last byte is exact.
  if (!path.ends_with('\\')) path += '\\';
  path += name;
  return path;
}

}  // namespace velunara
