// Feeds arbitrary bytes to the signed-in session reader as account.json,
// once as written (the plain form of early builds, which loading seals) and
// once sealed with this folder's key: loading gives a session or none, and
// never crashes.
//   build-fuzz/tests/fuzz/session_json_fuzz -max_total_time=120 CORPUS

#include "domain/file_io.h"
#include "secrets/token_cipher.h"
#include "sync/session_store.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto store = lumo::createSessionStore(folder.path());
    const auto cipher = lumo::createTokenCipher(folder.path());
    for (const QByteArray& content : {bytes, lumo::protectText(*cipher, bytes).toUtf8()}) {
        lumo::writeFileAtomically(store->path(), content);
        store->load();
        store->load();
    }
    return 0;
}
