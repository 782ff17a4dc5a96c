#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavuno {

// A response line carries a fragment between these two markers.
inline constexpr std::string_view kFragmentStartMarker = "content\":\"";
inline constexpr std::string_view kFragmentEndMarker = "\"},\"index\":0}]}";

// The first line of the fragment lines.
inline constexpr std::string_view kStringFence = "'''";

// The fragment of `line`; `current` unchanged when the line has no start
// marker; empty when the end marker is missing or does not follow the start
// marker.
std::string ExtractContent(std::string_view line, std::string current);

struct CollectedFragments {
  // The response lines as the two passes leave them: most blank lines are
  // gone, the others stay.
  std::vector<std::string> response_lines;
  // "'''" and then one line per step of the second pass.
  std::vector<std::string> fragment_lines;
};

// The two passes over the response lines. The first deletes blank lines but
// does not look at the line that moves up into a deleted place, so of two
// blank lines in a row the second survives. The second deletes a blank line
// it meets and extracts the line that moves up with an empty text, so that
// line gives an empty fragment line when it has no start marker. Each pass
// makes as many steps as it had lines at its start; steps past the end give
// empty fragment lines.
CollectedFragments CollectFragments(std::vector<std::string> response_lines);

}  // namespace tavuno
