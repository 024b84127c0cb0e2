#pragma once
// Small helpers between pugixml's UTF-8 strings and QString.

#include <QByteArray>
#include <QString>
#include <cstring>
#include <pugixml.hpp>

namespace lumo::xml {

inline QString qs(const char* utf8) { return QString::fromUtf8(utf8); }
inline QByteArray utf8(const QString& text) { return text.toUtf8(); }

// The part of a name after the first colon, or the whole name.
inline const char* localName(const char* name) {
    for (const char* p = name; *p; ++p)
        if (*p == ':') return p + 1;
    return name;
}
inline bool hasLocalName(const pugi::xml_node& node, const char* local) {
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), local) == 0;
}

// Visits every node below root (not root itself) in document order without
// recursion, so a deeply nested file cannot exhaust the stack. Stops early
// when visit returns false.
template <typename Visit>
void walkBelow(const pugi::xml_node& root, Visit&& visit) {
    pugi::xml_node n = root.first_child();
    while (n) {
        if (!visit(n)) return;
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != root && !n.next_sibling()) n = n.parent();
        if (n == root) return;
        n = n.next_sibling();
    }
}

// The text and CDATA below node, markup dropped (UTF-8).
inline QByteArray descendantText(const pugi::xml_node& node) {
    QByteArray text;
    walkBelow(node, [&](const pugi::xml_node& n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text.append(n.value());
        return true;
    });
    return text;
}

// Writes a node (and its subtree) compactly into a byte array.
class ByteArrayWriter : public pugi::xml_writer {
public:
    explicit ByteArrayWriter(QByteArray& out) : m_out(out) {}
    void write(const void* data, size_t size) override {
        m_out.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }

private:
    QByteArray& m_out;
};

}  // namespace lumo::xml
