#pragma once
// The translation-memory panel beside the grid: the active segment's source,
// its memory matches as cards (badge by band, insert), and the memory's
// commands with their notices. It keeps no state: refresh() redraws it from
// the controller. Ctrl+1…9 insert match 1…9 wherever the caret is.

#include "memory/tm_entry.h"

#include <QCoroTask>
#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace lumo {

class EditorController;
class EditorPage;

// The badge of a match: "دقیق" or the rounded percent, with its band's colours.
struct MatchBadge {
    QString text;
    QColor foreground;
    QColor background;
};
MatchBadge matchBadge(double score);

class TmPanel : public QFrame {
    Q_OBJECT
public:
    explicit TmPanel(EditorPage& page, QWidget* parent = nullptr);
    void refresh();

    // Match n (from 0) of the list into the active segment; its notice on a refusal.
    void insertMatch(int n);
    void addPair();
    QCoro::Task<> importTmx();
    void exportTmx();
    QCoro::Task<> align();
    QCoro::Task<> pretranslate();
    void saveReport();

    // Cards on screen, for the page's tests.
    QList<QFrame*> cards() const;

private:
    QFrame* buildCard(const TmMatch& match, int n);
    void fail(const std::exception& failure);

    EditorPage& m_page;
    EditorController& m_controller;
    QLabel* m_count;
    QProgressBar* m_searching;
    QLabel* m_error;
    QLabel* m_hint;
    QWidget* m_content;
    QLabel* m_source;
    QWidget* m_cardHolder;
    QVBoxLayout* m_cardList;
    QLabel* m_empty;
};

}  // namespace lumo
