#include <cstdint>

#include "platform/tray_icon.h"

namespace tessaloon::platform {

namespace {

std::uint32_t greyed_pixel(std::uint32_t argb) {
  const std::uint32_t red = (argb >> 16) & 0xFF, green = (argb >> 8) & 0xFF, blue = argb & 0xFF;
  // Rec. 601 weights, in integers: the grey a reader's eye takes for the same brightness.
  const std::uint32_t grey = (red * 299 + green * 587 + blue * 114 + 500) / 1000;
  return (argb & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
}

}  // namespace

std::vector<TrayImage> greyed_images(const std::vector<TrayImage>& images) {
  std::vector<TrayImage> greyed = images;
  for (TrayImage& image : greyed) {
    for (std::uint32_t& pixel : image.argb)
      pixel = greyed_pixel(pixel);
  }
  return greyed;
}

}  // namespace tessaloon::platform
