#include "sync_server/server_schema.h"

#include <optional>

namespace lumo::server {

namespace {

// Types every engine reads alike: TEXT, BIGINT and INTEGER flags (0 or 1).
// A registration waits for its code before it becomes an account; a mailed
// code belongs to a registration ("confirm") or to an account ("reset").
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS server_meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  passphrase_hash TEXT NOT NULL,
  email_verified INTEGER NOT NULL DEFAULT 0,
  disabled INTEGER NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS registrations (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL,
  passphrase_hash TEXT NOT NULL,
  created_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS registrations_by_email ON registrations(email);
CREATE TABLE IF NOT EXISTS mailed_codes (
  holder TEXT NOT NULL,
  purpose TEXT NOT NULL,
  email TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  expires_at BIGINT NOT NULL,
  failures INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (holder, purpose));
CREATE INDEX IF NOT EXISTS mailed_codes_by_email ON mailed_codes(email, purpose);
CREATE TABLE IF NOT EXISTS token_families (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  revoked INTEGER NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS access_tokens (
  token_hash TEXT PRIMARY KEY,
  family_id TEXT NOT NULL REFERENCES token_families(id) ON DELETE CASCADE,
  expires_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  family_id TEXT NOT NULL REFERENCES token_families(id) ON DELETE CASCADE,
  expires_at BIGINT NOT NULL,
  used_at BIGINT,
  successor TEXT);
CREATE INDEX IF NOT EXISTS access_tokens_by_family ON access_tokens(family_id);
CREATE INDEX IF NOT EXISTS refresh_tokens_by_family ON refresh_tokens(family_id);
CREATE TABLE IF NOT EXISTS projects (
  id TEXT PRIMARY KEY,
  owner_id TEXT NOT NULL REFERENCES accounts(id),
  name TEXT NOT NULL,
  source_lang TEXT NOT NULL,
  target_lang TEXT NOT NULL,
  revision BIGINT NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS project_members (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  PRIMARY KEY (project_id, account_id));
CREATE TABLE IF NOT EXISTS units (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  unit_id TEXT NOT NULL,
  target_text TEXT NOT NULL,
  state TEXT NOT NULL,
  deleted INTEGER NOT NULL DEFAULT 0,
  revision BIGINT NOT NULL,
  base_revision BIGINT NOT NULL,
  PRIMARY KEY (project_id, unit_id));
CREATE INDEX IF NOT EXISTS units_by_revision ON units(project_id, revision);
CREATE TABLE IF NOT EXISTS rate_limits (
  key TEXT PRIMARY KEY,
  window_end BIGINT NOT NULL,
  attempts INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS known_addresses (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  address TEXT NOT NULL,
  last_seen BIGINT NOT NULL,
  PRIMARY KEY (account_id, address));
)sql";

// The schema version recorded in the database; none before init.
std::optional<std::int64_t> storedVersion(SqlConnection& connection) {
    SqlRows rows;
    try {
        rows = connection.query("SELECT value FROM server_meta WHERE key = 'schema_version'");
    } catch (const DatabaseError&) {
        rows.clear();
    }
    if (rows.empty()) return std::nullopt;
    return rows.front().integer(0);
}

void refuseNewer(std::int64_t version) {
    if (version > kSchemaVersion)
        throw DatabaseError("database made by a newer server (schema " + std::to_string(version) + ", this server knows " +
                            std::to_string(kSchemaVersion) + ")");
}

}  // namespace

// Schema 1 kept an unconfirmed registration as an account; it becomes a
// registration, which asks for a fresh code (the old codes' digests were
// unkeyed and are dropped).
constexpr std::string_view kFromSchema1 = R"sql(
INSERT INTO registrations (id, email, passphrase_hash, created_at)
  SELECT id, email, passphrase_hash, created_at FROM accounts WHERE email_verified = 0;
DELETE FROM accounts WHERE email_verified = 0;
DROP TABLE IF EXISTS verification_codes;
)sql";

void initialiseSchema(SqlConnection& connection) {
    const std::optional<std::int64_t> version = storedVersion(connection);
    if (version) refuseNewer(*version);
    SqlTransaction transaction(connection);
    connection.script(kSchema);
    if (version == 1) connection.script(kFromSchema1);
    connection.query(
        "INSERT INTO server_meta (key, value) VALUES ('schema_version', $1) "
        "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
        {std::to_string(kSchemaVersion)});
    transaction.commit();
}

void requireSchema(SqlConnection& connection) {
    const std::optional<std::int64_t> version = storedVersion(connection);
    if (!version) throw DatabaseError("database not initialised: run velmora-sync-server init first");
    refuseNewer(*version);
    if (*version < kSchemaVersion)
        throw DatabaseError("database made by an older server (schema " + std::to_string(*version) +
                            "): run velmora-sync-server init to bring it up to date");
}

}  // namespace lumo::server
