#pragma once
// Every Persian text the user sees, in one place so a reviewer can read them
// together. Texts are exact; values are inserted where a function takes them.
// U+200C (zero-width non-joiner) is written as \u200c so it stays visible here.
// Each subsystem keeps its texts in its own section, in its own namespace.

#include <QString>

namespace lumo::messages {

// ---- domain: segment states --------------------------------------------------
QString stateInitial();     // خالی
QString stateDraft();       // پیش‌نویس
QString stateTranslated();  // ترجمه
QString stateReviewed();    // بازبینی
QString stateApproved();    // تأیید

// ---- domain: placeholder codec -----------------------------------------------
QString tagNumberInvalid();
QString tagNotInSegment(qint64 n);
QString closingTagWithoutOpening(qint64 n);
QString tagOrderBroken(qint64 expected, qint64 got);
QString tagUsedTwice(qint64 n);
QString tagNotClosed(qint64 n);
QString tagsMissingFromText(int count, const QString& placeholders);

// ---- settings -----------------------------------------------------------------

// ---- filters ------------------------------------------------------------------

// ---- projects -----------------------------------------------------------------

// ---- memory -------------------------------------------------------------------
// A store's database file is held by another program (busy or locked).
QString databaseLocked(const QString& fileName);

// ---- terminology --------------------------------------------------------------
QString forbiddenTermUsed(const QString& targetTerm);
QString requiredTermMissing(const QString& sourceTerm, const QString& targetTerm);
// A glossary CSV whose quoted field opened on a line is never closed.
QString csvUnclosedQuote(qint64 line);

// ---- quality ------------------------------------------------------------------

// ---- alignment ----------------------------------------------------------------

// ---- ocr ----------------------------------------------------------------------

// ---- ai -----------------------------------------------------------------------
QString aiKeySet();     // تنظیم شده (رمزگذاری‌شده)
QString aiKeyNotSet();  // تنظیم نشده

// ---- sync ---------------------------------------------------------------------

// ---- app ----------------------------------------------------------------------
QString noFile();
QString ocrOffer();
QString importFileLabel();
QString sourceFileLabel();
QString lumoPackageLabel();
QString ocrFoundNothing();
QString selectSegmentFirst();
QString segmentHasTags();
QString fileLanguagesUnknown();
QString targetEmptyTranslateFirst();
QString alignSourceLabel();
QString alignTargetLabel();
QString termFieldsRequired();
QString aiNotConfigured();
QString chooseSegmentFirst();
QString segmentEmpty();
QString storeCannotPack();
QString bilingualTitlePrefix();
QString pretranslating();
QString aligning();
QString emailInvalid();
QString passwordTooShort();
QString passwordNeedsLetter();
QString passwordNeedsDigit();
QString emailAlreadyRegistered();
QString emailNotVerified();
QString credentialsInvalid();
QString syncServerUnreachable();
QString syncUnavailable();
QString enterCode();
QString codeWrongOrExpired();
QString serverTextBreaksTags();

// ---- ui -----------------------------------------------------------------------

}  // namespace lumo::messages
