#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "db/db.hpp"

namespace lanxi::order {

// The operators' command `order set-status <kind> <orderNumber|id> <status> [reason]`:
// moves one order through the status machine (completed, processing, cancelled and every
// other allowed move) and records the change in the operation log like an operation of the
// client. `args` starts after "order". Returns the process exit code.
int runOrderCommand(db::Connection& db, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err);

// For main(): when the command line holds the subcommand "order", reads the settings from the
// arguments before it, brings the database up to date and runs the command with the arguments
// after it; returns the exit code. Without "order" returns nothing and main() goes on.
std::optional<int> runCommandLine(int argc, char** argv);

}  // namespace lanxi::order
