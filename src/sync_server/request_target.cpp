#include "sync_server/request_target.h"

namespace lumo::server {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

}  // namespace

RequestTarget parseRequestTarget(std::string_view target) {
    RequestTarget out;
    const std::size_t mark = target.find('?');
    out.path = percentDecoded(target.substr(0, mark), false);
    if (mark == std::string_view::npos) return out;
    std::string_view query = target.substr(mark + 1);
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        out.query.emplace(percentDecoded(pair.substr(0, equals), true),
                          equals == std::string_view::npos ? std::string() : percentDecoded(pair.substr(equals + 1), true));
    }
    return out;
}

}  // namespace lumo::server
