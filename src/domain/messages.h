#pragma once
// Every Persian text the user sees, in one place so a reviewer can read them
// together. Texts are exact; values are inserted where a function takes them.
// U+200C (zero-width non-joiner) is written as \u200c so it stays visible here.
// Each subsystem keeps its texts in its own section, in its own namespace.

#include <QDateTime>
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
// A target tag of a pair typed in placeholder form that pairs where the source's stands alone, or the other way.
QString tagKindDiffers(qint64 n);

// ---- domain: find and replace ------------------------------------------------
// A regular expression that does not compile, with the library's words.
QString findPatternInvalid(const QString& detail);
// The hit to replace is no longer in the target (it changed meanwhile).
QString findHitGone();

// ---- domain: files, databases, unexpected failures ---------------------------
// A file or folder operation that failed: the Persian sentence, then the path
// and the system's own words (left out when there are none).
QString fileNotRead(const QString& path, const QString& why);
QString fileNotWritten(const QString& path, const QString& why);
QString fileNotReplaced(const QString& path, const QString& why);
QString fileNotBackedUp(const QString& path, const QString& why);
QString fileNotDeleted(const QString& path);
QString folderNotCreated(const QString& path, const QString& why = {});
QString folderNotDeleted(const QString& path);
QString permissionDenied();  // the reason when the system gives none
// A file refused before reading: larger than `mebibytes` MiB.
QString fileTooLarge(const QString& path, double mebibytes);
// A database call that failed for a reason other than a lock: file name and SQLite's words.
QString databaseFailed(const QString& fileName, const QString& why);
// A stored timestamp that is not in the stored form.
QString timestampMalformed(const QString& text);
// A failure that is not one of Lumo's own errors (a library's exception): its words.
QString unexpectedFailure(const QString& what);
// A broken invariant inside Lumo itself: the developer's description.
QString internalFault(const QString& detail);

// ---- settings -----------------------------------------------------------------
QString settingsNotObject();
QString settingsFieldWrongType(const QString& key);

// ---- filters ------------------------------------------------------------------
QString pdfNotValid();           // فایل PDF معتبر نیست.
QString pdfEncrypted();          // PDF رمزگذاری‌شده پشتیبانی نمی‌شود.
QString pdfNoTextLayer();        // no stream at all: likely a scan
QString pdfNoTextExtracted();    // no line of text: likely a scan
QString pdfMostlyNotLatin();     // note: most lines are not Latin text
QString pdfStreamNotInflated();  // note: a compressed stream was skipped
QString pdfReaderNotLoaded(const QString& reason);  // the Poppler module could not be loaded
QString zipReaderNotLoaded(const QString& reason);  // the ZIP module could not be loaded
QString textFileEmpty();         // فایل متنی خالی است.
// ZIP packages: libzip's words, an entry's name or number after the colon.
QString zipNotRead(const QString& why);
QString zipNotWritten(const QString& why);
QString zipEntryMissing(const QString& name);
QString zipEntryNumberMissing(qint64 position);
QString zipEntryNotRead(const QString& name, const QString& why);
QString zipEntryTooLarge(const QString& name, double mebibytes);
// Office packages without the parts their format needs.
QString docxDocumentMissing();
QString pptxNoSlides();
QString xlsxNoWorksheets();
// A package part that is not well-formed XML: part name, byte offset, pugixml's words.
QString xmlPartInvalid(const QString& partName, qint64 offset, const QString& description);
QString pdfStreamTooLarge(qint64 offset, double mebibytes);
// Notes of office imports and merges: a DOCX paragraph tagged run by run
// (projects of the every-run rule), a paragraph or cell with tags for its runs
// formatted apart, and a target without tags written in the dominant formatting.
QString docxParagraphRunsTagged(const QString& paragraph, qint64 runs);
QString paragraphRunsFormattedApart(const QString& paragraph, qint64 tags);
QString paragraphTagsLost(const QString& paragraph);
QString bilingualTitle(const QString& displayName);  // بازبینی دوزبانه — {name}
QString bilingualSourceHeader();  // مبدأ / Source
QString bilingualTargetHeader();  // مقصد / Target
// An import left out the document's headers or footers (at least one of them)
// that hold words, as the settings' filter section asks: says so and names the
// switches, as the settings dialog shows them, that bring them in.
QString docxPartsLeftOut(bool headers, bool footers);

// ---- projects -----------------------------------------------------------------
QString packageDatabaseMissing();  // project.db در بسته پیدا نشد.
QString notALumoProject();         // این فایل یک پروژه‌ی Lumo نیست.
QString manifestMissing();         // manifest.json در بسته پیدا نشد.
QString notALumoPackage();         // این فایل یک بسته‌ی .lumo نیست.
QString packageSourceMissing();    // فایل مبدأ در این بسته پیدا نشد.
QString manifestNotObject();
QString projectNotFound(const QString& id);
QString projectHasSource(const QString& id);
QString projectSourceMissing(const QString& id);
QString serverProjectIdEmpty();
QString nothingWritten();  // an export that wrote no file

// ---- memory -------------------------------------------------------------------
// A store's database file is held by another program (busy or locked).
QString databaseLocked(const QString& fileName);
// A TMX file that cannot be read: the reason (ours or Qt's), line and column.
QString tmxNotRead(const QString& why, qint64 line, qint64 column);
QString tmxPieceTooLarge(qint64 bytes);
QString tmxEndsEarly();
QString tmxSegmentTooLong(qint64 characters);
QString tmxHeldUnitsTooLong(qint64 characters);
// A bucket of the lookup index in tm.db whose bytes do not divide into postings.
QString tmIndexDamaged(const QString& term, qint64 grams);
// The stored codes of a pair's tags in tm.db that cannot be read; the detail says what is wrong.
QString tmTagCodesDamaged(const QString& detail);

// ---- terminology --------------------------------------------------------------
QString forbiddenTermUsed(const QString& targetTerm);
QString requiredTermMissing(const QString& sourceTerm, const QString& targetTerm);
// A glossary CSV whose quoted field opened on a line is never closed.
QString csvUnclosedQuote(qint64 line);
// An old glossary database without a column the upgrade needs.
QString glossaryUpgradeColumnMissing(const QString& fileName, const QString& column);
QString tbxNotWellFormed(const QString& description, qint64 offset);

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
// libtesseract could not be loaded or lacks a function: the loader's words.
QString ocrLibraryNotLoaded(const QString& reason);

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

// ---- net ----------------------------------------------------------------------
QString proxyInvalid();
QString urlInvalid(const QString& url);
QString responseNotUtf8();
QString requestTimedOut();
// VELMORA_CA_CERTS names a file without a readable certificate.
QString caCertificatesUnreadable(const QString& path);

// ---- secrets --------------------------------------------------------------------
QString cryptographyNotStarted();
QString keyFileNotCreated(const QString& path, const QString& why);
QString keyFileUnusable(const QString& path);
QString noKeyForProtectedData();
QString protectedDataDamaged();
QString protectedDataForeign();

// ---- sync ---------------------------------------------------------------------
QString syncSignInFirst();
QString syncNoProjectId();
QString syncHttpsRequired();
QString syncTimedOut();
// An error answer of the sync server: the call's path and the server's words.
QString syncRequestRefused(const QString& path, const QString& detail);
QString syncStatusOnly(int status);  // the detail when the server gives none
QString syncNotSignedIn();
QString syncSessionIncomplete();
QString syncUnexpectedAnswer(const QString& path);
QString syncFieldWrongType(const QString& key);
QString syncAnswerNotJson(const QString& parserMessage);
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
// A memory match went in without some of the segment's tags ("[[1]] [[3]]").
QString matchTagsToPlace(const QString& placeholders);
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
QString demoNotOpened(const QString& why);

// ---- xliff --------------------------------------------------------------------
QString xliffNotUtf8();
QString xliffUtf16OddLength();
QString xliffFileEmpty();
// XML that is not well-formed; the detail is pugixml's words or one of the details below.
QString xliffInvalidXml(const QString& detail);
QString xmlErrorAt(const QString& description, qint64 offset);
QString xmlNoRootElement();
QString xmlUnbalanced();
QString xmlTooManyNamespaceScopes();
QString xmlInlineTooDeep(qint64 levels);
QString xliffRootNotXliff(const QString& localName);
QString xliffVersionUnsupported(const QString& version);

// ---- cli ----------------------------------------------------------------------
// A row of a changes file that was not applied: its line and the reason.
QString changeRowFailed(qint64 line, const QString& problem);
QString changeRowFieldCount(qint64 found);
QString changeRowNoSegment(const QString& unitId);
QString changeRowNoSegmentWithMid(const QString& unitId, const QString& mid);
QString moreNotes(qint64 count);
QString notAConflict(const QString& unitId);
QString syncDidNotRun();

// ---- ui -----------------------------------------------------------------------
// Numbers on screen: each ASCII digit of the decimal form as its Persian digit.
// The text as one unit inside a right-to-left sentence (a first-strong
// isolate): a file name or an English word neither turns the sentence left to
// right nor is split by it.
QString isolated(const QString& text);
QString persianDigits(qint64 number);
QString persianDigits(const QString& text);
// The local hour and minute, two Persian digits each, joined by ":".
QString clockText(const QDateTime& time);
// Start-up: a store of the data folder that cannot be opened.
QString startupFailed(const QString& detail);
// Shell: sections, header, ribbon.
QString sectionProjects();
QString sectionMemory();
QString sectionGlossary();
QString sectionSettings();
QString menu();
QString lightMode();
QString darkMode();
QString signIn();
QString accountFallback();
QString unsavedChanges();
QString allSaved();
QString ribbonFile();
QString ribbonTranslate();
QString ribbonExport();
QString addFile();
QString openProjectFile();
QString saveProjectFile();
QString aiSuggestion();
QString bilingual();
QString saveAsNew();
QString copySourceToTarget();                   // کپی مبدأ در مقصد
QString setStateAction(const QString& state);   // وضعیت: {state}
QString saveAsNewTooltip();
QString exportXliffAction();
QString exportXliffTooltip();  // what "save as" writes: XLIFF, for other tools
QString saveTooltip(const QString& format);
QString progressOf(qint64 done, qint64 total);  // {done} از {total}, Persian digits
QString languagePairText(const QString& source, const QString& target);  // EN → FA
// Document tabs.
QString tabEdit();
QString tabPreview();
QString tabQuality();
// Status bar.
QString bomSuffix();
QString fileCount(qint64 count);
QString segmentCount(qint64 count);
QString autosaveOn();
QString autosaveAt(const QString& clock);
QString syncNoAccount();
QString syncRunning();
QString syncIdle();
QString syncLastAt(const QString& clock);
QString syncTooltipSignedIn();
QString syncTooltipSignedOut();
// Notices of the page's handlers.
QString projectOpened();
QString packageNotOpened();
QString packageSaved();
QString exportSaved(const QString& format);
QString exportSavedAsNew();
QString xliffExported();
QString aiSuggestionReady();
QString bilingualSaved();
QString bilingualFailed();
QString syncSignInFirstNotice();
QString syncFailed();
QString syncResult(qint64 pushed, qint64 pulled, qint64 conflicts);
QString memoryNeedsDocument();
QString memoryNeedsWiderWindow();  // the panel shows from 1200 pixels on
QString fileNotImportable(const QString& fileName);
// Leave guard: work kept in the project but not yet exported as `format`.
QString leaveGuardTitle(const QString& format);
QString leaveGuardText(const QString& format);
QString cancel();
QString continueWithoutExport();
QString exportNow();
// Deleting a project.
QString deleteProjectTitle();
QString deleteProjectText(const QString& name);
QString deleteAction();
// OCR offer after a PDF without a text layer.
QString scannedPdfTitle();
QString scannedPdfAsk(const QString& name);
QString scannedPdfNoEngine(const QString& name);
QString ocrLanguageLabel();
QString closeAction();
QString runOcrAction();
QString ocrLanguageName(const QString& code);  // eng → انگلیسی; others unchanged
QString ocrLinesExtracted(qint64 lines);
QString ocrNoResult();
// Projects dashboard.
QString dashboardTitle();
QString dashboardSubtitle();
QString sampleFile();
QString openLumoPackage();
QString newProject();
QString noProjectsYet();
QString filterProjects();
QString noProjectMatches();
QString deleteProjectTooltip();
QString continueProject();
// Import state of a project that waits for its source.
QString importProjectReady();
QString importProjectReadyNamed(const QString& name);
QString importLanguagePair(const QString& pair);
QString importHint();
QString importSource();
QString importNote();
// The quality list.
QString runQaAction();
QString qaNotRunYet();
QString qaNoIssues();
// The simple segment list.
QString columnNumber();
QString columnState();
QString columnSource();
QString columnTarget();

// The translation grid and its target editor.
QString targetHint();
QString tagsCaption();
QString missingTagsKeys();
QString glossaryCaption();
QString tagChip(qint64 number, const QString& name);          // [[n]] name
QString termChip(const QString& source, const QString& target);  // target ← source, read right to left
// Text typed into the segment earlier and never committed, offered back.
QString uncommittedOffer();    // متنی که پیش‌تر در این سگمنت نوشتید ثبت نشده بود.
QString uncommittedRestore();  // بازگرداندن
QString uncommittedDiscard();  // کنار گذاشتن
QString aiBoxTitle();
QString copySuggestionTooltip();
QString acceptSuggestion();
QString dismissSuggestion();
QString copySuggestion();
QString aiForSegment();
QString addSelectionToGlossary(const QString& selection);
QString segmentLocked();
QString noteMarkerTooltip(const QString& note);
QString termAddedFromSelection(const QString& selection);
// The translation-memory panel.
QString tmTitle();
QString tmPairs(qint64 count);
QString tmHint();
QString tmSearching();
QString tmNoMatch();
QString tmExact();
QString tmPercent(qint64 percent);
QString tmInsert();
QString tmAddPair();
QString tmImportTmx();
QString tmExportTmx();
QString tmAlign();
QString tmPretranslate();
QString tmReport();
QString tmPairAdded();
// A TMX import: pairs new to the memory, pairs it already held (duplicates) and
// units skipped as unreadable or empty.
QString tmxImportedCounts(qint64 imported, qint64 duplicates, qint64 skipped);
QString tmxSaved();
QString tmAligned(qint64 imported, qint64 skipped, qint64 confidence);
QString tmPretranslated(qint64 filled, qint64 percent, qint64 noMatch, qint64 already, qint64 tagged);
QString csvReportSaved();
QString runPretranslateFirst();
// The document preview.
QString noPreview();
// The QA dialog and the quality view.
QString qaDialogTitle();
QString qaReportAction();
QString qaGoToSegment();                        // برو به این سگمنت
QString qaCloseOnGo();                          // بستن پس از رفتن به سگمنت
QString qaFixPreviewTitle(qint64 count);        // {n} سگمنت اصلاح می‌شود
QString qaFixPreviewLine(qint64 number, const QString& before, const QString& after);
QString qaFixApply();                           // اعمال اصلاح‌ها
QString qaFixAll(qint64 fixable);  // the count in ASCII digits
QString qaFullReport();            // the quality view's way to the dialog and its Markdown report
QString qaErrorChip(qint64 count);
QString qaWarningChip(qint64 count);
QString qaInfoChip(qint64 count);
QString qaFixableChip(qint64 count);
QString qaFixableTooltip();
QString qaIssueLine(const QString& message, const QString& code);  // message  (code)
QString qaReportSaved();
QString qaReportNotSaved();
QString qaSegmentsFixed(qint64 count);  // ASCII digits

// ---- ui: undo, find and filters -------------------------------------------------
QString ribbonEdit();
QString commandUndo();
QString commandFillRepetitions();
QString commandFillRepetitionsTooltip();
QString commandRedo();
QString commandFind();
QString commandReplace();
QString findPlaceholder();
QString findInBoth();
QString findInSource();
QString findInTarget();
QString findOptions();
QString findPersianAware();
QString findMatchCase();
QString findWholeWord();
QString findRegex();
QString findPrevious();
QString findNext();
QString closeFind();
QString replacePlaceholder();
QString replaceOne();
QString replaceEvery();
// The pattern is a regular expression that does not compile (the tooltip says why).
QString findPatternBroken();
QString findNothing();
// "n از m" in Persian digits.
QString nOfM(int n, int m);
// What replace all did: hits replaced, in how many segments, and how many
// segments were left as they were (locked, or a placeholder would break).
QString replacedEverywhere(int replaced, int segments, int skipped);
QString filterAllStates();
QString filterNotConfirmed();
QString filterTextPlaceholder();
QString filterMore();
QString filterQa();
QString filterQaErrors();
QString filterQaWarnings();
QString filterBand();
QString filterAny();
QString filterBandExact();
QString filterBand95();
QString filterBand85();
QString filterBandUnfilled();
QString filterRepetitions();
QString filterLocked();
QString filterChanged();
QString filterClear();

// ---- ui: dialogs --------------------------------------------------------------
// Language names of the language lists (en → انگلیسی); other codes unchanged.
QString languageName(const QString& code);
// New-project wizard.
QString wizardTitle();
QString wizardStepBasics();
QString wizardStepResources();
QString wizardStepTemplate();
QString projectNameLabel();
QString sourceLanguageLabel();
QString targetLanguageLabel();
QString projectNameRequired();
QString languagesMustDiffer();
QString previousStep();
QString nextStep();
QString createProject();
QString memoryResource();
QString glossaryResource();
QString noResourceChosen();
QString addAction();
QString localDataNote();
QString templateHeading();
QString templateStandard();
QString templateStandardNote();
QString templateQuick();
QString templateQuickNote();
QString memoryImportFailed(const QString& detail);
QString glossaryImportFailed(const QString& detail);
// Glossary dialog.
QString glossaryTitle();
QString termCount(qint64 count);
QString importCsvAction();
QString exportCsvAction();
QString importTbxAction();
QString exportTbxAction();
QString sourceTermHint();
QString targetTermHint();
QString definitionHint();
QString forbiddenBadge();
QString searchTermsHint();
QString noTermsYet();
QString projectTermBadge();
QString globalTermBadge();
QString editTermTooltip();
QString deleteTermTooltip();
QString saveAction();
QString csvImported(qint64 imported, qint64 skipped);
QString csvSaved();
QString tbxImported(qint64 entries, qint64 skipped);
QString tbxSaved();
// Quick term.
QString quickTermTitle();
QString quickTermExplanation();
QString quickTermSourceLabel();
QString doNotTranslate();
QString doNotTranslateNote();
QString quickTermTargetLabel();
QString targetIsSource();
QString targetUsedExactly();
QString everyProject();
QString everyProjectWithoutProject();
QString everyProjectDefault();
QString definitionExample();
QString termAdded(const QString& source);
// Settings.
QString settingsTitle();
QString versionLabel();
QString versionText(const QString& version);
QString settingsSections();  // joined by "|" in their order
QString settingsSection();
QString appearanceHeading();
QString themeSystem();
QString themeLight();
QString themeDark();
QString editorFontSize();
QString showInlineTags();
QString tmPanelBesideGrid();
QString memoryOnConfirm();
QString keepDirectionLabel();  // حفظ جهت متن اصلی در خروجی (بدون راست‌به‌چپ)
QString filterOptionLabel(const QString& format, const QString& option);
QString pdfLibraryName();
QString modulePresent();
QString moduleMissing();
QString ocrLanguageCount();
QString languagesValue(qint64 count);
QString ocrDefaultLanguage();
QString aiServiceAddress();
QString aiModelLabel();
QString aiKeyLabel();
QString aiKeyHint();
QString aiKeyStatusLabel();
QString aiProxyLabel();
QString aiKeyStorageNote();
QString aiProxyNote();
QString syncServerLabel();
// Sync or sign-in asked for with no server address in the settings.
QString syncServerNotSet();
QString syncOptionalNote();
// The extra certificate authorities the sync service trusts (a PEM file).
QString syncCaFileLabel();
QString syncCaFileHint();
QString syncCaFileNote();
QString syncCaFileDialogLabel();
QString chooseFile();
QString syncCaFileUnreadable(const QString& path);
QString aboutNote();
QString aboutMakerNote();
QString settingsSaved();
QString settingsNotSaved(const QString& detail);
QString aiKeyNotSaved();
// Account.
QString accountTitle();
QString emailLabel();
QString syncNowAction();
QString signOutAction();
QString syncRunFailed();
QString syncRunSummary(qint64 pushed, qint64 applied, qint64 conflicts);  // Western digits
QString accountIntro();
QString signUpTab();
QString passwordLabel();
QString passwordRule();
QString showPassword();
QString hidePassword();
QString createAccount();
QString signUpNote();
QString verifyHeading(const QString& email);
QString spamNote();
QString codeLabel();
QString confirmCode();
QString newCode();
QString emailPasswordRequired();
QString codeSentTo(const QString& email);
QString signedIn();
QString codeNotSent();
QString newCodeSent(qint64 minutes);
QString codeRequired();
QString verifiedAndSignedIn();
// Conflicts.
QString conflictsTitle(qint64 count);  // Western digits
QString noConflictsLeft();
QString conflictSegment(qint64 index);  // 0-based index, shown from 1 in Persian digits
QString myVersion();
QString serverVersion();
QString keepMine();
QString emptyText();

}  // namespace lumo::messages
