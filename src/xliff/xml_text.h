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
inline bool hasExactName(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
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
