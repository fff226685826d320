#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Where the CR LF breaks of a text are, and how many LFs it has: the scans
// behind a text area's rows and lines.
namespace hexlines {

// Positions right behind each CR LF pair whose CR lies in [from, to),
// appended to `starts` in order.
void AddRowStartsOfPairs(std::string_view bytes, std::size_t from, std::size_t to,
                         std::vector<std::size_t>& starts);

// How many LF bytes there are: the most rows a text can add.
std::size_t CountLineFeeds(std::string_view bytes);

}  // namespace hexlines
