// offroad-stunt-tool: moves the instances of one piece between a stunt
// level file and a layout file that a designer edits.
//
//   offroad-stunt-tool pieces
//   offroad-stunt-tool unpack assets/levels/stunt/3.json Ramp ramps.json
//   offroad-stunt-tool record assets/levels/stunt/3.json ramps.json --replace

#include "content/stunt/stunt_tool.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "content/stunt/stunt_library.h"

namespace {

// Binds the command line to local variables, then runs the branch of the one subcommand that was
// parsed. Both file commands pass a StuntLayout between two content calls, one that fills it and
// one that consumes it. The calls share one error string, which is printed to stderr with exit
// status 1 when either fails.
int run(int argc, char** argv) {
  CLI::App cli{"Moves the pieces of a stunt level between its level file and a layout file"};
  cli.require_subcommand(1);
  // CLI11 keeps references to these and fills them during the parse. Two subcommands can bind the
  // same variable because only one of them runs.
  std::string levelFile, layoutFile, piece;
  bool replace = false;
  CLI::App* record = cli.add_subcommand("record", "Add a layout's instances to a level file");
  record->add_option("level", levelFile, "Level file (assets/levels/stunt/N.json)")->required();
  record->add_option("layout", layoutFile, "Layout file")->required();
  record->add_flag("--replace", replace, "Take the piece's instances out of the level first");
  CLI::App* unpack = cli.add_subcommand("unpack", "Write a level's instances of a piece");
  unpack->add_option("level", levelFile, "Level file")->required();
  unpack->add_option("piece", piece, "Piece name (see 'pieces')")->required();
  unpack->add_option("layout", layoutFile, "Layout file to write")->required();
  CLI::App* pieces = cli.add_subcommand("pieces", "List the pieces a level can use");
  // The macro returns from run() itself on a bad command line or --help, so the code below sees
  // only a complete set of arguments.
  CLI11_PARSE(cli, argc, argv);

  std::string error;
  if (pieces->parsed()) {
    for (const std::string& name : content::StuntLibrary::instance().names())
      std::cout << name << "\n";
    return 0;
  }
  if (record->parsed()) {
    content::StuntLayout layout;
    // Short-circuiting leaves the level alone when the layout can't be read. The piece name comes
    // from the layout, so record takes no piece argument.
    if (!content::readStuntLayout(layoutFile, layout, &error) ||
        !content::recordStuntLayout(levelFile, layout, replace, &error)) {
      std::cerr << "offroad-stunt-tool: " << error << "\n";
      return 1;
    }
    std::cout << "recorded " << layout.objects.size() << " x " << layout.piece << " into "
              << levelFile << "\n";
    return 0;
  }
  // Only unpack can reach this point, since exactly one subcommand is required and the other two
  // have returned.
  content::StuntLayout layout;
  // The layout file is written only after the unpack succeeds.
  if (!content::unpackStuntLayout(levelFile, piece, layout, &error) ||
      !content::writeStuntLayout(layoutFile, layout, &error)) {
    std::cerr << "offroad-stunt-tool: " << error << "\n";
    return 1;
  }
  std::cout << "wrote " << layout.objects.size() << " x " << piece << " to " << layoutFile << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
