// extract | merge | bilingual

#include "cli/cli_common.h"
#include "cli/verbs.h"
#include "domain/file_io.h"
#include "domain/messages.h"
#include "filters/docx_writer.h"
#include "filters/document_import.h"
#include "app/filter_options.h"
#include "settings/settings_store.h"
#include "xliff/xliff_document.h"

#include <QFileInfo>

namespace lumo::cli {

namespace {

QString fileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

AppSettings settingsOf(const CliContext& context) { return SettingsStore(context.dataFolder()).load(); }

ImportedDocument importFile(const QString& path, const ImportOptions& options) {
    printProgress(QStringLiteral("importing"), 0, 1);
    ImportedDocument imported = importDocumentBytes(readWholeFile(path), fileNameOf(path), options);
    printProgress(QStringLiteral("importing"), 1, 1);
    return imported;
}

// The filters' remarks (tagging notes, PDF notes) go to stderr for the user;
// a long document's notes are cut short.
void printNotes(const QStringList& notes) {
    constexpr qsizetype kShown = 20;
    for (const QString& note : notes.mid(0, kShown)) printError(QStringLiteral("note: ") + note);
    if (notes.size() > kShown) printError(QStringLiteral("note: ") + messages::moreNotes(notes.size() - kShown));
}

void extract(const CliContext& context, const std::string& file, const std::string& out) {
    const ImportedDocument imported = importFile(fromStd(file), importOptionsFrom(settingsOf(context)));
    // What the import as a whole tells (headers or footers left out) comes
    // first, never among the notes a long document's list cuts short.
    for (const QString& notice : imported.notices) printError(QStringLiteral("note: ") + notice);
    printNotes(imported.notes);
    writeFileAtomically(fromStd(out), XliffCodec::exportDocument(*imported.document, {}));
    printLine(QStringLiteral("%1 segments (%2) written to %3")
                  .arg(imported.document->segments().size())
                  .arg(formatKey(imported.format), fromStd(out)));
}

// The settings' merge options of the format; --keep-direction keeps it whatever they say.
void merge(const CliContext& context, const std::string& original, const std::string& translated,
           const std::string& out, bool keepDirection) {
    const ImportedDocument imported = importFile(fromStd(original), importOptionsFrom(settingsOf(context)));
    const QString translatedPath = fromStd(translated);
    const auto xliff = XliffCodec::import(readWholeFile(translatedPath), fileNameOf(translatedPath));
    MergeOptions options = mergeOptionsFrom(settingsOf(context), imported.format);
    options.keepDirection |= keepDirection;
    const MergedDocument merged =
        mergeTranslation(imported.format, imported.sourceBytes, *xliff, fileNameOf(fromStd(original)), options);
    printNotes(merged.notes);
    writeFileAtomically(fromStd(out), merged.bytes);
    printLine(QStringLiteral("%1 of %2 segments translated; written to %3")
                  .arg(xliff->translatedCount())
                  .arg(xliff->segments().size())
                  .arg(fromStd(out)));
}

void bilingual(const std::string& translated, const std::string& out) {
    const QString path = fromStd(translated);
    const auto xliff = XliffCodec::import(readWholeFile(path), fileNameOf(path));
    std::vector<ReviewRow> rows;
    rows.reserve(xliff->segments().size());
    for (const Segment& s : xliff->segments()) rows.push_back({s.sourceText(), s.targetText()});
    const QString language = xliff->files().empty() ? QStringLiteral("en") : xliff->files().front().sourceLanguage;
    writeFileAtomically(fromStd(out), buildBilingualDocx(rows, language, messages::bilingualTitle(fileNameOf(path))));
    printLine(QStringLiteral("%1 rows written to %2").arg(rows.size()).arg(fromStd(out)));
}

void addDocumentVerbs(CLI::App& app, CliContext& context) {
    struct Args {
        std::string file, translated, out;
        bool keepDirection = false;
    };
    auto args = std::make_shared<Args>();

    CLI::App* extractCmd = app.add_subcommand(
        "extract", "Import a source (xlf, xliff, docx, pptx, xlsx, pdf, txt, md) as the editor does; write its XLIFF");
    extractCmd->add_option("FILE", args->file)->required()->check(CLI::ExistingFile);
    extractCmd->add_option("-o,--output", args->out, "The XLIFF file to write")->required();
    extractCmd->callback([&context, args] { extract(context, args->file, args->out); });

    CLI::App* mergeCmd = app.add_subcommand(
        "merge", "Write the targets of a translated XLIFF back into the original (a PDF becomes a translated DOCX)");
    mergeCmd->add_option("ORIGINAL", args->file)->required()->check(CLI::ExistingFile);
    mergeCmd->add_option("TRANSLATED", args->translated)->required()->check(CLI::ExistingFile);
    mergeCmd->add_option("-o,--output", args->out, "The file to write")->required();
    mergeCmd->add_flag("--keep-direction", args->keepDirection,
                       "Keep the original's text direction (a right-to-left target otherwise turns translated "
                       "paragraphs and cells right to left)");
    mergeCmd->callback([&context, args] { merge(context, args->file, args->translated, args->out, args->keepDirection); });

    CLI::App* bilingualCmd = app.add_subcommand("bilingual", "Write the bilingual review document of a translated XLIFF");
    bilingualCmd->add_option("TRANSLATED", args->translated)->required()->check(CLI::ExistingFile);
    bilingualCmd->add_option("-o,--output", args->out, "The DOCX file to write")->required();
    bilingualCmd->callback([args] { bilingual(args->translated, args->out); });
}

}  // namespace

static const VerbRegistration kRegistration{20, addDocumentVerbs};

}  // namespace lumo::cli
