// SPDX-License-Identifier: Zlib
// The README speaks of the screens as the player sees them: the buttons by the words lettered on
// them (which assetgen draws), whatever they were once called.
#include "frontend_fixture.h"

#include <cctype>
#include <string>
#include <vector>

using namespace fe;

namespace {

// The quoted words between `from` and `to` in `text`, joined by spaces.
std::string quoted(const std::string& text, std::size_t from, std::size_t to) {
  std::string label;
  for (std::size_t q = text.find('"', from); q < to; q = text.find('"', q + 1)) {
    const std::size_t e = text.find('"', q + 1);
    if (e == std::string::npos || e > to) break;
    label += (label.empty() ? "" : " ") + text.substr(q + 1, e - q - 1);
    q = e;
  }
  return label;
}

// The labels of the round and the rectangular buttons, as the art is drawn: the calls that write
// the button pictures, roundButton(out, "images/...", radius, {"WORD", ...}, ...) and
// rectButton(out, "images/...", "WORD", ...).
std::vector<std::string> buttonLabels() {
  const std::string art = slurp(SC_SOURCE_DIR "/tools/assetgen/screens.cpp");
  std::vector<std::string> labels;
  for (std::size_t at = art.find("roundButton(out, \"images/"); at != std::string::npos;
       at = art.find("roundButton(out, \"images/", at + 1)) {
    const std::size_t open = art.find('{', at), close = art.find('}', open);
    if (open != std::string::npos && close != std::string::npos) labels.push_back(quoted(art, open, close));
  }
  for (std::size_t at = art.find("rectButton(out, \"images/"); at != std::string::npos;
       at = art.find("rectButton(out, \"images/", at + 1)) {
    const std::size_t bmp = art.find(".bmp\", ", at);
    if (bmp != std::string::npos) labels.push_back(quoted(art, bmp + 6, art.find(',', bmp + 6)));
  }
  return labels;
}

}  // namespace

TEST(Readme, TheMouseRowNamesEveryButtonByItsLabel) {
  const std::vector<std::string> labels = buttonLabels();
  ASSERT_GE(labels.size(), 7u) << "the art's buttons were not found in tools/assetgen/screens.cpp";
  const std::string readme = slurp(SC_SOURCE_DIR "/README.md");
  const std::size_t at = readme.find("\n| Left mouse button |");
  ASSERT_NE(at, std::string::npos);
  const std::string row = readme.substr(at + 1, readme.find('\n', at + 1) - at - 1);
  // In the README's own case ("How to Play" for HOW TO PLAY).
  auto lower = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  for (const std::string& label : labels)
    EXPECT_NE(lower(row).find(lower(label)), std::string::npos) << label << " in: " << row;
}
