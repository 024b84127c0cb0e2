// velmora-sync-server: the sync server translators run themselves.

#include "sync_server/server_cli.h"

int main(int argc, char** argv) { return lumo::server::runServerCli(argc, argv); }
