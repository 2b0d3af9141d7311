// What an uploaded attachment is, decided from its own bytes: the name and the declared type the
// client sent are never trusted. Images are decoded whole before they are accepted, after their
// declared size has been checked against a pixel limit, so that a truncated image or one that
// decodes to a huge picture is refused without being expanded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace lanxi::order {

enum class AttachmentType { Png, Jpeg, Pdf };

// "image/png", "image/jpeg" or "application/pdf".
std::string_view mimeType(AttachmentType type);
// Whether the type is shown as a picture (answered inline; anything else is a download).
bool isImage(AttachmentType type);
std::optional<AttachmentType> typeFromMime(std::string_view mime);

// The type the bytes are (PNG, JPEG or PDF by their magic numbers), once an image has decoded
// whole within `maxPixels`; otherwise the refusal to show.
std::variant<AttachmentType, std::string> checkAttachment(std::string_view bytes,
                                                          std::int64_t maxPixels);

}  // namespace lanxi::order
