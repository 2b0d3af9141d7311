/*
 * Names the attachment folder of a backup and fills one folder from another, adding only files
 * that are missing there.
 */
#include "backup/attachment_files.hpp"

namespace lanxi::backup {

namespace fs = std::filesystem;

fs::path attachments_of(const std::string& backup_file) { return backup_file + ".attachments"; }

std::size_t copy_attachments(const fs::path& from, const fs::path& to) {
  std::size_t copied = 0;
  if (!fs::is_directory(from)) return copied;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
    // Files still being written (".part") are no attachment yet.
    if (!entry.is_regular_file() || entry.path().extension() == ".part") continue;
    const fs::path target = to / fs::relative(entry.path(), from);
    // Never overwriting makes a second pass over the same folders cheap: it adds just the files
    // that appeared since the first.
    if (fs::exists(target)) continue;
    fs::create_directories(target.parent_path());
    fs::copy_file(entry.path(), target);
    ++copied;
  }
  return copied;
}

}  // namespace lanxi::backup
