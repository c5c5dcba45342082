#include "manual_links.h"

#include <optional>
#include <string>
#include <vector>

namespace velunara {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t at = 0; at < a.size(); ++at) {
    if (asciiLower(a[at]) != asciiLower(b[at])) return false;
  }
  return true;
}

// The scheme of a URI, lower-cased; "" when there is none. A single letter
// before ":" is a drive ("C:\..."), not a scheme.
std::string schemeOf(std::string_view location) {
  if (location.empty() || !isAsciiLetter(location[0])) return {};
  std::size_t end = 1;
  while (end < location.size() &&
         (isAsciiLetter(location[end]) || isAsciiDigit(location[end]) || location[end] == '+' ||
          location[end] == '-' || location[end] == '.')) {
    ++end;
  }
  if (end == 1 || end == location.size() || location[end] != ':') return {};
  std::string scheme(location.substr(0, end));
  for (char& c : scheme) c = asciiLower(c);
  return scheme;
}

bool isSeparator(char c, bool windows) { return c == '/' || (windows && c == '\\'); }

// "C:\..." or "C:/...".
bool startsWithDrive(std::string_view path) {
  return path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == ':' && isSeparator(path[2], true);
}

// "\\server\share\..." (either separator).
bool startsWithServer(std::string_view path) {
  return path.size() >= 2 && isSeparator(path[0], true) && isSeparator(path[1], true);
}

bool isWindowsFolder(std::string_view folder) {
  return startsWithDrive(folder) || (folder.size() >= 2 && folder[0] == '\\' && folder[1] == '\\');
}

// "%XX" becomes the byte it stands for; a "%" not followed by two hex
// digits stays as it is. Nothing when a NUL byte results.
std::optional<std::string> percentDecoded(std::string_view text) {
  const auto hex = [](char c) -> int {
    if (isAsciiDigit(c)) return c - '0';
    const char lower = asciiLower(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
  };
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    char byte = text[at];
    if (byte == '%' && at + 2 < text.size()) {
      const int high = hex(text[at + 1]);
      const int low = hex(text[at + 2]);
      if (high >= 0 && low >= 0) {
        byte = static_cast<char>(high * 16 + low);
        at += 2;
      }
    }
    if (byte == '\0') return std::nullopt;
    bytes += byte;
  }
  return bytes;
}

// The file-system path a file: URI names, decoded; nothing for a file on
// another host where such paths do not exist.
std::optional<std::string> pathOfFileUri(std::string_view uri, bool windows) {
  std::string_view rest = uri.substr(uri.find(':') + 1);
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string prefix;
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (!host.empty() && !equalIgnoringAsciiCase(host, "localhost")) {
      if (!windows) return std::nullopt;
      prefix = "\\\\";  // a share: \\host\share\...
      prefix += host;
    }
  }
  std::optional<std::string> path = percentDecoded(rest);
  // "/C:/..." (and the old "/C|/...") is the drive's path.
  if (path && windows && prefix.empty() && path->size() >= 3 && (*path)[0] == '/' &&
      isAsciiLetter((*path)[1]) && ((*path)[2] == ':' || (*path)[2] == '|')) {
    path->erase(0, 1);
    (*path)[1] = ':';
  }
  if (path) path->insert(0, prefix);
  return path;
}

// An absolute path as its root ('/', a drive's letter, or '\\' for a share)
// and its names, with "." and ".." resolved; nothing for a relative path or
// one that climbs above its root.
struct SplitPath {
  char root;
  std::vector<std::string_view> names;
};

std::optional<SplitPath> split(std::string_view path, bool windows) {
  SplitPath split{};
  if (windows && startsWithDrive(path)) {
    split.root = path[0];
    path.remove_prefix(2);
  } else if (windows && startsWithServer(path)) {
    split.root = '\\';
  } else if (!path.empty() && isSeparator(path[0], windows)) {
    split.root = '/';
    if (windows) return std::nullopt;  // "\..." is relative to the current drive
  } else {
    return std::nullopt;
  }
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t end = at;
    while (end < path.size() && !isSeparator(path[end], windows)) ++end;
    const std::string_view name = path.substr(at, end - at);
    if (name == "..") {
      if (split.names.empty()) return std::nullopt;
      split.names.pop_back();
    } else if (!name.empty() && name != ".") {
      split.names.push_back(name);
    }
    at = end + 1;
  }
  return split;
}

// "\\?\C:\..." and "\\?\UNC\server\..." name the same files as "C:\..." and
// "\\server\...", written so as to pass the length limit.
std::string withoutLongPathPrefix(std::string_view path) {
  if (!path.starts_with("\\\\?\\")) return std::string(path);
  path.remove_prefix(4);
  if (path.size() >= 4 && equalIgnoringAsciiCase(path.substr(0, 4), "UNC\\")) {
    std::string share = "\\\\";  // built in steps: GCC 12 warns falsely about "a" + b
    share += path.substr(4);
    return share;
  }
  return std::string(path);
}

bool isUnder(std::string_view path, std::string_view folder, bool windows) {
  const std::string innerPath = windows ? withoutLongPathPrefix(path) : std::string(path);
  const std::string outerPath = windows ? withoutLongPathPrefix(folder) : std::string(folder);
  const std::optional<SplitPath> inner = split(innerPath, windows);
  const std::optional<SplitPath> outer = split(outerPath, windows);
  if (!inner || !outer || inner->names.size() < outer->names.size()) return false;
  const auto same = [windows](std::string_view a, std::string_view b) {
    return windows ? equalIgnoringAsciiCase(a, b) : a == b;
  };
  if (!same({&inner->root, 1}, {&outer->root, 1})) return false;
  for (std::size_t at = 0; at < outer->names.size(); ++at) {
    if (!same(inner->names[at], outer->names[at])) return false;
  }
  return true;
}

}  // namespace

bool isDesktopLocation(std::string_view location) {
  // Handlers are started with the address on their command line: a blank,
  // a quote or a control character could end it there and add arguments of
  // its own. Engines percent-encode them in real addresses.
  for (const char c : location) {
    if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\x7f') return false;
  }
  const std::string scheme = schemeOf(location);
  if (scheme == "mailto") return true;
  if (scheme != "http" && scheme != "https") return false;
  const std::string_view rest = location.substr(scheme.size() + 1);
  return rest.size() > 2 && rest.starts_with("//") && rest.find_first_of("/?#", 2) != 2;
}

bool isThePagesOwnDoing(std::string_view location) {
  const std::string scheme = schemeOf(location);
  if (scheme == "javascript") return true;
  if (scheme != "about") return false;
  const std::string_view page = location.substr(scheme.size() + 1);
  const std::string_view name = page.substr(0, page.find_first_of("?#"));
  return equalIgnoringAsciiCase(name, "blank") || equalIgnoringAsciiCase(name, "srcdoc");
}

LinkTarget whereLinkGoes(std::string_view location, std::string_view installFolder) {
  if (isDesktopLocation(location)) return LinkTarget::Desktop;
  if (isThePagesOwnDoing(location)) return LinkTarget::PageItself;
  const bool windows = isWindowsFolder(installFolder);
  const std::string scheme = schemeOf(location);
  std::optional<std::string> path;
  if (scheme == "file") {
    path = pathOfFileUri(location, windows);
  } else if (scheme.empty() && windows && location.find('\0') == std::string_view::npos) {
    path = std::string(location);  // a plain path has no query or fragment: "#" is a name's
  }
  return path && isUnder(*path, installFolder, windows) ? LinkTarget::Manual : LinkTarget::Nowhere;
}

}  // namespace velunara
