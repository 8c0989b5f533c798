#!/bin/sh
# Zorvik's part of a turn, for a hosting service that runs an add-on's
# c2aux1.sh after the players' turn files are read and before the host's own
# operations, with the game's data directory and this add-on's folder as its
# two arguments. The turn runs in this folder: a game without a hullspec.dat
# of its own uses the one here, and no file is ever made beside the game.
set -eu
if [ "$#" -ne 2 ]; then
  echo "c2aux1.sh: usage: c2aux1.sh GAME-DATA-DIRECTORY ADD-ON-DIRECTORY" >&2
  exit 2
fi
game=$(CDPATH= cd -- "$1" && pwd)
cd -- "$2"
# A zorvik of the folder's own goes first, else the one on the PATH.
if [ -x ./zorvik ]; then
  exec ./zorvik "$game"
fi
exec zorvik "$game"
