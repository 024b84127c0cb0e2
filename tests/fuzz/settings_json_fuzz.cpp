// Feeds arbitrary bytes to the settings reader as settings.json: loading
// never fails (anything unreadable gives the defaults), and what it loads can
// be saved and loaded again without a crash.
//   build-fuzz/tests/fuzz/settings_json_fuzz -max_total_time=120 CORPUS

#include "domain/file_io.h"
#include "settings/settings_store.h"

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QTemporaryDir folder;
    const lumo::SettingsStore store(folder.path());
    lumo::writeFileAtomically(store.path(), QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    store.save(store.load());
    store.load();
    return 0;
}
