#pragma once
// The two engines behind SqlConnection; openConnection chooses between them.

#include "sync_server/sql_database.h"

namespace lumo::server {

// WAL, synchronous = FULL (a commit is on disk before the answer goes out),
// foreign keys on, a 10 s wait for the write lock. Creates the file.
std::unique_ptr<SqlConnection> openSqliteConnection(const std::string& path);
// With a password, it goes to libpq beside the URL, never into a message.
std::unique_ptr<SqlConnection> openPostgresConnection(const std::string& url, const std::string& password);

}  // namespace lumo::server
