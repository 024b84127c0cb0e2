#pragma once
// The editor controller over real stores in a temporary data folder, with a
// manual clock for the debounced timers and a gateway whose dialogs answer
// from a script; plus stores that count or fail, to see what reaches them.

#include "ai/event_loop_environment.h"
#include "app/editor_controller.h"
#include "async/await_task.h"
#include "domain/errors.h"
#include "domain/file_io.h"
#include "memory/gated_device.h"
#include "scripted_file_gateway.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lumo::test {

// A project store that can be told to fail its writes, as a full disk would.
class FailingProjectStore final : public ProjectStore {
public:
    explicit FailingProjectStore(std::unique_ptr<ProjectStore> real) : m_real(std::move(real)) {}
    bool failWrites = false;

    PreparedProject prepare(const XliffDocument& d, const QByteArray& b) const override { return m_real->prepare(d, b); }
    ProjectSession record(PreparedProject prepared, std::unique_ptr<XliffDocument> d, const QString& n,
                          const QByteArray& b, const std::optional<QString>& p, const QString& f) override {
        return m_real->record(std::move(prepared), std::move(d), n, b, p, f);
    }
    ProjectSession createEmpty(const QString& n, const QString& s, const QString& t) override {
        return m_real->createEmpty(n, s, t);
    }
    ProjectSession attachSource(std::unique_ptr<XliffDocument> d, const QString& n, const QString& id,
                                const QByteArray& b, const QString& f) override {
        return m_real->attachSource(std::move(d), n, id, b, f);
    }
    ProjectSession open(const QString& id) override { return m_real->open(id); }
    std::optional<ProjectSummary> find(const QString& id) override { return m_real->find(id); }
    std::vector<ProjectSummary> recent() override { return m_real->recent(); }
    std::vector<ProjectSummary> all() override { return m_real->all(); }
    void saveSegments(const QString& id, const std::vector<const Segment*>& segments) override {
        if (failWrites) throw IoError(QStringLiteral("disk full"));
        ++saves;
        m_real->saveSegments(id, segments);
    }
    void saveCursor(const QString& id, int ordinal) override { m_real->saveCursor(id, ordinal); }
    void saveUncommitted(const QString& id, const std::vector<UncommittedText>& texts) override {
        if (failWrites) throw IoError(QStringLiteral("disk full"));
        m_real->saveUncommitted(id, texts);
    }
    void setExportPending(const QString& id, bool pending) override { m_real->setExportPending(id, pending); }
    void setPropagateRepetitions(const QString& id, bool on) override { m_real->setPropagateRepetitions(id, on); }
    void markClosed(const QString& id) override { m_real->markClosed(id); }
    void deleteProject(const QString& id) override { m_real->deleteProject(id); }
    QString projectDirectory(const QString& id) const override { return m_real->projectDirectory(id); }
    ProjectSession importPackage(const QString& f, const PackageFiles& files, const QString& n, const QString& fmt,
                                 const QString& s, const std::optional<QString>& t) override {
        return m_real->importPackage(f, files, n, fmt, s, t);
    }
    void linkRemote(const QString& id, const QString& r) override { m_real->linkRemote(id, r); }
    RemoteInfo remoteInfo(const QString& id) override { return m_real->remoteInfo(id); }
    void setRemoteRevision(const QString& id, qint64 r) override { m_real->setRemoteRevision(id, r); }
    std::vector<PendingChange> pendingSync(const QString& id) override { return m_real->pendingSync(id); }
    void markSynced(const QString& id, const RevisionMap& r) override { m_real->markSynced(id, r); }
    void setBaseRevisions(const QString& id, const RevisionMap& r) override { m_real->setBaseRevisions(id, r); }

    int saves = 0;

private:
    std::unique_ptr<ProjectStore> m_real;
};

// Counts lookups, to see the 180 ms debounce; an import can be held at a gate
// to see what happens while it runs.
class CountingMemory final : public TranslationMemory {
public:
    explicit CountingMemory(const QString& path) : m_real(path) {}
    int searches = 0;
    ImportGate* importGate = nullptr;
    using TranslationMemory::add;
    TmEntry add(const TmEntry& pair) override { return m_real.add(pair); }
    void addMany(const std::vector<TmEntry>& e) override { m_real.addMany(e); }
    std::vector<TmMatch> search(const QString& s, const QString& sl, const QString& tl, int limit,
                                double threshold) override {
        ++searches;
        return m_real.search(s, sl, tl, limit, threshold);
    }
    void markUsed(const QString& id) override { m_real.markUsed(id); }
    qint64 count() override { return m_real.count(); }
    TmxImportResult importTmx(QIODevice& d, const TmxLimits& l) override {
        if (!importGate) return m_real.importTmx(d, l);
        GatedDevice gated(d, *importGate);
        return m_real.importTmx(gated, l);
    }
    QByteArray exportTmx(const std::optional<QString>& s, const std::optional<QString>& t) override {
        return m_real.exportTmx(s, t);
    }
    std::unique_ptr<TmLookup> openLookup() override { return m_real.openLookup(); }

private:
    SqliteTranslationMemory m_real;
};

struct ControllerFixture {
    QTemporaryDir dir;
    FailingProjectStore projects{createProjectStore(dir.filePath("data"))};
    CountingMemory memory{dir.filePath("data/tm.db")};
    std::unique_ptr<TerminologyStore> terms = createTerminologyStore(dir.filePath("data"));
    ManualClock clock;
    ScriptedFileGateway* gateway = nullptr;
    std::unique_ptr<EditorController> controller;

    ControllerFixture() {
        auto owned = std::make_unique<ScriptedFileGateway>();
        gateway = owned.get();
        controller = std::make_unique<EditorController>(memory, projects, *terms, std::move(owned), clock, dir.filePath("data"));
    }

    // Replaces the next new controller, as a restart of the program would.
    void restart() {
        controller->dispose();
        auto owned = std::make_unique<ScriptedFileGateway>();
        gateway = owned.get();
        controller = std::make_unique<EditorController>(memory, projects, *terms, std::move(owned), clock, dir.filePath("data"));
    }

    // Replaces the controller as a killed program and its next start would:
    // nothing is written on the way out. The old controller stays (idle)
    // until the fixture ends, when what it writes no longer matters.
    void kill() {
        killed.push_back(std::move(controller));
        auto owned = std::make_unique<ScriptedFileGateway>();
        gateway = owned.get();
        controller = std::make_unique<EditorController>(memory, projects, *terms, std::move(owned), clock, dir.filePath("data"));
    }
    std::vector<std::unique_ptr<EditorController>> killed;

    const Segment& segment(int i) const { return controller->document()->segments()[size_t(i)]; }
    // Locks a segment as a file that marks its unit untranslatable would; the
    // document is the controller's to change, so this reaches past it.
    void lock(int i) { const_cast<Segment&>(segment(i)).setLocked(true); }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        writeFileFlushed(path, bytes);
        return path;
    }
};

inline const QByteArray kXliff =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xliff version=\"1.2\"><file source-language=\"en\" "
    "target-language=\"fa\" original=\"app\"><body>"
    "<trans-unit id=\"a\"><source>Open the <g id=\"1\">file</g> now</source></trans-unit>"
    "<trans-unit id=\"b\"><source>Save your work</source></trans-unit>"
    "<trans-unit id=\"c\"><source>Close</source></trans-unit>"
    "</body></file></xliff>\n";

}  // namespace lumo::test
