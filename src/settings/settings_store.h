#pragma once
// settings.json in the data folder. Loading never fails: a missing,
// unreadable or malformed file (one field of the wrong type is enough) gives
// the defaults. Saving replaces the file in one rename, so a failed save
// leaves the previous file as it was.

#include "settings/app_settings.h"

#include <QString>

namespace lumo {

class SettingsStore {
public:
    // Nothing is created until the first save.
    explicit SettingsStore(const QString& dataFolder);

    const QString& path() const { return m_path; }
    AppSettings load() const;
    // Raises IoError when the folder or the file cannot be written.
    void save(const AppSettings& settings) const;

private:
    QString m_path;
};

}  // namespace lumo
