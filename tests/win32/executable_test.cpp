// What Velunara.exe carries, read back from the built file: the version
// record, its icon at every size, one manifest and the title picture.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "picture/jpeg_decoder.h"
#include "test_system.h"
#include "title_frames.h"
#include "win32/resource_ids.h"

namespace velunara {
namespace {

std::filesystem::path launcherProgram() {
  return test_support::runningProgram().parent_path() / "Velunara.exe";
}

TEST(Executable, CarriesItsVersionRecordInJapaneseAndUnicode) {
  const std::wstring file = launcherProgram().wstring();
  std::vector<BYTE> record(::GetFileVersionInfoSizeW(file.c_str(), nullptr));
  ASSERT_FALSE(record.empty());
  ASSERT_TRUE(
      ::GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(record.size()), record.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000U) << "1.0";
  EXPECT_EQ(fixed->dwFileVersionLS, 0U) << ".0.0";
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000U);
  EXPECT_EQ(fixed->dwProductVersionLS, 0U);

  WORD* translation = nullptr;
  ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &size));
  ASSERT_EQ(size, 4U);
  EXPECT_EQ(translation[0], 0x0411) << "Japanese";
  EXPECT_EQ(translation[1], 0x04B0) << "Unicode";

  // The texts: the version as the game writes its versions, and who makes
  // it, as the licence names them.
  struct Text {
    const wchar_t* name;
    const wchar_t* value;
  };
  constexpr Text kTexts[] = {
      {L"FileVersion", L"1.00"},
      {L"ProductVersion", L"1.00"},
      {L"CompanyName", L"Velunara開発チーム"},
      {L"LegalCopyright", L"Copyright © 2026 Velunara開発チーム"},
  };
  for (const Text& expected : kTexts) {
    const std::wstring name = std::wstring(L"\\StringFileInfo\\041104B0\\") + expected.name;
    wchar_t* text = nullptr;
    ASSERT_TRUE(
        ::VerQueryValueW(record.data(), name.c_str(), reinterpret_cast<void**>(&text), &size))
        << test_support::utf8Of(expected.name);
    EXPECT_EQ(std::wstring(text), expected.value) << test_support::utf8Of(expected.name);
  }
}

// The resources of one type, by identifier.
std::vector<ULONG_PTR> resourcesOf(HMODULE module, LPCWSTR type) {
  std::vector<ULONG_PTR> ids;
  ::EnumResourceNamesW(
      module, type,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) {
        reinterpret_cast<std::vector<ULONG_PTR>*>(list)->push_back(
            reinterpret_cast<ULONG_PTR>(name));
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&ids));
  return ids;
}

const BYTE* bytesOf(HMODULE module, ULONG_PTR id, LPCWSTR type, DWORD* size) {
  HRSRC const found = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (found == nullptr) return nullptr;
  *size = ::SizeofResource(module, found);
  return static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
}

std::uint32_t bigEndian(const BYTE* bytes) {
  return (std::uint32_t{bytes[0]} << 24U) | (std::uint32_t{bytes[1]} << 16U) |
         (std::uint32_t{bytes[2]} << 8U) | bytes[3];
}

// A true-colour icon image (header, BGRA rows, AND mask rows, both bottom
// up) is drawn with its alpha: Windows draws one whose alpha is clear
// throughout from its 1-bit mask alone. And where its alpha is clear, its
// mask is set, so it is clear where the mask alone is used too.
void expectAlphaInUse(const BYTE* image, DWORD imageSize, int size) {
  const auto width = static_cast<std::size_t>(size);
  const std::size_t maskRow = (width + 31) / 32 * 4;
  ASSERT_GE(imageSize, sizeof(BITMAPINFOHEADER) + width * width * 4 + maskRow * width) << size;
  const BYTE* const colours = image + sizeof(BITMAPINFOHEADER);
  const BYTE* const mask = colours + width * width * 4;
  bool alphaUsed = false;
  int clearButUnmasked = 0;
  for (std::size_t y = 0; y < width; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const BYTE alpha = colours[(y * width + x) * 4 + 3];
      const bool masked = (mask[y * maskRow + x / 8] & (0x80U >> (x % 8))) != 0;
      alphaUsed = alphaUsed || alpha != 0;
      if (alpha == 0 && !masked) ++clearButUnmasked;
    }
  }
  EXPECT_TRUE(alphaUsed) << "the " << size << " x " << size << " image has no alpha";
  EXPECT_EQ(clearButUnmasked, 0) << "pixels of the " << size << " clear but not masked";
}

TEST(Executable, CarriesItsIconAtEverySizeOneManifestAndTheTitlePicture) {
  HMODULE const program =
      ::LoadLibraryExW(launcherProgram().c_str(), nullptr,
                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr);

  // The first icon group is the executable's own icon: the 64 x 64 image in
  // 256 colours first, then true colour with alpha at 64 (which Windows
  // takes over the 256-colour one where the screen has the colours: the
  // big icon at 200 per cent, Explorer's medium view) and at the other
  // sizes Windows shows icons at from 100 to 200 per cent, and at 256 for
  // large views.
  const std::vector<ULONG_PTR> icons = resourcesOf(program, MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_FALSE(icons.empty());
  EXPECT_EQ(icons.front(), static_cast<ULONG_PTR>(VELUNARA_ICON));
  DWORD size = 0;
  const BYTE* group = bytesOf(program, icons.front(), MAKEINTRESOURCEW(14), &size);
  ASSERT_NE(group, nullptr);
  struct Frame {
    int size;
    int bits;
  };
  constexpr Frame kFrames[] = {{64, 8},  {64, 32}, {16, 32}, {20, 32}, {24, 32},
                               {32, 32}, {40, 32}, {48, 32}, {256, 32}};
  constexpr std::size_t kEntry = 14;  // GRPICONDIRENTRY
  ASSERT_EQ(group[4] | (group[5] << 8), static_cast<int>(std::size(kFrames)));
  ASSERT_GE(size, 6U + kEntry * std::size(kFrames));
  for (std::size_t at = 0; at < std::size(kFrames); ++at) {
    const BYTE* const entry = group + 6 + kEntry * at;
    const Frame frame = kFrames[at];
    EXPECT_EQ(entry[0] == 0 ? 256 : entry[0], frame.size) << "width of image " << at;
    EXPECT_EQ(entry[1] == 0 ? 256 : entry[1], frame.size) << "height of image " << at;
    EXPECT_EQ(entry[4] | (entry[5] << 8), 1) << "planes of the " << frame.size;
    EXPECT_EQ(entry[6] | (entry[7] << 8), frame.bits) << "bits a pixel of the " << frame.size;
    // The image itself: a bitmap whose height covers its mask, or at 256 a
    // PNG with alpha, as Windows keeps its large icons.
    DWORD imageSize = 0;
    const BYTE* image =
        bytesOf(program, static_cast<ULONG_PTR>(entry[12] | (entry[13] << 8)), RT_ICON, &imageSize);
    ASSERT_NE(image, nullptr) << frame.size;
    if (frame.size == 256) {
      ASSERT_GE(imageSize, 26U);
      EXPECT_EQ(std::memcmp(image, "\x89PNG\r\n\x1a\n", 8), 0) << "a PNG";
      EXPECT_EQ(bigEndian(image + 16), 256U);
      EXPECT_EQ(bigEndian(image + 20), 256U);
      EXPECT_EQ(image[24], 8) << "bits a channel";
      EXPECT_EQ(image[25], 6) << "RGB with alpha";
    } else {
      ASSERT_GE(imageSize, sizeof(BITMAPINFOHEADER));
      BITMAPINFOHEADER header{};
      std::memcpy(&header, image, sizeof header);
      EXPECT_EQ(header.biWidth, frame.size);
      EXPECT_EQ(header.biHeight, 2 * frame.size);
      EXPECT_EQ(header.biBitCount, frame.bits);
      if (frame.bits == 32) expectAlphaInUse(image, imageSize, frame.size);
    }
  }

  // One manifest, with the id Windows reads for a program, naming the
  // launcher at the project's version and asking for visual styles and
  // per-monitor DPI awareness.
  const std::vector<ULONG_PTR> manifests =
      resourcesOf(program, MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_EQ(manifests.size(), 1U) << "one manifest";
  EXPECT_EQ(manifests.front(), 1U) << "CREATEPROCESS_MANIFEST_RESOURCE_ID";
  const BYTE* manifest = bytesOf(program, manifests.front(), MAKEINTRESOURCEW(24), &size);
  ASSERT_NE(manifest, nullptr);
  const std::string text(reinterpret_cast<const char*>(manifest), size);
  for (const char* part : {"name=\"Velunara.Launcher\" version=\"1.0.0.0\"",
                           "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                           ">PerMonitorV2, PerMonitor<", ">true/pm<", ">true</longPathAware>"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }

  // The title picture's frames, from 320 x 240 up, each a JPEG file that
  // the launcher's own decoder takes (so no image codec is loaded).
  for (std::size_t index = 0; index < kTitleFrameWidths.size(); ++index) {
    const int width = kTitleFrameWidths.at(index);
    const BYTE* file = bytesOf(program, VELUNARA_TITLE_FRAMES + index, RT_RCDATA, &size);
    ASSERT_NE(file, nullptr) << "the frame " << width << " pixels wide";
    const std::optional<DecodedPicture> frame = decodeJpeg({file, size});
    ASSERT_TRUE(frame) << "the frame " << width << " pixels wide decodes";
    EXPECT_EQ(frame->width, width);
    EXPECT_EQ(frame->height, width * 3 / 4);
  }
  EXPECT_EQ(kTitleFrameWidths.front(), 320);
  ::FreeLibrary(program);
}

// The test programs carry the same manifest, so the system reads it as it
// reads the launcher's.
TEST(Executable, ManifestMakesTheProgramPerMonitorDpiAware) {
  EXPECT_EQ(::GetAwarenessFromDpiAwarenessContext(::GetThreadDpiAwarenessContext()),
            DPI_AWARENESS_PER_MONITOR_AWARE);
}

}  // namespace
}  // namespace velunara
