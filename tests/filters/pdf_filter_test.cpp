/*
 * Tests the PDF import. PdfTextReader::read takes a file's text layer and falls back to scraping
 * the raw content streams when the file cannot be opened. scrape turns show operators into lines,
 * and failures come out as FormatError or SizeLimitError carrying user messages. Inputs are
 * fixtures, bare object lists that only the scraper can parse, or pages drawn by QPdfWriter, which
 * needs a QGuiApplication to exist first. A naive reference scraper is compared with
 * scrapeStreamLines on random input, and the line-cleaning and visual-to-logical reordering
 * helpers are checked directly.
 */
#include "domain/messages.h"
#include "filter_test_support.h"
#include "filters/pdf_filter.h"
#include "filters/pdf_text_layer.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <random>
#include <zlib.h>

using namespace lumo;
using namespace lumo::test;

namespace {

// Deflates at zlib level 9 into a buffer sized by compressBound, the worst case for this input.
// compress2 writes the real byte count back through size, and that count is used to trim the
// buffer. A compression failure shows up as a test expectation, not an exception.
QByteArray zlibCompress(const QByteArray& data) {
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                        uLong(data.size()), 9),
              Z_OK);
    out.resize(qsizetype(size));
    return out;
}

// A bare PDF: objects holding the given streams, no cross-reference table
// and no catalog, so Poppler cannot open it and only the scraper reads it.
QByteArray barePdf(const std::vector<QByteArray>& contents, bool flate = false) {
    // Object numbers start at 1 and rise by one per stream. /Length is the stored size after
    // optional compression, so it matches the bytes between stream and endstream.
    QByteArray pdf = "%PDF-1.4\n";
    int object = 1;
    for (const QByteArray& content : contents) {
        const QByteArray data = flate ? zlibCompress(content) : content;
        pdf += QByteArray::number(object++) + " 0 obj\n<< /Length " + QByteArray::number(data.size()) +
               (flate ? " /Filter /FlateDecode" : "") + " >>\nstream\n" + data + "\nendstream\nendobj\n";
    }
    return pdf + "%%EOF\n";
}

// Checks each line's index against its position while collecting the texts, so every test using
// this also verifies that indices run 0, 1, 2 and so on with no gaps.
std::vector<QString> texts(const PdfImportResult& r) {
    std::vector<QString> out;
    for (const PdfLine& l : r.lines) {
        EXPECT_EQ(l.index, int(out.size()));
        out.push_back(l.text);
    }
    return out;
}

// Returns the FormatError message, or the marker "(imported)" when the read succeeds, so a
// comparison with a message fails visibly. Exceptions of other types propagate to the test.
QString importFailure(const QByteArray& pdf) {
    try {
        PdfTextReader().read(pdf);
    } catch (const FormatError& e) {
        return e.message();
    }
    return QStringLiteral("(imported)");
}

// QPdfWriter needs a GUI application (fonts); the offscreen platform is enough.
bool ensureGuiApplication() {
    // Creates an application only when none exists, so later tests reuse the first one. The
    // platform variable is set before construction because the application reads it then. The
    // statics keep argc and argv valid for the application's whole life, as Qt requires.
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "filters_tests";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);  // lives until the process ends
    }
    // False when something else already created a plain QCoreApplication, because no GUI
    // application can be made after that.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// A PDF drawn by Qt: one string per line, right-aligned when asked, a new page per list.
QByteArray qtPdf(const std::vector<std::vector<QString>>& pages, const QString& fontFile) {
    // A negative id means the font file did not load. The family lookup below then finds no name
    // and the painter falls back to a default font.
    const int id = QFontDatabase::addApplicationFont(fontFile);
    EXPECT_GE(id, 0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.setFont(QFont(QFontDatabase::applicationFontFamilies(id).value(0), 14));
        for (size_t p = 0; p < pages.size(); ++p) {
            if (p > 0) writer.newPage();
            // y restarts at the top of each page. Each line is right-aligned in a box 9000 wide
            // and 400 high, and the next box starts 500 lower, so boxes never overlap.
            int y = 0;
            for (const QString& line : pages[p]) {
                painter.drawText(QRect(0, y, 9000, 400), Qt::AlignRight, line);
                y += 500;
            }
        }
    }
    return bytes;
}

const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

}  // namespace

TEST(PdfFilter, ReadsTheTextLayerOfAPdfWrittenByLibreOffice) {
    const QByteArray pdf = fixtureBytes(QStringLiteral("report.pdf"));
    const PdfImportResult r = PdfTextReader().read(pdf);
    // Header first, then the body's flow and the footer; the table's second
    // column is its own block in reading order.
    const std::vector<QString> expected{"Quarterly Report Header",
                                        "Annual Results",
                                        "Sales grew in every region this year.",
                                        "Please read the important notes carefully.",
                                        "Region",
                                        "North",
                                        "Thank you for reading.",
                                        "Company Confidential Footer",
                                        "Revenue",
                                        "1200"};
    // texts() also asserts the indices, so this checks both the order and the numbering of the ten
    // lines.
    EXPECT_EQ(texts(r), expected);
    EXPECT_TRUE(r.notes.isEmpty());

    // Office software draws text as glyph codes of subset fonts: read as
    // Latin-1 strings they are not the text, which is why the text layer is used.
    std::vector<QString> scraped;
    // A throwing scrape leaves scraped empty, and the zero counts below then hold trivially.
    try {
        scraped = texts(PdfTextReader().scrape(pdf));
    } catch (const FormatError&) {
    }
    // Every count must be zero: no expected line may appear among the strings read straight from
    // the content streams.
    for (const QString& line : expected) EXPECT_EQ(std::count(scraped.begin(), scraped.end(), line), 0) << line.toStdString();
}

TEST(PdfFilter, PersianLinesFromLibreOfficeComeInReadingOrder) {
    const PdfImportResult r = PdfTextReader().read(fixtureBytes(QStringLiteral("persian.pdf")));
    const std::vector<QString> expected{"گزارش فروش سه ماهه", "فروش در همه‌ی مناطق رشد کرد.", "نسخه 2 از PDF فارسی"};
    EXPECT_EQ(texts(r), expected);
    // Correctly ordered text still carries exactly one note, the pdfMostlyNotLatin message.
    EXPECT_EQ(r.notes, QStringList{messages::pdfMostlyNotLatin()});
}

TEST(PdfFilter, PersianDrawnByQtWithPresentationFormsAndRepeatedFooters) {
    // Stops with an install hint instead of failing on missing glyphs when the font file is
    // absent.
    ASSERT_TRUE(QFile::exists(kDejaVu)) << "no DejaVu Sans font: scripts/bootstrap installs fonts-dejavu-core";
    ASSERT_TRUE(ensureGuiApplication());
    // Both pages end with the same short line. The expected result keeps it once, after the first
    // page's lines, so the repeat on page two is dropped.
    const QByteArray pdf = qtPdf({{"سلام، گزارش سالانه آماده است", "(نسخه 2) الان حالا", "Total: 12 ریال", "صفحه"},
                                  {"Plain English line", "صفحه"}},
                                 kDejaVu);
    const PdfImportResult r = PdfTextReader().read(pdf);
    const std::vector<QString> expected{"سلام، گزارش سالانه آماده است", "(نسخه 2) الان حالا", "Total: 12 ریال", "صفحه",
                                        "Plain English line"};
    EXPECT_EQ(texts(r), expected);
}

TEST(PdfFilter, AScanWithoutTextEndsInTheNoTextMessage) {
    ASSERT_TRUE(ensureGuiApplication());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        QImage page(200, 100, QImage::Format_RGB32);
        page.fill(Qt::white);
        // A 200 by 100 white image is scaled into a 4000 by 2000 area. The page has no text layer
        // and no strings to scrape, so the read ends in the no-text message.
        painter.drawImage(QRect(0, 0, 4000, 2000), page);
    }
    EXPECT_EQ(importFailure(bytes), messages::pdfNoTextExtracted());
}

// One scraper input: the streams to wrap in a bare PDF and the lines expected back. name is shown
// through SCOPED_TRACE when a case fails.
struct ScrapeCase {
    const char* name;
    std::vector<QByteArray> streams;
    std::vector<QString> lines;
};

TEST(PdfFilter, TheScraperReadsStringsOfFilesPopplerCannotOpen) {
    // Worked cases: in the escapes case \101 is octal 65, giving A; \60 gives 0; an unknown escape
    // such as \q yields q. <414> is padded to 41 40, giving A then @. In the unterminated case
    // neither of the first two parentheses ever closes at depth 1, so each is skipped and (inner)
    // is found.
    const std::vector<ScrapeCase> cases{
        {"a shown string ends its line at ET", {"BT 72 700 Td (Hello world) Tj ET"}, {"Hello world"}},
        {"two show operators, then a line move",
         {"BT (Hello) Tj (there) Tj 0 -14 Td (Next) Tj T* (Last) Tj ET"},
         {"Hello there", "Next", "Last"}},
        {"a kerned array", {"BT [(Ke) -20 (rn) 10 (ed)] TJ ET"}, {"Ke rn ed"}},
        {"escapes", {R"(BT (a \(b\) \101\60x \\ \q) Tj ET)"}, {"a (b) A0x \\ q"}},
        {"balanced parentheses inside a string", {"BT (f(x) = (y)) Tj ET"}, {"f(x) = (y)"}},
        {"hex strings, odd length padded", {"BT <48 65 6C6C6F> Tj <414> Tj ET"}, {"Hello A@"}},
        {"a marked-content property list adds no text", {"/P <</MCID 0>> BDC BT (Text) Tj ET EMC"}, {"Text"}},
        {"the same footer on every page occurs once",
         {"BT (Page one) Tj ET BT (Footer) Tj ET", "BT (Page two) Tj ET BT (Footer) Tj ET"},
         {"Page one", "Footer", "Page two"}},
        {"control characters cleaned", {"BT (\ta\001b \r\n c) Tj ET"}, {"ab c"}},
        {"an unterminated string is skipped", {"BT (open ( (inner) Tj ET"}, {"inner"}},
        {"a hex string without its end stops the stream", {"BT (kept) Tj <4142"}, {"kept"}},
    };
    for (const ScrapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(PdfTextReader().scrape(barePdf(c.streams))), c.lines);
    }
    // import() falls back to the scraper when Poppler cannot open the file.
    EXPECT_EQ(texts(PdfTextReader().read(barePdf({"BT (Hello) Tj ET"}, true))), std::vector<QString>{"Hello"});
}

TEST(PdfFilter, TheScraperStopsAtTheStreamLimitAndSkipsBrokenStreams) {
    PdfTextReader filter;
    // With a limit of two, the third stream is never read even though it is well formed.
    filter.maxStreams = 2;
    EXPECT_EQ(texts(filter.scrape(barePdf({"(one) Tj", "(two) Tj", "(three) Tj"}))),
              (std::vector<QString>{"one", "two"}));

    QByteArray pdf = barePdf({"BT (lost) Tj ET", "BT (kept) Tj ET"}, true);
    // +7 skips the "stream\n" keyword, so first is the first stored byte. Flipping bits at offset
    // 4 lies past the two-byte zlib header.
    const qsizetype first = pdf.indexOf("stream\n") + 7;
    pdf[first + 4] = char(pdf[first + 4] ^ 0x55);  // corrupt the first stream's deflate data
    const PdfImportResult r = PdfTextReader().scrape(pdf);
    EXPECT_EQ(texts(r), std::vector<QString>{"kept"});
    // The broken stream is skipped with one note, and the stream after it still gives its line.
    EXPECT_EQ(r.notes, QStringList{messages::pdfStreamNotInflated()});
}

// The plain scraper, written naively: every opening parenthesis starts a fresh
// scan for its string. The filter's scraper must read exactly the same lines.
std::vector<QString> referenceLines(const QByteArray& s) {
    std::vector<QString> lines;
    QString buffer;
    for (qsizetype p = 0; p < s.size();) {
        // From each '(' the scan runs to the ')' that closes it at depth 1, counting nested
        // parentheses. Escaped characters never change the depth.
        if (s[p] == '(') {
            int depth = 1;
            QString text;
            qsizetype i = p + 1, end = -1;
            while (i < s.size() && end < 0) {
                const char c = s[i];
                if (c == '\\' && i + 1 < s.size()) {
                    const char e = s[i + 1];
                    // An octal escape takes at most three digits, since k stops before i + 4. For
                    // example, \101 gives code 65.
                    if (e >= '0' && e <= '7') {
                        int code = 0, k = i + 1;
                        while (k < s.size() && k < i + 4 && s[k] >= '0' && s[k] <= '7') code = code * 8 + (s[k++] - '0');
                        text += QChar(code);
                        i = k;
                        continue;
                    }
                    text += e == 'n' ? QChar('\n') : e == 'r' ? QChar('\r') : e == 't' ? QChar('\t') : QChar::fromLatin1(e);
                    i += 2;
                    continue;
                }
                if (c == ')' && depth == 1) {
                    end = i;
                    break;
                }
                depth += c == '(' ? 1 : c == ')' ? -1 : 0;
                text += QChar::fromLatin1(c);
                ++i;
            }
            // No closing parenthesis: this '(' is dropped and scanning restarts one byte later. On
            // long runs of '(' this rescans the same bytes again and again.
            if (end < 0) {
                ++p;
                continue;
            }
            // Strings shown on one line are joined with single spaces.
            if (!buffer.isEmpty()) buffer += u' ';
            buffer += text;
            p = end + 1;
            continue;
        }
        // Td, TD, T* and ET end the pending line. Matching any two bytes here also catches those
        // letters inside other tokens, and the compared scraper has to agree on that.
        const QByteArray two = s.mid(p, 2);
        if ((two == "Td" || two == "TD" || two == "T*" || two == "ET") && !buffer.isEmpty()) {
            lines.push_back(buffer);
            buffer.clear();
        }
        ++p;
    }
    // Text still pending at the end becomes the last line.
    if (!buffer.isEmpty()) lines.push_back(buffer);
    return lines;
}

TEST(PdfFilter, UnterminatedStringsAreSkippedInLinearTime) {
    std::mt19937 random(20240611);
    // Weighted toward parentheses and backslashes, with octal digits, n and operator letters, so
    // random strings often hold escapes, unbalanced strings and line breaks.
    const QByteArray alphabet = "(((())))\\\\ 7nTdE*ax";
    for (int round = 0; round < 3000; ++round) {
        QByteArray s;
        // Lengths run from 0 to 47, so the empty input is covered too.
        const int length = int(random() % 48);
        for (int i = 0; i < length; ++i) s += alphabet[int(random() % alphabet.size())];
        // ASSERT stops at the first mismatch and prints the input that caused it.
        ASSERT_EQ(scrapeStreamLines(s), referenceLines(s)) << s.constData();
    }
    // A megabyte of opening parentheses: a fresh scan from each would take
    // hours; the scraper still finds the strings that do close (the last
    // parenthesis of the run closes after the escaped one).
    const QByteArray hostile = QByteArray(1 << 20, '(') + "\\(escaped) (tail) Tj ET";
    EXPECT_EQ(scrapeStreamLines(hostile), std::vector<QString>{"(escaped tail"});
}

TEST(PdfFilter, FilesWithoutTextEndWithTheMessagesThatLeadToOcr) {
    EXPECT_EQ(importFailure("GIF89a not a pdf"), messages::pdfNotValid());
    // Appending a trailer that names /Encrypt to an otherwise readable file is enough to produce
    // the encrypted message.
    EXPECT_EQ(importFailure(fixtureBytes(QStringLiteral("report.pdf")) + "trailer\n<< /Encrypt 9 0 R >>\n"),
              messages::pdfEncrypted());
    // A bare catalog object with no content streams produces the no-text-layer message.
    EXPECT_EQ(importFailure("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF"), messages::pdfNoTextLayer());
    // The stream only sets a colour and fills a rectangle, so it has operators but no strings to
    // show.
    EXPECT_EQ(importFailure(barePdf({"0 0 1 rg 0 0 100 100 re f"})), messages::pdfNoTextExtracted());

    QByteArray truncated = barePdf({"BT (Hello) Tj ET"}, true);
    const qsizetype data = truncated.indexOf("stream\n") + 7;
    // Only the first six bytes of the deflate data remain. This case ends in the no-text-layer
    // message rather than no-text-extracted.
    truncated.remove(data + 6, truncated.indexOf("\nendstream") - data - 6);  // deflate data cut short
    EXPECT_EQ(importFailure(truncated), messages::pdfNoTextLayer());
}

TEST(PdfFilter, StreamsInflatingBeyondTheLimitAreRefused) {
    const QByteArray bomb = pdfStreamBomb();
    // pdfStreamBomb comes from the support code. The read must refuse it with SizeLimitError
    // rather than inflate it.
    EXPECT_THROW(PdfTextReader().read(bomb), SizeLimitError);

    // The same limit where the inflated bytes are kept.
    QByteArray kept;
    const QByteArray small = zlibCompress(QByteArray(5000, 'x'));
    // The last argument is the byte limit. 5000 inflated bytes exceed 4096 and throw, while a
    // limit of exactly 5000 passes and returns 5000, so reaching the limit is allowed.
    EXPECT_THROW(inflatePdfStream(small, 42, &kept, 4096), SizeLimitError);
    EXPECT_EQ(inflatePdfStream(small, 42, &kept, 5000), 5000);
    EXPECT_EQ(kept, QByteArray(5000, 'x'));
}

TEST(PdfFilter, LinesAreCleanedAndDrawnOrderBecomesReadingOrder) {
    // Tabs, line breaks and space runs, including no-break and em spaces, collapse to one space
    // and both ends are trimmed. C0 controls and U+FFFD are dropped, while DEL (0x7F) is kept.
    const std::vector<std::pair<QString, QString>> cleaning{
        {"  a\tb\r\nc  ", "a b c"}, {"x\x01y\uFFFDz", "xyz"}, {"\u00A0 wide \u2003 space ", "wide space"}, {"\x7Fok", "\x7Fok"}};
    for (const auto& [raw, clean] : cleaning) EXPECT_EQ(cleanPdfLine(raw), clean);

    // Characters as drawn left to right, and the line as it is read.
    const std::vector<std::pair<QString, QString>> ordering{
        {"Plain English", "Plain English"},
        {"یسراف PDF زا 2 هخسن", "نسخه 2 از PDF فارسی"},
        {"12 34 ددع", "عدد 34 12"},
        {"(2.5 هخسن)", "(نسخه 2.5)"},
        {"Total: 12 لایر", "Total: 12 ریال"},
        {"please see نالف 3 نامهب now", "please see بهمان 3 فلان now"},
        {"\uFEEA\uFEE7\uFEFB\uFE8E\uFEB3", "سالانه"},
    };
    for (const auto& [drawn, read] : ordering) EXPECT_EQ(visualToLogical(drawn), read) << drawn.toStdString();
}
