// The drawing file plothost prints: a small line-based text format (host/DRAWING.md).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plothost {

enum class ImageMode { kRgb, kIndexed, kBitonal, kStreamed };

struct Statement {
  enum Kind { kSize, kColour, kWeight, kLine, kPolygon, kRect, kDot, kHatch, kText, kClip, kNoClip, kImage, kClear };
  Kind kind;
  int line = 0;                 // in the file, for messages
  std::vector<double> numbers;  // the statement's numbers in file order (millimetres, degrees, levels)
  std::string text;             // the text of `text`, the file of `image`
  ImageMode mode = ImageMode::kRgb;
};

struct Drawing {
  int version = 0;
  double width_mm = 0, height_mm = 0;  // from `size`, 0 when not given
  std::vector<Statement> statements;
  std::filesystem::path folder;  // image files are looked up relative to it
};

// The file of an `image` statement: its name, relative to the drawing's folder unless absolute.
std::filesystem::path picture_file(const Drawing& drawing, const Statement& image);

// Parses a drawing; on failure answers false with "line N: what is wrong" in `error`.
bool parse_drawing(std::string_view text, Drawing& drawing, std::string& error);
// Reads and parses a drawing file (at most 16 MiB); its folder becomes the drawing's folder.
bool load_drawing(const std::filesystem::path& file, Drawing& drawing, std::string& error);

}  // namespace plothost
