#pragma once
// The target of an HTTP request ("/sync/pull?project_id=…&since=3") as the
// API reads it.

#include <map>
#include <string>
#include <string_view>

namespace lumo::server {

struct RequestTarget {
    std::string path;                          // percent-decoded
    std::map<std::string, std::string> query;  // decoded as a form ("+" is a space); a repeated name keeps its first value
};

// Never fails: a "%" not followed by two hex digits stays as it is.
RequestTarget parseRequestTarget(std::string_view target);

}  // namespace lumo::server
