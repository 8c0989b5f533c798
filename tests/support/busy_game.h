#pragma once

#include <map>
#include <string>

#include "gamekit/game_builder.h"

namespace zorvik::testing {

// A turn that changes every kind of file in every way a turn can: a 40-byte
// configuration to upgrade, a long ZORVIK2.DAT to cut, an outbox and a log
// that already hold entries (the log's last bytes hiding an end-of-text mark),
// orders and reports, a cloaking freighter whose game directory HULLSPEC.DAT
// is too short (deleted, then an empty copy made in the current directory),
// cloak files that do not exist yet, and a jumping ship.
void writeBusyGame(gamekit::GameBuilder& game, const std::string& currentDirectory);

// A damaged ZORVIK.DAT of 9000 bytes, with every name it could be moved to
// (ZORVIK.BAD, ZORVIK.B01 … ZORVIK.B99) taken by a file of its own bytes and
// time; the oldest, ZORVIK.B73, is the one a turn replaces.
void writeFullBackupsGame(gamekit::GameBuilder& game);

// The random draws of one busy turn, in order.
inline constexpr double kBusyDraws[] = {0.25, 0.75};

// Every file of the game directory and of the current directory with its
// bytes, keyed "game/NAME" and "cwd/NAME".
using DirectoryBytes = std::map<std::string, gamekit::Bytes>;
DirectoryBytes snapshotOfBoth(const std::string& gameDirectory, const std::string& currentDirectory);
// The files that differ between two snapshots, named; empty when they agree.
std::string differences(const DirectoryBytes& found, const DirectoryBytes& expected);

}  // namespace zorvik::testing
