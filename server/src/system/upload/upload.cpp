/*
 * Takes one uploaded image, checks it and stores it in the upload folder of the data directory.
 * single_image checks presence, size and type in that order, and nothing is written until all
 * three pass. The type comes from the bytes through image_extension; the client's file name is
 * only echoed back and never becomes part of a path.
 */
#include "system/upload/upload.hpp"

#include <filesystem>
#include <fstream>

#include "util/crypto.hpp"

namespace lanxi::upload {

namespace {

// Whole mebibytes are shown as MB, anything else as KB rounded up: 2097152 gives "2MB" and 1536
// gives "2KB".
std::string size_text(std::int64_t bytes) {
  constexpr std::int64_t kMiB = 1024 * 1024;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + "MB";
  return std::to_string((bytes + 1023) / 1024) + "KB";
}

http::Reply single_image(http::Context& ctx) {
  if (!ctx.request.is_multipart_form_data() || !ctx.request.has_file("file")) {
    return http::refuse("请选择要上传的图片");
  }
  const auto file = ctx.request.get_file_value("file");
  if (static_cast<std::int64_t>(file.content.size()) > ctx.settings.upload_max_bytes) {
    return http::refuse("图片大小不能超过" + size_text(ctx.settings.upload_max_bytes));
  }
  std::string ext = image_extension(file.content);
  if (ext.empty()) return http::refuse("只能上传 PNG、JPG、GIF 或 WebP 图片");

  std::filesystem::path dir = std::filesystem::path(ctx.settings.data_dir) / "upload";
  std::filesystem::create_directories(dir);
  std::string name = util::random_hex(16) + ext;
  // The image is written under a .part name and renamed when complete, so its final name never
  // stands for a half-written file.
  std::filesystem::path partial = dir / (name + ".part");
  {
    // The surrounding block closes the stream before the rename.
    std::ofstream out(partial, std::ios::binary);
    out.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
    if (!out) return http::refuse("图片保存失败");
  }
  std::filesystem::rename(partial, dir / name);
  return http::ok(
      {{"path", "/upload/" + name}, {"name", file.filename}, {"size", file.content.size()}},
      "上传成功");
}

}  // namespace

std::string image_extension(std::string_view b) {
  if (b.starts_with("\x89PNG\r\n\x1a\n")) return ".png";
  if (b.starts_with("\xFF\xD8\xFF")) return ".jpg";
  if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) return ".gif";
  // Other formats, such as WAV, also start with RIFF, so the name at offset 8 decides. The length
  // test comes first because substr throws when its start lies beyond the end.
  if (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") return ".webp";
  return {};
}

void register_module(http::Registry& registry) {
  registry.module("文件上传")
      .post("system/upload/singleImg", http::Access::signed_in(), single_image);
}

}  // namespace lanxi::upload
