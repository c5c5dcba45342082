// Where each location the manual meets goes: into the manual window, to the
// desktop's own handler, or nowhere.

#include "manual_links.h"

#include <gtest/gtest.h>

#include <string>

namespace velunara {
namespace {

// One row of the table: the install folder the launcher learnt, a location the manual's engine
// meets, and where whereLinkGoes must send it.
struct LinkCase {
  std::string folder;
  // Either a URI or, in the Windows cases, a bare path; matching never depends on which file
  // exists.
  std::string location;
  LinkTarget target;
};

// Lets gtest name a failing row; the target prints as its underlying integer because LinkTarget
// has no printer here.
void PrintTo(const LinkCase& c, std::ostream* out) {
  *out << '[' << c.folder << "] " << c.location << " -> " << static_cast<int>(c.target);
}

// Non-ASCII folder name, so the Linux rows check that percent escapes and raw UTF-8 in a location
// are both compared byte for byte with it.
const std::string kLinux = "/home/player/ベルナラ";
// kLinux written as a file URI with each non-ASCII byte percent-escaped; the rows append path
// pieces to it, so a single spelling of the folder serves every case.
const std::string kLinuxUri = "file:///home/player/%E3%83%99%E3%83%AB%E3%83%8A%E3%83%A9";
// Windows rows also spell this folder in other letter cases and as file URIs, expecting the same
// answer.
const std::string kWindows = "C:\\Games\\Velunara";

// Short names keep each table row on one or two lines.
constexpr LinkTarget kManual = LinkTarget::Manual;
constexpr LinkTarget kDesktop = LinkTarget::Desktop;
constexpr LinkTarget kPageItself = LinkTarget::PageItself;
constexpr LinkTarget kNowhere = LinkTarget::Nowhere;

class WhereLinkGoes : public ::testing::TestWithParam<LinkCase> {};

// The answer depends only on the location and the folder, so every row is a single pure call.
TEST_P(WhereLinkGoes, FollowsTheOneRule) {
  const LinkCase& c = GetParam();
  EXPECT_EQ(whereLinkGoes(c.location, c.folder), c.target);
}

// A file URI whose path, after unescaping and resolving "..", still lies inside the folder opens
// in the manual window, whatever follows after "?" or "#"; an empty host or "localhost" both mean
// this machine.
INSTANTIATE_TEST_SUITE_P(
    PagesOfTheInstallFolderOnLinux, WhereLinkGoes,
    ::testing::Values(
        LinkCase{kLinux, kLinuxUri + "/Manual/index.html", kManual},
        LinkCase{kLinux, kLinuxUri + "/Manual/sub/page.html#part", kManual},
        LinkCase{kLinux, kLinuxUri + "/Manual/index.html?page=2", kManual},
        LinkCase{kLinux, "file://localhost/home/player/ベルナラ/Manual/index.html", kManual},
        // Leaving the manual's folder but not the install folder.
        LinkCase{kLinux, kLinuxUri + "/Manual/../nowVersion.txt", kManual},
        // Raw bytes of a name that is not UTF-8 (Shift_JIS), as the folder holds them.
        LinkCase{"/tmp/\x83\x7d\x83j", "file:///tmp/%83%7D%83j/Manual/index.html", kManual},
        // The root holds everything.
        LinkCase{"/", "file:///etc/os-release", kManual}));

// Rejected on Linux: paths that resolve outside the folder, including escaped dots; a sibling
// whose name merely starts with the folder's; a different letter case; an escaped NUL; any other
// host; and a path that is not a URI.
INSTANTIATE_TEST_SUITE_P(
    OtherFilesOnLinux, WhereLinkGoes,
    ::testing::Values(
        LinkCase{kLinux, "file:///etc/passwd", kNowhere},
        LinkCase{kLinux, kLinuxUri + "/../other/page.html", kNowhere},
        LinkCase{kLinux, kLinuxUri + "/Manual/%2e%2e/%2E%2E/../secret", kNowhere},
        // A name that only begins like the folder's.
        LinkCase{kLinux, kLinuxUri + "2/Manual/index.html", kNowhere},
        LinkCase{"/home/player/Velunara", "file:///home/player/velunara/Manual/index.html",
                 kNowhere},
        LinkCase{kLinux, kLinuxUri + "%00/Manual/index.html", kNowhere},
        LinkCase{kLinux, "file://fileserver/home/player/ベルナラ/Manual/index.html", kNowhere},
        LinkCase{kLinux, "/home/player/ベルナラ/Manual/index.html", kNowhere},  // not a URI
        LinkCase{kLinux, "file:///../../etc/passwd", kNowhere}));

INSTANTIATE_TEST_SUITE_P(
    PagesOfTheInstallFolderOnWindows, WhereLinkGoes,
    ::testing::Values(
        LinkCase{kWindows, "C:\\Games\\Velunara\\Manual\\index.html", kManual},
        LinkCase{kWindows, "c:\\GAMES\\velunara\\Manual\\Index.HTML", kManual},
        LinkCase{kWindows, "file:///C:/Games/Velunara/Manual/index.html", kManual},
        LinkCase{kWindows, "file:///c|/Games/Velunara/Manual/page.html#part", kManual},
        LinkCase{kWindows, "file:///C:/Games/Velunara/Manual/%E7%AB%A0/1.html?x", kManual},
        LinkCase{"C:\\Games\\No#1", "C:\\Games\\No#1\\Manual\\index.html", kManual},
        LinkCase{"\\\\server\\share\\Velunara", "file://server/share/Velunara/Manual/a.html",
                 kManual},
        LinkCase{"\\\\server\\share\\Velunara", "\\\\server\\share\\Velunara\\Manual\\a.html",
                 kManual},
        LinkCase{"\\\\?\\C:\\Games\\Velunara", "file:///C:/Games/Velunara/Manual/a.html", kManual},
        LinkCase{"\\\\?\\UNC\\server\\share\\V", "\\\\server\\share\\V\\Manual\\a.html", kManual},
        LinkCase{"C:\\", "file:///C:/Manual/index.html", kManual}));

// Rejected on Windows: ".." that climbs out, another drive, a sibling folder, another host, a path
// without a drive, a relative path, and non-file schemes.
INSTANTIATE_TEST_SUITE_P(
    OtherFilesOnWindows, WhereLinkGoes,
    ::testing::Values(
        LinkCase{kWindows, "C:\\Games\\Velunara\\Manual\\..\\..\\Other\\x.html", kNowhere},
        LinkCase{kWindows, "D:\\Games\\Velunara\\Manual\\index.html", kNowhere},
        LinkCase{kWindows, "file:///C:/Games/Velunara%20Extra/index.html", kNowhere},
        LinkCase{kWindows, "file://fileserver/Games/Velunara/Manual/index.html", kNowhere},
        LinkCase{kWindows, "\\Games\\Velunara\\Manual\\index.html", kNowhere},
        LinkCase{kWindows, "Manual\\index.html", kNowhere},
        LinkCase{"C:\\", "file:///D:/index.html", kNowhere},
        LinkCase{kWindows, "res://ieframe.dll/navcancl.htm", kNowhere}));

// http, https and mailto go to the desktop in any letter case, but only when the location holds no
// quote, space or control character and http(s) names a host.
INSTANTIATE_TEST_SUITE_P(
    WebAndMail, WhereLinkGoes,
    ::testing::Values(LinkCase{kLinux, "http://velunara.example/", kDesktop},
                      LinkCase{kLinux, "HTTPS://Velunara.example/news?id=3#top", kDesktop},
                      LinkCase{kWindows, "mailto:support@velunara.example?subject=Hi", kDesktop},
                      LinkCase{kWindows, "https://velunara.example/%E3%83%9E", kDesktop},
                      // Nothing a handler could read as more than one argument.
                      LinkCase{kWindows, "https://velunara.example/\" --flag", kNowhere},
                      LinkCase{kLinux, "https://velunara.example/a b", kNowhere},
                      LinkCase{kLinux, "https://velunara.example/\n", kNowhere},
                      // No host.
                      LinkCase{kLinux, "http:/velunara.example", kNowhere},
                      LinkCase{kLinux, "https:///path", kNowhere},
                      LinkCase{kLinux, "http://", kNowhere}));

// A page's own script links and its frames' empty documents: the engine
// runs or shows them; nothing leaves the manual.
INSTANTIATE_TEST_SUITE_P(
    ThePagesOwnDoing, WhereLinkGoes,
    ::testing::Values(LinkCase{kLinux, "javascript:window.close()", kPageItself},
                      LinkCase{kWindows, "JavaScript:history.back()", kPageItself},
                      LinkCase{kWindows, "javascript:location.href='file:///C:/x'", kPageItself},
                      LinkCase{kLinux, "about:blank", kPageItself},
                      LinkCase{kWindows, "ABOUT:Blank#top", kPageItself},
                      LinkCase{kLinux, "about:srcdoc", kPageItself}));

// Anything else goes nowhere: about: pages other than blank and srcdoc, schemes that only start
// like javascript, data, ftp, system schemes, and the empty location.
INSTANTIATE_TEST_SUITE_P(OtherSchemes, WhereLinkGoes,
                         ::testing::Values(LinkCase{kLinux, "about:config", kNowhere},
                                           LinkCase{kWindows, "about:blankness", kNowhere},
                                           LinkCase{kLinux, "javascriptx:alert(1)", kNowhere},
                                           LinkCase{kLinux, "data:text/html,<p>hi", kNowhere},
                                           LinkCase{kWindows, "ftp://velunara.example/file.zip",
                                                    kNowhere},
                                           LinkCase{kWindows, "ms-settings:privacy", kNowhere},
                                           LinkCase{kWindows, "shell:startup", kNowhere},
                                           LinkCase{kLinux, "", kNowhere}));

}  // namespace
}  // namespace velunara
