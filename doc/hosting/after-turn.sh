#!/bin/sh
# After the host has made the results of /games/one: what this turn of
# Zorvik's changes reaches the players with the next results. zrvtool run
# ends with status 0 only when the turn completed, adds a dated summary
# line, and refuses a second turn on the same host files.
cd "/games/root" && zrvtool run "/games/one" >>"/games/zorvik-one.txt" 2>&1
