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
QString packageDatabaseMissing();  // project.db در بسته پیدا نشد.
QString notALumoProject();         // این فایل یک پروژه‌ی Lumo نیست.
QString manifestMissing();         // manifest.json در بسته پیدا نشد.
QString notALumoPackage();         // این فایل یک بسته‌ی .lumo نیست.
QString packageSourceMissing();    // فایل مبدأ در این بسته پیدا نشد.

// ---- memory -------------------------------------------------------------------

// ---- terminology --------------------------------------------------------------

// ---- quality ------------------------------------------------------------------

// ---- alignment ----------------------------------------------------------------

// ---- ocr ----------------------------------------------------------------------
QString ocrIncomplete();                          // Poppler or Tesseract not found
QString ocrEngineNotInstalled();                  // no language data at all
QString ocrNoPageOpened();
QString ocrPdfEmpty();
QString ocrPdfNotOpened();
QString ocrPageSizeInvalid();
QString ocrBitmapFailed();
QString ocrLanguageDataMissing();
QString ocrEngineCreateFailed();
QString ocrLanguageInitFailed(const QString& language);

// ---- ai -----------------------------------------------------------------------
QString aiKeySet();     // تنظیم شده (رمزگذاری‌شده)
QString aiKeyNotSet();  // تنظیم نشده

QString aiSegmentEmpty();
QString aiTagsBroken(const QString& codecError);
QString aiNotConfigured();
QString aiConnectionFailed(const QString& failure);
QString aiUnsuccessful(int status, const QString& shortenedBody);
QString aiInvalidJson();
QString aiUnknownStructure();
QString aiNoChoices();
QString aiNoText();
QString aiTimedOut();
// Shared by the AI and sync transports.
QString networkUnavailable(const QString& socketMessage);

// ---- sync ---------------------------------------------------------------------
QString syncSignInFirst();
QString syncNoProjectId();
QString syncHttpsRequired();
QString syncTimedOut();
// Account commands: local checks and the server's words in Persian.
QString accountEmailInvalid();
QString accountPasswordTooShort();
QString accountPasswordNeedsLetter();
QString accountPasswordNeedsDigit();
QString accountAlreadyRegistered();
QString accountEmailNotVerified();
QString accountInputInvalid();
QString accountServerUnavailable();
QString accountSyncUnavailable();
QString accountCodeMissing();
QString accountCodeRejected();

// ---- app ----------------------------------------------------------------------

// ---- ui -----------------------------------------------------------------------

}  // namespace lumo::messages
