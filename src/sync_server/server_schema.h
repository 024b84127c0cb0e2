#pragma once
// The server's tables, the same on both engines: accounts, verification
// codes, token families with their access and refresh tokens (digests only),
// projects with their members, and one row per synced unit.

#include "sync_server/sql_database.h"

namespace lumo::server {

inline constexpr int kSchemaVersion = 1;

// Creates what is missing and records the schema version; running it again
// changes nothing.
void initialiseSchema(SqlConnection& connection);

// DatabaseError "database not initialised…" unless initialiseSchema ran on it,
// or one naming both versions when it was made by a newer server.
void requireSchema(SqlConnection& connection);

}  // namespace lumo::server
