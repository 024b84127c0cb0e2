#pragma once
// Small documents the window's tests open.

#include <QByteArray>

namespace lumo::test {

// Three short units, English to Persian, none translated.
inline const QByteArray kThreeUnits =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<xliff version=\"1.2\"><file source-language=\"en\" "
    "target-language=\"fa\" original=\"app\"><body>"
    "<trans-unit id=\"a\"><source>Open the file now</source></trans-unit>"
    "<trans-unit id=\"b\"><source>Save your work</source></trans-unit>"
    "<trans-unit id=\"c\"><source>Close</source></trans-unit>"
    "</body></file></xliff>\n";

}  // namespace lumo::test
