#pragma once
#include <QImage>

#include <cstddef>

namespace vexor::app {

// The About box's built-in picture: a packed 8-bit device-independent bitmap, 270x130
// (scripts/make-about-picture writes it).
inline constexpr std::size_t kAboutPictureSize = 36426;
extern const unsigned char kAboutPicture[kAboutPictureSize];

// Decodes a packed device-independent bitmap (header, colour table, rows) of 1, 4 or 8 bits per
// pixel without compression. Every field is checked against the buffer before anything is read:
// a truncated or inconsistent block gives a null image.
QImage DecodePackedDib(const unsigned char* data, std::size_t size);

// The built-in picture, decoded afresh on each call.
QImage AboutPicture();

}  // namespace vexor::app
