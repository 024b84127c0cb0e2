#include "filters/run_formatting.h"

#include "filters/xml_part.h"
#include "xliff/xml_text.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace lumo {

namespace {

QString tagId(int slot) { return QStringLiteral("r") + QString::number(slot); }

// The slot a tag id "r" + number names, or -1.
int slotOfTagId(const QString& id, size_t slotCount) {
    if (id.size() < 2 || id.size() > 10 || id.front() != u'r') return -1;
    qint64 n = 0;
    for (qsizetype i = 1; i < id.size(); ++i) {
        if (id[i] < u'0' || id[i] > u'9') return -1;
        n = n * 10 + (id[i].unicode() - u'0');
    }
    return quint64(n) < slotCount ? int(n) : -1;
}

bool named(const char* name, const std::vector<const char*>& names) {
    return std::any_of(names.begin(), names.end(), [name](const char* n) { return std::strcmp(name, n) == 0; });
}

const char* onOffValue(const char* value) {
    if (std::strcmp(value, "true") == 0 || std::strcmp(value, "on") == 0) return "1";
    if (std::strcmp(value, "false") == 0 || std::strcmp(value, "off") == 0) return "0";
    return value;
}

// Appends the key of one element's attributes and children, in document
// order unless anyOrder (then children sorted); nothing for an element
// without either.
void appendKey(QByteArray& out, const pugi::xml_node& element, const std::vector<const char*>& ignored,
               const std::vector<const char*>& toggles, bool anyOrder) {
    const qsizetype start = out.size();
    out += '[';
    bool hasVal = false, any = false;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        const char* local = xml::localName(a.name());
        if (named(local, ignored)) continue;
        hasVal |= std::strcmp(local, "val") == 0;
        out += local;
        out += '=';
        out += onOffValue(a.value());
        out += ' ';
        any = true;
    }
    if (!hasVal && named(xml::localName(element.name()), toggles)) {
        out += "val=1 ";
        any = true;
    }
    out += "]{";
    std::vector<QByteArray> children;  // with anyOrder, sorted before they are appended
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const char* local = xml::localName(c.name());
        if (named(local, ignored)) continue;
        QByteArray own;
        QByteArray& to = anyOrder ? own : out;
        to += local;
        appendKey(to, c, ignored, toggles, anyOrder);
        to += ',';
        if (anyOrder) children.push_back(std::move(own));
        any = true;
    }
    std::sort(children.begin(), children.end());
    for (const QByteArray& child : children) out += child;
    out += '}';
    if (!any) out.truncate(start);
}

bool isWhiteSpace(const QString& text) { return text.trimmed().isEmpty(); }

// Where a copy of `model`'s run goes after `last` (a run written before):
// right after the ancestor-or-self of `last` that shares the model run's
// parent, so a copy of a paragraph-level run does not land inside a link
// that the last written run sits in; after `last` itself when there is none.
pugi::xml_node anchorFor(const pugi::xml_node& last, const pugi::xml_node& modelRun) {
    for (pugi::xml_node a = last; a; a = a.parent())
        if (a.parent() == modelRun.parent()) return a;
    return last;
}

// A new run after `anchor`, in the model's run's element with copies of its
// formatting elements, holding a new text element; returns that element.
pugi::xml_node copyRunAfter(const TextSlot& model, const pugi::xml_node& anchor) {
    const pugi::xml_node run = model.text.parent();
    pugi::xml_node copy = anchor.parent().insert_child_after(run.name(), anchor);
    for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling())
        if (xml::hasLocalName(c, "rPr")) copy.append_copy(c);
    return copy.append_child(model.text.name());
}

}  // namespace

SlotLooks lookOfSlots(const std::vector<TextSlot>& slots) {
    SlotLooks looks;
    looks.lookOf.assign(slots.size(), -1);
    // A paragraph has few looks: a look is found by comparing with the first slot of each.
    const auto lookIndex = [&](size_t k) {
        for (int look = 0; look < looks.count(); ++look)
            if (slots[size_t(looks.firstSlot[size_t(look)])].look == slots[k].look) return look;
        looks.firstSlot.push_back(int(k));
        return looks.count() - 1;
    };
    // White space alone that shows nothing of its look waits for the dominant look.
    const auto waits = [&](size_t k) { return isWhiteSpace(slots[k].content) && !slots[k].showsOnSpace; };
    bool anyVisible = false;
    for (size_t k = 0; k < slots.size(); ++k)
        if (!slots[k].content.isEmpty() && !waits(k)) anyVisible = true;
    for (size_t k = 0; k < slots.size(); ++k)
        if (!slots[k].content.isEmpty() && (!anyVisible || !waits(k))) looks.lookOf[k] = lookIndex(k);

    // The dominant look: most characters in plain runs (in any run when the
    // paragraph has no plain run), the first of equals.
    bool anyPlain = false;
    for (size_t k = 0; k < slots.size(); ++k) anyPlain |= looks.lookOf[k] >= 0 && slots[k].plain;
    std::vector<qsizetype> characters(size_t(looks.count()), 0);
    for (size_t k = 0; k < slots.size(); ++k)
        if (looks.lookOf[k] >= 0 && (slots[k].plain || !anyPlain))
            characters[size_t(looks.lookOf[k])] += slots[k].content.size();
    qsizetype most = 0;
    for (int look = 0; look < looks.count(); ++look) {
        if (characters[size_t(look)] > most) {
            most = characters[size_t(look)];
            looks.dominant = look;
        }
    }
    if (looks.dominant < 0 && looks.count() > 0) looks.dominant = 0;
    for (size_t k = 0; k < slots.size(); ++k)
        if (!slots[k].content.isEmpty() && looks.lookOf[k] < 0) looks.lookOf[k] = looks.dominant;
    return looks;
}

RunList runsByFormatting(const std::vector<TextSlot>& slots, int* tags) {
    if (tags) *tags = 0;
    if (slots.size() == 1) return RunList{makeText(slots.front().content)};  // most paragraphs
    const SlotLooks looks = lookOfSlots(slots);
    RunList runs;
    int made = 0;
    QString plainText;  // dominant text waiting to become one text run
    const auto flushText = [&] {
        if (!plainText.isEmpty()) runs.push_back(makeText(plainText));
        plainText.clear();
    };
    for (size_t k = 0; k < slots.size();) {
        const int look = looks.lookOf[k];
        if (look < 0) {
            ++k;
            continue;
        }
        // The run: this slot and the following ones of the same look (slots without text between them).
        QString text;
        const size_t first = k;
        for (; k < slots.size() && (looks.lookOf[k] == look || looks.lookOf[k] < 0); ++k) text += slots[k].content;
        if (look == looks.dominant) {
            plainText += text;
            continue;
        }
        flushText();
        runs.push_back(makeInline(QStringLiteral("g"), {{QStringLiteral("id"), tagId(int(first))}}, {makeText(text)}));
        ++made;
    }
    flushText();
    if (tags) *tags = made;
    return runs;
}

RunList runsForEverySlot(const std::vector<TextSlot>& slots) {
    RunList runs;
    if (slots.size() == 1) {
        runs.push_back(makeText(slots.front().content));
        return runs;
    }
    for (size_t k = 0; k < slots.size(); ++k) {
        if (slots[k].content.isEmpty()) continue;
        runs.push_back(
            makeInline(QStringLiteral("g"), {{QStringLiteral("id"), tagId(int(k))}}, {makeText(slots[k].content)}));
    }
    return runs;
}

TargetPieces targetPieces(const RunList& target, const std::vector<TextSlot>& slots, const SlotLooks& looks) {
    TargetPieces out;
    bool tagged = false;
    const auto add = [&](int look, int slot, const QString& text) {
        if (text.isEmpty()) return;
        if (!out.pieces.empty() && out.pieces.back().look == look) {
            out.pieces.back().text += text;
            return;
        }
        out.pieces.push_back({look, slot, text});
    };
    const auto walk = [&](const auto& self, const RunList& runs) -> void {
        for (const RunPtr& run : runs) {
            if (run->isText()) {
                add(looks.dominant, -1, static_cast<const TextRun&>(*run).text());
                continue;
            }
            const auto& tag = static_cast<const InlineRun&>(*run);
            const QString id = tag.attribute(QStringLiteral("id"));
            if (id.isEmpty()) {
                self(self, tag.children());
                continue;
            }
            const int slot = slotOfTagId(id, slots.size());
            if (slot >= 0 && looks.lookOf[size_t(slot)] >= 0) {
                tagged = true;
                add(looks.lookOf[size_t(slot)], slot, lumo::plainText(tag.children()));
            } else {
                add(looks.dominant, -1, lumo::plainText(tag.children()));
            }
        }
    };
    walk(walk, target);
    out.tagsLost = !tagged && looks.count() > 1;
    return out;
}

bool writeByFormatting(const std::vector<TextSlot>& slots, const RunList& target) {
    if (slots.size() == 1) {
        setTextOf(slots.front().text, plainText(target));
        return false;
    }
    const SlotLooks looks = lookOfSlots(slots);
    if (looks.dominant < 0) {
        // No slot holds text: the first takes the translation.
        setTextOf(slots.front().text, plainText(target));
        for (size_t k = 1; k < slots.size(); ++k) clearElement(slots[k].text);
        return false;
    }
    const TargetPieces cut = targetPieces(target, slots, looks);
    std::vector<bool> used(slots.size(), false);
    size_t next = 0;         // slots before it are behind the text written so far
    pugi::xml_node lastRun;  // the run the last piece went into, in the paragraph's order
    // Whether slot k shows the look itself (white space counted in the
    // dominant look keeps the formatting it has, so no text goes into it).
    const auto fits = [&](size_t k, int look) {
        return looks.lookOf[k] >= 0 && slots[k].look == slots[size_t(looks.firstSlot[size_t(look)])].look;
    };
    for (const TargetPiece& piece : cut.pieces) {
        size_t chosen = slots.size();
        if (piece.slot >= 0 && size_t(piece.slot) >= next && !used[size_t(piece.slot)] &&
            fits(size_t(piece.slot), piece.look)) {
            chosen = size_t(piece.slot);
        } else {
            for (size_t k = next; k < slots.size() && chosen == slots.size(); ++k)
                if (fits(k, piece.look) && !used[k] && slots[k].plain) chosen = k;
        }
        if (chosen < slots.size()) {
            setTextOf(slots[chosen].text, piece.text);
            used[chosen] = true;
            next = chosen + 1;
            lastRun = slots[chosen].text.parent();
            continue;
        }
        const TextSlot& model = slots[size_t(looks.firstSlot[size_t(piece.look)])];
        if (model.plain && lastRun) {
            const pugi::xml_node text = copyRunAfter(model, anchorFor(lastRun, model.text.parent()));
            setTextOf(text, piece.text);
            lastRun = text.parent();
            continue;
        }
        // A field, a formula or a text box is not repeated: the piece joins its text.
        const size_t own = piece.slot >= 0 && fits(size_t(piece.slot), piece.look)
                               ? size_t(piece.slot)
                               : size_t(looks.firstSlot[size_t(piece.look)]);
        setTextOf(slots[own].text, (used[own] ? textOf(slots[own].text) : QString()) + piece.text);
        used[own] = true;
    }
    // Plain runs left unused are emptied, and so are the other slots of a
    // field or text box whose tag took text (its text went into its first
    // slot); plain runs holding nothing but their formatting and emptied
    // text go.
    std::vector<bool> lookWritten(size_t(looks.count()), false);
    for (size_t k = 0; k < slots.size(); ++k)
        if (used[k] && looks.lookOf[k] >= 0) lookWritten[size_t(looks.lookOf[k])] = true;
    std::unordered_set<pugi::xml_node_struct*> emptied;
    for (size_t k = 0; k < slots.size(); ++k) {
        if (used[k]) continue;
        if (!slots[k].plain) {
            if (looks.lookOf[k] >= 0 && lookWritten[size_t(looks.lookOf[k])]) clearElement(slots[k].text);
            continue;
        }
        clearElement(slots[k].text);
        emptied.insert(slots[k].text.internal_object());
    }
    for (size_t k = 0; k < slots.size(); ++k) {
        if (!emptied.count(slots[k].text.internal_object())) continue;
        pugi::xml_node run = slots[k].text.parent();
        if (!run) continue;
        bool onlyEmptied = true;
        for (pugi::xml_node c = run.first_child(); c && onlyEmptied; c = c.next_sibling()) {
            if (c.type() == pugi::node_pcdata && isWhiteSpace(QString::fromUtf8(c.value()))) continue;
            onlyEmptied = xml::hasLocalName(c, "rPr") || emptied.count(c.internal_object()) > 0;
        }
        if (!onlyEmptied) continue;
        for (pugi::xml_node c = run.first_child(); c; c = c.next_sibling()) emptied.erase(c.internal_object());
        run.parent().remove_child(run);
    }
    return cut.tagsLost;
}

QByteArray canonicalFormatting(const pugi::xml_node& properties, const std::vector<const char*>& ignored,
                               const std::vector<const char*>& toggles, bool anyOrder) {
    QByteArray key;
    if (properties) appendKey(key, properties, ignored, toggles, anyOrder);
    return key;
}

pugi::xml_node appendCopyWithPrefix(pugi::xml_node parent, const pugi::xml_node& element, const QByteArray& prefix) {
    pugi::xml_node copy = parent.append_copy(element);
    const auto rename = [&prefix](pugi::xml_node n) {
        if (n.type() == pugi::node_element) n.set_name(QByteArray(prefix + xml::localName(n.name())).constData());
    };
    rename(copy);
    xml::walkBelow(copy, [&](const pugi::xml_node& n) {
        rename(n);
        return true;
    });
    return copy;
}

QByteArray elementPrefix(const pugi::xml_node& element) {
    const QByteArray name(element.name());
    return name.left(name.indexOf(':') + 1);
}

}  // namespace lumo
