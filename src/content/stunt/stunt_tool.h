#pragma once
// What the stunt level authoring tool (tools/stunt_tool.cpp) does: moves the instances
// of one piece between a level file and a layout file, through the
// TransformHandler the game uses to record and rebuild them.
//
// A layout file lists where the instances of one piece stand:
//   {"piece": "Ramp",
//    "objects": [{"position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z]}, ...]}
// positions in metres, rotations as Euler angles in degrees, scale optional
// (1, 1, 1). Designers write or edit it, record it into a level, or unpack
// a level's instances into one to edit them.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/math.h"

namespace content {

struct LayoutObject {
  engine::Vec3 position;
  engine::Vec3 rotation;  // Euler degrees
  engine::Vec3 scale{1, 1, 1};
};

struct StuntLayout {
  std::string piece;
  std::vector<LayoutObject> objects;
};

// Reads a layout file; false with *error naming the file and the member.
bool readStuntLayout(const std::filesystem::path& file, StuntLayout& layout, std::string* error);
bool writeStuntLayout(const std::filesystem::path& file, const StuntLayout& layout,
                      std::string* error);

// Records the layout's instances into the level file `levelFile` as one more
// entry of its piece (replacing the piece's entries first when `replace`),
// and writes the level back. False with *error when the piece is unknown or
// a file cannot be read or written; the level file is then left as it was.
bool recordStuntLayout(const std::filesystem::path& levelFile, const StuntLayout& layout,
                       bool replace, std::string* error);

// The instances of `piece` in the level file, every entry of it in order, as
// a layout. False with *error when the piece is unknown or the level has no
// entry of it.
bool unpackStuntLayout(const std::filesystem::path& levelFile, const std::string& piece,
                       StuntLayout& layout, std::string* error);

}  // namespace content
