// xliff info | segments | roundtrip | apply

#include "cli/cli_common.h"
#include "cli/verbs.h"
#include "domain/errors.h"
#include "domain/file_io.h"
#include "domain/inline_codec.h"
#include "xliff/xliff_document.h"

#include <QFileInfo>
#include <array>

namespace lumo::cli {

namespace {

std::unique_ptr<XliffDocument> readXliff(const std::string& path) {
    const QString p = fromStd(path);
    return XliffCodec::import(readWholeFile(p), QFileInfo(p).fileName());
}

void info(const std::string& path, bool json) {
    const auto doc = readXliff(path);
    std::array<int, 5> states{};
    for (const auto& s : doc->segments()) ++states[static_cast<size_t>(s.state())];
    if (json) {
        Json out;
        out["encoding"] = toStd(encodingName(doc->encoding()));
        out["has_bom"] = doc->hasBom();
        out["files"] = Json::array();
        for (const auto& f : doc->files())
            out["files"].push_back({{"id", toStd(f.id)},
                                    {"source_language", toStd(f.sourceLanguage)},
                                    {"target_language", jsonText(f.targetLanguage)},
                                    {"original", jsonText(f.original)},
                                    {"unit_count", f.unitCount}});
        out["segments"] = doc->segments().size();
        out["translated"] = doc->translatedCount();
        out["progress"] = doc->progress();
        Json st;
        for (size_t i = 0; i < states.size(); ++i) st[toStd(storageKey(SegmentState(i)))] = states[i];
        out["states"] = st;
        out["diagnostics"] = Json::array();
        for (const auto& d : doc->diagnostics())
            out["diagnostics"].push_back({{"severity", d.severity == XliffSeverity::error ? "error" : "warning"},
                                          {"code", toStd(d.code)},
                                          {"message", toStd(d.message)},
                                          {"unit_id", jsonText(d.unitId)},
                                          {"mid", jsonText(d.mid)}});
        printJson(out);
        return;
    }
    printLine(QStringLiteral("encoding: %1%2").arg(encodingName(doc->encoding()),
                                                   doc->hasBom() ? QStringLiteral(" (with byte-order mark)") : QString()));
    for (const auto& f : doc->files())
        printLine(QStringLiteral("file %1: %2 -> %3, %4 units%5")
                      .arg(f.id, f.sourceLanguage, f.targetLanguage.value_or(QStringLiteral("?")))
                      .arg(f.unitCount)
                      .arg(f.original ? QStringLiteral(" (") + *f.original + u')' : QString()));
    printLine(QStringLiteral("segments: %1, translated: %2 (%3%)")
                  .arg(doc->segments().size())
                  .arg(doc->translatedCount())
                  .arg(qRound(doc->progress() * 100)));
    QStringList parts;
    for (size_t i = 0; i < states.size(); ++i)
        parts << storageKey(SegmentState(i)) + QStringLiteral(" ") + QString::number(states[i]);
    printLine(QStringLiteral("states: ") + parts.join(QStringLiteral(", ")));
    for (const auto& d : doc->diagnostics()) printLine(d.toString());
}

void segments(const std::string& path, bool json) {
    const auto doc = readXliff(path);
    for (const auto& s : doc->segments()) {
        const QString source = sourceDisplay(s);
        const QString target = editorText(s);
        if (json) {
            printJson({{"ordinal", s.ordinal()},
                       {"file_id", toStd(s.ref().fileId)},
                       {"unit_id", toStd(s.ref().unitId)},
                       {"mid", jsonText(s.ref().mid)},
                       {"state", toStd(storageKey(s.state()))},
                       {"locked", s.locked()},
                       {"note", jsonText(s.note())},
                       {"source", toStd(source)},
                       {"target", toStd(target)}});
        } else {
            printLine(QStringList{QString::number(s.ordinal() + 1), s.ref().unitId, s.ref().mid.value_or(QString()),
                                  storageKey(s.state()), escapeTsv(source), escapeTsv(target)}
                          .join(u'\t'));
        }
    }
}

void roundtrip(const std::string& in, const std::string& out) {
    auto doc = readXliff(in);
    writeFileAtomically(fromStd(out), XliffCodec::exportDocument(*doc, {}));
}

void apply(const std::string& in, const std::string& changes, const std::string& out) {
    auto doc = readXliff(in);
    int failed = 0;
    for (const ChangeRow& row : readChangeRows(fromStd(changes))) {
        const Segment* found = findRowSegment(doc->segments(), row, failed);
        if (!found) continue;
        Segment* segment = doc->findSegment(found->ref());
        InlineDecodeResult decoded = placeholderCodec(*segment).decode(row.text);
        if (!decoded.ok()) {
            reportRowFailure(row.line, *decoded.error, failed);
            continue;
        }
        segment->replaceTarget(std::move(*decoded.runs));
    }
    writeFileAtomically(fromStd(out), XliffCodec::exportDocument(*doc, doc->changedSegments()));
    if (failed > 0) throw CliExit{kFailed};
}

}  // namespace

namespace {
void addXliffVerbs(CLI::App& app, CliContext&) {
    CLI::App* xliff = app.add_subcommand("xliff", "Read, inspect and write XLIFF 1.2 files");
    xliff->require_subcommand(1);

    struct Args {
        std::string file, out, changes;
        bool json = false;
    };
    auto args = std::make_shared<Args>();

    CLI::App* infoCmd = xliff->add_subcommand("info", "Encoding, files, segment counts by state and diagnostics");
    infoCmd->add_option("FILE", args->file)->required()->check(CLI::ExistingFile);
    infoCmd->add_flag("--json", args->json, "Print JSON");
    infoCmd->callback([args] { info(args->file, args->json); });

    CLI::App* segCmd = xliff->add_subcommand("segments", "One line per segment (placeholder form)");
    segCmd->add_option("FILE", args->file)->required()->check(CLI::ExistingFile);
    segCmd->add_flag("--json", args->json, "One JSON object per line");
    segCmd->callback([args] { segments(args->file, args->json); });

    CLI::App* rtCmd = xliff->add_subcommand("roundtrip", "Read and write back unchanged, in the same encoding");
    rtCmd->add_option("IN", args->file)->required()->check(CLI::ExistingFile);
    rtCmd->add_option("OUT", args->out)->required();
    rtCmd->callback([args] { roundtrip(args->file, args->out); });

    CLI::App* applyCmd = xliff->add_subcommand("apply", "Replace targets from unit_id TAB mid TAB text rows");
    applyCmd->add_option("IN", args->file)->required()->check(CLI::ExistingFile);
    applyCmd->add_option("CHANGES", args->changes)->required()->check(CLI::ExistingFile);
    applyCmd->add_option("OUT", args->out)->required();
    applyCmd->callback([args] { apply(args->file, args->changes, args->out); });
}

}  // namespace

static const VerbRegistration kRegistration{10, addXliffVerbs};

}  // namespace lumo::cli
