#pragma once
// Compares two XML texts as a conforming parser sees them: every element,
// attribute, comment, processing instruction and text node, in order. Returns
// an empty string when equivalent, otherwise where they first differ.

#include <string>

std::string xmlDifference(const std::string& a, const std::string& b);
