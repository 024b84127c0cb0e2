#pragma once
// The screen of a project that waits for its source file: what the project
// is, its language pair, and the one action that imports the source.

#include <QWidget>

class QLabel;
class QPushButton;

namespace lumo {

class ImportState : public QWidget {
    Q_OBJECT
public:
    explicit ImportState(QWidget* parent = nullptr);
    void setProject(const QString& name, const QString& sourceLanguage, const QString& targetLanguage);
    void refreshIcons();
    QLabel* title() const { return m_title; }
    QPushButton* importButton() const { return m_import; }

Q_SIGNALS:
    void importRequested();

private:
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_pair;
    QPushButton* m_import;
};

}  // namespace lumo
