// The checker's report of one course: its safety, its holes with the fewest strokes found and
// one way of holing, its water, and the verdict. Text in UTF-8 for the terminal.
#pragma once
#include <string>

#include "checker/course_view.h"
#include "checker/search.h"

namespace kuoppala::checker {

// Safe (no stroke leaves the course) and holeable (some hole found).
bool course_passes(const SearchResult& result);

std::string format_report(const CourseView& view, const SearchResult& result);

// "KELPAA, vähiten lyöntejä 2", or "EI KELPAA" and why: the report's last line and the
// picture's heading.
std::string format_verdict(const SearchResult& result);

// "1 440": thousands apart by a blank, as Finnish writes them.
std::string format_number(long long value);

// "1 lyönti", "2 lyöntiä", "1 440 lyöntiä"
std::string strokes_word(long long n);

// "suunta 45°, voima 7"
std::string format_stroke(const Stroke& stroke);

}  // namespace kuoppala::checker
