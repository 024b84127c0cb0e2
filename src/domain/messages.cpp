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

// ---- alignment ----------------------------------------------------------------

// ---- ocr ----------------------------------------------------------------------

// ---- ai -----------------------------------------------------------------------
QString aiKeySet() { return QStringLiteral("تنظیم شده (رمزگذاری\u200cشده)"); }
QString aiKeyNotSet() { return QStringLiteral("تنظیم نشده"); }

// ---- sync ---------------------------------------------------------------------

// ---- app ----------------------------------------------------------------------

// ---- ui -----------------------------------------------------------------------

}  // namespace lumo::messages
