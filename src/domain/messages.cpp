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

// ---- settings -----------------------------------------------------------------

// ---- filters ------------------------------------------------------------------
QString pdfNotValid() { return QStringLiteral("فایل PDF معتبر نیست."); }
QString pdfEncrypted() { return QStringLiteral("PDF رمزگذاری\u200cشده پشتیبانی نمی\u200cشود."); }
QString pdfNoTextLayer() {
    return QStringLiteral("هیچ لایه\u200cی متنی در این PDF پیدا نشد (احتمالاً اسکن\u200cشده است).");
}
QString pdfNoTextExtracted() { return QStringLiteral("متنی در PDF استخراج نشد (احتمالاً اسکن\u200cشده است)."); }
QString pdfMostlyNotLatin() {
    return QStringLiteral(
        "بیشتر متن استخراج\u200cشده لاتین نیست؛ PDFهای فارسی/عربی در این نسخه پشتیبانی نمی\u200cشوند و ممکن است ناقص باشند.");
}
QString pdfStreamNotInflated() { return QStringLiteral("یک جریان فشرده باز نشد و نادیده گرفته شد."); }
QString textFileEmpty() { return QStringLiteral("فایل متنی خالی است."); }
QString bilingualTitle(const QString& displayName) { return QStringLiteral("بازبینی دوزبانه — ") + displayName; }
QString bilingualSourceHeader() { return QStringLiteral("مبدأ / Source"); }
QString bilingualTargetHeader() { return QStringLiteral("مقصد / Target"); }

// ---- projects -----------------------------------------------------------------
QString packageDatabaseMissing() { return QStringLiteral("project.db در بسته پیدا نشد."); }
QString notALumoProject() { return QStringLiteral("این فایل یک پروژه\u200cی Lumo نیست."); }
QString manifestMissing() { return QStringLiteral("manifest.json در بسته پیدا نشد."); }
QString notALumoPackage() { return QStringLiteral("این فایل یک بسته\u200cی .lumo نیست."); }
QString packageSourceMissing() { return QStringLiteral("فایل مبدأ در این بسته پیدا نشد."); }

// ---- memory -------------------------------------------------------------------
QString databaseLocked(const QString& fileName) {
    return QStringLiteral("پایگاه داده\u200cی «%1» در دست برنامه\u200cی دیگری قفل است؛ کمی بعد دوباره تلاش کنید.")
        .arg(fileName);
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
QString ocrIncomplete() { return QStringLiteral("OCR کامل نیست: Poppler یا Tesseract پیدا نشد. Tesseract را نصب کنید."); }
QString ocrEngineNotInstalled() {
    return QStringLiteral("موتور OCR روی این دستگاه نصب نیست. بسته\u200cی OCR را نصب کنید یا فایل را به Word تبدیل کنید.");
}
QString ocrNoPageOpened() { return QStringLiteral("هیچ صفحه\u200cای برای OCR باز نشد."); }
QString ocrPdfEmpty() { return QStringLiteral("فایل PDF خالی است."); }
QString ocrPdfNotOpened() { return QStringLiteral("Poppler نتوانست فایل را باز کند."); }
QString ocrPageSizeInvalid() { return QStringLiteral("ابعاد صفحه معتبر نیست."); }
QString ocrBitmapFailed() { return QStringLiteral("ساخت بیت\u200cمپ صفحه شکست خورد."); }
QString ocrLanguageDataMissing() { return QStringLiteral("داده\u200cهای زبان Tesseract پیدا نشد (tessdata)."); }
QString ocrEngineCreateFailed() { return QStringLiteral("ساخت موتور Tesseract شکست خورد."); }
QString ocrLanguageInitFailed(const QString& language) {
    return QStringLiteral("Tesseract با زبان «") + language + QStringLiteral("» راه\u200cاندازی نشد (tessdata را بررسی کنید).");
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

// ---- sync ---------------------------------------------------------------------
QString syncSignInFirst() { return QStringLiteral("برای همگام\u200cسازی ابتدا وارد حساب شوید."); }
QString syncNoProjectId() { return QStringLiteral("سرور شناسه\u200cی پروژه را برنگرداند."); }
QString syncHttpsRequired() { return QStringLiteral("آدرس سرور در نسخه\u200cی عرضه باید https باشد."); }
QString syncTimedOut() { return QStringLiteral("درخواست به سرور زمان\u200cبندی شد."); }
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
QString segmentHasTags() { return QStringLiteral("این سگمنت تگ درون\u200cمتنی دارد؛ درج خودکار انجام نمی\u200cشود."); }
QString fileLanguagesUnknown() { return QStringLiteral("زبان\u200cهای فایل مشخص نیست."); }
QString targetEmptyTranslateFirst() { return QStringLiteral("مقصد خالی است؛ اول ترجمه کن."); }
QString alignSourceLabel() { return QStringLiteral("متن مبدأ"); }
QString alignTargetLabel() { return QStringLiteral("متن مقصد"); }
QString termFieldsRequired() { return QStringLiteral("اصطلاح مبدأ و معادل مقصد الزامی است."); }
QString storeCannotPack() { return QStringLiteral("این ذخیره\u200cگاه، بسته\u200cی .lumo را پشتیبانی نمی\u200cکند."); }
QString pretranslating() { return QStringLiteral("پیش\u200cترجمه از حافظه"); }
QString aligning() { return QStringLiteral("هم\u200cترازی متن\u200cها"); }
QString recognisingText() { return QStringLiteral("تشخیص متن با OCR"); }
QString ocrFoundNoText() { return QStringLiteral("OCR متنی پیدا نکرد."); }
QString chooseSegmentFirst() { return QStringLiteral("ابتدا یک سگمنت را انتخاب کنید."); }
QString aiServiceNotSet() { return QStringLiteral("ارائه\u200cدهنده\u200cی AI تنظیم نشده است."); }
QString serverTextBreaksTags() {
    return QStringLiteral("این سگمنت تگ دارد؛ متن سرور بدون تگ آن را خراب می\u200cکند.");
}
QString importingMemory() { return QStringLiteral("درون\u200cریزی حافظه\u200cی ترجمه"); }
QString readingDocument() { return QStringLiteral("خواندن سند"); }
QString memoryBusy() { return QStringLiteral("حافظه\u200cی ترجمه در حال درون\u200cریزی است؛ کمی صبر کنید."); }
QString syncProjectClosed() { return QStringLiteral("پروژه پیش از پایان همگام\u200cسازی بسته شد."); }

// ---- ui -----------------------------------------------------------------------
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
QString saveAsNewTooltip() { return QStringLiteral("خروجی XLIFF با نام جدید، برای ابزارهای دیگر"); }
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
QString aiSuggestionReady() { return QStringLiteral("پیشنهاد AI آماده است؛ ببین و بپذیر."); }
QString bilingualSaved() { return QStringLiteral("فایل بازبینی دوزبانه ذخیره شد."); }
QString bilingualFailed() { return QStringLiteral("خروجی دوزبانه انجام نشد."); }
QString syncSignInFirstNotice() { return QStringLiteral("برای همگام\u200cسازی ابتدا از چیپ حساب وارد شوید."); }
QString syncFailed() { return QStringLiteral("همگام\u200cسازی انجام نشد."); }
QString syncResult(qint64 pushed, qint64 pulled, qint64 conflicts) {
    return QStringLiteral("همگام\u200cسازی شد: ") + persianDigits(pushed) + QStringLiteral(" ارسال، ") +
           persianDigits(pulled) + QStringLiteral(" دریافت، ") + persianDigits(conflicts) + QStringLiteral(" تعارض.");
}
QString memoryNeedsDocument() { return QStringLiteral("برای دیدن حافظه\u200cی ترجمه اول یک فایل باز کنید."); }
QString fileNotImportable(const QString& fileName) {
    return QStringLiteral("«") + fileName + QStringLiteral("» باز نشد.");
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
QString scannedPdfTitle() { return QStringLiteral("PDF اسکن\u200cشده"); }
QString scannedPdfAsk(const QString& name) {
    return QStringLiteral("«") + name + QStringLiteral("» لایه\u200cی متنی ندارد. متن با OCR استخراج شود؟\n") +
           QStringLiteral("این کار ممکن است چند دقیقه طول بکشد.");
}
QString scannedPdfNoEngine(const QString& name) {
    return QStringLiteral("«") + name + QStringLiteral("» لایه\u200cی متنی ندارد و موتور OCR روی این دستگاه پیدا نشد.\n") +
           QStringLiteral("برای فعال\u200cسازی، Tesseract را نصب کنید یا فایل را به Word تبدیل کنید.");
}
QString ocrLanguageLabel() { return QStringLiteral("زبان متن در تصویر"); }
QString closeAction() { return QStringLiteral("بستن"); }
QString runOcrAction() { return QStringLiteral("OCR کن"); }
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
QString ocrNoResult() { return QStringLiteral("OCR نتیجه\u200cای نداشت."); }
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
QString runQaAction() { return QStringLiteral("بررسی کیفیت"); }
QString qaNotRunYet() { return QStringLiteral("کیفیت این سند هنوز بررسی نشده است."); }
QString qaNoIssues() { return QStringLiteral("مشکلی پیدا نشد."); }
QString qaSummary(qint64 errors, qint64 warnings) {
    return persianDigits(errors) + QStringLiteral(" خطا، ") + persianDigits(warnings) + QStringLiteral(" هشدار");
}
QString qaFinding(qint64 segmentNumber, const QString& message) {
    return QStringLiteral("سگمنت ") + persianDigits(segmentNumber) + QStringLiteral(": ") + message;
}
QString columnNumber() { return QStringLiteral("#"); }
QString columnState() { return QStringLiteral("وضعیت"); }
QString columnSource() { return QStringLiteral("مبدأ"); }
QString columnTarget() { return QStringLiteral("مقصد"); }

}  // namespace lumo::messages
