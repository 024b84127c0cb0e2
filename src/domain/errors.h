#pragma once
// The one exception hierarchy of Lumo. Every error the core raises is a
// LumoError whose message() is the text the editor shows as its error line;
// the CLI prints it after "error: ". toString() is the diagnostic form
// ("XliffParseException: ..."), used in logs and tests only.

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

namespace lumo {

class LumoError : public std::exception {
public:
    explicit LumoError(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    // Name of the concrete type, as used in toString().
    virtual QString typeName() const { return QStringLiteral("LumoError"); }
    QString toString() const { return typeName() + QStringLiteral(": ") + m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};

#define LUMO_DECLARE_ERROR(Name, Base)                                                   \
    class Name : public Base {                                                           \
    public:                                                                              \
        using Base::Base;                                                                \
        QString typeName() const override { return QStringLiteral(#Name); }             \
    };

// Input that is not in the format it claims to be.
LUMO_DECLARE_ERROR(FormatError, LumoError)
// An operation called in a state that does not allow it.
LUMO_DECLARE_ERROR(StateError, LumoError)
// A file or database could not be read or written.
LUMO_DECLARE_ERROR(IoError, LumoError)
// Input so large that reading it would exhaust memory: a ZIP entry that
// inflates beyond kMaxZipEntryBytes, a PDF stream beyond kMaxPdfStreamBytes, a
// file beyond the limit its reader sets. Not a FormatError on purpose: such a
// file is refused outright, never offered to OCR or another reader.
LUMO_DECLARE_ERROR(SizeLimitError, LumoError)
LUMO_DECLARE_ERROR(XliffUnsupportedException, LumoError)
LUMO_DECLARE_ERROR(SyncException, LumoError)
LUMO_DECLARE_ERROR(AiException, LumoError)
LUMO_DECLARE_ERROR(OcrUnavailableException, LumoError)

// XLIFF bytes or XML that cannot be read. cause() is the underlying decoder or
// parser error, absent when there is none.
class XliffParseException : public LumoError {
public:
    explicit XliffParseException(QString message, std::optional<QString> cause = std::nullopt)
        : LumoError(std::move(message)), m_cause(std::move(cause)) {}
    QString typeName() const override { return QStringLiteral("XliffParseException"); }
    const std::optional<QString>& cause() const { return m_cause; }

private:
    std::optional<QString> m_cause;
};

// The text to show a person for any failure: a LumoError's message(), or the
// Persian "unexpected failure" sentence with the exception's own words.
QString userMessage(const std::exception& failure);

}  // namespace lumo
