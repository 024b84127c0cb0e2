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
QString pdfNotValid();           // فایل PDF معتبر نیست.
QString pdfEncrypted();          // PDF رمزگذاری‌شده پشتیبانی نمی‌شود.
QString pdfNoTextLayer();        // no stream at all: likely a scan
QString pdfNoTextExtracted();    // no line of text: likely a scan
QString pdfMostlyNotLatin();     // note: most lines are not Latin text
QString pdfStreamNotInflated();  // note: a compressed stream was skipped
QString textFileEmpty();         // فایل متنی خالی است.
QString bilingualTitle(const QString& displayName);  // بازبینی دوزبانه — {name}
QString bilingualSourceHeader();  // مبدأ / Source
QString bilingualTargetHeader();  // مقصد / Target

// ---- projects -----------------------------------------------------------------
QString packageDatabaseMissing();  // project.db در بسته پیدا نشد.
QString notALumoProject();         // این فایل یک پروژه‌ی Lumo نیست.
QString manifestMissing();         // manifest.json در بسته پیدا نشد.
QString notALumoPackage();         // این فایل یک بسته‌ی .lumo نیست.
QString packageSourceMissing();    // فایل مبدأ در این بسته پیدا نشد.

// ---- memory -------------------------------------------------------------------
// A store's database file is held by another program (busy or locked).
QString databaseLocked(const QString& fileName);

// ---- terminology --------------------------------------------------------------
QString forbiddenTermUsed(const QString& targetTerm);
QString requiredTermMissing(const QString& sourceTerm, const QString& targetTerm);
// A glossary CSV whose quoted field opened on a line is never closed.
QString csvUnclosedQuote(qint64 line);

// ---- quality ------------------------------------------------------------------
// QA findings; lists arrive already joined with the Persian comma.
QString qaEmpty();
QString qaTagsDiffer(int sourceSignatureLength, int targetSignatureLength);
QString qaUntranslated();
QString qaForbiddenTerm(const QString& source);
QString qaGlossaryMissing(const QString& source, const QString& target);
// Either list may be empty; its part is then left out.
QString qaNumbersMismatch(const QString& missing, const QString& extra);
QString qaArabicLetters(const QString& pairs);
QString qaZwnjMissing(const QString& words);
QString qaPunctuation();
QString qaSpacing();
QString qaEnglishLeftover(const QString& words);
// The Markdown report file.
QString qaReportHeading();
QString qaReportDate(const QString& timestamp);
QString qaReportChecked(int count);
QString qaReportCounts(int errors, int warnings, int infos);
QString qaReportSegment(int number);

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
QString noFile();
QString ocrOffer();
QString importFileLabel();
QString sourceFileLabel();
QString lumoPackageLabel();
QString selectSegmentFirst();
QString segmentHasTags();
QString fileLanguagesUnknown();
QString targetEmptyTranslateFirst();
QString alignSourceLabel();
QString alignTargetLabel();
QString termFieldsRequired();
QString storeCannotPack();
QString pretranslating();
QString aligning();
QString recognisingText();
QString ocrFoundNoText();
QString chooseSegmentFirst();
QString aiServiceNotSet();
QString serverTextBreaksTags();
QString syncProjectClosed();
QString importingMemory();
QString readingDocument();
QString memoryBusy();

// ---- ui -----------------------------------------------------------------------

}  // namespace lumo::messages
