// The file store of order attachments: `attachments/` in the data folder, one file per
// attachment named by a random key (never by anything the client sent), in 256 folders by the
// key's first two digits. Files are written whole under a temporary name and renamed, so a file
// under its key is always complete. On PostgreSQL with several instances the data folder is a
// folder all of them share (server/README.md).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lanxi::order {

class AttachmentStore {
 public:
  explicit AttachmentStore(const std::string& dataDir);

  // Writes the bytes under a new key and returns the key. Throws std::runtime_error when the
  // file cannot be written.
  std::string put(std::string_view bytes) const;
  // The bytes under `key`; none when there is no such file (or the key is not one).
  std::optional<std::string> read(std::string_view key) const;
  // Removes the stored file of that name (a key, or a key's temporary file as `each` names it),
  // if there is one.
  void remove(std::string_view name) const;
  // Calls `visit(name, lastWrite)` for every stored file: its key, or for a temporary file the
  // key and ".part", so that abandoned ones can be removed too.
  void each(const std::function<void(const std::string& name,
                                     std::filesystem::file_time_type lastWrite)>& visit) const;

  const std::filesystem::path& folder() const { return folder_; }

  // Whether `key` is one `put` gives: 32 lower-case hex digits.
  static bool validKey(std::string_view key);

 private:
  std::filesystem::path pathOf(std::string_view key) const;
  std::filesystem::path folder_;
};

}  // namespace lanxi::order
