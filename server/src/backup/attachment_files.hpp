// The files of order attachments in a backup: a folder beside the backup file, named after it
// with ".attachments", in the layout of the data folder's attachments/ (see
// order/shared/attachment_store.hpp).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace lanxi::backup {

std::filesystem::path attachments_of(const std::string& backup_file);

// Copies every file of the folder `from` that `to` lacks, keeping its subfolder; returns how
// many. A missing `from` copies nothing.
std::size_t copy_attachments(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace lanxi::backup
