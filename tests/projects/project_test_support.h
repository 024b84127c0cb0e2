#pragma once
// Helpers shared by the project tests: exact descriptions of runs and
// segments, and the sample document.

#include "domain/file_io.h"
#include "xliff/xliff_document.h"

#include <QString>
#include <QStringList>

namespace lumo::test {

// Every detail of the runs: text as «text», tags as tag{name=value,...}
// with their children in (...) and "/" when self-closing.
inline QString describe(const RunList& runs) {
    QString out;
    for (const RunPtr& run : runs) {
        if (!run->isInline()) {
            out += u'«' + run->plainText() + u'»';
            continue;
        }
        const auto& tag = static_cast<const InlineRun&>(*run);
        QStringList attrs;
        for (const Attribute& a : tag.attributes()) attrs << a.name + u'=' + a.value;
        out += tag.tag() + u'{' + attrs.join(u',') + u'}' + u'(' + describe(tag.children()) + u')' +
               (tag.selfClosing() ? QStringLiteral("/") : QString());
    }
    return out;
}

// A segment's identity and everything the project database keeps of it.
inline QString describe(const Segment& s) {
    const SegmentRef& ref = s.ref();
    return ref.fileId + u'/' + ref.unitId + (ref.mid ? u'/' + *ref.mid : QString()) +
           QStringLiteral(" #%1 ").arg(s.ordinal()) + storageKey(s.state()) +
           (s.locked() ? QStringLiteral(" locked") : QString()) + QStringLiteral(" note=") +
           s.note().value_or(QStringLiteral("<none>")) + QStringLiteral(" target=") + describe(s.target());
}

inline QStringList describe(const XliffDocument& document) {
    QStringList out;
    for (const Segment& s : document.segments()) out << describe(s);
    return out;
}

// The message of the E that f raises, or "<nothing raised>".
template <class E, class F>
inline QString messageOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.message();
    }
    return QStringLiteral("<nothing raised>");
}

inline QByteArray sampleBytes() { return readWholeFile(QStringLiteral(LUMO_TEST_DATA "/projects/sample.xlf")); }

inline std::unique_ptr<XliffDocument> sampleDocument() {
    return XliffCodec::import(sampleBytes(), QStringLiteral("sample.xlf"));
}

}  // namespace lumo::test
