#include "windows/title_picture.h"

#include <wincodec.h>

#include "windows/resource_ids.h"
#include "windows/scoped_com.h"

namespace velunara {

namespace {

struct Resource {
  const BYTE* bytes = nullptr;
  DWORD size = 0;
};

Resource builtIn(int id) {
  HMODULE const program = ::GetModuleHandleW(nullptr);
  HRSRC const found =
      ::FindResourceW(program, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (found == nullptr) return {};
  HGLOBAL const loaded = ::LoadResource(program, found);
  if (loaded == nullptr) return {};
  return {static_cast<const BYTE*>(::LockResource(loaded)), ::SizeofResource(program, found)};
}

}  // namespace

TitlePicture::TitlePicture() {
  const Resource jpeg = builtIn(VELUNARA_TITLE_PICTURE);
  if (jpeg.bytes == nullptr) return;

  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICBitmapSource> pixels;
  UINT width = 0;
  UINT height = 0;
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.out())) ||
      FAILED(factory->CreateStream(reinterpret_cast<IWICStream**>(stream.out()))) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(jpeg.bytes), jpeg.size)) ||
      FAILED(
          factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                           reinterpret_cast<IWICBitmapDecoder**>(decoder.out()))) ||
      FAILED(decoder->GetFrame(0, reinterpret_cast<IWICBitmapFrameDecode**>(frame.out()))) ||
      FAILED(::WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame.get(),
                                      reinterpret_cast<IWICBitmapSource**>(pixels.out()))) ||
      FAILED(pixels->GetSize(&width, &height))) {
    return;
  }

  // A top-down 32-bit DIB section that WIC writes straight into.
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = static_cast<LONG>(width);
  format.bmiHeader.biHeight = -static_cast<LONG>(height);
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  ScopedGdiObject<HBITMAP> bitmap(
      ::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (bitmap.get() == nullptr) return;
  const UINT stride = width * 4;
  if (FAILED(pixels->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits))))
    return;
  bitmap_.reset(bitmap.release());
  size_ = {static_cast<LONG>(width), static_cast<LONG>(height)};
}

void TitlePicture::draw(HDC dc, const RECT& target) const {
  if (empty()) return;
  const ScopedMemoryDc source(dc);
  const ScopedSelectObject selected(source.get(), bitmap_.get());
  // HALFTONE averages the source pixels: smooth at any scale.
  ::SetStretchBltMode(dc, HALFTONE);
  ::SetBrushOrgEx(dc, 0, 0, nullptr);
  ::StretchBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
               source.get(), 0, 0, size_.cx, size_.cy, SRCCOPY);
}

}  // namespace velunara
