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

// ---- terminology --------------------------------------------------------------

// ---- quality ------------------------------------------------------------------

// ---- alignment ----------------------------------------------------------------

// ---- ocr ----------------------------------------------------------------------

// ---- ai -----------------------------------------------------------------------
QString aiKeySet() { return QStringLiteral("تنظیم شده (رمزگذاری\u200cشده)"); }
QString aiKeyNotSet() { return QStringLiteral("تنظیم نشده"); }

// ---- sync ---------------------------------------------------------------------

// ---- app ----------------------------------------------------------------------

// ---- ui -----------------------------------------------------------------------

}  // namespace lumo::messages
