#pragma once
// The settings: seven sections over a copy of the stored settings, written
// back on Save. At 840 px of window width or more a dialog with the section
// list beside the content; below, a page that covers the window with a back
// arrow, Save and a section drop-down. The layout follows the window when it
// is resized.
//
// A theme choice applies and stores the theme at once (theme controller)
// and is also taken into the copy, so a later Save keeps it. A blank key
// field leaves the stored AI key alone. The font size shows clamped to the
// slider's 11..18 but the copy keeps the stored value until the slider moves.
// Saving another sync server address signs out and has the sync service made
// again from the new address; saving another certificate-authority file has
// it made again too, keeping the account. A CA file from which no
// certificate can be read is refused on Save with its reason.

#include "settings/app_settings.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QStackedWidget;
class QVBoxLayout;

namespace lumo {

class EditorPage;

enum class SettingsSection { general, editor, filters, ocr, ai, sync, about };
// "general", "editor", "filters", "ocr", "ai", "sync", "about"; absent when unknown.
std::optional<SettingsSection> settingsSectionNamed(const QString& name);

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int narrowBelow = 840;

    SettingsDialog(EditorPage& page, SettingsSection section = SettingsSection::general);

    const AppSettings& copy() const { return m_copy; }
    bool narrow() const { return m_narrow; }
    SettingsSection section() const { return m_section; }
    void selectSection(SettingsSection section);
    QLabel* statusLine() const { return m_status; }
    QString keyStatus() const { return m_keyStatus; }
    // The content of the section shown (tests find its controls here).
    QWidget* sectionContent() const { return m_content; }

    // Writes the copy, then a typed key; true when both were stored.
    bool save();

Q_SIGNALS:
    // After every successful save.
    void saved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void showSection();
    void setStatus(const QString& text, bool error);
    QWidget* buildWide();
    QWidget* buildNarrow();
    QWidget* buildSection(SettingsSection section);
    QWidget* buildGeneral();
    QWidget* buildEditor();
    QWidget* buildFilters();
    QWidget* buildOcr();
    QWidget* buildAi();
    QWidget* buildSync();
    QWidget* buildAbout();
    // A left-to-right field that keeps `setting` of the copy, trimmed, on every change.
    QLineEdit* textField(QString AppSettings::*setting);
    // Asks the file gateway for a PEM file and puts its path in `field`.
    void browseCaFile(QLineEdit* field);

    EditorPage& m_page;
    QString m_dataFolder;
    AppSettings m_copy;
    SettingsSection m_section;
    QString m_filterFormat = QStringLiteral("docx");
    QString m_typedKey;
    QString m_storedServerUrl;  // to tell the controller when Save changes it
    QString m_storedCaFile;
    QString m_keyStatus;
    bool m_narrow = false;
    QString m_statusText;
    bool m_statusError = false;

    QWidget* m_frame = nullptr;
    QVBoxLayout* m_contentBox = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace lumo
