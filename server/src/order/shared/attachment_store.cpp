/*
 * Keeps attachment bytes as files under random keys, spread over subfolders named after a key's
 * first two characters. put returns the key, which read needs later; each hands out the file names
 * found, in the form that remove accepts.
 */
#include "order/shared/attachment_store.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "util/crypto.hpp"

namespace lanxi::order {

namespace fs = std::filesystem;

AttachmentStore::AttachmentStore(const std::string& dataDir)
    : folder_(fs::path(dataDir) / "attachments") {}

// Exactly 32 lowercase hex digits. Slashes and dots are ruled out, so a checked key cannot lead to
// a path outside the folder.
bool AttachmentStore::validKey(std::string_view key) {
  return key.size() == 32 && std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

fs::path AttachmentStore::pathOf(std::string_view key) const {
  return folder_ / std::string(key.substr(0, 2)) / std::string(key);
}

std::string AttachmentStore::put(std::string_view bytes) const {
  const std::string key = util::random_hex(16);
  const fs::path target = pathOf(key);
  fs::create_directories(target.parent_path());
  const fs::path partial = target.string() + ".part";
  {
    std::ofstream out(partial, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    // Flushed first, so that a write error shows here, before the rename.
    if (!out) {
      std::error_code ignored;
      fs::remove(partial, ignored);
      throw std::runtime_error("cannot write " + partial.string());
    }
  }
  // The stream is closed by now. Readers see either no file under the key or the complete one,
  // never a half-written one.
  fs::rename(partial, target);
  return key;
}

std::optional<std::string> AttachmentStore::read(std::string_view key) const {
  if (!validKey(key)) return std::nullopt;
  std::ifstream in(pathOf(key), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void AttachmentStore::remove(std::string_view name) const {
  std::string_view key = name;
  // Only the check uses the shortened key; the full name is deleted, so leftovers of an
  // interrupted put can be removed too.
  if (key.ends_with(".part")) key.remove_suffix(5);
  if (!validKey(key)) return;
  std::error_code ignored;
  fs::remove(folder_ / std::string(key.substr(0, 2)) / std::string(name), ignored);
}

void AttachmentStore::each(
    const std::function<void(const std::string&, fs::file_time_type)>& visit) const {
  std::error_code error;
  // No folder exists before the first put, which simply means nothing to visit.
  if (!fs::is_directory(folder_, error)) return;
  for (const fs::directory_entry& part : fs::directory_iterator(folder_)) {
    if (!part.is_directory()) continue;
    for (const fs::directory_entry& file : fs::directory_iterator(part.path())) {
      if (file.is_regular_file()) visit(file.path().filename().string(), file.last_write_time());
    }
  }
}

}  // namespace lanxi::order
