#pragma once
// The server's tables, the same on both engines: accounts, verification
// codes, token families with their access and refresh tokens (digests only),
// projects with their members, one row per synced unit, the attempts the
// rate limits count and the addresses each account signed in from.

#include "sync_server/sql_database.h"

namespace lumo::server {

inline constexpr int kSchemaVersion = 2;

// Creates what is missing and records the schema version, so it also brings
// a database of an older server up to date; running it again changes
// nothing. DatabaseError for a database of a newer server.
void initialiseSchema(SqlConnection& connection);

// DatabaseError "database not initialised…" unless initialiseSchema ran on it,
// one naming both versions when it was made by a newer server, and one
// asking for init when by an older one.
void requireSchema(SqlConnection& connection);

}  // namespace lumo::server
