#include "domain/messages.h"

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

// ---- projects -----------------------------------------------------------------
QString packageDatabaseMissing() { return QStringLiteral("project.db در بسته پیدا نشد."); }
QString notALumoProject() { return QStringLiteral("این فایل یک پروژه\u200cی Lumo نیست."); }
QString manifestMissing() { return QStringLiteral("manifest.json در بسته پیدا نشد."); }
QString notALumoPackage() { return QStringLiteral("این فایل یک بسته\u200cی .lumo نیست."); }
QString packageSourceMissing() { return QStringLiteral("فایل مبدأ در این بسته پیدا نشد."); }

// ---- memory -------------------------------------------------------------------

// ---- terminology --------------------------------------------------------------

// ---- quality ------------------------------------------------------------------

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

// ---- ui -----------------------------------------------------------------------

}  // namespace lumo::messages
