#include "domain/messages.h"

#include <QHash>

namespace lumo::messages {

// ---- domain: segment states --------------------------------------------------
QString stateInitial() { return QStringLiteral("خالی"); }
QString stateDraft() { return QStringLiteral("پیش\u200cنویس"); }
QString stateTranslated() { return QStringLiteral("ترجمه"); }
QString stateReviewed() { return QStringLiteral("بازبینی"); }
QString stateApproved() { return QStringLiteral("تأیید"); }

// ---- domain: placeholder codec -----------------------------------------------
QString tagNumberInvalid() { return QStringLiteral("شماره\u200cی تگ نامعتبر است."); }
QString tagNotInSegment(qint64 n) {
    return QStringLiteral("تگ [[%1]] در این سگمنت وجود ندارد.").arg(n);
}
QString closingTagWithoutOpening(qint64 n) {
    return QStringLiteral("تگ بسته\u200cی [[/%1]] بدون تگ باز آمده است.").arg(n);
}
QString tagOrderBroken(qint64 expected, qint64 got) {
    return QStringLiteral("ترتیب تگ\u200cها به\u200cهم خورده است: انتظار [[/%1]] بود، [[/%2]] آمد.")
        .arg(QString::number(expected), QString::number(got));
}
QString tagUsedTwice(qint64 n) {
    return QStringLiteral("تگ [[%1]] بیش از یک بار استفاده شده است.").arg(n);
}
QString tagNotClosed(qint64 n) { return QStringLiteral("تگ [[%1]] بسته نشده است.").arg(n); }
QString tagsMissingFromText(int count, const QString& placeholders) {
    return QStringLiteral("این سگمنت %1 تگ دارد که در متن نیست: %2").arg(QString::number(count), placeholders);
}
QString tagKindDiffers(qint64 n) {
    return QStringLiteral("تگ [[%1]] در ترجمه از نوع همان تگ در مبدأ نیست.").arg(n);
}

// ---- domain: files, databases, unexpected failures ---------------------------
namespace {
// "sentence: path", and ": why" when the system gave a reason.
QString pathFailure(const QString& sentence, const QString& path, const QString& why) {
    QString text = sentence + QStringLiteral(": ") + path;
    if (!why.isEmpty()) text += QStringLiteral(": ") + why;
    return text;
}
QString mebibytesText(double mebibytes) { return QString::number(mebibytes); }
}  // namespace

QString fileNotRead(const QString& path, const QString& why) {
    return pathFailure(QStringLiteral("فایل خوانده نشد"), path, why);
}
QString fileNotWritten(const QString& path, const QString& why) {
    return pathFailure(QStringLiteral("فایل نوشته نشد"), path, why);
}
QString fileNotReplaced(const QString& path, const QString& why) {
    return pathFailure(QStringLiteral("فایل جایگزین نشد"), path, why);
}
QString fileNotBackedUp(const QString& path, const QString& why) {
    return pathFailure(QStringLiteral("از فایل نسخه\u200cی پشتیبان گرفته نشد"), path, why);
}
QString fileNotDeleted(const QString& path) { return pathFailure(QStringLiteral("فایل حذف نشد"), path, {}); }
QString folderNotCreated(const QString& path, const QString& why) {
    return pathFailure(QStringLiteral("پوشه ساخته نشد"), path, why);
}
QString folderNotDeleted(const QString& path) { return pathFailure(QStringLiteral("پوشه حذف نشد"), path, {}); }
QString permissionDenied() { return QStringLiteral("اجازه\u200cی دسترسی نیست"); }
QString fileTooLarge(const QString& path, double mebibytes) {
    return QStringLiteral("فایل بزرگ\u200cتر از %1 مگابایت است و خوانده نمی\u200cشود: %2")
        .arg(mebibytesText(mebibytes), path);
}
QString databaseFailed(const QString& fileName, const QString& why) {
    return QStringLiteral("خطای پایگاه داده: %1: %2").arg(fileName, why);
}
QString timestampMalformed(const QString& text) { return QStringLiteral("زمان ذخیره\u200cشده خراب است: ") + text; }
QString unexpectedFailure(const QString& what) { return QStringLiteral("خطای پیش\u200cبینی\u200cنشده: ") + what; }
QString internalFault(const QString& detail) { return QStringLiteral("خطای درونی برنامه: ") + detail; }

// ---- settings -----------------------------------------------------------------
QString settingsNotObject() { return QStringLiteral("تنظیمات یک شیء JSON نیست."); }
QString settingsFieldWrongType(const QString& key) { return QStringLiteral("نوع مقدار یک تنظیم درست نیست: ") + key; }

// ---- filters ------------------------------------------------------------------
QString pdfNotValid() { return QStringLiteral("فایل PDF معتبر نیست."); }
QString pdfEncrypted() { return QStringLiteral("\u200fPDF رمزگذاری\u200cشده پشتیبانی نمی\u200cشود."); }
QString pdfNoTextLayer() {
    return QStringLiteral("هیچ لایه\u200cی متنی در این PDF پیدا نشد (احتمالاً اسکن\u200cشده است).");
}
QString pdfNoTextExtracted() { return QStringLiteral("متنی در PDF استخراج نشد (احتمالاً اسکن\u200cشده است)."); }
QString pdfMostlyNotLatin() {
    return QStringLiteral(
        "بیشتر متن استخراج\u200cشده لاتین نیست؛ PDFهای فارسی/عربی در این نسخه پشتیبانی نمی\u200cشوند و ممکن است ناقص باشند.");
}
QString pdfStreamNotInflated() { return QStringLiteral("یک جریان فشرده باز نشد و نادیده گرفته شد."); }
QString pdfReaderNotLoaded(const QString& reason) {
    return QStringLiteral("خواننده\u200cی PDF بارگذاری نشد: ") + reason;
}
QString zipReaderNotLoaded(const QString& reason) {
    return QStringLiteral("خواننده\u200cی بسته\u200cهای ZIP بارگذاری نشد: ") + reason;
}
QString textFileEmpty() { return QStringLiteral("فایل متنی خالی است."); }
QString zipNotRead(const QString& why) { return QStringLiteral("بسته\u200cی ZIP خوانده نمی\u200cشود: ") + why; }
QString zipNotWritten(const QString& why) { return QStringLiteral("بسته\u200cی ZIP نوشته نمی\u200cشود: ") + why; }
QString zipEntryMissing(const QString& name) { return QStringLiteral("این بخش در بسته\u200cی ZIP نیست: ") + name; }
QString zipEntryNumberMissing(qint64 position) {
    return QStringLiteral("بخشی با این شماره در بسته\u200cی ZIP نیست: %1").arg(position);
}
QString zipEntryNotRead(const QString& name, const QString& why) {
    return QStringLiteral("بخشی از بسته\u200cی ZIP خوانده نمی\u200cشود: %1: %2").arg(name, why);
}
QString zipEntryTooLarge(const QString& name, double mebibytes) {
    return QStringLiteral(
               "بخشی از بسته\u200cی ZIP پس از باز شدن از %1 مگابایت بزرگ\u200cتر می\u200cشود و پذیرفته نشد: %2")
        .arg(mebibytesText(mebibytes), name);
}
QString docxDocumentMissing() { return QStringLiteral("این فایل DOCX بخش اصلی سند (word/document.xml) را ندارد."); }
QString pptxNoSlides() { return QStringLiteral("این فایل PPTX هیچ اسلایدی (ppt/slides/slide*.xml) ندارد."); }
QString xlsxNoWorksheets() { return QStringLiteral("این فایل XLSX هیچ کاربرگی ندارد."); }
QString xmlPartInvalid(const QString& partName, qint64 offset, const QString& description) {
    return QStringLiteral("بخشی از سند XML سالم نیست: %1، بایت %2: %3")
        .arg(partName, QString::number(offset), description);
}
QString pdfStreamTooLarge(qint64 offset, double mebibytes) {
    return QStringLiteral("یک جریان PDF پس از باز شدن از %1 مگابایت بزرگ\u200cتر می\u200cشود و پذیرفته نشد: بایت %2")
        .arg(mebibytesText(mebibytes), QString::number(offset));
}
QString docxParagraphRunsTagged(const QString& paragraph, qint64 runs) {
    return QStringLiteral(
               "بند %1، %2 تکه\u200cی متن دارد؛ هر تکه با تگ g id=\"rN\" نشان داده شد تا "
               "قالب\u200cبندی همراه واژه\u200cهایش بماند.")
        .arg(paragraph, QString::number(runs));
}
QString paragraphRunsFormattedApart(const QString& paragraph, qint64 tags) {
    return QStringLiteral(
               "بند %1، %2 تکه\u200cی متن با قالب\u200cبندی جدا از بقیه\u200cی بند دارد؛ هر کدام با تگ g "
               "نشان داده شد تا قالب\u200cبندی همراه واژه\u200cهایش بماند.")
        .arg(paragraph, QString::number(tags));
}
QString paragraphTagsLost(const QString& paragraph) {
    return QStringLiteral(
               "در بند %1 هیچ تگ درون\u200cمتنی نمانده است؛ همه\u200cی ترجمه با قالب\u200cبندی اصلی بند نوشته شد.")
        .arg(paragraph);
}
QString bilingualTitle(const QString& displayName) { return QStringLiteral("بازبینی دوزبانه — ") + displayName; }
QString bilingualSourceHeader() { return QStringLiteral("مبدأ / Source"); }
QString bilingualTargetHeader() { return QStringLiteral("مقصد / Target"); }
QString docxPartsLeftOut(bool headers, bool footers) {
    // The way to the switches: the settings, their filters section (the third), the DOCX tab.
    const QString where =
        settingsTitle() + QStringLiteral(" ← ") + settingsSections().split(u'|').value(2) + QStringLiteral(" ← DOCX");
    const QString headerSwitch =
        u'«' + filterOptionLabel(QStringLiteral("docx"), QStringLiteral("ignoreHeaders")) + u'»';
    const QString footerSwitch =
        u'«' + filterOptionLabel(QStringLiteral("docx"), QStringLiteral("ignoreFooters")) + u'»';
    QString parts, switches;
    if (headers && footers) {
        parts = QStringLiteral("سربرگ\u200cها و پانویس\u200cهای");
        switches = QStringLiteral("گزینه\u200cهای ") + headerSwitch + QStringLiteral(" و ") + footerSwitch;
    } else if (headers) {
        parts = QStringLiteral("سربرگ\u200cهای");
        switches = QStringLiteral("گزینه\u200cی ") + headerSwitch;
    } else {
        parts = QStringLiteral("پانویس\u200cهای");
        switches = QStringLiteral("گزینه\u200cی ") + footerSwitch;
    }
    const QString howTo = QStringLiteral(" برای ترجمه\u200cی آن\u200cها در ") + where + QStringLiteral("، ") +
                          switches + QStringLiteral(" را خاموش کنید.");
    return parts + QStringLiteral(" این سند ترجمه نمی\u200cشوند و در خروجی به زبان اصلی می\u200cمانند.") + howTo;
}

// ---- projects -----------------------------------------------------------------
QString packageDatabaseMissing() { return QStringLiteral("\u200fproject.db در بسته پیدا نشد."); }
QString notALumoProject() { return QStringLiteral("این فایل یک پروژه\u200cی Lumo نیست."); }
QString manifestMissing() { return QStringLiteral("\u200fmanifest.json در بسته پیدا نشد."); }
QString notALumoPackage() { return QStringLiteral("این فایل یک بسته\u200cی \u2066.lumo\u2069 نیست."); }
QString packageSourceMissing() { return QStringLiteral("فایل مبدأ در این بسته پیدا نشد."); }
QString manifestNotObject() { return QStringLiteral("فایل manifest.json در بسته یک شیء JSON نیست."); }
QString projectNotFound(const QString& id) { return QStringLiteral("پروژه پیدا نشد: ") + id; }
QString projectHasSource(const QString& id) { return QStringLiteral("این پروژه از پیش فایل مبدأ دارد: ") + id; }
QString projectSourceMissing(const QString& id) { return QStringLiteral("فایل مبدأ پروژه پیدا نشد: ") + id; }
QString serverProjectIdEmpty() { return QStringLiteral("شناسه\u200cی پروژه\u200cی سرور خالی است."); }
QString nothingWritten() { return QStringLiteral("هیچ فایلی نوشته نشد."); }

// ---- memory -------------------------------------------------------------------
QString databaseLocked(const QString& fileName) {
    return QStringLiteral("پایگاه داده\u200cی «%1» در دست برنامه\u200cی دیگری قفل است؛ کمی بعد دوباره تلاش کنید.")
        .arg(fileName);
}

QString tmxNotRead(const QString& why, qint64 line, qint64 column) {
    return QStringLiteral("فایل TMX خوانده نشد: %1 (سطر %2، ستون %3)")
        .arg(why, QString::number(line), QString::number(column));
}
QString tmxPieceTooLarge(qint64 bytes) {
    return QStringLiteral("یک تکه\u200cی متن یا نشانه\u200cگذاری بزرگ\u200cتر از %1 بایت است").arg(bytes);
}
QString tmxEndsEarly() { return QStringLiteral("سند پیش از پایانش تمام شده است"); }
QString tmxSegmentTooLong(qint64 characters) {
    return QStringLiteral("یک سگمنت بلندتر از %1 نویسه است").arg(characters);
}
QString tmxHeldUnitsTooLong(qint64 characters) {
    return QStringLiteral("واحدهای پیش از سرآیند روی هم بلندتر از %1 نویسه\u200cاند").arg(characters);
}
QString tmIndexDamaged(const QString& term, qint64 grams) {
    return QStringLiteral("نمایه\u200cی جست\u200cوجوی حافظه\u200cی ترجمه در tm.db آسیب دیده است: %1، %2")
        .arg(term, QString::number(grams));
}
QString tmTagCodesDamaged(const QString& detail) {
    return QStringLiteral("کدهای تگ\u200cهای یک جفت در tm.db آسیب دیده است: ") + detail;
}

// ---- terminology --------------------------------------------------------------
QString forbiddenTermUsed(const QString& targetTerm) {
    return QStringLiteral("اصطلاح ممنوع «") + targetTerm + QStringLiteral("» در مقصد استفاده شده است.");
}
QString requiredTermMissing(const QString& sourceTerm, const QString& targetTerm) {
    return QStringLiteral("معادل اصطلاح «") + sourceTerm + QStringLiteral("» (") + targetTerm +
           QStringLiteral(") در مقصد نیست.");
}
QString csvUnclosedQuote(qint64 line) {
    return QStringLiteral("فایل CSV خراب است: نقل\u200cقولی که در سطر %1 باز شده بسته نشده است؛ چیزی وارد نشد.")
        .arg(line);
}

QString glossaryUpgradeColumnMissing(const QString& fileName, const QString& column) {
    return QStringLiteral("جدول قدیمی واژه\u200cنامه به\u200cروز نمی\u200cشود چون ستونی را ندارد: %1: %2")
        .arg(fileName, column);
}
QString tbxNotWellFormed(const QString& description, qint64 offset) {
    return QStringLiteral("فایل TBX یک XML سالم نیست: %1، بایت %2").arg(description, QString::number(offset));
}

// ---- quality ------------------------------------------------------------------
QString qaEmpty() { return QStringLiteral("سگمنت ترجمه نشده است."); }
QString qaTagsDiffer(int sourceSignatureLength, int targetSignatureLength) {
    return QStringLiteral("تگ\u200cهای درون\u200cمتنی مبدأ و مقصد یکی نیستند (مبدأ %1، مقصد %2).")
        .arg(QString::number(sourceSignatureLength), QString::number(targetSignatureLength));
}
QString qaUntranslated() { return QStringLiteral("مقصد با مبدأ یکسان است؛ به\u200cنظر ترجمه نشده."); }
QString qaForbiddenTerm(const QString& source) {
    return QStringLiteral("اصطلاح ممنوع «%1» در مقصد آمده است.").arg(source);
}
QString qaGlossaryMissing(const QString& source, const QString& target) {
    return QStringLiteral("معادل اصطلاح «%1» («%2») در مقصد نیست.").arg(source, target);
}
QString qaNumbersMismatch(const QString& missing, const QString& extra) {
    QString text = QStringLiteral("اعداد هم\u200cخوان نیستند");
    if (!missing.isEmpty()) text += QStringLiteral("؛ در مقصد نیست: ") + missing;
    if (!extra.isEmpty()) text += QStringLiteral("؛ در مقصد اضافه: ") + extra;
    return text + u'.';
}
QString qaArabicLetters(const QString& pairs) {
    return QStringLiteral("حروف عربی در متن فارسی: ") + pairs + u'.';
}
QString qaZwnjMissing(const QString& words) {
    return QStringLiteral("بدون نیم\u200cفاصله نوشته شده: ") + words + u'.';
}
QString qaPunctuation() {
    return QStringLiteral("علائم نگارشی فارسی نیست یا فاصله\u200cگذاری اشتباه است.");
}
QString qaSpacing() { return QStringLiteral("فاصله\u200cی اضافه در ابتدا/انتها یا بین واژه\u200cها."); }
QString qaEnglishLeftover(const QString& words) {
    return QStringLiteral("واژه\u200cی انگلیسی ترجمه\u200cنشده: ") + words + u'.';
}
QString qaReportHeading() { return QStringLiteral("# گزارش کنترل کیفیت"); }
QString qaReportDate(const QString& timestamp) { return QStringLiteral("- تاریخ: ") + timestamp; }
QString qaReportChecked(int count) {
    return QStringLiteral("- سگمنت\u200cهای بررسی\u200cشده: ") + QString::number(count);
}
QString qaReportCounts(int errors, int warnings, int infos) {
    return QStringLiteral("- خطا: %1 · هشدار: %2 · اطلاع: %3")
        .arg(QString::number(errors), QString::number(warnings), QString::number(infos));
}
QString qaReportSegment(int number) { return QStringLiteral("## سگمنت ") + QString::number(number); }

// ---- alignment ----------------------------------------------------------------

// ---- ocr ----------------------------------------------------------------------
QString ocrIncomplete() { return QStringLiteral("\u200fOCR کامل نیست: Poppler یا Tesseract پیدا نشد. Tesseract را نصب کنید."); }
QString ocrEngineNotInstalled() {
    return QStringLiteral("موتور OCR روی این دستگاه نصب نیست. بسته\u200cی OCR را نصب کنید یا فایل را به Word تبدیل کنید.");
}
QString ocrNoPageOpened() { return QStringLiteral("هیچ صفحه\u200cای برای OCR باز نشد."); }
QString ocrPdfEmpty() { return QStringLiteral("فایل PDF خالی است."); }
QString ocrPdfNotOpened() { return QStringLiteral("\u200fPoppler نتوانست فایل را باز کند."); }
QString ocrPageSizeInvalid() { return QStringLiteral("ابعاد صفحه معتبر نیست."); }
QString ocrBitmapFailed() { return QStringLiteral("ساخت بیت\u200cمپ صفحه شکست خورد."); }
QString ocrLanguageDataMissing() { return QStringLiteral("داده\u200cهای زبان Tesseract پیدا نشد (tessdata)."); }
QString ocrEngineCreateFailed() { return QStringLiteral("ساخت موتور Tesseract شکست خورد."); }
QString ocrLanguageInitFailed(const QString& language) {
    return QStringLiteral("\u200fTesseract با زبان «") + isolated(language) + QStringLiteral("» راه\u200cاندازی نشد (tessdata را بررسی کنید).");
}

QString ocrLibraryNotLoaded(const QString& reason) {
    return QStringLiteral("کتابخانه\u200cی Tesseract بارگذاری نشد: ") + reason;
}

// ---- ai -----------------------------------------------------------------------
QString aiKeySet() { return QStringLiteral("تنظیم شده (رمزگذاری\u200cشده)"); }
QString aiKeyNotSet() { return QStringLiteral("تنظیم نشده"); }

QString aiSegmentEmpty() { return QStringLiteral("سگمنت خالی است."); }
QString aiTagsBroken(const QString& codecError) {
    return QStringLiteral("پیشنهاد تگ\u200cهای درون\u200cمتنی را سالم نگه نداشت و رد شد: ") + codecError;
}
QString aiNotConfigured() { return QStringLiteral("ارائه\u200cدهنده\u200cی AI تنظیم نشده است (آدرس و مدل لازم است)."); }
QString aiConnectionFailed(const QString& failure) {
    return QStringLiteral("اتصال به ارائه\u200cدهنده برقرار نشد: ") + failure;
}
QString aiUnsuccessful(int status, const QString& shortenedBody) {
    return QStringLiteral("پاسخ ناموفق (HTTP %1): ").arg(status) + shortenedBody;
}
QString aiInvalidJson() { return QStringLiteral("پاسخ ارائه\u200cدهنده JSON معتبر نبود."); }
QString aiUnknownStructure() { return QStringLiteral("ساختار پاسخ ناشناخته است."); }
QString aiNoChoices() { return QStringLiteral("پاسخ هیچ گزینه\u200cای نداشت."); }
QString aiNoText() { return QStringLiteral("پاسخ متن ترجمه نداشت."); }
QString aiTimedOut() { return QStringLiteral("درخواست به ارائه\u200cدهنده زمان\u200cبندی شد."); }
QString networkUnavailable(const QString& socketMessage) {
    return QStringLiteral("شبکه در دسترس نیست: ") + socketMessage;
}

// ---- net ----------------------------------------------------------------------
QString proxyInvalid() { return QStringLiteral("آدرس پراکسی معتبر نیست."); }
QString urlInvalid(const QString& url) { return QStringLiteral("آدرس معتبر نیست: ") + url; }
QString responseNotUtf8() { return QStringLiteral("پاسخ سرور UTF-8 معتبر نیست."); }
QString requestTimedOut() { return QStringLiteral("مهلت درخواست تمام شد."); }
QString caCertificatesUnreadable(const QString& path) {
    return QStringLiteral("هیچ گواهی\u200cای از فایل VELMORA_CA_CERTS خوانده نشد: ") + path;
}

// ---- secrets --------------------------------------------------------------------
QString cryptographyNotStarted() { return QStringLiteral("کتابخانه\u200cی رمزنگاری راه\u200cاندازی نشد."); }
QString keyFileNotCreated(const QString& path, const QString& why) {
    return pathFailure(QStringLiteral("فایل کلید ساخته نشد"), path, why);
}
QString keyFileUnusable(const QString& path) { return QStringLiteral("فایل کلید آسیب دیده یا خواندنی نیست: ") + path; }
QString noKeyForProtectedData() { return QStringLiteral("کلیدی برای خواندن داده\u200cی محافظت\u200cشده نیست."); }
QString protectedDataDamaged() { return QStringLiteral("داده\u200cی محافظت\u200cشده آسیب دیده است."); }
QString protectedDataForeign() {
    return QStringLiteral("داده\u200cی محافظت\u200cشده از آنِ کاربر دیگری است یا آسیب دیده است.");
}

// ---- sync ---------------------------------------------------------------------
QString syncSignInFirst() { return QStringLiteral("برای همگام\u200cسازی ابتدا وارد حساب شوید."); }
QString syncNoProjectId() { return QStringLiteral("سرور شناسه\u200cی پروژه را برنگرداند."); }
QString syncHttpsRequired() { return QStringLiteral("آدرس سرور در نسخه\u200cی عرضه باید https باشد."); }
QString syncTimedOut() { return QStringLiteral("درخواست به سرور زمان\u200cبندی شد."); }
QString syncRequestRefused(const QString& path, const QString& detail) {
    return QStringLiteral("سرور درخواست را نپذیرفت: %1: %2").arg(path, detail);
}
QString syncStatusOnly(int status) { return QStringLiteral("پاسخ HTTP %1").arg(status); }
QString syncNotSignedIn() { return QStringLiteral("وارد حساب نشده\u200cاید."); }
QString syncSessionIncomplete() { return QStringLiteral("پاسخ ورود سرور مقدارهای لازم را ندارد."); }
QString syncUnexpectedAnswer(const QString& path) { return QStringLiteral("پاسخ سرور شکل درستی ندارد: ") + path; }
QString syncFieldWrongType(const QString& key) { return QStringLiteral("نوع یک فیلد در پاسخ سرور درست نیست: ") + key; }
QString syncAnswerNotJson(const QString& parserMessage) {
    return QStringLiteral("پاسخ سرور JSON معتبر نیست: ") + parserMessage;
}
QString accountEmailInvalid() { return QStringLiteral("ایمیل معتبر نیست."); }
QString accountPasswordTooShort() { return QStringLiteral("رمز عبور باید حداقل ۱۰ نویسه باشد."); }
QString accountPasswordNeedsLetter() { return QStringLiteral("رمز عبور باید حداقل یک حرف داشته باشد."); }
QString accountPasswordNeedsDigit() { return QStringLiteral("رمز عبور باید حداقل یک رقم داشته باشد."); }
QString accountAlreadyRegistered() {
    return QStringLiteral("این ایمیل قبلاً ثبت شده است؛ از تب «ورود» وارد شوید.");
}
QString accountEmailNotVerified() { return QStringLiteral("ایمیل تأیید نشده است."); }
QString accountInputInvalid() { return QStringLiteral("اطلاعات ورودی معتبر نیست؛ ایمیل و رمز را بررسی کنید."); }
QString accountServerUnavailable() { return QStringLiteral("سرور همگام\u200cسازی در دسترس نیست."); }
QString accountSyncUnavailable() { return QStringLiteral("همگام\u200cسازی در دسترس نیست."); }
QString accountCodeMissing() { return QStringLiteral("کد را وارد کنید."); }
QString accountCodeRejected() { return QStringLiteral("کد درست نیست یا منقضی شده است."); }

// ---- app ----------------------------------------------------------------------
QString noFile() { return QStringLiteral("بدون فایل"); }
QString ocrOffer() { return QStringLiteral(" می\u200cتوانید OCR را اجرا کنید."); }
QString importFileLabel() { return QStringLiteral("ورود فایل"); }
QString sourceFileLabel() { return QStringLiteral("فایل مبدأ"); }
QString lumoPackageLabel() { return QStringLiteral("پروژه\u200cی Lumo (*.lumo)"); }
QString selectSegmentFirst() { return QStringLiteral("اول یک سگمنت را انتخاب کن."); }
QString matchTagsToPlace(const QString& placeholders) {
    return QStringLiteral("تطابق درج شد؛ این تگ\u200cها را خودت در ترجمه بگذار: ") + placeholders;
}
QString fileLanguagesUnknown() { return QStringLiteral("زبان\u200cهای فایل مشخص نیست."); }
QString targetEmptyTranslateFirst() { return QStringLiteral("مقصد خالی است؛ اول ترجمه کن."); }
QString alignSourceLabel() { return QStringLiteral("متن مبدأ"); }
QString alignTargetLabel() { return QStringLiteral("متن مقصد"); }
QString termFieldsRequired() { return QStringLiteral("اصطلاح مبدأ و معادل مقصد الزامی است."); }
QString storeCannotPack() { return QStringLiteral("این ذخیره\u200cگاه، بسته\u200cی \u2066.lumo\u2069 را پشتیبانی نمی\u200cکند."); }
QString pretranslating() { return QStringLiteral("پیش\u200cترجمه از حافظه"); }
QString aligning() { return QStringLiteral("هم\u200cترازی متن\u200cها"); }
QString recognisingText() { return QStringLiteral("تشخیص متن با OCR"); }
QString ocrFoundNoText() { return QStringLiteral("\u200fOCR متنی پیدا نکرد."); }
QString chooseSegmentFirst() { return QStringLiteral("ابتدا یک سگمنت را انتخاب کنید."); }
QString aiServiceNotSet() { return QStringLiteral("ارائه\u200cدهنده\u200cی AI تنظیم نشده است."); }
QString serverTextBreaksTags() {
    return QStringLiteral("این سگمنت تگ دارد؛ متن سرور بدون تگ آن را خراب می\u200cکند.");
}
QString importingMemory() { return QStringLiteral("درون\u200cریزی حافظه\u200cی ترجمه"); }
QString readingDocument() { return QStringLiteral("خواندن سند"); }
QString memoryBusy() { return QStringLiteral("حافظه\u200cی ترجمه در حال درون\u200cریزی است؛ کمی صبر کنید."); }
QString syncProjectClosed() { return QStringLiteral("پروژه پیش از پایان همگام\u200cسازی بسته شد."); }

QString demoNotOpened(const QString& why) { return QStringLiteral("سند نمونه باز نشد: ") + why; }

// ---- xliff --------------------------------------------------------------------
QString xliffNotUtf8() {
    return QStringLiteral("فایل UTF-8 معتبر نیست. آن را با کدگذاری UTF-8 یا UTF-16 ذخیره کنید و دوباره امتحان کنید.");
}
QString xliffUtf16OddLength() { return QStringLiteral("فایل UTF-16 تعداد بایت فرد دارد."); }
QString xliffFileEmpty() { return QStringLiteral("فایل خالی است."); }
QString xliffInvalidXml(const QString& detail) { return QStringLiteral("ساختار XML فایل معتبر نیست: ") + detail; }
QString xmlErrorAt(const QString& description, qint64 offset) {
    return QStringLiteral("%1، بایت %2").arg(description, QString::number(offset));
}
QString xmlNoRootElement() { return QStringLiteral("عنصر ریشه پیدا نشد"); }
QString xmlUnbalanced() { return QStringLiteral("عنصرها درست بسته نشده\u200cاند"); }
QString xmlTooManyNamespaceScopes() { return QStringLiteral("دامنه\u200cهای فضای نام بیش از اندازه\u200cاند"); }
QString xmlInlineTooDeep(qint64 levels) {
    return QStringLiteral("تگ\u200cهای درون\u200cمتنی بیش از %1 لایه تودرتو هستند").arg(levels);
}
QString xliffRootNotXliff(const QString& localName) {
    return QStringLiteral("عنصر ریشه\u200cی فایل <xliff> نیست: <%1>").arg(localName);
}
QString xliffVersionUnsupported(const QString& version) {
    return QStringLiteral("نسخه\u200cی «%1» از XLIFF پشتیبانی نمی\u200cشود؛ فقط XLIFF 1.2 خوانده می\u200cشود.")
        .arg(version);
}

// ---- cli ----------------------------------------------------------------------
QString changeRowFailed(qint64 line, const QString& problem) {
    return QStringLiteral("سطر %1: %2").arg(QString::number(line), problem);
}
QString changeRowFieldCount(qint64 found) {
    return QStringLiteral("سه فیلد جداشده با Tab لازم است (unit_id، mid، text)، %1 فیلد آمد").arg(found);
}
QString changeRowNoSegment(const QString& unitId) {
    return QStringLiteral("سگمنتی با شناسه\u200cی واحد «%1» نیست").arg(unitId);
}
QString changeRowNoSegmentWithMid(const QString& unitId, const QString& mid) {
    return QStringLiteral("سگمنتی با شناسه\u200cی واحد «%1» و mid «%2» نیست").arg(unitId, mid);
}
QString moreNotes(qint64 count) { return QStringLiteral("… و %1 یادداشت دیگر").arg(count); }
QString notAConflict(const QString& unitId) {
    return QStringLiteral("این واحد در ناسازگاری\u200cهای این همگام\u200cسازی نیست: ") + unitId;
}
QString syncDidNotRun() { return QStringLiteral("همگام\u200cسازی اجرا نشد."); }

// ---- ui -----------------------------------------------------------------------
QString isolated(const QString& text) { return QChar(0x2068) + text + QChar(0x2069); }

QString ribbonEdit() { return QStringLiteral("ویرایش"); }
QString commandUndo() { return QStringLiteral("واگرد"); }
QString commandFillRepetitions() { return QStringLiteral("پر کردن تکرارها"); }
QString commandFillRepetitionsTooltip() {
    return QStringLiteral("با تأیید یک سگمنت، سگمنت‌های تکراری خالی یا پیش‌ترجمه‌شده با همان ترجمه پر می‌شوند (پیش‌نویس). این انتخاب در پروژه می‌ماند.");
}
QString commandRedo() { return QStringLiteral("ازنو"); }
QString commandFind() { return QStringLiteral("جست\u200cوجو"); }
QString commandReplace() { return QStringLiteral("جایگزینی"); }
QString findPlaceholder() { return QStringLiteral("جست\u200cوجو در سگمنت\u200cها…"); }
QString findInBoth() { return QStringLiteral("مبدأ و ترجمه"); }
QString findInSource() { return QStringLiteral("مبدأ"); }
QString findInTarget() { return QStringLiteral("ترجمه"); }
QString findOptions() { return QStringLiteral("گزینه\u200cها"); }
QString findPersianAware() { return QStringLiteral("فارسی\u200cآگاه (ی و ک عربی، نیم\u200cفاصله، ارقام)"); }
QString findMatchCase() { return QStringLiteral("حروف کوچک و بزرگ"); }
QString findWholeWord() { return QStringLiteral("فقط واژه\u200cی کامل"); }
QString findRegex() { return QStringLiteral("عبارت باقاعده"); }
QString findPrevious() { return QStringLiteral("مورد قبلی (Shift+F3)"); }
QString findNext() { return QStringLiteral("مورد بعدی (F3)"); }
QString closeFind() { return QStringLiteral("بستن جست\u200cوجو"); }
QString replacePlaceholder() { return QStringLiteral("جایگزین با…"); }
QString replaceOne() { return QStringLiteral("جایگزینی"); }
QString replaceEvery() { return QStringLiteral("جایگزینی همه"); }
QString findPatternBroken() { return QStringLiteral("الگو نادرست است"); }
QString findNothing() { return QStringLiteral("یافت نشد"); }
QString nOfM(int n, int m) { return persianDigits(n) + QStringLiteral(" از ") + persianDigits(m); }
QString replacedEverywhere(int replaced, int segments, int skipped) {
    QString text = persianDigits(replaced) + QStringLiteral(" مورد در ") + persianDigits(segments) +
                   QStringLiteral(" سگمنت جایگزین شد.");
    if (skipped > 0)
        text += u' ' + persianDigits(skipped) + QStringLiteral(" سگمنت دست نخورد (قفل یا تگ\u200cهای ناقص).");
    return text;
}
QString filterAllStates() { return QStringLiteral("همه\u200cی وضعیت\u200cها"); }
QString filterNotConfirmed() { return QStringLiteral("تأییدنشده"); }
QString filterTextPlaceholder() { return QStringLiteral("صافی متن…"); }
QString filterMore() { return QStringLiteral("صافی\u200cها"); }
QString filterQa() { return QStringLiteral("یافته\u200cهای کنترل کیفیت"); }
QString filterQaErrors() { return QStringLiteral("خطاها"); }
QString filterQaWarnings() { return QStringLiteral("هشدارها"); }
QString filterBand() { return QStringLiteral("تطابق پیش\u200cترجمه"); }
QString filterAny() { return QStringLiteral("همه"); }
QString filterBandExact() { return QStringLiteral("۱۰۰٪"); }
QString filterBand95() { return QStringLiteral("۹۵ تا ۹۹٪"); }
QString filterBand85() { return QStringLiteral("۸۵ تا ۹۴٪"); }
QString filterBandUnfilled() { return QStringLiteral("پیش\u200cترجمه\u200cنشده"); }
QString filterRepetitions() { return QStringLiteral("فقط تکرارها"); }
QString filterLocked() { return QStringLiteral("فقط قفل\u200cشده\u200cها"); }
QString filterChanged() { return QStringLiteral("تغییرکرده از زمان باز شدن"); }
QString filterClear() { return QStringLiteral("برداشتن صافی"); }
QString persianDigits(const QString& text) {
    static const QString kDigits = QStringLiteral("۰۱۲۳۴۵۶۷۸۹");
    QString out = text;
    for (QChar& c : out)
        if (c >= u'0' && c <= u'9') c = kDigits[c.unicode() - u'0'];
    return out;
}
QString persianDigits(qint64 number) { return persianDigits(QString::number(number)); }
QString clockText(const QDateTime& time) {
    const QTime local = time.toLocalTime().time();
    return persianDigits(QStringLiteral("%1:%2").arg(local.hour(), 2, 10, QLatin1Char('0'))
                             .arg(local.minute(), 2, 10, QLatin1Char('0')));
}
QString startupFailed(const QString& detail) {
    return QStringLiteral("داده\u200cهای Lumo باز نشد: ") + detail;
}
QString sectionProjects() { return QStringLiteral("پروژه\u200cها"); }
QString sectionMemory() { return QStringLiteral("حافظه"); }
QString sectionGlossary() { return QStringLiteral("واژه\u200cنامه"); }
QString sectionSettings() { return QStringLiteral("تنظیمات"); }
QString menu() { return QStringLiteral("منو"); }
QString lightMode() { return QStringLiteral("حالت روز"); }
QString darkMode() { return QStringLiteral("حالت شب"); }
QString signIn() { return QStringLiteral("ورود"); }
QString accountFallback() { return QStringLiteral("حساب"); }
QString unsavedChanges() { return QStringLiteral("تغییرات ذخیره\u200cنشده"); }
QString allSaved() { return QStringLiteral("ذخیره\u200cشده"); }
QString ribbonFile() { return QStringLiteral("فایل"); }
QString ribbonTranslate() { return QStringLiteral("ترجمه"); }
QString ribbonExport() { return QStringLiteral("خروجی"); }
QString addFile() { return QStringLiteral("افزودن فایل"); }
QString openProjectFile() { return QStringLiteral("باز کردن پروژه"); }
QString saveProjectFile() { return QStringLiteral("ذخیره"); }
QString aiSuggestion() { return QStringLiteral("پیشنهاد AI"); }
QString bilingual() { return QStringLiteral("دوزبانه"); }
QString saveAsNew() { return QStringLiteral("با نام جدید"); }
QString copySourceToTarget() { return QStringLiteral("کپی مبدأ در مقصد"); }
QString setStateAction(const QString& state) { return QStringLiteral("وضعیت: ") + state; }
QString saveAsNewTooltip() { return QStringLiteral("خروجی با نام یا جای تازه؛ همیشه می‌پرسد کجا"); }
QString exportXliffAction() { return QStringLiteral("XLIFF"); }
QString exportXliffTooltip() { return QStringLiteral("خروجی XLIFF با همه‌ی ترجمه‌ها، برای ابزارهای دیگر"); }
QString saveTooltip(const QString& format) {
    return QStringLiteral("خروجی ") + format + QStringLiteral(" با ترجمه\u200cها");
}
QString progressOf(qint64 done, qint64 total) { return persianDigits(done) + QStringLiteral(" از ") + persianDigits(total); }
QString languagePairText(const QString& source, const QString& target) {
    return source + QStringLiteral(" → ") + target;
}
QString tabEdit() { return QStringLiteral("ویرایش"); }
QString tabPreview() { return QStringLiteral("پیش\u200cنمایش"); }
QString tabQuality() { return QStringLiteral("کیفیت"); }
QString bomSuffix() { return QStringLiteral(" • BOM"); }
QString fileCount(qint64 count) { return persianDigits(count) + QStringLiteral(" فایل"); }
QString segmentCount(qint64 count) { return persianDigits(count) + QStringLiteral(" سگمنت"); }
QString autosaveOn() { return QStringLiteral("ذخیره خودکار فعال"); }
QString autosaveAt(const QString& clock) { return QStringLiteral("ذخیره خودکار ") + clock; }
QString syncNoAccount() { return QStringLiteral("همگام\u200cسازی (بدون حساب)"); }
QString syncRunning() { return QStringLiteral("همگام\u200cسازی…"); }
QString syncIdle() { return QStringLiteral("همگام\u200cسازی"); }
QString syncLastAt(const QString& clock) { return QStringLiteral("همگام\u200cسازی ") + clock; }
QString syncTooltipSignedIn() { return QStringLiteral("ارسال تغییرات و دریافت ترجمه\u200cهای تازه"); }
QString syncTooltipSignedOut() { return QStringLiteral("برای همگام\u200cسازی از چیپ حساب وارد شوید"); }
QString projectOpened() { return QStringLiteral("پروژه باز شد."); }
QString packageNotOpened() { return QStringLiteral("بسته\u200cی \u2066.lumo\u2069 باز نشد."); }
QString packageSaved() { return QStringLiteral("پروژه در بسته\u200cی \u2066.lumo\u2069 ذخیره شد."); }
QString exportSaved(const QString& format) { return QStringLiteral("خروجی ") + format + QStringLiteral(" ذخیره شد."); }
QString exportSavedAsNew() { return QStringLiteral("خروجی با نام جدید ذخیره شد."); }
QString xliffExported() { return QStringLiteral("خروجی XLIFF ذخیره شد."); }
QString aiSuggestionReady() { return QStringLiteral("پیشنهاد AI آماده است؛ ببین و بپذیر."); }
QString bilingualSaved() { return QStringLiteral("فایل بازبینی دوزبانه ذخیره شد."); }
QString bilingualFailed() { return QStringLiteral("خروجی دوزبانه انجام نشد."); }
QString syncSignInFirstNotice() { return QStringLiteral("برای همگام\u200cسازی ابتدا از چیپ حساب وارد شوید."); }
QString syncFailed() { return QStringLiteral("همگام\u200cسازی انجام نشد."); }
QString syncResult(qint64 pushed, qint64 pulled, qint64 conflicts) {
    return QStringLiteral("همگام\u200cسازی شد: ") + persianDigits(pushed) + QStringLiteral(" ارسال، ") +
           persianDigits(pulled) + QStringLiteral(" دریافت، ") + persianDigits(conflicts) + QStringLiteral(" تعارض.");
}
QString memoryNeedsWiderWindow() {
    return QStringLiteral("پنل حافظه\u200cی ترجمه در پنجره\u200cی پهن\u200cتر از ۱۲۰۰ پیکسل کنار سند دیده می\u200cشود؛ پنجره را پهن\u200cتر کنید.");
}
QString memoryNeedsDocument() { return QStringLiteral("برای دیدن حافظه\u200cی ترجمه اول یک فایل باز کنید."); }
QString fileNotImportable(const QString& fileName) {
    return QStringLiteral("«") + isolated(fileName) + QStringLiteral("» باز نشد.");
}
QString leaveGuardTitle(const QString& format) {
    return QStringLiteral("خروجی ") + format + QStringLiteral(" به\u200cروز نیست");
}
QString leaveGuardText(const QString& format) {
    return QStringLiteral("تغییرات در پروژه ذخیره شده\u200cاند، اما فایل ") + format +
           QStringLiteral(" هنوز خروجی گرفته نشده است. قبل از ادامه چه کار کنم؟");
}
QString cancel() { return QStringLiteral("انصراف"); }
QString continueWithoutExport() { return QStringLiteral("ادامه بدون خروجی"); }
QString exportNow() { return QStringLiteral("گرفتن خروجی"); }
QString deleteProjectTitle() { return QStringLiteral("حذف پروژه"); }
QString deleteProjectText(const QString& name) {
    return QStringLiteral("پروژه\u200cی «") + name + QStringLiteral("» و فایل منبع کپی\u200cشده\u200cی آن حذف شود؟");
}
QString deleteAction() { return QStringLiteral("حذف"); }
QString scannedPdfTitle() { return QStringLiteral("\u200fPDF اسکن\u200cشده"); }
QString scannedPdfAsk(const QString& name) {
    return QStringLiteral("«") + isolated(name) + QStringLiteral("» لایه\u200cی متنی ندارد. متن با OCR استخراج شود؟\n") +
           QStringLiteral("این کار ممکن است چند دقیقه طول بکشد.");
}
QString scannedPdfNoEngine(const QString& name) {
    return QStringLiteral("«") + isolated(name) + QStringLiteral("» لایه\u200cی متنی ندارد و موتور OCR روی این دستگاه پیدا نشد.\n") +
           QStringLiteral("برای فعال\u200cسازی، Tesseract را نصب کنید یا فایل را به Word تبدیل کنید.");
}
QString ocrLanguageLabel() { return QStringLiteral("زبان متن در تصویر"); }
QString closeAction() { return QStringLiteral("بستن"); }
QString runOcrAction() { return QStringLiteral("\u200fOCR کن"); }
QString ocrLanguageName(const QString& code) {
    static const QHash<QString, QString> kNames{
        {QStringLiteral("eng"), QStringLiteral("انگلیسی")},   {QStringLiteral("deu"), QStringLiteral("آلمانی")},
        {QStringLiteral("fra"), QStringLiteral("فرانسوی")},   {QStringLiteral("spa"), QStringLiteral("اسپانیایی")},
        {QStringLiteral("ita"), QStringLiteral("ایتالیایی")}, {QStringLiteral("fas"), QStringLiteral("فارسی")},
        {QStringLiteral("ara"), QStringLiteral("عربی")},      {QStringLiteral("tur"), QStringLiteral("ترکی")},
        {QStringLiteral("rus"), QStringLiteral("روسی")},
    };
    return kNames.value(code, code);
}
QString ocrLinesExtracted(qint64 lines) { return persianDigits(lines) + QStringLiteral(" خط از PDF استخراج شد."); }
QString ocrNoResult() { return QStringLiteral("\u200fOCR نتیجه\u200cای نداشت."); }
QString dashboardTitle() { return QStringLiteral("پروژه\u200cها"); }
QString dashboardSubtitle() { return QStringLiteral("پروژه\u200cای را ادامه دهید یا یکی بسازید"); }
QString sampleFile() { return QStringLiteral("فایل نمونه"); }
QString openLumoPackage() { return QStringLiteral("باز کردن بسته\u200cی \u2066.lumo\u2069"); }
QString newProject() { return QStringLiteral("پروژه جدید"); }
QString noProjectsYet() { return QStringLiteral("هنوز پروژه\u200cای نساخته\u200cاید."); }
QString filterProjects() { return QStringLiteral("جست\u200cوجوی پروژه با نام…"); }
QString noProjectMatches() { return QStringLiteral("پروژه\u200cای با این نام پیدا نشد."); }
QString deleteProjectTooltip() { return QStringLiteral("حذف پروژه"); }
QString continueProject() { return QStringLiteral("ادامه"); }
QString importProjectReady() { return QStringLiteral("پروژه آماده است"); }
QString importProjectReadyNamed(const QString& name) {
    return QStringLiteral("پروژه\u200cی «") + name + QStringLiteral("» آماده است");
}
QString importLanguagePair(const QString& pair) { return QStringLiteral("جفت زبان: ") + pair; }
QString importHint() {
    return QStringLiteral("فایل مبدأ را وارد کنید تا Lumo آن را به سگمنت بشکند و جدول ترجمه باز شود.");
}
QString importSource() { return QStringLiteral("ورود فایل مبدأ"); }
QString importNote() {
    return QStringLiteral("فایل اصلی دست\u200cنخورده می\u200cماند؛ خروجی در همان قالب و با ترجمه\u200cها ذخیره می\u200cشود.");
}
QString runQaAction() { return QStringLiteral("اجرای QA"); }
QString qaNotRunYet() { return QStringLiteral("هنوز QA اجرا نشده است."); }
QString qaNoIssues() { return QStringLiteral("هیچ ایرادی پیدا نشد."); }
QString columnNumber() { return QStringLiteral("#"); }
QString columnState() { return QStringLiteral("وضعیت"); }
QString columnSource() { return QStringLiteral("مبدأ"); }
QString columnTarget() { return QStringLiteral("مقصد"); }

// ---- the translation grid ------------------------------------------------------

QString targetHint() { return QStringLiteral("ترجمه را اینجا بنویسید…"); }
QString tagsCaption() { return QStringLiteral("تگ\u200cها:"); }
QString missingTagsKeys() {
    return QStringLiteral("F8 تگ بعدی را که در متن نیست می\u200cگذارد و Ctrl+F8 همه\u200cی تگ\u200cهای جاافتاده را.");
}
QString glossaryCaption() { return QStringLiteral("واژه\u200cنامه:"); }
QString tagChip(qint64 number, const QString& name) {
    return QStringLiteral("[[") + QString::number(number) + QStringLiteral("]] ") + name;
}
// The chip reads right to left: the arrow points from the source on its right to the target.
QString termChip(const QString& source, const QString& target) {
    return isolated(source) + QStringLiteral(" ← ") + isolated(target);
}
QString uncommittedOffer() {
    return QStringLiteral("متنی که پیش\u200cتر در این سگمنت نوشتید ثبت نشده بود.");
}
QString uncommittedRestore() { return QStringLiteral("بازگرداندن"); }
QString uncommittedDiscard() { return QStringLiteral("کنار گذاشتن"); }
QString aiBoxTitle() { return QStringLiteral("پیشنهاد AI"); }
QString copySuggestionTooltip() { return QStringLiteral("کپی پیشنهاد"); }
QString acceptSuggestion() { return QStringLiteral("پذیرش"); }
QString dismissSuggestion() { return QStringLiteral("رد"); }
QString copySuggestion() { return QStringLiteral("کپی"); }
QString aiForSegment() { return QStringLiteral("ترجمه این سگمنت با هوش مصنوعی"); }
QString addSelectionToGlossary(const QString& selection) {
    return QStringLiteral("«") + isolated(selection) + QStringLiteral("» را به واژه\u200cنامه اضافه کن");
}
QString findPatternInvalid(const QString& detail) {
    return QStringLiteral("عبارت باقاعده درست نیست: ") + detail;
}
QString findHitGone() { return QStringLiteral("این مورد دیگر در ترجمه نیست؛ دوباره جست‌وجو کنید."); }
QString segmentLocked() { return QStringLiteral("این سگمنت قفل است و ویرایش نمی\u200cشود."); }
QString noteMarkerTooltip(const QString& note) { return QStringLiteral("یادداشت: ") + note; }
QString termAddedFromSelection(const QString& selection) {
    return QStringLiteral("«") + isolated(selection) +
           QStringLiteral("» به واژه\u200cنامه اضافه شد و از این پس همین\u200cطور ترجمه می\u200cشود.");
}

// ---- the translation-memory panel ------------------------------------------------

QString tmTitle() { return QStringLiteral("حافظه\u200cی ترجمه"); }
QString tmPairs(qint64 count) { return persianDigits(count) + QStringLiteral(" جفت"); }
QString tmHint() { return QStringLiteral("روی یک سگمنت کلیک کن تا پیشنهادهای حافظه\u200cی ترجمه را ببینی."); }
QString tmSearching() { return QStringLiteral("در حال جست\u200cوجو…"); }
QString tmNoMatch() { return QStringLiteral("تطابقی پیدا نشد."); }
QString tmExact() { return QStringLiteral("دقیق"); }
QString tmPercent(qint64 percent) { return persianDigits(percent) + QStringLiteral("٪"); }
QString tmInsert() { return QStringLiteral("درج"); }
QString tmAddPair() { return QStringLiteral("افزودن این جفت به TM"); }
QString tmImportTmx() { return QStringLiteral("ورود TMX"); }
QString tmExportTmx() { return QStringLiteral("خروجی TMX"); }
QString tmAlign() { return QStringLiteral("هم\u200cترازی متن موازی"); }
QString tmPretranslate() { return QStringLiteral("پیش\u200cترجمه از TM"); }
QString tmReport() { return QStringLiteral("گزارش پیش\u200cترجمه (CSV)"); }
QString tmPairAdded() { return QStringLiteral("جفت به حافظه\u200cی ترجمه اضافه شد."); }
QString tmxImportedCounts(qint64 imported, qint64 duplicates, qint64 skipped) {
    return persianDigits(imported) + QStringLiteral(" جفت تازه به حافظه اضافه شد؛ ") + persianDigits(duplicates) +
           QStringLiteral(" جفت تکراری بود (از پیش در حافظه)؛ ") + persianDigits(skipped) +
           QStringLiteral(" مورد ناخوانا یا خالی بود و کنار گذاشته شد.");
}
QString tmxSaved() { return QStringLiteral("فایل TMX ذخیره شد."); }
QString tmAligned(qint64 imported, qint64 skipped, qint64 confidence) {
    return persianDigits(imported) + QStringLiteral(" جفت هم\u200cتراز به TM اضافه شد؛ ") + persianDigits(skipped) +
           QStringLiteral(" خط کنار گذاشته شد (میانگین اعتماد ") + persianDigits(confidence) + QStringLiteral("٪).");
}
QString tmPretranslated(qint64 filled, qint64 percent, qint64 noMatch, qint64 already, qint64 tagged) {
    return persianDigits(filled) + QStringLiteral(" سگمنت پر شد (") + persianDigits(tagged) +
           QStringLiteral(" تگ\u200cدار، میانگین ") + persianDigits(percent) + QStringLiteral("٪) · ") +
           persianDigits(noMatch) + QStringLiteral(" بی\u200cتطابق · ") + persianDigits(already) +
           QStringLiteral(" از قبل ترجمه\u200cشده.");
}
QString csvReportSaved() { return QStringLiteral("گزارش CSV ذخیره شد."); }
QString runPretranslateFirst() { return QStringLiteral("اول پیش\u200cترجمه را اجرا کنید."); }

QString noPreview() { return QStringLiteral("پیش\u200cنمایشی برای نمایش نیست."); }

// ---- the QA dialog and the quality view -------------------------------------------

QString qaDialogTitle() { return QStringLiteral("کنترل کیفیت"); }
QString qaReportAction() { return QStringLiteral("گزارش"); }
QString qaGoToSegment() { return QStringLiteral("رفتن به این سگمنت"); }
QString qaCloseOnGo() { return QStringLiteral("بستن پس از رفتن به سگمنت"); }
QString qaFixPreviewTitle(qint64 count) {
    return persianDigits(count) + QStringLiteral(" سگمنت به این شکل اصلاح می\u200cشود");
}
QString qaFixPreviewLine(qint64 number, const QString& before, const QString& after) {
    // Each text isolated, so a target that starts with a Latin word keeps the line right to left.
    return persianDigits(number) + QStringLiteral(". ") + isolated(before) + QStringLiteral(" ← ") + isolated(after);
}
QString qaFixApply() { return QStringLiteral("اعمال اصلاح\u200cها"); }
QString qaFixAll(qint64 fixable) { return QStringLiteral("اصلاح خودکار (") + QString::number(fixable) + u')'; }
QString qaFullReport() { return QStringLiteral("گزارش کامل (Markdown)"); }
QString qaErrorChip(qint64 count) { return persianDigits(count) + QStringLiteral(" خطا"); }
QString qaWarningChip(qint64 count) { return persianDigits(count) + QStringLiteral(" هشدار"); }
QString qaInfoChip(qint64 count) { return persianDigits(count) + QStringLiteral(" اطلاع"); }
QString qaFixableChip(qint64 count) { return persianDigits(count) + QStringLiteral(" قابل اصلاح"); }
QString qaFixableTooltip() { return QStringLiteral("قابل اصلاح خودکار"); }
QString qaIssueLine(const QString& message, const QString& code) {
    return message + QStringLiteral("  (") + code + u')';
}
QString qaReportSaved() { return QStringLiteral("گزارش QA ذخیره شد."); }
QString qaReportNotSaved() { return QStringLiteral("ذخیره\u200cی گزارش انجام نشد."); }
QString qaSegmentsFixed(qint64 count) { return QString::number(count) + QStringLiteral(" سگمنت اصلاح شد."); }

// ---- ui: dialogs --------------------------------------------------------------
QString languageName(const QString& code) {
    static const QHash<QString, QString> names{
        {QStringLiteral("en"), QStringLiteral("انگلیسی")},   {QStringLiteral("fa"), QStringLiteral("فارسی")},
        {QStringLiteral("de"), QStringLiteral("آلمانی")},    {QStringLiteral("fr"), QStringLiteral("فرانسوی")},
        {QStringLiteral("es"), QStringLiteral("اسپانیایی")}, {QStringLiteral("it"), QStringLiteral("ایتالیایی")},
        {QStringLiteral("ar"), QStringLiteral("عربی")},      {QStringLiteral("tr"), QStringLiteral("ترکی")},
        {QStringLiteral("ru"), QStringLiteral("روسی")}};
    return names.value(code, code);
}
QString wizardTitle() { return QStringLiteral("ساخت پروژه جدید"); }
QString wizardStepBasics() { return QStringLiteral("اطلاعات پایه"); }
QString wizardStepResources() { return QStringLiteral("منابع"); }
QString wizardStepTemplate() { return QStringLiteral("قالب و تأیید"); }
QString projectNameLabel() { return QStringLiteral("نام پروژه"); }
QString sourceLanguageLabel() { return QStringLiteral("زبان مبدأ"); }
QString targetLanguageLabel() { return QStringLiteral("زبان مقصد"); }
QString projectNameRequired() { return QStringLiteral("نام پروژه را وارد کنید."); }
QString languagesMustDiffer() { return QStringLiteral("زبان مبدأ و مقصد نباید یکی باشند."); }
QString previousStep() { return QStringLiteral("قبلی"); }
QString nextStep() { return QStringLiteral("بعدی"); }
QString createProject() { return QStringLiteral("ساخت پروژه"); }
QString memoryResource() { return QStringLiteral("حافظه\u200cی ترجمه (TM)"); }
QString glossaryResource() { return QStringLiteral("واژه\u200cنامه"); }
QString noResourceChosen() { return QStringLiteral("منبعی انتخاب نشده است"); }
QString addAction() { return QStringLiteral("افزودن"); }
QString localDataNote() {
    return QStringLiteral("پروژه\u200cها و تنظیمات محلی\u200cاند؛ هیچ داده\u200cای بدون اجازه بیرون نمی\u200cرود.");
}
QString templateHeading() { return QStringLiteral("قالب پروژه"); }
QString templateStandard() { return QStringLiteral("قالب استاندارد حرفه\u200cای"); }
QString templateStandardNote() { return QStringLiteral("تنظیمات پیش\u200cفرض برای اکثر پروژه\u200cها"); }
QString templateQuick() { return QStringLiteral("قالب سریع (Quick)"); }
QString templateQuickNote() { return QStringLiteral("بدون بررسی\u200cهای QA پیچیده"); }
QString memoryImportFailed(const QString& detail) {
    return QStringLiteral("حافظه\u200cی ترجمه وارد نشد: %1").arg(detail);
}
QString glossaryImportFailed(const QString& detail) {
    return QStringLiteral("واژه\u200cنامه وارد نشد: %1").arg(detail);
}
QString glossaryTitle() { return QStringLiteral("واژه\u200cنامه"); }
QString termCount(qint64 count) { return persianDigits(count) + QStringLiteral(" اصطلاح"); }
QString importCsvAction() { return QStringLiteral("ورود CSV"); }
QString exportCsvAction() { return QStringLiteral("خروجی CSV"); }
QString importTbxAction() { return QStringLiteral("ورود TBX"); }
QString exportTbxAction() { return QStringLiteral("خروجی TBX"); }
QString sourceTermHint() { return QStringLiteral("اصطلاح مبدأ"); }
QString targetTermHint() { return QStringLiteral("معادل مقصد"); }
QString definitionHint() { return QStringLiteral("توضیح (اختیاری)"); }
QString forbiddenBadge() { return QStringLiteral("ممنوع"); }
QString searchTermsHint() { return QStringLiteral("جست\u200cوجوی اصطلاح…"); }
QString noTermsYet() { return QStringLiteral("هنوز اصطلاحی ثبت نشده است."); }
QString projectTermBadge() { return QStringLiteral("پروژه"); }
QString globalTermBadge() { return QStringLiteral("همگانی"); }
QString editTermTooltip() { return QStringLiteral("ویرایش اصطلاح"); }
QString deleteTermTooltip() { return QStringLiteral("حذف اصطلاح"); }
QString saveAction() { return QStringLiteral("ذخیره"); }
QString csvImported(qint64 imported, qint64 skipped) {
    return persianDigits(imported) + QStringLiteral(" اصطلاح وارد شد؛ ") + persianDigits(skipped) +
           QStringLiteral(" رد شد.");
}
QString csvSaved() { return QStringLiteral("فایل CSV ذخیره شد."); }
QString tbxImported(qint64 entries, qint64 skipped) {
    return persianDigits(entries) + QStringLiteral(" اصطلاح از TBX وارد شد (") + persianDigits(skipped) +
           QStringLiteral(" مورد رد شد).");
}
QString tbxSaved() { return QStringLiteral("فایل TBX ذخیره شد."); }
QString quickTermTitle() { return QStringLiteral("افزودن به واژه\u200cنامه"); }
QString quickTermExplanation() {
    return QStringLiteral(
        "واژه\u200cنامه با حافظه\u200cی ترجمه فرق دارد: اینجا واژه/نام ثبت می\u200cشود و در همه\u200cی "
        "سگمنت\u200cها و در ترجمه\u200cی هوش مصنوعی همین معادل به\u200cکار می\u200cرود.");
}
QString quickTermSourceLabel() { return QStringLiteral("واژه یا نام در متن مبدأ"); }
QString doNotTranslate() { return QStringLiteral("اسم است؛ ترجمه نشود (مثل اسم شخصیت یا برند)"); }
QString doNotTranslateNote() { return QStringLiteral("در خروجی همان\u200cطور که در مبدأ آمده می\u200cماند."); }
QString quickTermTargetLabel() { return QStringLiteral("معادل در متن مقصد"); }
QString targetIsSource() {
    return QStringLiteral("چون «ترجمه نشود» انتخاب شده، معادل همان واژه\u200cی مبدأ است.");
}
QString targetUsedExactly() { return QStringLiteral("دقیقاً همین معادل در ترجمه\u200cها به\u200cکار می\u200cرود."); }
QString everyProject() { return QStringLiteral("در همه\u200cی پروژه\u200cها استفاده شود"); }
QString everyProjectWithoutProject() {
    return QStringLiteral("پروژه\u200cای باز نیست؛ واژه همگانی ذخیره می\u200cشود.");
}
QString everyProjectDefault() {
    return QStringLiteral("پیش\u200cفرض: فقط در همین پروژه. با این تیک، واژه\u200cی همگانی می\u200cشود.");
}
QString definitionExample() { return QStringLiteral("مثلاً: اسم شخصیت اصلی"); }
QString termAdded(const QString& source) { return QStringLiteral("«%1» به واژه\u200cنامه افزوده شد.").arg(source); }
QString settingsTitle() { return QStringLiteral("تنظیمات"); }
QString versionLabel() { return QStringLiteral("نسخه"); }
QString versionText(const QString& version) { return QStringLiteral("نسخه ") + version; }
QString settingsSections() {
    return QStringLiteral("عمومی|ویرایشگر|فیلترها|OCR|هوش مصنوعی|همگام\u200cسازی|درباره");
}
QString settingsSection() { return QStringLiteral("بخش تنظیمات"); }
QString appearanceHeading() { return QStringLiteral("ظاهر برنامه"); }
QString themeSystem() { return QStringLiteral("سیستم"); }
QString themeLight() { return QStringLiteral("روشن"); }
QString themeDark() { return QStringLiteral("شب"); }
QString editorFontSize() { return QStringLiteral("اندازه فونت ویرایشگر"); }
QString showInlineTags() { return QStringLiteral("نمایش تگ\u200cهای درون\u200cمتنی"); }
QString memoryOnConfirm() { return QStringLiteral("ترجمه\u200cی تأییدشده به حافظه\u200cی ترجمه افزوده شود"); }
QString tmPanelBesideGrid() { return QStringLiteral("پنل حافظه\u200cی ترجمه کنار جدول"); }
// The merge keeps the original's direction instead of turning a right-to-left translation.
QString keepDirectionLabel() { return QStringLiteral("حفظ جهت متن اصلی در خروجی (بدون راست\u200cبه\u200cچپ)"); }
QString filterOptionLabel(const QString& format, const QString& option) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("docx/ignoreHeaders"), QStringLiteral("نادیده گرفتن سربرگ\u200cها (Headers)")},
        {QStringLiteral("docx/ignoreFooters"), QStringLiteral("نادیده گرفتن پانویس\u200cها (Footers)")},
        {QStringLiteral("pdf/forceOcr"), QStringLiteral("اجبار به OCR برای تمام صفحات")},
        {QStringLiteral("pdf/extractImages"), QStringLiteral("استخراج متن از تصاویر")},
        {QStringLiteral("xlsx/allSheets"), QStringLiteral("وارد کردن تمام شیت\u200cها")},
        {QStringLiteral("docx/keepDirection"), keepDirectionLabel()},
        {QStringLiteral("pptx/keepDirection"), keepDirectionLabel()},
        {QStringLiteral("xlsx/keepDirection"), keepDirectionLabel()},
        {QStringLiteral("pptx/translateNotes"), QStringLiteral("ترجمه\u200cی یادداشت\u200cهای سخنران")},
        {QStringLiteral("xlsx/rightToLeftSheets"), QStringLiteral("برگه\u200cهای راست\u200cبه\u200cچپ برای ترجمه\u200cی فارسی")}};
    return labels.value(format + u'/' + option, option);
}
QString pdfLibraryName() { return QStringLiteral("Poppler"); }
QString modulePresent() { return QStringLiteral("موجود"); }
QString moduleMissing() { return QStringLiteral("پیدا نشد"); }
QString ocrLanguageCount() { return QStringLiteral("تعداد زبان"); }
QString languagesValue(qint64 count) { return persianDigits(count) + QStringLiteral(" زبان"); }
QString ocrDefaultLanguage() { return QStringLiteral("زبان پیش\u200cفرض OCR (eng, fas, ara …)"); }
QString aiServiceAddress() { return QStringLiteral("آدرس سرویس"); }
QString aiModelLabel() { return QStringLiteral("مدل"); }
QString aiKeyLabel() { return QStringLiteral("توکن / کلید API"); }
QString aiKeyHint() { return QStringLiteral("برای جایگزینی توکن فعلی بنویسید"); }
QString aiKeyStatusLabel() { return QStringLiteral("وضعیت توکن"); }
QString aiProxyLabel() { return QStringLiteral("پروکسی برای AI (اختیاری، host:port)"); }
QString aiKeyStorageNote() {
    return QStringLiteral(
        "توکن با یک کلید جداگانه که فقط همین کاربر می\u200cتواند بخواند مهر و موم می\u200cشود و در پوشه\u200cی "
        "کاربر می\u200cماند؛ هرگز در تنظیمات، پروژه، لاگ یا بسته\u200cی نصبی نمی\u200cرود. کلید متغیر محیطی "
        "VELMORA_AI_KEY هم پذیرفته می\u200cشود.");
}
QString aiProxyNote() {
    return QStringLiteral("اگر سرویس از شبکه\u200cی شما مسدود است، آدرس پروکسی Xray محلی را بدهید.");
}
QString syncServerLabel() { return QStringLiteral("آدرس سرور"); }
QString syncServerNotSet() {
    return QStringLiteral("نشانی سرور همگام\u200cسازی تنظیم نشده است. آن را در تنظیمات وارد کنید.");
}
QString syncOptionalNote() {
    return QStringLiteral("همگام\u200cسازی اختیاری است؛ برنامه بدون شبکه کامل کار می\u200cکند.");
}
QString syncCaFileLabel() { return QStringLiteral("فایل گواهی مرجع صدور (CA) اضافه (اختیاری)"); }
QString syncCaFileHint() { return QStringLiteral("مسیر فایل PEM"); }
QString syncCaFileNote() {
    return QStringLiteral("برای سروری که گواهی آن را مرجعی خصوصی صادر کرده است؛ همان کاری که متغیر محیطی "
                          "VELMORA_CA_CERTS در خط فرمان می\u200cکند.");
}
QString syncCaFileDialogLabel() { return QStringLiteral("گواهی PEM (*.pem *.crt *.cer)"); }
QString chooseFile() { return QStringLiteral("انتخاب فایل…"); }
QString syncCaFileUnreadable(const QString& path) {
    return QStringLiteral("هیچ گواهی\u200cای از فایل «%1» خوانده نشد؛ فایل PEM گواهی مرجع صدور را انتخاب کنید.")
        .arg(path);
}
QString aboutNote() { return QStringLiteral("\u200fLumo، ایستگاه کاری ترجمه\u200cی حرفه\u200cای برای دسکتاپ."); }
QString aboutMakerNote() {
    return QStringLiteral("ساخته\u200cی تیم Lumo؛ برای مترجمانی که از انگلیسی به فارسی ترجمه می\u200cکنند.");
}
QString settingsSaved() { return QStringLiteral("ذخیره شد."); }
QString settingsNotSaved(const QString& detail) { return QStringLiteral("تنظیمات ذخیره نشد: %1").arg(detail); }
QString aiKeyNotSaved() { return QStringLiteral("ذخیره\u200cی توکن ناموفق بود؛ دوباره تلاش کنید."); }
QString accountTitle() { return QStringLiteral("حساب Lumo"); }
QString emailLabel() { return QStringLiteral("ایمیل"); }
QString syncNowAction() { return QStringLiteral("همگام\u200cسازی الان"); }
QString signOutAction() { return QStringLiteral("خروج"); }
QString syncRunFailed() { return QStringLiteral("همگام\u200cسازی انجام نشد."); }
QString syncRunSummary(qint64 pushed, qint64 applied, qint64 conflicts) {
    return QStringLiteral("%1 تغییر فرستاده شد · %2 تغییر دریافت شد · %3 تعارض.").arg(pushed).arg(applied).arg(conflicts);
}
QString accountIntro() {
    return QStringLiteral(
        "حساب، پروژه\u200cها و حافظه\u200cی ترجمه را به هم گره می\u200cزند. کار آفلاین بدون حساب هم آزاد است.");
}
QString signUpTab() { return QStringLiteral("ثبت\u200cنام"); }
QString passwordLabel() { return QStringLiteral("رمز عبور"); }
QString passwordRule() { return QStringLiteral("حداقل ۱۰ نویسه، شامل حرف و رقم"); }
QString showPassword() { return QStringLiteral("نمایش رمز"); }
QString hidePassword() { return QStringLiteral("پنهان کردن رمز"); }
QString createAccount() { return QStringLiteral("ساخت حساب"); }
QString signUpNote() {
    return QStringLiteral(
        "بعد از ثبت\u200cنام، کد تأیید به ایمیل شما می\u200cرود؛ تا تأیید نشدن، ورود برقرار نمی\u200cشود.");
}
QString verifyHeading(const QString& email) { return QStringLiteral("تأیید ایمیل — ") + email; }
QString spamNote() {
    return QStringLiteral(
        "اگر ایمیل را در صندوق ورودی ندیدی، پوشه\u200cی هرزنامه (Spam) را هم ببین و یک\u200cبار «Not spam» بزن.");
}
QString codeLabel() { return QStringLiteral("کد ۶ رقمی"); }
QString confirmCode() { return QStringLiteral("تأیید"); }
QString newCode() { return QStringLiteral("کد تازه"); }
QString emailPasswordRequired() { return QStringLiteral("ایمیل و رمز عبور را وارد کنید."); }
QString codeSentTo(const QString& email) {
    return QStringLiteral("کد تأیید به ") + email + QStringLiteral(" فرستاده شد. تا تأیید ایمیل، ورود ممکن نیست.");
}
QString signedIn() { return QStringLiteral("وارد شدید."); }
QString codeNotSent() { return QStringLiteral("ارسال کد ممکن نشد؛ دوباره تلاش کنید."); }
QString newCodeSent(qint64 minutes) { return QStringLiteral("کد تازه فرستاده شد (اعتبار %1 دقیقه).").arg(minutes); }
QString codeRequired() { return QStringLiteral("کد را وارد کنید."); }
QString verifiedAndSignedIn() { return QStringLiteral("ایمیل تأیید شد و وارد شدید."); }
QString conflictsTitle(qint64 count) { return QStringLiteral("تعارض\u200cها (%1)").arg(count); }
QString noConflictsLeft() { return QStringLiteral("تعارضی باقی نمانده است."); }
QString conflictSegment(qint64 index) { return QStringLiteral("سگمنت ") + persianDigits(index + 1); }
QString myVersion() { return QStringLiteral("نسخه\u200cی من"); }
QString serverVersion() { return QStringLiteral("نسخه\u200cی سرور"); }
QString keepMine() { return QStringLiteral("نسخه\u200cی من بماند"); }
QString emptyText() { return QStringLiteral("—"); }

}  // namespace lumo::messages
