#include "program_state.h"

#include <algorithm>

namespace velunara {

std::string installFolderPath(std::string_view installFolder, std::string_view name,
                              char separator) {
  std::string path(installFolder);
  // In UTF-8 the byte 0x5C is always the separator itself, never part of
  // another character, so testing the last byte is exact on Windows; on
  // Linux the separator is "/", which no name can hold.
  if (!path.ends_with(separator)) path += separator;
  const std::size_t start = path.size();
  path += name;
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(start), path.end(), kWindowsSeparator,
               separator);
  return path;
}

}  // namespace velunara
