#pragma once
// velmora-sync-server's command line:
//   init                          make the data folder and the database tables
//   run --cert F --key F [...]    serve the API over HTTPS until SIGTERM/SIGINT
//                                 (--registration open|closed);
//                                 mail into the outbox or, with --smtp-url,
//                                 through a relay (password from
//                                 $VELMORA_SMTP_PASSWORD or --smtp-password-file)
//   user list | add EMAIL [--password-file F] | verify EMAIL | disable EMAIL
//        | enable EMAIL | delete EMAIL [--with-projects]
//   project list | share PROJECT EMAIL | unshare PROJECT EMAIL
// Global: --data DIR (default $VELMORA_SYNC_DATA, else ./velmora-sync-data),
// --database PATH|postgresql://… (default DIR/server.db), with PostgreSQL's
// password from --database-password-file or libpq's own sources
// ($PGPASSWORD, ~/.pgpass, a service file), --json for lists.
// Exit codes: 0 success, 1 wrong usage, 2 refused or failed.

namespace lumo::server {

int runServerCli(int argc, char** argv);

}  // namespace lumo::server
